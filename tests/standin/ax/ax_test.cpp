/*
 * Tests the accessibility view of a menu bar. SetUp builds a bar with File and Edit menus, where
 * Edit holds a Transform submenu, and makes that bar the root menu. It also installs an
 * application handler that records every command ID it is sent. The tests walk the element tree
 * through AXChildren and read roles and titles, then press items. A press goes to
 * standin::ax::Presses and, for an enabled item, to the command handler. TearDown undoes all of
 * this and turns access back on.
 */
#include "standin/ax.h"
#include "standin/events.h"
#include "standin/toolkit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Reads a CFString value into a 256-byte buffer; the value is not released, so the caller keeps
// ownership.
std::string Text(CFTypeRef value)
{
    char buffer[256] = {};
    CFStringGetCString(static_cast<CFStringRef>(value), buffer, sizeof buffer, kCFStringEncodingUTF8);
    return buffer;
}

// A bar "File" (New, disabled Close) and "Edit" (Transform > Rotate).
class AxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Menus are created with IDs 0 to 3; each one is released in TearDown.
        CreateNewMenu(0, 0, &bar);
        CreateNewMenu(1, 0, &file);
        CreateNewMenu(2, 0, &edit);
        CreateNewMenu(3, 0, &transform);
        AppendMenuItemTextWithCFString(file, CFSTR("New"), 0, 'new ', nullptr);
        AppendMenuItemTextWithCFString(file, CFSTR("Close"), kMenuItemAttrDisabled, 'clos', nullptr);
        // Menu item numbers start at 1, so item 2 is Close; it is added with the disabled
        // attribute and also disabled by call.
        DisableMenuItem(file, 2);
        AppendMenuItemTextWithCFString(transform, CFSTR("Rotate"), 0, 'rot ', nullptr);
        AppendMenuItemTextWithCFString(edit, CFSTR("Transform"), 0, 0, nullptr);
        // Attaching Transform to Edit's first item gives the path Edit, Transform, Rotate that the
        // press test checks.
        SetMenuItemHierarchicalMenu(edit, 1, transform);
        AppendMenuItemTextWithCFString(bar, CFSTR("File"), 0, 0, nullptr);
        SetMenuItemHierarchicalMenu(bar, 1, file);
        AppendMenuItemTextWithCFString(bar, CFSTR("Edit"), 0, 0, nullptr);
        SetMenuItemHierarchicalMenu(bar, 2, edit);
        standin::toolkit::SetRootMenu(bar);
        // Presses are recorded across calls, so they are cleared here to make each test start with
        // none.
        standin::ax::ClearPresses();
        InstallApplicationEventHandler(
            [](EventHandlerCallRef, EventRef event, void* data) -> OSStatus {
                HICommand command {};
                GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr,
                    &command);
                // The data pointer is the fixture passed at registration, so each command ID ends
                // up in that test's list.
                static_cast<AxTest*>(data)->commands.push_back(command.commandID);
                return noErr;
            },
            1, &kCommandSpec, this, &handler);
    }
    void TearDown() override
    {
        RemoveEventHandler(handler);
        // A test may turn access off, so it is turned on again here for the tests that follow.
        standin::ax::SetAPIEnabled(true);
        standin::toolkit::SetRootMenu(nullptr);
        for (MenuRef menu : {bar, file, edit, transform})
            ReleaseMenu(menu);
    }

    CFTypeRef Attribute(AXUIElementRef element, const char* name, AXError* error = nullptr)
    {
        CFTypeRef value = nullptr;
        CFStringRef key = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
        // The Copy call gives the caller a reference to any value it returns, which each test
        // releases.
        AXError result = AXUIElementCopyAttributeValue(element, key, &value);
        CFRelease(key);
        if (error)
            *error = result;
        return value;
    }
    AXUIElementRef Child(AXUIElementRef element, CFIndex index)
    {
        auto children = static_cast<CFArrayRef>(Attribute(element, "AXChildren"));
        // Child indices start at 0, unlike menu item numbers; the child is retained before the
        // array that holds it is released.
        auto child = static_cast<AXUIElementRef>(CFRetain(CFArrayGetValueAtIndex(children, index)));
        CFRelease(children);
        return child;
    }

    static constexpr EventTypeSpec kCommandSpec {kEventClassCommand, kEventCommandProcess};
    MenuRef bar = nullptr, file = nullptr, edit = nullptr, transform = nullptr;
    EventHandlerRef handler = nullptr;
    std::vector<UInt32> commands;
};

