#include "standin/toolkit.h"

#include "testsupport/temp_environment.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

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
    const UInt32 dot[] = { 0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00 };
    CGImageRef picture = standin::graphics::CreateImageFromPixels(2, 2, dot);
    standin::graphics::WritePNGFile(picture, (env.root() / "dot.png").c_str());
    CGImageRelease(picture);

    IBNibRef nib = nullptr;
    ASSERT_EQ(standin::toolkit::CreateNibReferenceFromPath(nibPath.c_str(), &nib), noErr);
    WindowRef window = nullptr;
    ASSERT_EQ(CreateWindowFromNib(nib, CFSTR("Window"), &window), noErr);
    EXPECT_FALSE(IsWindowVisible(window));
    WindowClass windowClass;
    GetWindowClass(window, &windowClass);
    EXPECT_EQ(windowClass, kFloatingWindowClass);
    Rect bounds;
    GetWindowBounds(window, kWindowStructureRgn, &bounds);
    EXPECT_EQ(bounds.right, 300);

    HIViewRef slider = nullptr, text = nullptr, image = nullptr, browser = nullptr;
    ASSERT_EQ(HIViewFindByID(HIViewGetRoot(window), ControlID { 'sldr', 0 }, &slider), noErr);
    EXPECT_EQ(GetControl32BitValue(slider), 4);
    EXPECT_EQ(GetControl32BitMaximum(slider), 10);
    HIPoint p = CGPointMake(0, 0);
    HIViewConvertPoint(&p, slider, nullptr);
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
    ASSERT_EQ(HIViewFindByID(HIViewGetRoot(window), ControlID { 'DB  ', 1 }, &browser), noErr);
    EXPECT_FALSE(HIViewIsLatentlyVisible(browser));

    MenuRef menu = nullptr;
    ASSERT_EQ(CreateMenuFromNib(nib, CFSTR("Menu"), &menu), noErr);
    MenuCommand command = 0;
    GetMenuItemCommandID(menu, 1, &command);
    EXPECT_EQ(command, 'pref');
    EXPECT_FALSE(IsMenuItemEnabled(menu, 3));
    ReleaseMenu(menu);

    DisposeWindow(window);
    EXPECT_EQ(CreateWindowFromNib(nib, CFSTR("Missing"), &window), fnfErr);
    DisposeNibReference(nib);
}

TEST(Nibs, MissingAndDamagedTemplatesAreRefused)
{
    trelvo::test::TempEnvironment env;
    IBNibRef nib = nullptr;
    EXPECT_EQ(standin::toolkit::CreateNibReferenceFromPath((env.root() / "none.nib").c_str(), &nib), fnfErr);
    const auto damaged = (env.root() / "damaged.nib").string();
    std::ofstream(damaged) << "<nib><window name=\"W\"";
    EXPECT_EQ(standin::toolkit::CreateNibReferenceFromPath(damaged.c_str(), &nib), paramErr);
    EXPECT_EQ(nib, nullptr);
}

}
