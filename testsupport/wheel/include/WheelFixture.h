/*
 * Test scaffolding for the wheel control. Free functions build menu, command and skin XML strings
 * and write them and solid or computed PNGs to disk. RecordingWheel subclasses the real wheel,
 * answers each platform call with a recorded value instead of a window, and does its own one-pixel
 * hit test. Canvas is a cairo image surface with a drawing context whose pixels tests read back.
 * WheelFixture puts a bundle with menus and skins folders inside a TempEnvironment, so tests write
 * files there and load them through the wheel.
 */
#pragma once
// Skin folders and menu sets written by the tests, a wheel whose platform side records what it
// was asked to do, and real bitmaps to draw into.

#include "MenuBundle.h"
#include "Texts.h"
#include "menus/orbimenuMenu.h"
#include "menus/orbimenuMenuCmds.h"
#include "menus/orbimenuUserMenu.h"
#include "menus/seams/Application.h"
#include "testsupport/temp_environment.h"
#include "wheel/orbimenuWheel.h"

#include <standin/graphics_cairo.h>
#include <standin/toolkit.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wheel_test {

namespace fs = std::filesystem;
using menus_test::CF;
using menus_test::FileAt;

// Creates missing parent folders and overwrites any existing file; binary mode keeps the text byte
// for byte.
inline void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A PNG of premultiplied 0xAARRGGBB pixels.
inline void WritePng(const fs::path& path, int width, int height, const std::function<UInt32(int, int)>& pixel)
{
    fs::create_directories(path.parent_path());
    // Pixels are row-major, so for width 3 the pixel (2, 1) lands at index 1 * 3 + 2 = 5; the
    // product is taken in size_t, not int.
    std::vector<UInt32> pixels(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = pixel(x, y);
    CGImageRef image = standin::graphics::CreateImageFromPixels(std::size_t(width), std::size_t(height), pixels.data());
    // ASSERT_TRUE returns from the enclosing function on failure, which is why it can only appear
    // in a void function like this one.
    ASSERT_TRUE(standin::graphics::WritePNGFile(image, path.c_str()));
    CGImageRelease(image);
}

inline void WriteSolidPng(const fs::path& path, int width, int height, UInt32 argb)
{
    WritePng(path, width, height, [argb](int, int) { return argb; });
}

// For example, ImageElement("Image", "a.png") gives <Image>a.png</Image>; non-empty attributes are
// placed after a single space inside the opening tag.
inline std::string ImageElement(const std::string& element, const std::string& file, const std::string& attributes = "")
{
    return "<" + element + (attributes.empty() ? "" : " " + attributes) + ">" + file + "</" + element + ">";
}

inline std::string LayerXml(const std::string& body, bool hotSpot = false)
{
    // Without hotSpot the layer carries no IsHotSpot attribute at all, rather than false.
    return std::string("<Layer") + (hotSpot ? " IsHotSpot=\"true\"" : "") + ">" + body + "</Layer>";
}

inline std::string RingXml(int level, const std::string& layers, const std::string& attributes = "")
{
    // RingXml(2, layers) gives a MenuLevel element with Level="2" wrapping layers unchanged.
    return "<MenuLevel Level=\"" + std::to_string(level) + "\"" + (attributes.empty() ? "" : " " + attributes) + ">"
        + layers + "</MenuLevel>";
}

inline std::string SkinXml(const std::string& rings, const std::string& attributes = "", const std::string& root = "")
{
    // Content in root is placed ahead of every ring inside MenuSkin, and the result ends with a
    // newline.
    return "<MenuSkin" + (attributes.empty() ? std::string() : " " + attributes) + ">" + root + rings + "</MenuSkin>\n";
}

// Window ports and Hudlet windows of the real control are later work: a window that records.
struct WindowLog {
    int shown = 0;
    int hidden = 0;
    int deleted = 0;
};

// Every override is a no-op or a fixed answer, and IsShown reports true whatever Show was given;
// only Show and the destructor touch the log.
class RecordingHudlet : public Trelvo::Hudlet {
public:
    explicit RecordingHudlet(WindowLog& log) : mLog(log) {}
    ~RecordingHudlet() override { ++mLog.deleted; }
    void Track(CGPoint, UInt16) override {}
    void AddBehavior(Behavior) override {}
    void CenterThumb(const CGPoint&) const override {}
    void ResetAttributes() override {}
    void AddAttribute(const CommandSet::c_CommandType::c_DynamicAttribute&) override {}
    bool SetAttribute(UInt16) override { return true; }
    void AddToAttributeMenu(const CFStringRef&, UInt32) override {}
    bool IsShown() const override { return true; }
    // The conditional picks which counter to increment: shown for true, hidden for false.
    void Show(bool show, TransitionEffect) const override { ++(show ? mLog.shown : mLog.hidden); }
    SInt32 GetValue() const override { return 0; }
    void SetValue(SInt32) override {}
    void SetName(const CFStringRef&) override {}
    void SetText(const CFStringRef&, bool) override {}
    void SetLabel(const CFStringRef&) override {}
    void SetRange(SInt32, SInt32) override {}
    void IsEnabled(bool, Element) override {}
    bool IsEnabled(Element) const override { return true; }
    void SetZephrinNavState(ZephrinNavState) override {}
    void SetDisplayState(DisplayState) override {}
    DisplayState GetDisplayState(bool) const override { return kNormal; }

private:
    // Held by reference, so the log must outlive the hudlet.
    WindowLog& mLog;
};

// The wheel with its platform side recorded. The pixel test is the control's: each hit image is
// drawn into a one-pixel bitmap over the point, and any colour or alpha there is a hit.
class RecordingWheel : public orbimenuWheel {
public:
    struct Warning {
        // Stored as given, without ownership.
        const ImageToken* picture;
        CGPoint point;
    };
    struct Tracking {
        // True when recorded by DoRuntimeMenuTracking, false when recorded by
        // DoConfigMenuTracking.
        bool runtime;
        short layer;
        short levelIndex;
    };
    struct Text {
        std::string text;
        CGRect rect;
    };

    // The context is one pixel, 8 bits per component and 4 bytes per row, backed by mPixel, so any
    // drawing into it shows up in that single UInt32.
    RecordingWheel() : mPixelContext(nullptr, &CGContextRelease)
    {
        CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
        mPixelContext.reset(CGBitmapContextCreate(&mPixel, 1, 1, 8, 4, space, kCGImageAlphaPremultipliedFirst));
        CGColorSpaceRelease(space);
    }

    using orbimenuWheel::HitTest;
    bool IsVisible() const override { return visible; }
    // A const setter, hence visible is mutable.
    void IsVisible(bool show) const override { visible = show; }
    void CenterOnMouse() const override {}
    bool InRuntimeMode() const override { return runtime; }
    void RequestRedraw() const override { ++redraws; }
    // Each call replaces the feedback window, so destroying the previous one counts as deleted and
    // the new one counts as shown.
    void ShowTweakToolWarning(ImageToken* picture, CGPoint point) override
    {
        warnings.push_back({ picture, point });
        mFeedbackWindow = std::make_unique<RecordingHudlet>(windows);
        mFeedbackWindow->Show(true, Trelvo::Hudlet::kNoFade);
    }
    bool HitTest(const CGPoint& point, SkinLayerIterator& iterator) const override
    {
        // Cleared once per call; within a call the first layer that leaves any non-zero value ends
        // the search, so later layers need not clear it.
        mPixel = 0;
        CGContextSaveGState(mPixelContext.get());
        // Translating by minus the point maps the tested point onto the bitmap's only pixel; save
        // and restore keep the shift from adding up across calls.
        CGContextTranslateCTM(mPixelContext.get(), -point.x, -point.y);
        bool hit = false;
        while (!hit && iterator.LevelsLeftToIterate()) {
            // A level rejected by TestNextLevel has its layers skipped entirely.
            if (!iterator.TestNextLevel())
                continue;
            while (iterator.LayersLeftToIterate()) {
                CGRect rect = CGRectZero;
                // A layer with no image still advances the iterator but cannot produce a hit.
                if (const ImageToken* image = iterator.GetNextLayerImage(rect))
                    image->Draw(mPixelContext.get(), rect);
                if (mPixel != 0) {
                    hit = true;
                    break;
                }
            }
        }
        CGContextRestoreGState(mPixelContext.get());
        return hit;
    }
    void DrawText(const CFStringRef& text, CGRect rect, CGContextRef context) const override
    {
        // Records the string as UTF-8 with its rect before drawing, so tests can check labels
        // without reading pixels.
        texts.push_back({ PPx::CFString(text, PPx::retain_Yes).GetUTF8(), rect });
        // The CGRect is turned into a top, left, bottom, right Rect, each edge truncated to
        // SInt16.
        const Rect box { SInt16(rect.origin.y), SInt16(rect.origin.x), SInt16(rect.origin.y + rect.size.height),
            SInt16(rect.origin.x + rect.size.width) };
        CGContextSetRGBFillColor(context, 1, 1, 1, 1);
        DrawThemeTextBox(text, 109, 1, false, &box, 1, context);
    }
    void DragWindow(const CGPoint& point) const override
    {
        drags.push_back(point);
        // Captures the rollover layer at the moment of each drag, so tests can see what was under
        // the pointer while dragging.
        rolloverWhileDragging = RolloverLayer();
    }
    void DoRuntimeMenuTracking(short layer, short levelIndex) override { trackings.push_back({ true, layer, levelIndex }); }
    void DoConfigMenuTracking(const CGPoint&, short layer, short levelIndex) override
    {
        trackings.push_back({ false, layer, levelIndex });
    }

    // The open level as submenus would set it, for tests of drawing and hit testing alone.
    void SetOpenLevel(unsigned short level) { mOpenLevel = level; }
    void SetSelection(std::size_t levelIndex, short layer) { mSelection.at(levelIndex) = layer; }
    void SetRollover(short layer) { mRollover = layer; }

    // Returned by InRuntimeMode; tests set it to false to exercise configuration paths.
    bool runtime = true;
    mutable bool visible = false;
    // Mutable because the overrides that change these fields are const.
    mutable int redraws = 0;
    std::vector<Warning> warnings;
    mutable std::vector<Text> texts;
    mutable std::vector<CGPoint> drags;
    // Stays kNone until DragWindow is first called.
    mutable short rolloverWhileDragging = kNone;
    std::vector<Tracking> trackings;
    WindowLog windows;

private:
    mutable UInt32 mPixel = 0;
    // The deleter releases the context; mPixel is declared before it and so already exists when
    // the context is created to draw into it.
    std::unique_ptr<OpaqueCGContext, void (*)(CGContextRef)> mPixelContext;
};

// A y-down bitmap, as the control's draw handler gets it.
class Canvas {
public:
    Canvas(int width, int height)
        : mSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
          mContext(standin::graphics::CreateContextForSurface(mSurface, true))
    {
    }
    ~Canvas()
    {
        // The context is released before the surface it draws into.
        CGContextRelease(mContext);
        cairo_surface_destroy(mSurface);
    }
    // Both members are owning raw handles, so a copy would release them twice.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    CGContextRef Context() const { return mContext; }
    // 0xAARRGGBB, premultiplied.
    UInt32 At(int x, int y) const
    {
        // Flushing pushes pending drawing to memory first; row y starts y times stride bytes in,
        // and stride can exceed width times 4. x and y are not bounds-checked.
        cairo_surface_flush(mSurface);
        const unsigned char* row = cairo_image_surface_get_data(mSurface) + y * cairo_image_surface_get_stride(mSurface);
        return reinterpret_cast<const UInt32*>(row)[x];
    }
    void Clear()
    {
        // Clears the whole surface to transparent.
        CGContextClearRect(mContext, CGRectMake(0, 0, cairo_image_surface_get_width(mSurface),
            cairo_image_surface_get_height(mSurface)));
    }
    bool Save(const fs::path& path) const
    {
        cairo_surface_flush(mSurface);
        return cairo_surface_write_to_png(mSurface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    }

private:
    cairo_surface_t* mSurface;
    CGContextRef mContext;
};

// For example, 0x80400000 gives Alpha 0x80 and Red 0x40, with Green and Blue 0.
inline UInt32 Alpha(UInt32 pixel) { return pixel >> 24; }
inline UInt32 Red(UInt32 pixel) { return (pixel >> 16) & 0xFF; }
inline UInt32 Green(UInt32 pixel) { return (pixel >> 8) & 0xFF; }
inline UInt32 Blue(UInt32 pixel) { return pixel & 0xFF; }

class WheelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // resources is the bundle folder the helper returns; menus is only a path here, and
        // WriteFile creates it on first use.
        resources = menus_test::MakeCurrentBundle(env.root() / "Trelvo orbimenu.bundle");
        menus = resources / "menus";
        fs::create_directories(resources / "skins");
    }
    // gtest calls TearDown before the fixture is destroyed, so global commands are released while
    // the temporary folder still exists.
    void TearDown() override { orbimenuMenuCmds::ReleaseGlobalCommands(); }

    // Lies under the temporary HOME, so user menus written here stay inside the test folder.
    fs::path UserRoot() const { return env.home() / "Library" / "Preferences" / "Trelvo orbimenu Preferences"; }
    // The shipped default skin, copied into the test bundle.
    void InstallDefaultSkin()
    {
        // WHEEL_RESOURCES must be defined by the build for this to compile.
        fs::copy(fs::path(WHEEL_RESOURCES) / "skins" / "default", resources / "skins" / "default",
            fs::copy_options::recursive);
    }
    PPx::FSObject Folder(const fs::path& path) const { return FileAt(path); }
    void WriteCommands(const std::string& set, const std::string& body)
    {
        // Each set's commands go to a ~commands file inside menus/<set>, wrapped in CommandSet.
        WriteFile(menus / set / "~commands", "<CommandSet>" + body + "</CommandSet>\n");
    }

    trelvo::test::TempEnvironment env;
    fs::path resources;
    fs::path menus;
};

