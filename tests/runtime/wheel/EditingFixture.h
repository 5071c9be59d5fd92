#pragma once
// The preview wheel in configuration mode: the default skin, in a view enclosed by another view of
// a document window, showing a user menu of the "Safari" set's working copy whose commands are the
// configuration window's rows. Drags are scripted by mouse steps in global coordinates.

#include "WheelFixture.h"
#include "wheel/orbimenuWheelMac.h"

#include "config/orbimenuItemMac.h"
#include "menus/ModelFactories.h"
#include "menus/orbimenuUserMenu.h"

#include <fstream>
#include <standin/files.h>
#include <standin/toolkit.h>
#include <standin/toolkit/pointer_input.h>

namespace wheel_edit {

using namespace wheel_test;
namespace fs = std::filesystem;
using standin::toolkit::MouseStep;

// The default skin: ring 0 is the centre disc (layer 0) and hot spots 1-8 (slot 0 at the top,
// clockwise), ring 1 hot spots 9-16, ring 2 hot spots 17-24.
inline short Spot(int ring, int slot) { return short(ring == 0 ? 1 + slot : 1 + 8 * ring + slot); }
// Points of the wheel view: over slots of ring 0 (its slot name is drawn there), ring 1 and ring 2,
// over the centre disc, and inside the view but off the wheel's image.
inline const CGPoint kSlot0 = CGPointMake(125, 75);
inline const CGPoint kSlot1 = CGPointMake(160, 90);
inline const CGPoint kSlot2 = CGPointMake(175, 125);
inline const CGPoint kSlot3 = CGPointMake(160, 160);
inline const CGPoint kSlot4 = CGPointMake(125, 175);
inline CGPoint kSlot5() { return CGPointMake(90, 160); }
inline const CGPoint kRing1Slot0 = CGPointMake(125, 39);
inline const CGPoint kRing2Slot0 = CGPointMake(125, 14);
inline const CGPoint kCentre = CGPointMake(125, 125);
inline const CGPoint kOffImage = CGPointMake(5, 245);

class EditingFixture : public WheelFixture {
protected:
    void SetUp() override
    {
        WheelFixture::SetUp();
        InstallDefaultSkin();
        fs::copy(fs::path(WHEEL_RESOURCES) / "English.lproj", resources / "English.lproj", fs::copy_options::recursive);
        fs::copy_file(fs::path(WHEEL_RESOURCES) / "ToolbarPoof.png", resources / "ToolbarPoof.png");
        standin::cf::SetMainBundlePath((env.root() / "Trelvo orbimenu.bundle").string());
        standin::toolkit::SetHIPointConvertLinked(true);
        standin::toolkit::SetMouseLocation(Point { 700, 900 });
        standin::toolkit::ClearMouseSteps();
        standin::toolkit::ClearThemeCursorsSet();
        standin::toolkit::ClearThemeSoundsPlayed();
        standin::ResetBeepCount();
        WriteCommands("Safari", Command("reload", "Reload") + Command("back", "Back") + Command("quiet", "Quiet")
                + ValueCommand("size", "Size") + ValueCommand("zoom", "Zoom"));
        WriteWorking("Top", MenuXml({ "reload", "|Sub", "quiet", "back", "size" }));
        WriteWorking("Sub", MenuXml({ "back", "|Deep" }));
        WriteWorking("Deep", MenuXml({ "quiet" }));
        WriteFile(menus / "Safari" / "Shipped", MenuXml({ "reload", "back" }));

        const Rect bounds { 100, 100, 500, 600 };
        CreateNewWindow(kDocumentWindowClass, kWindowCompositingAttribute, &bounds, &window);
        ShowWindow(window);
        SetAutomaticControlDragTrackingEnabledForWindow(window, true);
        HIImageViewCreate(nullptr, &enclosing);
        HIViewAddSubview(HIViewGetRoot(window), enclosing);
        CFRelease(enclosing);
        HIRect frame = CGRectMake(50, 40, 300, 300);
        HIViewSetFrame(enclosing, &frame);
        HIImageViewCreate(nullptr, &view);
        HIViewAddSubview(enclosing, view);
        CFRelease(view);
        frame = CGRectMake(0, 0, 250, 250);
        HIViewSetFrame(view, &frame);
        wheel = std::make_unique<orbimenuWheelMac>(view);
        palette.reset(orbimenuMenuCmds::GetCmdSet(PPx::CFString("Safari")));
        palette->Load();
        Show(UserMenu("Top"));
    }
    void TearDown() override
    {
        wheel.reset();
        top.reset();
        // Its commands hold the palette until it is flushed.
        if (palette)
            palette->Flush();
        palette.reset();
        if (IsValidWindowPtr(window))
            DisposeWindow(window);
        standin::toolkit::ClearMouseSteps();
        standin::toolkit::ClearDesktopDropTargets();
        standin::events::RunUntilIdle();
        standin::Clock::UseVirtual(false);
        WheelFixture::TearDown();
    }

