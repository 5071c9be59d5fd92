// Hot keys firing in the background program: device buttons injected at a real TrelvoHelper, system
// hot keys and mouse presses seen by the event tap, each seen as the "display_menu" message that
// reaches the program's own event server.

#include "ActivationFixture.h"

#include "hotkeys/HKEHandlers.h"

namespace activation_test {

// The helper, the bridge and the environment of every test of this program; owned by GoogleTest.
::testing::Environment* const kProcessEnvironment = ::testing::AddGlobalTestEnvironment(new ActivationEnvironment);

namespace {

// Counts the device's button-downs that reach the main queue and passes them on, so that a test can
// wait until the bridge has read the modifier keys of a press before it changes them.
OSStatus CountButtonDown(EventHandlerCallRef, EventRef, void* count)
{
    ++*static_cast<int*>(count);
    return eventNotHandledErr;
}

OSStatus SendHotKeyPressed(UInt32 id)
{
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassKeyboard, kEventHotKeyPressed, 0, kEventAttributeNone, &event);
    const EventHotKeyID hotKeyId { 'Crvt', id };
    SetEventParameter(event, kEventParamDirectObject, typeEventHotKeyID, sizeof hotKeyId, &hotKeyId);
    const OSStatus status = SendEventToEventTarget(event, GetApplicationEventTarget());
    ReleaseEvent(event);
    return status;
}

}

TEST_F(ActivationTest, ADeviceButtonOpensTheFrontApplicationsMenuElseTheSystemMenu)
{
    writeHotKeys("Finder", { { "Files", "zephrin", "16", "command" } });
    writeHotKeys("_System_", { { "Main", "zephrin", "16", "command" } });
    startApp();
    ASSERT_EQ(collection().allHotKeys().size(), 1u); // one combination, two folders

    front("Finder");
    standin::events::SetKeyModifiers(cmdKey);
    pressDeviceButton(16);
    EXPECT_EQ(shownMessage(1), displayMenu(folder("Finder") + "/Files"));

    front("Mail");
    pressDeviceButton(16);
    EXPECT_EQ(shownMessage(2), displayMenu(folder("_System_") + "/Main"));

    // Caps Lock is one more modifier bit: nothing opens; the next press without it does.
    int buttonDowns = 0;
    static const EventTypeSpec kButtonDown = { kEventClassZephrin, kEventZephrinButtonDown };
    EventHandlerRef counter = nullptr;
    InstallEventHandler(GetApplicationEventTarget(), CountButtonDown, 1, &kButtonDown, &buttonDowns, &counter);
    standin::events::SetKeyModifiers(cmdKey | alphaLock);
    pressDeviceButton(16);
    EXPECT_TRUE(runUntil([&] { return buttonDowns == 1; }));
    RemoveEventHandler(counter);
    standin::events::SetKeyModifiers(cmdKey);
    pressDeviceButton(16);
    const auto shown = waitForShown(3);
    EXPECT_EQ(shown.size(), 3u);
    EXPECT_TRUE(tracer->has("HKE:pid=" + std::to_string(getpid()) + ": Opening menu" + folder("_System_") + "/Main"));
}

TEST_F(ActivationTest, TheSystemEntryOfTheHigherIdGivesTheFallback)
{
    writeHotKeys("_System_", { { "First", "mouse", "2", "shift+control" }, { "Second", "mouse", "2", "control+shift" } });
    startApp();
    ASSERT_EQ(collection().allHotKeys().size(), 2u);
    front("Mail");
    standin::toolkit::PressMouseButton(1, Point { 10, 10 }, shiftKey | controlKey, true);
    EXPECT_EQ(waitForShown(1), std::vector<std::string> { displayMenu(folder("_System_") + "/Second") });
}

