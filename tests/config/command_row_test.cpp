/*
 * Tests the command rows of the configuration list. It covers the short-name cell, which shows a
 * short name only when it differs from the name and keeps overrides on the palette, and saving
 * those overrides to the working copy's "~shortnames" property list, including a write that fails.
 * It also covers the edit button and the clicks that open the short-name editor, the flavors a
 * dragged command carries, and a refused rename of a user command. The CommandRow fixture writes a
 * Safari palette with a Tabs set of two commands and offers helpers to fetch a command, read its
 * short-name cell and type into it.
 */
#include "config_fixture.h"

#include "config/orbimenuCmdMac.h"
#include "standin/cf/property_list.h"
#include "standin/ppxui.h"

namespace {

using configtest::PaletteTest;
using DBx::DataBrowser;
using model_test::Command;
using model_test::ReadFile;

// A null string reads as "(null)", so a missing text is told apart from an empty one in the
// expectations.
std::string Utf8(CFStringRef text)
{
    return text ? standin::cf::ToUtf8(text) : std::string("(null)");
}

// Counts the short-name notices the preview wheel would take.
struct ShortNameNotices {
    // Installs a handler on the window for PPx command events of kind 'sNam'. Each one adds one to
    // count through the user-data pointer. The handler holds count's address, so the object must
    // stay where it is while installed.
    explicit ShortNameNotices(WindowRef window)
    {
        const EventTypeSpec spec { PPx::kEventClassPPxCommand, 'sNam' };
        InstallEventHandler(GetWindowEventTarget(window),
            [](EventHandlerCallRef, EventRef, void* count) -> OSStatus {
                ++*static_cast<int*>(count);
                return noErr;
            },
            1, &spec, &count, &handler);
    }
    // Removes the handler, so no event reaches count after the object is gone.
    ~ShortNameNotices() { RemoveEventHandler(handler); }
    int count = 0;
    EventHandlerRef handler = nullptr;
};

class CommandRow : public PaletteTest {
protected:
    void SetUp() override
    {
        PaletteTest::SetUp();
        // tab.new gets the short name "Tab+", which differs from its name; tab.close is written
        // with none.
        WriteCommands("Safari",
            "<CommandSet SetName=\"Tabs\">" + Command("tab.new", "New Tab", "<ShortName>Tab+</ShortName>")
                + Command("tab.close", "Close Tab") + "</CommandSet>",
            "Safari");
    }
    // Looks the command up by palette and id; a result that is not an orbimenuCmdMac gives
    // nullptr.
    orbimenuCmdMac* Cmd(const char* id) const
    {
        return dynamic_cast<orbimenuCmdMac*>(orbimenuMenuCmds::GetCmd(PPx::CFString("Safari"), PPx::CFString(id)));
    }
    // CopyText hands back a string the caller owns, so it is released once converted.
    std::string ShortCell(orbimenuCmdMac* command) const
    {
        CFStringRef text = command->CopyText(orbimenuCmdMac::ShortTag(), *browser);
        const std::string shown = Utf8(text);
        if (text)
            CFRelease(text);
        return shown;
    }
    // typed owns the string for as long as SetText runs.
    OSStatus Type(orbimenuCmdMac* command, const char* text)
    {
        const PPx::CFString typed(text);
        CFStringRef ref = typed.Get();
        return command->SetText(orbimenuCmdMac::ShortTag(), *browser, ref);
    }
};

TEST_F(CommandRow, ShortNamesShowOnlyWhenTheyDifferAndChangesNoticeTheWindow)
{
    auto palette = Palette("Safari");
    palette->LoadCommands(orbimenu::kWorkingCopy);
    orbimenuCmdMac* close = Cmd("tab.close");
    orbimenuCmdMac* open = Cmd("tab.new");
    ASSERT_TRUE(close && open);
    EXPECT_EQ(ShortCell(close), "") << "a short name equal to the name shows nothing";
    EXPECT_EQ(ShortCell(open), "Tab+");

    ShortNameNotices notices(window);
    // Each case gives the command, the text typed, the cell expected, the palette's override count
    // and the notices. "Shut" on Close Tab adds one override and one notice. "Shut it" replaces it
    // with no notice. Typing "Close Tab" drops the override and blanks the cell. On New Tab,
    // neither "" nor "Tab+" leaves an override.
    struct Case {
        orbimenuCmdMac* command;
        const char* typed;
        bool extraHolder;
        const char* shown;
        std::size_t overrides;
        int notices;
    } cases[] = {
        { close, "Shut", true, "Shut", 1, 1 },
        { close, "Shut it", false, "Shut it", 1, 0 },
        { close, "Close Tab", true, "", 0, 1 },
        { open, "", false, "Tab+", 0, 0 },
        { open, "Tab+", false, "Tab+", 0, 0 },
    };
    for (const Case& c : cases) {
        // The modified flag and the count are reset, so each case is judged on its own; every case
        // must mark the window modified.
        SetWindowModified(window, false);
        notices.count = 0;
        // Retains the command only when the case asks for an extra holder, and only for this
        // iteration.
        trl::auto_retained<orbimenuCmd> holder(c.extraHolder ? c.command : nullptr);
        EXPECT_EQ(Type(c.command, c.typed), noErr);
        EXPECT_EQ(ShortCell(c.command), c.shown) << c.typed;
        EXPECT_EQ(palette->ShortNames().size(), c.overrides) << c.typed;
        EXPECT_EQ(notices.count, c.notices) << c.typed;
        EXPECT_TRUE(Modified()) << c.typed;
    }

    // A command without a set refuses: nothing changes, nothing is noticed.
    trl::auto_retained<orbimenuCmd> url(orbimenuMenuCmds::CreateCmd(PPx::CFString("http://example.com/page")));
    auto* urlRow = dynamic_cast<orbimenuCmdMac*>(url.get());
    ASSERT_TRUE(urlRow);
    trl::auto_retained<orbimenuCmd> holder(urlRow);
    SetWindowModified(window, false);
    notices.count = 0;
    EXPECT_EQ(Type(urlRow, "Web"), noErr);
    EXPECT_FALSE(Modified());
    EXPECT_EQ(notices.count, 0);
    palette->Flush();
}

TEST_F(CommandRow, SavingWritesExactlyTheOverridesAndAFailedWriteKeepsTheOldFile)
{
    // Closing Tab to "Shut" is an override. New Tab goes to "Fresh", back to its name, then to
    // empty, ending with none. So the saved file must hold exactly one entry. The first
    // SaveChanges, with nothing changed, must create no file.
    const std::filesystem::path file = WorkingCopy("Safari") / "~shortnames";
    {
        auto palette = Palette("Safari");
        palette->LoadCommands(orbimenu::kWorkingCopy);
        EXPECT_FALSE(palette->SaveChanges()) << "nothing changed";
        EXPECT_FALSE(std::filesystem::exists(file));
        Type(Cmd("tab.close"), "Shut");
        Type(Cmd("tab.new"), "Fresh");
        Type(Cmd("tab.new"), "New Tab");
        Type(Cmd("tab.new"), "");
        EXPECT_TRUE(palette->SaveChanges());
        EXPECT_FALSE(palette->IsDirty());
        palette->Flush();
    }
    // The file must parse as an XML property list dictionary keyed by command id.
    const std::string saved = ReadFile(file);
    CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(saved.data()), CFIndex(saved.size()));
    CFPropertyListRef list = CFPropertyListCreateFromXMLData(nullptr, data, kCFPropertyListImmutable, nullptr);
    CFRelease(data);
    ASSERT_TRUE(list && CFGetTypeID(list) == CFDictionaryGetTypeID());
    auto dictionary = static_cast<CFDictionaryRef>(list);
    EXPECT_EQ(CFDictionaryGetCount(dictionary), 1);
    EXPECT_EQ(Utf8(static_cast<CFStringRef>(CFDictionaryGetValue(dictionary, CFSTR("tab.close")))), "Shut");
    CFRelease(list);

