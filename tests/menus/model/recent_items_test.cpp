/*
 * Tests CreateMetaMenu and GetMetaMenu, which turn the recent-items property list in a temporary
 * home folder into menu records whose item types are file URLs. RecentItemsTest writes that list
 * with WriteList and builds each entry's alias data by running the target's path through the local
 * Base64 encoder. A test switches to the older list form by installing OldSystem, whose fixed
 * version makes the code read an "apps" array of plain paths instead of alias entries. SetUp and
 * TearDown both call detail::ForgetSystemVersion, and TearDown also clears the installed
 * environment, so no test sees another test's system setting. The last test covers the eight-item
 * cut that wrapped menus apply.
 */
#include "ModelFixture.h"

#include "menus/orbimenuMenu.h"
#include "menus/seams/Environment.h"
#include "menus/seams/Errors.h"

namespace {

using namespace model_test;

// Reports a fixed system version, so CreateMetaMenu reads the older list form: plain path strings
// under the "apps" key.
class OldSystem : public orbimenu::Environment {
public:
    unsigned SystemVersion() const override { return 0x1039; }
};

// Standard Base64 with "=" padding. Each full three-byte group becomes four characters, and a one-
// or two-byte tail also becomes four characters, ending in "==" or "=". For example, a 4-byte
// input gives 4 + 4 = 8 characters.
std::string Base64(const std::string& in)
{
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
        for (int s = 18; s >= 0; s -= 6)
            out += table[(v >> s) & 63];
    }
    if (i < in.size()) {
        unsigned v = (unsigned char)in[i] << 16 | (i + 1 < in.size() ? (unsigned char)in[i + 1] << 8 : 0);
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        out += i + 1 < in.size() ? table[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

class RecentItemsTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        orbimenu::detail::ForgetSystemVersion();
    }
    void TearDown() override
    {
        orbimenu::SetEnvironment(nullptr);
        orbimenu::detail::ForgetSystemVersion();
        ModelFixture::TearDown();
    }
    // The whole list file is rewritten each time, so a later call replaces every key that an
    // earlier call wrote.
    void WriteList(const std::string& body)
    {
        WriteFile(env.home() / "Library" / "Preferences" / "com.apple.recentitems.plist",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body + "</dict></plist>\n");
    }
    // The alias data here is just the Base64 of the target path's bytes, wrapped in a dict under
    // the Alias key.
    std::string Entry(const fs::path& target)
    {
        return "<dict><key>Alias</key><data>" + Base64(target.string()) + "</data></dict>";
    }
};

// Each item is the resolved file's URL string: percent-escaped, a folder's with a trailing "/".
TEST_F(RecentItemsTest, DocumentsFromAliasesInListOrderSkippingDeletedOnes)
{
    const fs::path a = env.root() / "docs" / "a report.txt", b = env.root() / "docs" / "b.txt";
    WriteFile(a, "a");
    WriteFile(b, "b");
    // The deleted file is listed but never created, so the items come back as b then a, in list
    // order, with the missing one dropped.
    WriteList("<key>Documents</key><dict><key>CustomListItems</key><array>" + Entry(b)
        + Entry(env.root() / "docs" / "deleted.txt") + Entry(a) + "</array></dict>");
    std::unique_ptr<MenuXML::c_Menu> record(orbimenuMenu::CreateMetaMenu(CF(L"Safari"), CF(L"MRU Docs")));
    ASSERT_TRUE(record);
    ASSERT_EQ(record->size_MenuItem(), 2u);
    const std::string docs = "file://" + (env.root() / "docs").string();
    EXPECT_EQ(record->get_MenuItem(0).get_MenuItemType(), orbimenu::FromUtf8(docs + "/b.txt"));
    EXPECT_EQ(record->get_MenuItem(1).get_MenuItemType(), orbimenu::FromUtf8(docs + "/a%20report.txt"));
    EXPECT_FALSE(orbimenuMenu::CreateMetaMenu(CF(L"Safari"), CF(L"MRU Apps")));  // no such key

    const fs::path app = env.root() / "Applications" / "Text Edit.app";
    // The .app is made a folder, so its expected URL gets the trailing slash.
    fs::create_directories(app / "Contents");
    WriteList("<key>Applications</key><dict><key>CustomListItems</key><array>" + Entry(app) + "</array></dict>");
    record.reset(orbimenuMenu::CreateMetaMenu(CF(L"Safari"), CF(L"MRU Apps")));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->get_MenuItem(0).get_MenuItemType(),
        orbimenu::FromUtf8("file://" + (env.root() / "Applications").string() + "/Text%20Edit.app/"));

    // An entry dict with no Alias data is not skipped like a deleted file: CreateMetaMenu throws
    // RuntimeError.
    WriteList("<key>Documents</key><dict><key>CustomListItems</key><array><dict></dict></array></dict>");
    EXPECT_THROW(orbimenuMenu::CreateMetaMenu(CF(L"Safari"), CF(L"MRU Docs")), orbimenu::RuntimeError);
}

