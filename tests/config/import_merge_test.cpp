#include "import_fixture.h"

#include "generated/HotKeys.h"
#include "generated/MenuXML.h"
#include "menus/XMLLoadSave.h"

#include <cstdio>

namespace importtest {
namespace {

using Files = std::map<std::string, std::string>;

class ImportMerge : public ImportFixture {
protected:
    void Write(const fs::path& folder, const Files& files)
    {
        for (const auto& [name, text] : files)
            WriteFile(folder / name, text);
    }
    std::vector<std::string> SubmenuIDs(const fs::path& file)
    {
        std::vector<std::string> ids;
        std::unique_ptr<MenuXML::c_Menu> menu(qvx::LoadXML<MenuXML::c_Menu>(file.string()));
        for (std::size_t i = 0; menu && i < menu->size_MenuItem(); ++i)
            ids.push_back(orbimenu::ToUtf8(menu->get_MenuItem(i).get_SubmenuID()));
        return ids;
    }
    // Menu and key of every record of a hot-key file.
    std::vector<std::string> Records(const fs::path& file)
    {
        std::vector<std::string> records;
        std::unique_ptr<HotKeys::c_HotKeys> table(qvx::LoadXML<HotKeys::c_HotKeys>(file.string()));
        for (std::size_t i = 0; table && i < table->size_HotKey(); ++i)
            records.push_back(orbimenu::ToUtf8(table->get_HotKey(i).get_Menu()) + ":"
                + orbimenu::ToUtf8(table->get_HotKey(i).get_Key()));
        return records;
    }
};

TEST_F(ImportMerge, AnEmptyWorkingCopyTakesTheHotKeyFileWholeAndTheMenusUnderTheirNames)
{
    const std::string hotKeys = HotKeys({ HotKey("Photo", "P") });
    Write(Offered("Safari"), { { "Photo", Menu("pictures") }, { "Mail", Menu("letters") }, { "~hotkeys", hotKeys },
                                 { "~commands", "<CommandSet/>" }, { "~shortnames", "<plist/>" }, { "~icon.png", "x" },
                                 { ".hidden", "x" } });
    fs::create_directories(Offered("Safari") / "~temp");
    ImportSet* set = List("Safari");
    ASSERT_EQ(set->Menus().size(), 2u);
    EXPECT_EQ(set->CheckedValue(), kThemeButtonOn);
    EXPECT_TRUE(ImportAll());
    EXPECT_EQ(Contents(Working("Safari")),
        (Files { { "Mail", Menu("letters") }, { "Photo", Menu("pictures") }, { "~hotkeys", hotKeys } }));
}

TEST_F(ImportMerge, ClashingNamesGetNumbersAndClashingHotKeysStayBehind)
{
    struct Case {
        const char* name;
        const char* present; // the working copy's menu
    };
    for (const Case& c : { Case { "same case", "Photo" }, Case { "other case", "photo" } }) {
        SCOPED_TRACE(c.name);
        ResetList();
        Write(Working(c.name), { { c.present, Menu("mine") }, { "~hotkeys", HotKeys({ HotKey(c.present, "P") }) } });
        Write(Offered(c.name), { { "Photo", Menu("theirs") }, { "Mail", Menu("letters") },
                                   { "~hotkeys", HotKeys({ HotKey("Photo", "P"), HotKey("Mail", "M") }) } });
        ImportSet* set = List(c.name);
        ImportMenu* photo = MenuNamed(set, "Photo");
        ASSERT_TRUE(photo);
        EXPECT_EQ(standin::cf::ToUtf8(photo->TargetName().Get()), "Photo [1]");
        EXPECT_TRUE(photo->Clashes());
        EXPECT_FALSE(MenuNamed(set, "Mail")->Clashes());
        EXPECT_TRUE(ImportAll());
        const Files files = Contents(Working(c.name));
        EXPECT_EQ(files.at(c.present), Menu("mine"));
        EXPECT_EQ(files.at("Photo [1]"), Menu("theirs"));
        EXPECT_EQ(files.at("Mail"), Menu("letters"));
        EXPECT_EQ(Records(Working(c.name) / "~hotkeys"), (std::vector<std::string> { std::string(c.present) + ":P", "Mail:M" }));
    }
}

TEST_F(ImportMerge, SubmenusComeAlongUnderFreeNamesAndTheMenuNamesThem)
{
    Write(Working("Safari"), { { "Sub", Menu("mine") }, { "Other", Menu("other") } });
    Write(Offered("Safari"), { { "Photo", Menu("pictures", { "Sub", "Sub", "Gone" }) }, { "Sub", Menu("theirs") } });
    ImportSet* set = List("Safari");
    EXPECT_EQ(standin::cf::ToUtf8(MenuNamed(set, "Sub")->TargetName().Get()), "Sub [1]");
    EXPECT_TRUE(ImportAll());
    const Files files = Contents(Working("Safari"));
    EXPECT_EQ(files.at("Sub"), Menu("mine"));
    // Named twice, copied twice; the menu names the copies; the offered submenu came as a menu too.
    EXPECT_EQ(SubmenuIDs(Working("Safari") / "Photo"), (std::vector<std::string> { "Sub [1]", "Sub [2]", "Gone" }));
    EXPECT_EQ(files.at("Sub [1]"), Menu("theirs"));
    EXPECT_EQ(files.at("Sub [2]"), Menu("theirs"));
    EXPECT_EQ(files.count("Gone"), 0u);
}

TEST_F(ImportMerge, ReplaceEmptiesTheWorkingCopyFirstAndStrikesNothing)
{
    Write(Working("Safari"), { { "Photo", Menu("mine") }, { "Old", Menu("old") }, { "~commands", "<CommandSet/>" },
                                 { "~hotkeys", HotKeys({ HotKey("Photo", "P") }) } });
    fs::create_directories(Working("Safari") / "folder");
    const std::string hotKeys = HotKeys({ HotKey("Photo", "P") });
    Write(Offered("Safari"), { { "Photo", Menu("theirs") }, { "~hotkeys", hotKeys } });
    ImportMenu::replaceOrbimenus = true;
    ImportSet* set = List("Safari");
    EXPECT_EQ(standin::cf::ToUtf8(MenuNamed(set, "Photo")->TargetName().Get()), "Photo");
    EXPECT_TRUE(ImportAll());
    EXPECT_EQ(Contents(Working("Safari")), (Files { { "Photo", Menu("theirs") }, { "~hotkeys", hotKeys } }));
}

// "Replace my menus" empties the working copy, never a folder that a link in its place names.
TEST_F(ImportMerge, ReplaceNeverEntersALinkInTheWorkingCopysPlace)
{
    const fs::path outside = offer.parent_path() / "outside";
    Write(outside, { { "Photo", Menu("outside") } });
    fs::create_directories(Working("Safari").parent_path());
    fs::create_directory_symlink(outside, Working("Safari"));
    Write(Offered("Safari"), { { "Photo", Menu("theirs") } });
    ImportMenu::replaceOrbimenus = true;
    List("Safari");
    EXPECT_TRUE(ImportAll());
    EXPECT_EQ(Contents(outside), (Files { { "Photo", Menu("outside") } }));
    EXPECT_FALSE(fs::is_symlink(Working("Safari")));
    EXPECT_EQ(Contents(Working("Safari")), (Files { { "Photo", Menu("theirs") } }));
}

TEST_F(ImportMerge, OnlyCheckedMenusAndSetsWithAnyCheckedAreImported)
{
    Write(Offered("Set 10"), { { "A", Menu("a") }, { "B", Menu("b") }, { "~hotkeys", HotKeys({ HotKey("A", "A") }) } });
    Write(Offered("Set 2"), { { "C", Menu("c") }, { "~hotkeys", HotKeys({ HotKey("C", "C") }) } });
    ImportSet* ten = List("Set 10", CFSTR("A first by its shown name"));
    ImportSet* two = List("Set 2");
    // Listed by folder name, numerically.
    const auto& tenName = static_cast<const ImportItem::NameText&>(*ten);
    const auto& twoName = static_cast<const ImportItem::NameText&>(*two);
    EXPECT_LT(two->CompareWith(ImportItem::NameTag(), tenName, *browser, nullptr), 0);
    EXPECT_GT(ten->CompareWith(ImportItem::NameTag(), twoName, *browser, nullptr), 0);

    MenuNamed(ten, "B")->SetProperty(ImportItem::CheckTag(), *browser, 0);
    EXPECT_EQ(ten->CheckedValue(), kThemeButtonMixed);
    two->SetProperty(ImportItem::CheckTag(), *browser, 0);
    EXPECT_FALSE(MenuNamed(two, "C")->IsChecked());
    EXPECT_TRUE(ImportAll());
    EXPECT_EQ(Contents(Working("Set 10")), (Files { { "A", Menu("a") }, { "~hotkeys", HotKeys({ HotKey("A", "A") }) } }));
    // Skipped whole: not even the hot keys came.
    EXPECT_TRUE(Contents(Working("Set 2")).empty());

    MenuNamed(ten, "A")->SetProperty(ImportItem::CheckTag(), *browser, 0);
    EXPECT_FALSE(ImportAll()) << "nothing checked imports nothing";
}

TEST_F(ImportMerge, AClosedSetsBoxSetsAllItsMenus)
{
    Write(Offered("Safari"), { { "A", Menu("a") }, { "B", Menu("b") } });
    ImportSet* set = List("Safari");
    browser->Close(set, true);
    EXPECT_FALSE(set->IsOpen());
    set->SetProperty(ImportItem::CheckTag(), *browser, 0);
    for (const auto& menu : set->Menus())
        EXPECT_FALSE(menu->IsChecked());
    EXPECT_EQ(set->CheckedValue(), kThemeButtonOff);
    set->SetProperty(ImportItem::CheckTag(), *browser, 1);
    browser->Open(set, true);
    EXPECT_TRUE(set->IsOpen());
    EXPECT_EQ(browser->NumItems(kDataBrowserItemAnyState, set, false), 2u);
    for (const auto& menu : set->Menus())
        EXPECT_TRUE(menu->IsChecked());
    EXPECT_EQ(set->CheckedValue(), kThemeButtonOn);
}

TEST_F(ImportMerge, TwoMenusWithOneNewHotKeyBothGetIt)
{
    Write(Working("Safari"), { { "Mine", Menu("mine") }, { "~hotkeys", HotKeys({ HotKey("Mine", "Q") }) } });
    Write(Offered("Safari"), { { "A", Menu("a") }, { "B", Menu("b") },
                                 { "~hotkeys", HotKeys({ HotKey("A", "K"), HotKey("B", "K") }) } });
    List("Safari");
    EXPECT_TRUE(ImportAll());
    EXPECT_EQ(Records(Working("Safari") / "~hotkeys"), (std::vector<std::string> { "Mine:Q", "A:K", "B:K" }));
}

TEST_F(ImportMerge, AFolderWithoutMenusIsNoSet)
{
    Write(Offered("Safari"), { { "~hotkeys", HotKeys({ HotKey("A", "K") }) }, { ".hidden", "x" } });
    fs::create_directories(Offered("Safari") / "folder");
    FSRef ref {};
    standin::files::MakeRef(Offered("Safari").string(), ref);
    try {
        PPx::AutoRetained<ImportSet> set(new ImportSet(&ref, nullptr, *browser));
        ADD_FAILURE() << "a set was built";
    } catch (const PPx::RuntimeError& error) {
        EXPECT_EQ(error.What(), SInt32('runt'));
        EXPECT_STREQ(error.what(), "empty menu set");
    }
}

// Offers that try to reach outside the working copy: nothing outside it is read through a
// link, written or deleted.
TEST_F(ImportMerge, HostileOffersTouchNothingOutsideTheWorkingCopy)
{
    const fs::path outside = env.root() / "outside";
    Write(outside, { { "stamp", "secret" }, { "x", "keep" } });
    Write(env.root() / "tmp", { { "x", "keep" } });
    struct Case {
        const char* name;
        std::vector<std::string> submenus;
    };
    const Case cases[] = {
        { "parent path", { "../x", "../../../../outside/x" } },
        { "absolute path", { (env.root() / "tmp" / "x").string(), "/tmp/x" } },
        { "dot dot", { "..", "." } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetList();
        std::vector<std::string> withQ = c.submenus;
        withQ.push_back("Q");
        Write(Working(c.name), { { "Photo", Menu("mine", c.submenus) }, { "x", "mine" } });
        // Q comes as Photo's submenu, then as a menu over that copy, whose old submenus go.
        Write(Offered(c.name), { { "Photo", Menu("theirs", withQ) }, { "Q", Menu("q", c.submenus) }, { "x", Menu("x") } });
        fs::create_symlink(outside / "stamp", Offered(c.name) / "Linked");
        fs::create_symlink(outside / "stamp", Offered(c.name) / "~hotkeys");
        const auto outsideBefore = Contents(outside);
        const auto tmpBefore = Contents(env.root() / "tmp");
        const auto preferencesBefore = Contents(Working(c.name).parent_path());

        ImportSet* set = List(c.name);
        for (const auto& menu : set->Menus())
            EXPECT_NE(standin::cf::ToUtf8(menu->Name().Get()), "Linked");
        EXPECT_TRUE(ImportAll());

        EXPECT_EQ(Contents(outside), outsideBefore);
        EXPECT_EQ(Contents(env.root() / "tmp"), tmpBefore);
        EXPECT_EQ(Contents(Working(c.name).parent_path()), preferencesBefore);
        // The menus keep their references; nothing came through the links.
        EXPECT_EQ(Contents(Working(c.name)), (Files { { "Photo", Menu("mine", c.submenus) }, { "Photo [1]", Menu("theirs", withQ) },
                                                 { "Q", Menu("q", c.submenus) }, { "x", "mine" }, { "x [1]", Menu("x") } }));
    }
}

}
}