    fs::path Working() const { return UserRoot() / "Safari" / "~temp"; }
    void WriteWorking(const std::string& name, const std::string& text) { WriteFile(Working() / name, text); }
    trl::auto_retained<orbimenuMenu> UserMenu(const std::string& name)
    {
        return trl::auto_retained<orbimenuMenu>(
            orbimenuUserMenu::CreateMenu(PPx::FSObject((Working() / name).string()), nullptr));
    }
    trl::auto_retained<orbimenuMenu> BuiltInMenu(const std::string& name)
    {
        return trl::auto_retained<orbimenuMenu>(
            orbimenuMenu::CreateMenu(PPx::FSObject((menus / "Safari" / name).string()), nullptr));
    }
    void Show(trl::auto_retained<orbimenuMenu> menu)
    {
        top = std::move(menu);
        wheel->LoadMenu(top.get(), palette.get());
    }
    // The palette's command row of that ID.
    orbimenuCmd* Row(const char* id) const
    {
        return orbimenuMenuCmds::GetCmd(PPx::CFString("Safari"), PPx::CFString(id));
    }

    Point Global(const CGPoint& local) const { return wheel->GetGlobalPt(local); }
    // Drags along the points (view coordinates), released on the last, from a press outside the
    // wheel's window; the modifiers are held throughout. Each point is reached after `rest` seconds.
    OSErr DragAlong(DragRef drag, const std::vector<CGPoint>& path, UInt32 modifiers = 0, double rest = 0.0)
    {
        std::vector<MouseStep> steps;
        for (const CGPoint& point : path)
            steps.push_back({ kMouseTrackingMouseDragged, Global(point), modifiers, rest });
        // Moved once more where it rests last, and released there.
        if (!path.empty()) {
            steps.push_back({ kMouseTrackingMouseDragged, Global(path.back()), modifiers, 0.0 });
            steps.push_back({ kMouseTrackingMouseUp, Global(path.back()), modifiers, 0.0 });
        }
        standin::toolkit::QueueMouseSteps(steps);
        EventRecord press {};
        press.where = Point { 20, 20 };
        return TrackDrag(drag, &press, nullptr);
    }
    // A drag of the command's list row, as the command list starts it.
    DragRef RowDrag(const orbimenuCmd* command)
    {
        DragRef drag = nullptr;
        NewDrag(&drag);
        DragItemRef item = 1;
        orbimenu::AddCommandRowFlavors(*command, drag, &item);
        return drag;
    }
    // A drag from another program carrying files (as 'hfs ' records) and URLs (as 'url ' text),
    // each in an item of its own.
    DragRef ForeignDrag(const std::vector<fs::path>& files, const std::vector<std::string>& urls = {})
    {
        DragRef drag = nullptr;
        standin::toolkit::NewDragFromAnotherProgram(&drag);
        DragItemRef item = 1;
        for (const fs::path& file : files) {
            FSRef ref {};
            FSSpec spec {};
            FSPathMakeRef(reinterpret_cast<const UInt8*>(file.c_str()), &ref, nullptr);
            FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr);
            const std::vector<UInt8> record = standin::toolkit::HFSFlavorBytes('TEXT', 'ttxt', 0, spec);
            AddDragItemFlavor(drag, item++, 'hfs ', record.data(), Size(record.size()), 0);
        }
        for (const std::string& url : urls)
            AddDragItemFlavor(drag, item++, 'url ', url.data(), Size(url.size()), 0);
        return drag;
    }

    // The name of the command the slot shows, "" for none.
    std::string Shown(short hotSpot) const
    {
        for (const auto& item : wheel->Items())
            if (item.hotSpot == hotSpot)
                return item.command ? standin::cf::ToUtf8(item.command->Name().UseRef()) : std::string();
        return "?";
    }
    // The reference a slot of the menu holds in its record ("" for none).
    static std::string Reference(orbimenuMenu* menu, UInt16 slot)
    {
        MenuXML::c_MenuItemType* item = menu ? menu->MenuItemInfo(slot) : nullptr;
        if (!item)
            return "";
        const std::wstring text = item->get_MenuItemType();
        return std::string(text.begin(), text.end());
    }
    bool Dirty(unsigned short level) const
    {
        const auto* menu = dynamic_cast<const orbimenuUserItem*>(wheel->MenuAt(level));
        return menu && menu->IsDirty();
    }
    bool Modified() const { return IsWindowModified(window); }
    static std::string Contents(const fs::path& file)
    {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<ThemeSoundKind> Sounds() const { return standin::toolkit::ThemeSoundsPlayed(); }

    WindowRef window = nullptr;
    HIViewRef enclosing = nullptr;
    HIViewRef view = nullptr;
    std::unique_ptr<orbimenuWheelMac> wheel;
    trl::auto_retained<orbimenuMenuCmds> palette;
    trl::auto_retained<orbimenuMenu> top;
};

}
