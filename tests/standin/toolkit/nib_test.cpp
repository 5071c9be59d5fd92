/*
 * Writes nib templates and a PNG into a temporary folder, loads them through
 * CreateNibReferenceFromPath, and checks that the windows, views and menus built from them carry
 * what the XML describes. Each test owns a TempEnvironment, so its files go away with it. A nib
 * reference has to be alive while windows and menus are created from it, but the buttons test
 * disposes it right after making its window. The failure cases check the status for a missing
 * file, a truncated document and an unknown window name.
 */
#include "standin/toolkit.h"
#include "standin/toolkit/buttons.h"
#include "standin/toolkit/collapse.h"

#include "testsupport/temp_environment.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// The image view names "dot", which resolves to the dot.png the test writes beside the nib. The
// data browser's four-character id ends in spaces and takes its number from idnum, so it is found
// as { 'DB  ', 1 }.
const char* kTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<nib>
  <window name="Window" class="5" attributes="0x02080000" bounds="100 100 200 120" title="Feedback">
    <view kind="upan" id="upan" frame="0 60 200 60">
      <view kind="sldr" id="sldr" frame="10 10 120 20" min="0" max="10" value="4"/>
      <view kind="stxt" id="stxt" frame="10 35 120 16" title="Size" ignores-clicks="false"/>
    </view>
    <view kind="imag" id="imag" frame="0 0 2 2" image="dot"/>
    <view kind="datb" id="DB  " idnum="1" frame="0 0 10 10" style="lstv" visible="false"/>
  </window>
  <menu name="Menu" id="200">
    <item title="Preferences" command="pref"/>
    <item separator="true"/>
    <item title="About" command="ABOU" disabled="true"/>
  </menu>
</nib>)";

TEST(Nibs, WindowsAndMenusComeOutAsDescribed)
{
    trelvo::test::TempEnvironment env;
    const auto nibPath = (env.root() / "Test.nib").string();
    std::ofstream(nibPath) << kTemplate;
    // Four pixels for a 2 by 2 image, the width read back from the image view later.
    const UInt32 dot[] = { 0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00 };
    CGImageRef picture = standin::graphics::CreateImageFromPixels(2, 2, dot);
    standin::graphics::WritePNGFile(picture, (env.root() / "dot.png").c_str());
    CGImageRelease(picture);

    IBNibRef nib = nullptr;
    ASSERT_EQ(standin::toolkit::CreateNibReferenceFromPath(nibPath.c_str(), &nib), noErr);
    WindowRef window = nullptr;
    ASSERT_EQ(CreateWindowFromNib(nib, CFSTR("Window"), &window), noErr);
    // A window made from a nib starts hidden, and class 5 in the template is expected to come out
    // as the floating class.
    EXPECT_FALSE(IsWindowVisible(window));
    WindowClass windowClass;
    GetWindowClass(window, &windowClass);
    EXPECT_EQ(windowClass, kFloatingWindowClass);
    Rect bounds;
    GetWindowBounds(window, kWindowStructureRgn, &bounds);
    // The third bounds number acts as a width: left 100 plus 200 gives the right edge of 300.
    EXPECT_EQ(bounds.right, 300);

    HIViewRef slider = nullptr, text = nullptr, image = nullptr, browser = nullptr;
    ASSERT_EQ(HIViewFindByID(HIViewGetRoot(window), ControlID { 'sldr', 0 }, &slider), noErr);
    EXPECT_EQ(GetControl32BitValue(slider), 4);
    EXPECT_EQ(GetControl32BitMaximum(slider), 10);
    HIPoint p = CGPointMake(0, 0);
    HIViewConvertPoint(&p, slider, nullptr);
    // The slider's frame y of 10 sits inside the pane at y 60, so its origin lands at 70.
    EXPECT_EQ(p.y, 70) << "frames are in the parent's coordinates";
    ASSERT_EQ(HIViewFindByID(HIViewGetRoot(window), ControlID { 'stxt', 0 }, &text), noErr);
    CFStringRef title = nullptr;
    CopyControlTitleAsCFString(text, &title);
    EXPECT_EQ(CFStringCompare(title, CFSTR("Size"), 0), kCFCompareEqualTo);
    CFRelease(title);
    HIViewFeatures features = 0;
    HIViewGetFeatures(text, &features);
    EXPECT_FALSE(features & kHIViewFeatureIgnoresClicks);
    ASSERT_EQ(HIViewFindByID(HIViewGetRoot(window), ControlID { 'imag', 0 }, &image), noErr);
    CGImageRef held = HIImageViewCopyImage(image);
    EXPECT_EQ(CGImageGetWidth(held), 2u);
    CGImageRelease(held);
    // Found by its idnum of 1; visible="false" keeps it from being latently visible, so it stays
    // hidden even once the window shows.
    ASSERT_EQ(HIViewFindByID(HIViewGetRoot(window), ControlID { 'DB  ', 1 }, &browser), noErr);
    EXPECT_FALSE(HIViewIsLatentlyVisible(browser));

    MenuRef menu = nullptr;
    ASSERT_EQ(CreateMenuFromNib(nib, CFSTR("Menu"), &menu), noErr);
    MenuCommand command = 0;
    GetMenuItemCommandID(menu, 1, &command);
    EXPECT_EQ(command, 'pref');
    // Items count from 1, so the separator is item 2 and the disabled About item is item 3.
    EXPECT_FALSE(IsMenuItemEnabled(menu, 3));
    ReleaseMenu(menu);

    DisposeWindow(window);
    // The nib still answers after a window made from it is disposed, and a name it lacks yields
    // fnfErr.
    EXPECT_EQ(CreateWindowFromNib(nib, CFSTR("Missing"), &window), fnfErr);
    DisposeNibReference(nib);
}