TEST_F(ActivationTest, AMergedKeyboardHotKeyOpensEachApplicationsOwnMenu)
{
    writeHotKeys("Finder", { { "Files", "keyboard", "49", "control+option" } });
    writeHotKeys("Mail", { { "Letters", "keyboard", "49", "control+option" } });
    startApp();
    ASSERT_EQ(standin::events::HotKeyCount(), 1u);

    front("Finder");
    EXPECT_TRUE(standin::events::PressHotKey(49, controlKey | optionKey));
    EXPECT_EQ(shownMessage(1), displayMenu(folder("Finder") + "/Files"));
    front("Mail");
    EXPECT_TRUE(standin::events::PressHotKey(49, controlKey | optionKey));
    EXPECT_EQ(shownMessage(2), displayMenu(folder("Mail") + "/Letters"));

    // In a third application, without "_System_" among the folders, the key is not handled.
    front("Preview");
    EXPECT_EQ(SendHotKeyPressed(0), eventNotHandledErr);
    // A hot key of other code of the process, and one the collection no longer holds, go on.
    EXPECT_EQ(SendHotKeyPressed(99), eventNotHandledErr);
}

TEST_F(ActivationTest, AFolderGivenByFullPathMatchesByItsLastComponent)
{
    startApp();
    const fs::path nested = sets() / "Shared sets" / "Finder";
    writeHotKeysAt(nested, { { "Nested", "zephrin", "8", "" } });
    // The configuration window names a folder by its full path.
    auto exchange = runtime_test::Converse(port(), "<update_cfg>" + nested.string() + "</update_cfg>");
    ASSERT_FALSE(exchange.received.empty());
    ASSERT_TRUE(runUntil([&] { return collection().allHotKeys().size() == 1; }));

    front("Finder");
    pressDeviceButton(8);
    EXPECT_EQ(shownMessage(1), displayMenu(nested.string() + "/Nested"));
}

class ActivationNonAscii : public ActivationTest {};

// The front process "Aperçu" matches its set as Unicode text, and the menu reference goes out
// whole in UTF-8, for the set's own menu and the "_System_" one.
TEST_F(ActivationNonAscii, TheFrontProcessFindsItsSetAndTheReferenceGoesOutWhole)
{
    writeHotKeys("Aper\xC3\xA7u", { { "R\xC3\xA9glages", "zephrin", "16", "command" } });
    writeHotKeys("_System_", { { "R\xC3\xA9glages", "zephrin", "16", "command" } });
    startApp();
    standin::events::SetKeyModifiers(cmdKey);

    front("Aper\xC3\xA7u");
    pressDeviceButton(16);
    const std::string ownMenu = folder("Aper\xC3\xA7u") + "/R\xC3\xA9glages";
    EXPECT_EQ(shownMessage(1), displayMenu(ownMenu));
    EXPECT_TRUE(tracer->has("HKE:pid=" + std::to_string(getpid()) + ": Opening menu" + ownMenu));

    front("Mail");
    pressDeviceButton(16);
    EXPECT_EQ(shownMessage(2), displayMenu(folder("_System_") + "/R\xC3\xA9glages"));
}

TEST_F(ActivationTest, ARightClickElsewhereOpensTheMenuAndTheClickGoesOn)
{
    writeHotKeys("_System_", { { "Clicks", "mouse", "2", "" } });
    startApp();
    front("Finder");
    standin::toolkit::PressMouseButton(1, Point { 10, 10 }, 0, true);
    EXPECT_EQ(shownMessage(1), displayMenu(folder("_System_") + "/Clicks"));

    // Over a window of this process the tap sees it first and the window still gets the click.
    WindowRef window = nullptr;
    Rect bounds { 100, 100, 200, 300 };
    CreateNewWindow(kDocumentWindowClass, kWindowCompositingAttribute, &bounds, &window);
    ShowWindow(window);
    EXPECT_TRUE(standin::toolkit::PressMouseButton(1, Point { 150, 150 }, 0, false));
    EXPECT_EQ(waitForShown(2).size(), 2u);
    DisposeWindow(window);

    // A primary click, or one with a modifier held, is no hot key; a secondary one opens again.
    standin::toolkit::PressMouseButton(0, Point { 10, 10 }, 0, true);
    standin::toolkit::PressMouseButton(1, Point { 10, 10 }, cmdKey, true);
    standin::toolkit::PressMouseButton(1, Point { 10, 10 }, 0, true);
    EXPECT_EQ(waitForShown(3).size(), 3u);
}

}