TEST_F(RecentItemsTest, ApplicationsOfAnOlderSystemArePaths)
{
    // Installed before the first CreateMetaMenu call; TearDown removes it again.
    orbimenu::SetEnvironment(std::make_unique<OldSystem>());
    WriteList("<key>apps</key><array><string>/Applications/Mail.app</string>"
              "<string>/Applications/Safari.app</string></array>");
    // The id is empty here, yet the older form's list is still read.
    std::unique_ptr<MenuXML::c_Menu> record(orbimenuMenu::CreateMetaMenu(CF(L""), CF(L"MRU Apps")));
    ASSERT_TRUE(record);
    ASSERT_EQ(record->size_MenuItem(), 2u);
    EXPECT_EQ(record->get_MenuItem(0).get_MenuItemType(), L"file:///Applications/Mail.app");
    EXPECT_EQ(record->get_MenuItem(1).get_MenuItemType(), L"file:///Applications/Safari.app");
}

TEST_F(RecentItemsTest, OtherIdsAndMissingListsGiveNothing)
{
    // With no list file, with a Documents value that is not a dict, and with an id that is not a
    // recent-items id, CreateMetaMenu returns null rather than throwing.
    EXPECT_FALSE(orbimenuMenu::CreateMetaMenu(CF(L"Safari"), CF(L"MRU Docs")));
    WriteList("<key>Documents</key><string>garbage</string>");
    EXPECT_FALSE(orbimenuMenu::CreateMetaMenu(CF(L"Safari"), CF(L"MRU Docs")));
    EXPECT_FALSE(orbimenuMenu::CreateMetaMenu(CF(L"Safari"), CF(L"Tools")));

    // A menu item that names the recent-items id as its submenu gets no submenu when there is no
    // list to build it from.
    WriteFile(UserRoot() / "Safari" / "Top", "<Menu><MenuItem SubmenuID=\"MRU Docs\">MRU Docs</MenuItem></Menu>");
    trl::auto_retained<orbimenuMenu> top(orbimenuMenu::CreateMenu(FileAt(UserRoot() / "Safari" / "Top"), nullptr));
    EXPECT_FALSE(top->GetSubmenu(0, orbimenu::kSetFolder));
}

TEST_F(RecentItemsTest, WrappedMenusKeepEightItemsWhileAMenuFileWithAnIdKeepsAll)
{
    orbimenu::SetEnvironment(std::make_unique<OldSystem>());
    std::string paths;
    // Ten paths: two more than a wrapped menu keeps.
    for (int i = 0; i < 10; ++i)
        paths += "<string>/Applications/App" + std::to_string(i) + ".app</string>";
    WriteList("<key>apps</key><array>" + paths + "</array>");

    // GetMetaMenu takes ownership of the record and cuts it to its first eight items. The
    // wrapper's file is "MetaMenu" in the menus folder, and a null record gives null.
    auto wrapped = orbimenuMenu::GetMetaMenu(orbimenuMenu::CreateMetaMenu(CF(L""), CF(L"MRU Apps")));
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped->Record()->size_MenuItem(), 8u);
    EXPECT_EQ(PathOf(wrapped->File()), menus / "MetaMenu");
    EXPECT_FALSE(orbimenuMenu::GetMetaMenu(nullptr));

    // A record with fewer than eight items is kept whole.
    auto few = std::make_unique<MenuXML::c_Menu>();
    for (int i = 0; i < 3; ++i)
        few->append_MenuItem();
    EXPECT_EQ(orbimenuMenu::GetMetaMenu(few.release())->Record()->size_MenuItem(), 3u);

    // A menu file whose ID names the recent-items list is filled from it without the eight-item
    // cut: all 10 entries appear, both in the record and in NumItems.
    WriteFile(UserRoot() / "Safari" / "Apps", "<Menu ID=\"MRU Apps\"></Menu>");
    trl::auto_retained<orbimenuMenu> apps(orbimenuMenu::CreateMenu(FileAt(UserRoot() / "Safari" / "Apps"), nullptr));
    apps->Load();
    EXPECT_EQ(apps->Record()->size_MenuItem(), 10u);
    EXPECT_EQ(apps->NumItems(), 10);

    WriteFile(UserRoot() / "Safari" / "Top", "<Menu><MenuItem SubmenuID=\"MRU Apps\">MRU Apps</MenuItem></Menu>");
    trl::auto_retained<orbimenuMenu> top(orbimenuMenu::CreateMenu(FileAt(UserRoot() / "Safari" / "Top"), nullptr));
    // Reached as a submenu, the list goes through the wrapped path and so is cut to 8 items,
    // starting with the first path in the list.
    auto sub = top->GetSubmenu(0, orbimenu::kSetFolder);
    ASSERT_TRUE(sub);
    EXPECT_EQ(sub->Record()->size_MenuItem(), 8u);
    EXPECT_EQ(W(sub->GetCommand(0)->Name()), L"file:///Applications/App0.app");
}

}
