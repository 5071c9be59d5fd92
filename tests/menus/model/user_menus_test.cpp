/*
 * Tests orbimenuUserMenu, the editable form of a menu file kept in an application's working copy.
 * It covers assigning commands, URLs and submenus to slots, saving, clearing and renaming, and
 * refusing saves that would lose or damage data. SetUp makes Safari's working copy, writes a
 * command set with a plain command and the recent-items command, and loads it with LoadedPalette;
 * Cmd then looks commands up by id. TearDown drops the palette before the base fixture tears down.
 * Each test writes its menu file through Menu, then edits and checks the record, the dirty state
 * and the files on disk.
 */
#include "ModelFixture.h"

#include "menus/orbimenuUserMenu.h"
#include "menus/seams/Errors.h"

#include <chrono>
#include <iterator>


namespace {

using namespace model_test;
using orbimenu::kSetFolder;
using orbimenu::kWorkingCopy;

// Builds count plain items with types c0, c1 and so on, one per slot from slot 0.
std::string Items(int count)
{
    std::string items;
    for (int i = 0; i < count; ++i)
        items += "<MenuItem>c" + std::to_string(i) + "</MenuItem>";
    return items;
}

class UserMenusTest : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        working = MakeWorkingCopy("Safari");
        WriteCommands("Safari", Command("reload", "Reload") + Command("MRU Docs", "Recent Documents"));
        palette = std::make_unique<LoadedPalette>(CF(L"Safari"));
    }
    void TearDown() override
    {
        palette.reset();
        ModelFixture::TearDown();
    }
    trl::auto_retained<orbimenuUserMenu> Menu(const std::string& name, const std::string& body)
    {
        WriteFile(working / name, "<Menu>" + body + "</Menu>\n");
        return trl::auto_retained<orbimenuUserMenu>(orbimenuUserMenu::CreateMenu(FileAt(working / name), nullptr));
    }
    orbimenuCmd* Cmd(const wchar_t* id) { return orbimenuMenuCmds::GetCmd(CF(L"Safari"), CF(id)); }

    fs::path working;
    std::unique_ptr<LoadedPalette> palette;
};

TEST_F(UserMenusTest, EditsAreSavedAndReadBack)
{
    WriteFile(resources / "skins" / "Metal", "skin");
    auto tools = Menu("Tools", Items(2) + "<Skin>Metal</Skin>");
    EXPECT_FALSE(tools->IsDirty());
    // Assigning past the end grows the record: two items plus slot 5 make six, with slots 2 to 4
    // empty until they are filled.
    EXPECT_TRUE(tools->Assign(Cmd(L"reload"), 5));
    EXPECT_TRUE(tools->IsDirty());
    EXPECT_EQ(tools->Record()->size_MenuItem(), 6u);
    // A recent-items command also records its id as the slot's SubmenuID, as the reread check at
    // slot 3 shows.
    EXPECT_TRUE(tools->Assign(Cmd(L"MRU Docs"), 3));
    EXPECT_TRUE(tools->Assign(PPx::CFURL(CFURLCreateWithString(nullptr, CF(L"http://example.com").Get(), nullptr), PPx::retain_No), 4));
    EXPECT_TRUE(tools->SetDescription(CF(L"My tools")));
    // Setting the same description again is no change, so it returns false.
    EXPECT_FALSE(tools->SetDescription(CF(L"My tools")));
    EXPECT_TRUE(tools->SaveChanges());
    EXPECT_FALSE(tools->IsDirty());
    // Nothing is dirty after a save, so a second save has nothing to write and returns false.
    EXPECT_FALSE(tools->SaveChanges());

    auto reread = trl::auto_retained<orbimenuMenu>(orbimenuMenu::CreateMenu(FileAt(working / "Tools"), nullptr));
    // The reread menu reports 0 items until its content is asked for; after Description, the saved
    // slots are seen.
    EXPECT_EQ(reread->NumItems(), 0);
    EXPECT_EQ(W(reread->Description()), L"My tools");
    EXPECT_EQ(reread->NumItems(), 5);
    EXPECT_EQ(W(reread->GetCommand(5)->Name()), L"Reload");
    EXPECT_EQ(reread->MenuItemInfo(3)->get_SubmenuID(), L"MRU Docs");
    EXPECT_EQ(reread->MenuItemInfo(4)->get_MenuItemType(), L"http://example.com");
    // Slot 2 was never filled, so its type stays empty.
    EXPECT_TRUE(reread->MenuItemInfo(2)->get_MenuItemType().empty());
    // The skin named in the file resolves to the file under resources/skins.
    EXPECT_EQ(PathOf(reread->SkinFile()), resources / "skins" / "Metal");

    // taking the recent-items command away also takes its submenu away
    EXPECT_TRUE(tools->Assign(static_cast<orbimenuCmd*>(nullptr), 3));
    EXPECT_FALSE(tools->MenuItemInfo(3)->isset_SubmenuID());
    EXPECT_TRUE(tools->MenuItemInfo(3)->get_MenuItemType().empty());
}