    // Reloaded from the working copy, then a write that cannot land.
    auto palette = Palette("Safari");
    palette->LoadCommands(orbimenu::kWorkingCopy);
    EXPECT_EQ(ShortCell(Cmd("tab.close")), "Shut");
    // The file is replaced by a folder with something inside, so the save cannot replace it.
    // SaveChanges then fails, the palette stays dirty and the folder is left as it was.
    std::filesystem::remove(file);
    std::filesystem::create_directories(file / "inside");
    Type(Cmd("tab.close"), "Shut again");
    EXPECT_FALSE(palette->SaveChanges());
    EXPECT_TRUE(palette->IsDirty()) << "the change is still to be saved";
    EXPECT_TRUE(std::filesystem::is_directory(file / "inside"));
    palette->Flush();
}

TEST_F(CommandRow, TheEditButtonAndAClickInTheShortNameStartEditing)
{
    AddEditableColumn(kIconAndNameColumn, 150, kDataBrowserIconAndTextType);
    AddEditableColumn(kShortNameColumn, 80);
    AddColumn(kEditButtonColumn, 20, kDataBrowserCustomType);
    auto palette = Palette("Safari");
    palette->LoadCommands(orbimenu::kWorkingCopy);
    orbimenuCmdMac* close = Cmd("tab.close");
    DataBrowser::Item* row = close;
    browser->AddItems(1, &row, nullptr, kDataBrowserItemNoProperty);

    // CopyIcon returns the shared edit-widget icon with a reference the caller releases.
    IconRef edit = close->CopyIcon(orbimenuCmdMac::EditTag(), *browser);
    EXPECT_NE(edit, nullptr);
    EXPECT_EQ(edit, orbimenuCmdMac::sEditShortNameWidgetIcon.AsConstRef());
    ReleaseIconRef(edit);

    // A press released away from the button: the release is taken (it would swallow the window's
    // next press) and no editor opens.
    standin::toolkit::QueueMouseSteps({ { kMouseTrackingMouseUp, Point { 3000, 3000 } } });
    EXPECT_EQ(close->Track(orbimenuCmdMac::EditTag(), *browser, CGRectMake(230, 0, 20, 18), CGPointMake(240, 5), 0),
        kDataBrowserStopTracking);
    EXPECT_EQ(standin::toolkit::PendingMouseSteps(), 0u);
    standin::toolkit::ClearMouseSteps();
    EXPECT_EQ(Editing().first, nullptr);

    // On a row that is not selected, released over the button.
    HIPoint over = CGPointMake(240, 5);
    WindowRef window = HIViewGetWindow(control);
    HIViewConvertPoint(&over, control, HIViewGetRoot(window));
    Rect structure {};
    GetWindowBounds(window, kWindowStructureRgn, &structure);
    standin::toolkit::QueueMouseSteps(
        { { kMouseTrackingMouseUp, Point { SInt16(structure.top + over.y), SInt16(structure.left + over.x) } } });
    EXPECT_EQ(close->Track(orbimenuCmdMac::EditTag(), *browser, CGRectMake(230, 0, 20, 18), CGPointMake(240, 5), 0),
        kDataBrowserStopTracking);
    standin::toolkit::ClearMouseSteps();
    EXPECT_EQ(Editing(), std::make_pair(row, kShortNameColumn));

    // A click that selects the row: in the short-name cell only (the list sits at x 10 in the window).
    struct Case {
        double windowX;
        DataBrowser::Item* editing;
    } cases[] = { { 200, row }, { 50, nullptr }, { 245, nullptr } };
    // With columns of 150, 80 and 20 starting at window x 10, the short-name cell runs from 160 to
    // 240. So x 200 opens the editor, while 50 (the name) and 245 (the edit button) open nothing.
    for (const Case& c : cases) {
        // Each case starts with no editor and no selection, so the click is one that selects the
        // row.
        browser->Edit(nullptr, 0);
        browser->Select(nullptr, kDataBrowserItemsAssign);
        WithClickAt({ c.windowX, 20 }, [&] { standin::toolkit::BrowserClickRow(control, 0, 0, false); });
        EXPECT_EQ(Editing().first, c.editing) << c.windowX;
    }
    browser->RemoveItems(1, &row, nullptr, kDataBrowserItemNoProperty);
    palette->Flush();
}