inline std::string Command(const std::string& id, const std::string& name, const std::string& extra = "")
{
    // The Action text is the name plus " action", and extra is placed after Name inside the
    // Command.
    return "<Command Kind=\"Menu\"><AppCmdID>" + id + "</AppCmdID><Action>" + name + " action</Action><Name>" + name
        + "</Name>" + extra + "</Command>";
}

// The benchmarks' menu: eight commands "c0".."c7" named "Cmd 0".."Cmd 7" for the set's command
// file, and a menu file holding them in order.
struct NumberedMenu {
    std::string commands;
    std::string menu;
};
inline NumberedMenu EightCommandsMenu()
{
    NumberedMenu made;
    std::string items;
    for (int i = 0; i < 8; ++i) {
        // A char plus a std::string yields a string, so ids read c0 to c7.
        const std::string id = 'c' + std::to_string(i);
        made.commands += Command(id, "Cmd " + std::to_string(i));
        items += "<MenuItem>" + id + "</MenuItem>";
    }
    // Unlike MenuXml, this menu text has no trailing newline.
    made.menu = "<Menu>" + items + "</Menu>";
    return made;
}

inline std::string ValueCommand(const std::string& id, const std::string& name, const std::string& adornments = "")
{
    // Adds a Size attribute ranging over 0 to 100 in steps of 1 px; adornments go inside the
    // DynamicAttribute after Units.
    return Command(id, name,
        "<DynamicAttribute><Attribute>Size</Attribute><MinValue>0</MinValue><MaxValue>100</MaxValue>"
        "<Increment>1</Increment><Units>px</Units>" + adornments + "</DynamicAttribute>");
}

inline std::string MenuXml(const std::vector<std::string>& items, const std::string& skin = "")
{
    std::string text = "<Menu>";
    for (const std::string& item : items) {
        // An item such as "open|sub" becomes a MenuItem with text open and SubmenuID sub; only the
        // first bar splits.
        const auto bar = item.find('|');
        if (bar == std::string::npos)
            text += "<MenuItem>" + item + "</MenuItem>";
        else
            text += "<MenuItem SubmenuID=\"" + item.substr(bar + 1) + "\">" + item.substr(0, bar) + "</MenuItem>";
    }
    // An empty skin adds no Skin element, which otherwise follows all items.
    if (!skin.empty())
        text += "<Skin>" + skin + "</Skin>";
    return text + "</Menu>\n";
}

}