TEST_F(UserMenusTest, NewSubmenusGetAnIdInTheWorkingCopyOnly)
{
    auto tools = Menu("Tools", Items(1));
    // Asking for a submenu of the live set folder gives nothing and leaves the menu untouched;
    // only the working copy creates a new id.
    EXPECT_FALSE(tools->GetSubmenu(3, kSetFolder));
    EXPECT_FALSE(tools->IsDirty());
    EXPECT_FALSE(tools->MenuItemInfo(3)->isset_SubmenuID());

    auto sub = tools->GetSubmenu(3, kWorkingCopy);
    ASSERT_TRUE(sub);
    const std::wstring id = tools->MenuItemInfo(3)->get_SubmenuID();
    // The new id is "~Tools-" plus the slot number and a dash, then 36 further characters. It is
    // written into the parent slot, which makes the parent dirty.
    EXPECT_EQ(id.rfind(L"~Tools-3-", 0), 0u);
    EXPECT_EQ(id.size(), std::wstring(L"~Tools-3-").size() + 36);
    EXPECT_TRUE(tools->IsDirty());
    EXPECT_EQ(PathOf(sub->File()), working / orbimenu::ToUtf8(id));
    // The submenu's file is named by the id but is not created until the submenu itself is saved.
    EXPECT_FALSE(sub->File().Exists());
    // an editable submenu: saving it creates its file
    auto* editable = dynamic_cast<orbimenuUserMenu*>(sub.get());
    ASSERT_TRUE(editable);
    editable->Assign(Cmd(L"reload"), 0);
    EXPECT_TRUE(editable->SaveChanges());
    EXPECT_TRUE(sub->File().Exists());
}

TEST_F(UserMenusTest, RecentItemsSubmenusAreNeverDeleted)
{
    auto tools = Menu("Tools", "<MenuItem SubmenuID=\"MRU Docs\">MRU Docs</MenuItem>");
    // ClearSubmenu leaves a recent-items id in place and does not mark the menu dirty.
    tools->ClearSubmenu(0);
    EXPECT_FALSE(tools->IsDirty());
    EXPECT_EQ(tools->MenuItemInfo(0)->get_SubmenuID(), L"MRU Docs");
}