TEST_F(AxTest, RolesTitlesAndLevelsFollowTheMenuBar)
{
    AXUIElementRef root = AXUIElementCreateWithHIObjectAndIdentifier(AcquireRootMenu(), 0);
    // AcquireRootMenu added a reference to bar; dropping it here keeps TearDown's single release
    // balanced.
    ReleaseMenu(bar); // the acquired reference
    CFTypeRef role = Attribute(root, "AXRole");
    EXPECT_EQ(Text(role), "AXMenuBar");
    CFRelease(role);
    AXUIElementRef editItem = Child(root, 1);
    CFTypeRef values[] = {Attribute(editItem, "AXRole"), Attribute(editItem, "AXTitle")};
    EXPECT_EQ(Text(values[0]), "AXMenuBarItem");
    EXPECT_EQ(Text(values[1]), "Edit");
    AXUIElementRef editMenu = Child(editItem, 0);
    AXUIElementRef transformItem = Child(editMenu, 0);
    AXUIElementRef transformMenu = Child(transformItem, 0);
    AXUIElementRef rotate = Child(transformMenu, 0);
    CFTypeRef more[] = {Attribute(editMenu, "AXRole"), Attribute(transformItem, "AXRole"), Attribute(rotate, "AXTitle")};
    EXPECT_EQ(Text(more[0]), "AXMenu");
    EXPECT_EQ(Text(more[1]), "AXMenuItem");
    EXPECT_EQ(Text(more[2]), "Rotate");
    AXError error = 0;
    // A menu has no title, which is reported as no value, while an unknown name is reported as
    // unsupported.
    EXPECT_EQ(Attribute(editMenu, "AXTitle", &error), nullptr);
    EXPECT_EQ(error, kAXErrorNoValue);
    EXPECT_EQ(Attribute(editMenu, "AXNothing", &error), nullptr);
    EXPECT_EQ(error, kAXErrorAttributeUnsupported);

    EXPECT_EQ(AXUIElementPerformAction(rotate, CFSTR("AXPress")), kAXErrorSuccess);
    ASSERT_EQ(standin::ax::Presses().size(), 1u);
    // The recorded path joins the item titles with '^', starting from the bar.
    EXPECT_EQ(standin::ax::Presses()[0].path, "^Edit^Transform^Rotate");
    EXPECT_TRUE(standin::ax::Presses()[0].run);
    // Pressing an enabled item both records the press and sends its command to the application
    // handler.
    EXPECT_EQ(commands, std::vector<UInt32>{'rot '});
    for (CFTypeRef value : values)
        CFRelease(value);
    for (CFTypeRef value : more)
        CFRelease(value);
    for (AXUIElementRef element : {root, editItem, editMenu, transformItem, transformMenu, rotate})
        CFRelease(element);
}

TEST_F(AxTest, DisabledItemIsRefusedAndRecorded)
{
    // Identifier 2 names File's second item, Close.
    AXUIElementRef close = AXUIElementCreateWithHIObjectAndIdentifier(file, 2);
    CFTypeRef enabled = Attribute(close, "AXEnabled");
    // The value is compared by pointer with the shared false constant.
    EXPECT_EQ(enabled, kCFBooleanFalse);
    CFRelease(enabled);
    // The press on the disabled item fails but is still recorded, with run false and the item's
    // command, and no command is sent.
    EXPECT_EQ(AXUIElementPerformAction(close, CFSTR("AXPress")), kAXErrorFailure);
    ASSERT_EQ(standin::ax::Presses().size(), 1u);
    EXPECT_FALSE(standin::ax::Presses()[0].run);
    EXPECT_EQ(standin::ax::Presses()[0].command, UInt32('clos'));
    EXPECT_TRUE(commands.empty());
    CFRelease(close);
}

TEST_F(AxTest, EveryCallAnswersDisabledWhenAccessIsOff)
{
    AXUIElementRef item = AXUIElementCreateWithHIObjectAndIdentifier(file, 1);
    // Once access is off, every call returns kAXErrorAPIDisabled, and a press is neither recorded
    // nor sent as a command.
    standin::ax::SetAPIEnabled(false);
    EXPECT_FALSE(AXAPIEnabled());
    AXError error = 0;
    EXPECT_EQ(Attribute(item, "AXRole", &error), nullptr);
    EXPECT_EQ(error, kAXErrorAPIDisabled);
    EXPECT_EQ(AXUIElementPerformAction(item, CFSTR("AXPress")), kAXErrorAPIDisabled);
    EXPECT_TRUE(standin::ax::Presses().empty());
    EXPECT_TRUE(commands.empty());
    CFRelease(item);
}

}
