/*
 * Tests the menu commands loaded from a palette file that SetUp writes: submenu flags, icons and
 * adornments, tooltips, the requests DoAction sends, value commands that fill a hudlet window,
 * cache removal when a command is destroyed, and refusal of null texts. SetUp writes four PNGs,
 * then the commands file, then loads the palette. Only after that can Cmd find commands by id. The
 * PNGs differ only in width, so the assertions tell them apart by width. TearDown releases the
 * palette before the fixture's own teardown runs.
 */
#include "FakeHudlet.h"
#include "MouseEvents.h"
#include "ModelFixture.h"
#include "RecordingApp.h"

#include "menus/seams/Errors.h"
#include "standin/events.h"

#include <functional>

namespace {

using namespace model_test;
using orbimenu::kSetFolder;
using relay_test::FakeHudlet;
using relay_test::RecordingApp;

// Every test gets a freshly written palette, plus a target application whose name the command
// client receives as the application of each request.
class CommandsTest : public ModelFixture {
protected:
    // Looks the command up through the static GetCmd under the palette's application name. Tests
    // that dereference the result depend on SetUp having written that id.
    orbimenuCmd* Cmd(const wchar_t* id) { return orbimenuMenuCmds::GetCmd(CF(L"Photoshop"), CF(id)); }
    void SetUp() override
    {
        ModelFixture::SetUp();
        // Widths 3 to 6 are the only thing that shows which file a command resolved to. Widths 3
        // and 4 go in the shared ~images folder that recent-items commands draw their adornments
        // from.
        WritePng(menus / "~images" / "mru_gray.png", 3);
        WritePng(menus / "~images" / "mru_white.png", 4);
        WritePng(menus / "Photoshop" / "icons" / "roll.png", 5);
        WritePng(menus / "Photoshop" / "icons" / "sel.png", 6);
        // Brush has two attributes, which makes it a value command. Ghost names an icon file that
        // is never written. Accented has a name outside ASCII, for the UTF-8 test.
        WriteCommands("Photoshop",
            Command("MRU Docs", "Recent Documents", Attribute("Size", "px"))
            + Command("brush", "Brush", "<IconRolloverFile>roll.png</IconRolloverFile>"
                + Attribute("Size", "px", "<SelectedAdornmentFile>sel.png</SelectedAdornmentFile>")
                + Attribute("Hardness", "%"))
            + Command("plain", "Plain", "<Tooltip>Does it</Tooltip>")
            + Command("ghost", "Ghost", "<IconFile>nowhere.png</IconFile>")
            + Command("accented", "Nettet\u00E9 \u2026 \u660E\u308B\u3055 \U0001F3A8"),
            "Photoshop");
        // The palette must stay alive for Cmd to find anything, so it is held until TearDown.
        palette = std::make_unique<LoadedPalette>(CF(L"Photoshop"));
        // This name is the application that the recording app sees on every request sent with this
        // target.
        target.set_Name(L"Photoshop");
    }
    void TearDown() override
    {
        // Releasing the palette first drops the commands while the fixture's folders still exist.
        palette.reset();
        ModelFixture::TearDown();
    }
    std::unique_ptr<LoadedPalette> palette;
    MenuXML::c_TargetAppType target;
};

TEST_F(CommandsTest, RecentItemsCommandsOpenTheirSubmenu)
{
    orbimenuCmd* docs = Cmd(L"MRU Docs");
    ASSERT_TRUE(docs);
    // A recent-items id makes the command a meta submenu. Assigning it to a menu item writes that
    // id both as the item type and as the submenu id.
    EXPECT_TRUE(docs->IsMetaSubmenu());
    EXPECT_FALSE(docs->IsDynamicItem());
    MenuXML::c_MenuItemType item;
    docs->AssignTo(&item);
    EXPECT_EQ(item.get_MenuItemType(), L"MRU Docs");
    EXPECT_EQ(item.get_SubmenuID(), L"MRU Docs");
    ASSERT_TRUE(docs->GetAdornment(orbimenuCmd::kUnselectedAdornment));
    // The command file names no adornment for it, so both states fall back to the shared grey and
    // white images.
    EXPECT_EQ(docs->GetAdornment(orbimenuCmd::kUnselectedAdornment)->Width(), 3u);  // mru_gray.png
    EXPECT_EQ(docs->GetAdornment(orbimenuCmd::kSelectedAdornment)->Width(), 4u);    // mru_white.png

    orbimenuCmd* plain = Cmd(L"plain");
    EXPECT_FALSE(plain->IsMetaSubmenu());
    plain->AssignTo(&item);
    EXPECT_EQ(item.get_MenuItemType(), L"plain");
    // The tooltip comes from the Tooltip element when there is one. Ghost has none and answers
    // with its name.
    EXPECT_EQ(W(plain->Tooltip(1)), L"Does it");
    EXPECT_EQ(W(Cmd(L"ghost")->Tooltip(0)), L"Ghost");
}

TEST_F(CommandsTest, IconAndAdornmentFallbacks)
{
    orbimenuCmd* brush = Cmd(L"brush");
    // images are told apart by their widths: roll.png 5, sel.png 6
    EXPECT_EQ(brush->GetIconImage(orbimenuCmd::kNormalIcon)->Width(), 5u);
    // Brush names only a rollover icon, so the same image also serves as the normal icon (width
    // 5). Its one selected adornment, inside the Size attribute, serves both adornment states
    // (width 6).
    EXPECT_EQ(brush->GetIconImage(orbimenuCmd::kRolloverIcon)->Width(), 5u);
    EXPECT_EQ(brush->GetAdornment(orbimenuCmd::kUnselectedAdornment)->Width(), 6u);
    EXPECT_EQ(brush->GetAdornment(orbimenuCmd::kSelectedAdornment)->Width(), 6u);
    // the picture is kept by the command
    EXPECT_EQ(brush->GetIconImage(orbimenuCmd::kNormalIcon), brush->GetIconImage(orbimenuCmd::kNormalIcon));

    orbimenuCmd* plain = Cmd(L"plain");
    // With no icon file named at all, neither icon kind yields an image token.
    EXPECT_EQ(plain->GetIconImage(orbimenuCmd::kNormalIcon), nullptr);
    EXPECT_EQ(plain->GetIconImage(orbimenuCmd::kRolloverIcon), nullptr);

    // a named file found nowhere is a picture without pixels
    orbimenu::ImageToken* ghost = Cmd(L"ghost")->GetIconImage(orbimenuCmd::kNormalIcon);
    ASSERT_TRUE(ghost);
    EXPECT_FALSE(ghost->HasImage());
    EXPECT_EQ(orbimenu::WideText(ghost->Filename()), L"nowhere.png");
}

TEST_F(CommandsTest, PlainCommandsSendKindAndActionToTheMenusTarget)
{
    RecordingApp app;
    FakeHudlet window;
    Cmd(L"plain")->DoAction(target, &window);  // a window does not make a plain command a value command
    Cmd(L"brush")->DoAction(target, nullptr);  // without a window a value command is sent plainly
    // Each request is the command's name followed by " action", prefixed with "Menu=", in the
    // order the actions ran.
    EXPECT_EQ(app.requests, (std::vector<std::string>{"Menu=Plain action", "Menu=Brush action"}));
    EXPECT_EQ(app.applications.front(), "Photoshop");
    // Neither call touched the window: no attributes were added and no monitor was set.
    EXPECT_TRUE(window.attributes.empty());
    EXPECT_EQ(window.Monitor(), nullptr);

    // Once the app is cleared, the action sends nothing, so the recording still holds only the two
    // earlier requests.
    orbimenu::SetApp(nullptr);
    Cmd(L"plain")->DoAction(target, nullptr);
    EXPECT_EQ(app.requests.size(), 2u);
}

// Kind, action and application name reach the command client as UTF-8, whatever they hold.
TEST_F(CommandsTest, NamesOutsideAsciiAreSentWhole)
{
    RecordingApp app;
    MenuXML::c_TargetAppType accentedTarget;
    accentedTarget.set_Name(L"Caf\u00E9 \u00C9diteur");
    Cmd(L"accented")->DoAction(accentedTarget, nullptr);
    EXPECT_EQ(app.requests, std::vector<std::string> { "Menu=Nettet\xC3\xA9 \xE2\x80\xA6 \xE6\x98\x8E\xE3\x82\x8B\xE3\x81\x95 "
                                                       "\xF0\x9F\x8E\xA8 action" });
    EXPECT_EQ(app.applications, std::vector<std::string> { "Caf\xC3\xA9 \xC3\x89" "diteur" });
}

// Event handler that unpacks the command, target and window from the nested pair passed as user
// data, and runs the action inside the event dispatch.
OSStatus RunValueCommand(EventHandlerCallRef, EventRef, void* data)
{
    auto* args = static_cast<std::pair<orbimenuCmd*, std::pair<const MenuXML::c_TargetAppType*, FakeHudlet*>>*>(data);
    args->first->DoAction(*args->second.first, args->second.second);
    return noErr;
}

TEST_F(CommandsTest, ValueCommandsFillTheWindowAndBeginTheFirstAttribute)
{
    RecordingApp app;
    FakeHudlet window;
    // The pair lives on the stack and is handed to the handler by address, so the handler must be
    // removed before this scope ends.
    std::pair<orbimenuCmd*, std::pair<const MenuXML::c_TargetAppType*, FakeHudlet*>> args{Cmd(L"brush"), {&target, &window}};
    // the wheel runs the command while it handles the click that picked it
    const EventTypeSpec type{kEventClassMouse, kEventMouseUp};
    EventHandlerRef handler = nullptr;
    // Installing the handler for mouse-up and then sending a mouse-up makes DoAction run while a
    // click is being handled, as the comment above describes.
    InstallApplicationEventHandler(NewEventHandlerUPP(&RunValueCommand), 1, &type, &args, &handler);
    relay_test::SendMouseEvent(kEventMouseUp, HIPoint{50, 60});
    // Removed straight after the one event, so no later mouse-up reaches the stack pair.
    RemoveEventHandler(handler);

    EXPECT_EQ(window.label, 5);  // "Brush"
    // One entry per attribute in the command file: Size and Hardness.
    ASSERT_EQ(window.attributes.size(), 2u);
    EXPECT_EQ(window.current, 1);
    EXPECT_TRUE(window.shown);
    // DynamicBegin carries the action, then the first attribute's name and unit, separated by
    // commas.
    EXPECT_EQ(app.requests, (std::vector<std::string>{"DynamicBegin=Brush action,Size,px"}));
    // Clearing the window's monitor ends the dynamic session, and that sends DynamicEnd with an
    // empty payload.
    window.SetMonitor(nullptr);
    EXPECT_EQ(app.requests.back(), "DynamicEnd=");
    // Drains whatever events the session queued, so none run after the fixture is gone.
    standin::events::RunUntilIdle();
}

TEST_F(CommandsTest, DestroyingACommandTakesItsIdOutOfTheCacheWhoeverOwnsTheEntry)
{
    orbimenuCmd* owner = Cmd(L"plain");
    // A second command built on a copy of the same record shares the id "plain". When it is
    // destroyed at the end of the inner scope, it removes the cache entry even though the first
    // command created it.
    CommandSet::c_CommandType twin(*owner->Proxy()->GetCommand());
    {
        trl::auto_retained<orbimenuCmd> other(new orbimenuCmd(&twin, nullptr));
    }
    EXPECT_EQ(orbimenuMenuCmds::Commands().count(CF(L"plain")), 0u);
}

TEST_F(CommandsTest, ShortNameSetterNeedsASetAndARecord)
{
    CommandSet::c_CommandType record(*Cmd(L"plain")->Proxy()->GetCommand());
    trl::auto_retained<orbimenuUserCmd> loose(new orbimenuUserCmd(&record, nullptr));
    // This user command was built with no set behind it, so the short-name setter refuses.
    EXPECT_FALSE(loose->ShortName(CF(L"P")));
    loose->Name(CF(L"Renamed"));
    EXPECT_EQ(W(loose->Name()), L"Renamed");
    // Renaming a loose user command changes its name but does not mark it dirty.
    EXPECT_FALSE(loose->IsDirty());
    // A URL id yields a command made on request. It also has no record that can take a short name.
    trl::auto_retained<orbimenuCmd> url(orbimenuMenuCmds::GetCmd(CF(L"Photoshop"), CF(L"file:///tmp/x")));
    EXPECT_FALSE(url->ShortName(CF(L"X")));
}

// Null texts where the model needs one are the framework's 'cfnr' error, and change nothing.
TEST_F(CommandsTest, NullTextsAreRefusedWithNilReferenceErrors)
{
    const PPx::CFString none = orbimenu::NullText();
    orbimenuCmd* plain = Cmd(L"plain");
    CommandSet::c_CommandType record(*plain->Proxy()->GetCommand());
    trl::auto_retained<orbimenuUserCmd> user(new orbimenuUserCmd(&record, nullptr));
    // The loaded palette dereferences to the command set whose short-name calls are tried below.
    orbimenuMenuCmds& cmds = **palette;
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"GetCmd", [&] { orbimenuMenuCmds::GetCmd(CF(L"Photoshop"), none); }},
        {"ShortName setter", [&] { plain->ShortName(none); }},
        {"user command Name", [&] { user->Name(none); }},
        {"palette ShortName", [&] { cmds.ShortName(none); }},
        {"ChangeShortName id", [&] { cmds.ChangeShortName(none, CF(L"x")); }},
        {"ChangeShortName text", [&] { cmds.ChangeShortName(CF(L"plain"), none); }},
        {"RemoveShortName", [&] { cmds.RemoveShortName(none); }},
    };
    // Each call must throw the framework's runtime error with the nil-reference code. A call that
    // returns instead is reported by name through the scoped trace.
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const orbimenu::RuntimeError& e) {
            EXPECT_EQ(e.What(), orbimenu::kNilReferenceCode);
        }
    }
    // After all seven refusals, the names, the shared record and the palette's short-name table
    // are as they were before.
    EXPECT_EQ(W(plain->ShortName()), W(plain->Name()));
    EXPECT_EQ(record.get_Name(), plain->Proxy()->GetCommand()->get_Name());
    EXPECT_TRUE(cmds.ShortNames().empty());
}

}