TEST_F(UserMenusTest, ClearingAMenuDeletesItAndItsSubmenusForGood)
{
    auto tools = Menu("Tools", "<MenuItem SubmenuID=\"A\">x</MenuItem><MenuItem SubmenuID=\"B\">y</MenuItem>");
    WriteFile(working / "A", "<Menu><MenuItem SubmenuID=\"Inner\">z</MenuItem></Menu>");
    WriteFile(working / "B", "<Menu></Menu>");
    WriteFile(working / "Inner", "<Menu></Menu>");
    tools->Load();
    tools->MarkDirty();
    tools->Clear();
    // After Clear, the menu file and its submenu files are gone, and the menu is no longer dirty
    // even though it was marked so before.
    EXPECT_FALSE(fs::exists(working / "Tools"));
    EXPECT_FALSE(fs::exists(working / "A"));
    EXPECT_FALSE(fs::exists(working / "B"));
    // Only direct submenus go: Inner, a submenu of A, is left on disk.
    EXPECT_TRUE(fs::exists(working / "Inner"));
    EXPECT_FALSE(tools->IsDirty());
    tools->SetDescription(CF(L"again"));
    // A cleared menu stays gone: later edits can be made, but SaveChanges returns false and does
    // not recreate the file.
    EXPECT_FALSE(tools->SaveChanges());
    EXPECT_FALSE(fs::exists(working / "Tools"));
}

TEST_F(UserMenusTest, HostileSubmenuIdsNeverReachOutsideTheWorkingCopy)
{
    WriteFile(env.root() / "victim", "<Menu></Menu>");
    WriteFile(UserRoot() / "Safari" / "sibling", "<Menu></Menu>");
    // Ids that climb out with "..", that name the parent folder itself, or that are absolute
    // paths.
    const std::string hostile[] = {"../../../../victim", "../sibling", "/etc/passwd", ".."};
    std::string body;
    for (const std::string& id : hostile)
        body += "<MenuItem SubmenuID=\"" + id + "\">x</MenuItem>";
    auto imported = Menu("Imported", body);
    for (UInt16 slot = 0; slot < 4; ++slot) {
        // Each slot gets no submenu, even in the working copy, and clearing it deletes nothing
        // outside the folder.
        EXPECT_FALSE(imported->GetSubmenu(slot, kWorkingCopy)) << slot;
        imported->ClearSubmenu(slot);
    }
    imported->ClearMenu();
    EXPECT_TRUE(fs::exists(env.root() / "victim"));
    EXPECT_TRUE(fs::exists(UserRoot() / "Safari" / "sibling"));
    // ClearMenu still removes the menu's own file.
    EXPECT_FALSE(fs::exists(working / "Imported"));
}

TEST_F(UserMenusTest, SavingRefusesNineItemsAndAFailedWriteStaysDirty)
{
    auto nine = Menu("Nine", Items(1));
    const std::string before = ReadFile(working / "Nine");
    // One item plus slot 8 make nine slots, one more than a saved menu may hold.
    EXPECT_TRUE(nine->Assign(Cmd(L"reload"), 8));
    EXPECT_EQ(nine->Record()->size_MenuItem(), 9u);
    EXPECT_FALSE(nine->SaveChanges());
    EXPECT_TRUE(nine->IsDirty());
    // The refused save leaves the old bytes in place and the menu dirty, so the edit is kept in
    // memory.
    EXPECT_EQ(ReadFile(working / "Nine"), before);
    nine->ClearMenu();

    auto tools = Menu("Tools", Items(1));
    tools->SetDescription(CF(L"changed"));
    // a folder where the file was: the new file cannot replace it
    fs::remove(working / "Tools");
    fs::create_directory(working / "Tools");
    // When the file cannot be written, SaveChanges returns false and the edit stays dirty.
    EXPECT_FALSE(tools->SaveChanges());
    EXPECT_TRUE(tools->IsDirty());
    fs::remove(working / "Tools");
}