TEST_F(CommandRow, ADraggedCommandCarriesItsRowPartTwiceAndStaysInTheProgram)
{
    auto palette = Palette("Safari");
    palette->LoadCommands(orbimenu::kWorkingCopy);
    orbimenuCmdMac* close = Cmd("tab.close");
    DragRef drag = nullptr;
    NewDrag(&drag);
    // Drag item 1 is made with a placeholder flavor before AddDragFlavors adds to it.
    AddDragItemFlavor(drag, 1, 'test', nullptr, 0, 0);
    DragItemRef item = 1;
    EXPECT_TRUE(close->AddDragFlavors(*browser, drag, &item));
    const orbimenuItemMac* part = close;
    // Both flavors carry the command's own orbimenuItemMac pointer. The row flavor is sender-only,
    // and 'fntb' has no flags.
    for (auto [flavor, flags] : { std::pair<FlavorType, FlavorFlags> { kRowFlavor, flavorSenderOnly }, { 'fntb', 0 } }) {
        // Starts at 0xFFFF, so a call that leaves it unset cannot pass as a flag value of 0.
        FlavorFlags found = 0xFFFF;
        ASSERT_EQ(GetFlavorFlags(drag, item, flavor, &found), noErr);
        EXPECT_EQ(found, flags);
        const orbimenuItemMac* carried = nullptr;
        Size size = sizeof carried;
        GetFlavorData(drag, item, flavor, &carried, &size, 0);
        EXPECT_EQ(carried, part);
    }
    DisposeDrag(drag);
    palette->Flush();
}

TEST_F(CommandRow, AUserCommandsRenameIsRefused)
{
    WriteUserCommands("Safari", Command("my.one", "My One"));
    auto palette = Palette("Safari");
    auto* paletteRow = dynamic_cast<orbimenuMenuCmdsMac*>(palette.get());
    ASSERT_TRUE(paletteRow);
    browser->Target(paletteRow);
    auto* mine = dynamic_cast<orbimenuUserCmdMac*>(orbimenuMenuCmds::GetCmd(PPx::CFString("Safari"), PPx::CFString("my.one")));
    ASSERT_TRUE(mine);
    // The user command counts as editable, yet a new name typed into it leaves the name and the
    // window's modified state as they were, and Clear beeps once.
    EXPECT_TRUE(mine->IsEditable());
    SetWindowModified(window, false);
    const PPx::CFString typed("Renamed");
    CFStringRef text = typed.Get();
    EXPECT_EQ(mine->SetText(orbimenuItemMac::NameTag(), *browser, text), noErr);
    EXPECT_EQ(Utf8(mine->Name().Get()), "My One");
    EXPECT_FALSE(Modified());
    standin::ResetBeepCount();
    mine->Clear();
    EXPECT_EQ(standin::BeepCount(), 1u);
    browser->Target(nullptr);
}

}