TEST(Nibs, MissingAndDamagedTemplatesAreRefused)
{
    trelvo::test::TempEnvironment env;
    IBNibRef nib = nullptr;
    EXPECT_EQ(standin::toolkit::CreateNibReferenceFromPath((env.root() / "none.nib").c_str(), &nib), fnfErr);
    const auto damaged = (env.root() / "damaged.nib").string();
    // The document stops inside the window tag, so parsing fails with paramErr and nib is left
    // null.
    std::ofstream(damaged) << "<nib><window name=\"W\"";
    EXPECT_EQ(standin::toolkit::CreateNibReferenceFromPath(damaged.c_str(), &nib), paramErr);
    EXPECT_EQ(nib, nullptr);
}

}

namespace {

const char* kButtons = R"(<?xml version="1.0" encoding="UTF-8"?>
<nib>
  <window name="Window" class="6" attributes="0x0208001F" bounds="0 0 200 60" title="Buttons">
    <view kind="bevl" id="actn" frame="10 10 36 24">
      <menu id="201"><item title="New" command="Mod+"/><item title="Delete" command="Mod-"/></menu>
    </view>
    <view kind="bevl" id="plus" frame="50 10 24 24"/>
    <view kind="popb" id="menu" frame="80 10 100 22" title="Sets"/>
  </window>
</nib>)";

// Finds a view by signature with id number 0 and reads its menu through the given control-data
// tag. Because menu starts null, a button the nib gave no menu yields nullptr, which the 'plus'
// check relies on.
MenuRef MenuOf(WindowRef window, OSType id, OSType tag)
{
    HIViewRef view = nullptr;
    HIViewFindByID(HIViewGetRoot(window), ControlID { id, 0 }, &view);
    MenuRef menu = nullptr;
    GetControlData(view, 0, tag, sizeof menu, &menu, nullptr);
    return menu;
}

TEST(Nibs, ButtonsTakeTheirMenusAndHoldTheirIconContent)
{
    trelvo::test::TempEnvironment env;
    const auto nibPath = (env.root() / "Buttons.nib").string();
    std::ofstream(nibPath) << kButtons;
    IBNibRef nib = nullptr;
    ASSERT_EQ(standin::toolkit::CreateNibReferenceFromPath(nibPath.c_str(), &nib), noErr);
    WindowRef window = nullptr;
    ASSERT_EQ(CreateWindowFromNib(nib, CFSTR("Window"), &window), noErr);
    // The nib reference is released before the window is inspected, so every check below relies on
    // the window keeping what it was built with.
    DisposeNibReference(nib);

    MenuRef gear = MenuOf(window, 'actn', kControlBevelButtonMenuRefTag);
    ASSERT_NE(gear, nullptr);
    EXPECT_EQ(CountMenuItems(gear), 2);
    MenuCommand command = 0;
    GetMenuItemCommandID(gear, 2, &command);
    EXPECT_EQ(command, MenuCommand('Mod-'));
    EXPECT_EQ(MenuOf(window, 'plus', kControlBevelButtonMenuRefTag), nullptr);
    MenuRef sets = MenuOf(window, 'menu', kControlPopupButtonMenuRefTag);
    ASSERT_NE(sets, nullptr);
    // A popup button with no nested menu still holds a menu, only an empty one, unlike the plain
    // bevel button.
    EXPECT_EQ(CountMenuItems(sets), 0);

    // The button holds the icon it shows: the caller's reference may go at once.
    HIViewRef plus = nullptr;
    HIViewFindByID(HIViewGetRoot(window), ControlID { 'plus', 0 }, &plus);
    IconRef icon = nullptr;
    ASSERT_EQ(GetIconRef(kOnSystemDisk, kSystemIconsCreator, kGenericFolderIcon, &icon), noErr);
    UInt16 owners = 0;
    // The owner count before the button takes the icon is the baseline for the count read after
    // ReleaseIconRef.
    GetIconRefOwners(icon, &owners);
    ControlButtonContentInfo content {};
    content.contentType = kControlContentIconRef;
    content.u.iconRef = icon;
    ASSERT_EQ(SetBevelButtonContentInfo(plus, &content), noErr);
    ReleaseIconRef(icon);
    ControlButtonContentInfo shown {};
    ASSERT_EQ(GetBevelButtonContentInfo(plus, &shown), noErr);
    EXPECT_EQ(shown.contentType, kControlContentIconRef);
    EXPECT_EQ(shown.u.iconRef, icon);
    UInt16 held = 0;
    EXPECT_EQ(GetIconRefOwners(icon, &held), noErr);
    EXPECT_EQ(held, owners);

    // Collapsing is a state the window keeps.
    EXPECT_FALSE(IsWindowCollapsed(window));
    EXPECT_EQ(CollapseWindow(window, true), noErr);
    EXPECT_TRUE(IsWindowCollapsed(window));
    CollapseWindow(window, false);
    EXPECT_FALSE(IsWindowCollapsed(window));

    const std::size_t icons = standin::icons::LiveIconCount();
    DisposeWindow(window);
    // One live icon fewer once the window, and with it the button holding the icon, is disposed.
    EXPECT_EQ(standin::icons::LiveIconCount(), icons - 1);
}

}