// A menu file that cannot be read whole keeps its bytes: an edit is never saved over it, neither
// by a save nor when the menu goes, and the menu is not duplicated.
TEST_F(UserMenusTest, AMenuFileReadOnlyInPartIsNeverWrittenOver)
{
    const char* damaged[] = {
        // broken off in the fourth item
        "<Menu><Name>Tools</Name><MenuItem>c0</MenuItem><MenuItem>c1</MenuItem><MenuItem>c2</MenuItem><MenuIt",
        // not well formed in the second item, whole items after it
        "<Menu><Name>Tools</Name><MenuItem>c0</MenuItem><MenuItem>c1 & c2</MenuItem><MenuItem>c3</MenuItem>"
        "<Skin>Metal</Skin></Menu>\n",
        // nine slots: eight are read, the ninth and the skin are not
        "<Menu>" "<MenuItem>c0</MenuItem><MenuItem>c1</MenuItem><MenuItem>c2</MenuItem><MenuItem>c3</MenuItem>"
        "<MenuItem>c4</MenuItem><MenuItem>c5</MenuItem><MenuItem>c6</MenuItem><MenuItem>c7</MenuItem>"
        "<MenuItem>c8</MenuItem><Skin>Metal</Skin></Menu>\n",
        // another kind of file under a menu's name
        "<CommandSet><Command><AppCmdID>reload</AppCmdID></Command></CommandSet>\n",
    };
    for (const char* bytes : damaged) {
        SCOPED_TRACE(bytes);
        WriteFile(working / "Tools", bytes);
        // The write time is set an hour back, so any rewrite shows as a changed time, even one
        // within the same second.
        const auto written = fs::file_time_type::clock::now() - std::chrono::hours(1);
        fs::last_write_time(working / "Tools", written);
        {
            trl::auto_retained<orbimenuUserMenu> tools(orbimenuUserMenu::CreateMenu(FileAt(working / "Tools"), nullptr));
            tools->Load();
            ASSERT_TRUE(tools->Record());
            // IsPartOfFile marks a record that does not stand for the whole file. Edits are still
            // accepted but are never saved.
            EXPECT_TRUE(tools->IsPartOfFile());
            EXPECT_TRUE(tools->SetDescription(CF(L"changed")));
            EXPECT_TRUE(tools->Assign(Cmd(L"reload"), 0));
            EXPECT_FALSE(tools->SaveChanges());
            EXPECT_TRUE(tools->IsDirty());
            // Duplicate refuses such a menu and returns an empty name.
            EXPECT_TRUE(W(tools->Duplicate()).empty());
        }
        // These checks run after the menu is released, so a save on release would also show here.
        EXPECT_EQ(ReadFile(working / "Tools"), bytes);
        EXPECT_EQ(fs::last_write_time(working / "Tools"), written);
        EXPECT_EQ(std::distance(fs::directory_iterator(working), fs::directory_iterator()), 1) << "a copy or a temporary";
    }
}

TEST_F(UserMenusTest, RenamingAndDestroyingADirtyMenu)
{
    HotKeys::c_HotKeyType record;
    WriteFile(working / "Tools", "<Menu><Name>Other</Name></Menu>");
    {
        // The hot-key record passed in is updated with the menu's new name.
        trl::auto_retained<orbimenuUserMenu> tools(orbimenuUserMenu::CreateMenu(FileAt(working / "Tools"), &record));
        // The file calls itself Other, but Name() reports Tools; setting that name, or an empty
        // one, is refused.
        EXPECT_FALSE(tools->SetName(CF(L"Tools")));
        EXPECT_FALSE(tools->SetName(CF(L"")));
        // A null description throws and leaves the menu clean.
        EXPECT_THROW(tools->SetDescription(orbimenu::NullText()), orbimenu::RuntimeError);
        EXPECT_FALSE(tools->IsDirty());
        EXPECT_TRUE(tools->SetName(CF(L"Better")));
        EXPECT_EQ(record.get_Menu(), L"Better");
        // Name() still gives Tools after the rename, while the hot-key record carries Better.
        EXPECT_EQ(W(tools->Name()), L"Tools");
    }
    // The menu was dirty when it was released, and releasing it wrote the new name into the file.
    EXPECT_NE(ReadFile(working / "Tools").find("<Name>Better</Name>"), std::string::npos);
}

}
