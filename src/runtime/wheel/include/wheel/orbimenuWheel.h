#pragma once
// The radial-menu wheel, without its platform side: the skin, the menus shown in its rings, the
// command of each hot spot, the open level, the layer under the mouse and each ring's selection.
// The wheel control derives from it and implements the platform operations.

#include "menus/orbimenuCmd.h"
#include "menus/orbimenuMenu.h"
#include "menus/orbimenuMenuCmds.h"
#include "orbimenu/Hudlet.h"
#include "wheel/SkinData.h"
#include "wheel/SkinLayerIterator.h"

#include <memory>
#include <vector>

class orbimenuWheel {
public:
    class MenuItem {
    public:
        short hotSpot = kNone;
        trl::auto_retained<orbimenuCmd> command;
    };

    // The background program's one wheel, made on the first opening.
    static std::unique_ptr<orbimenuWheel> sCurrentWheel;
    // Any thread: opens the menu on the next pass of the main loop.
    static void OpenMenuWheel(const char* menuPath);
    // Main thread: finds the menu file and shows, re-opens or toggles the wheel.
    static void OpenMenuWheel(const PPx::CFString& menuPath);
    // Main thread: the wheel control in a new overlay window at the mouse, or null.
    static orbimenuWheel* CreateWheel();

    orbimenuWheel();
    orbimenuWheel(const orbimenuWheel&) = delete;
    orbimenuWheel& operator=(const orbimenuWheel&) = delete;
    virtual ~orbimenuWheel();

    virtual bool IsVisible() const = 0;
    virtual void IsVisible(bool visible) const = 0;
    // Finds, loads or takes from the cache the skin of the folder (else the default skin) and
    // sizes the per-skin lists. False when the wheel holds no skin afterwards. Throws 'cfnr' when
    // the bundle has no skins folder.
    virtual bool LoadSkin(PPx::FSObject& folder);
    virtual CGSize ScaleFactor() const;
    virtual void CenterOnMouse() const = 0;
    virtual bool InRuntimeMode() const = 0;
    virtual void RequestRedraw() const = 0;
    virtual void ShowTweakToolWarning(ImageToken* picture, CGPoint point) = 0;
    // Whether an image of the iterator's layers covers the point with a pixel that is not fully
    // transparent; leaves the iterator on that layer.
    virtual bool HitTest(const CGPoint& point, SkinLayerIterator& iterator) const = 0;
    virtual void DrawText(const CFStringRef& text, CGRect rect, CGContextRef context) const = 0;
    virtual void DragWindow(const CGPoint& point) const = 0;
    virtual void DoRuntimeMenuTracking(short layer, short levelIndex) = 0;
    virtual void DoConfigMenuTracking(const CGPoint& point, short layer, short levelIndex) = 0;

    void LoadMenu(orbimenuMenu* menu, unsigned short level);
    // Keeps the palette and loads the menu at level 0.
    void LoadMenu(orbimenuMenu* menu, orbimenuMenuCmds* palette);
    bool OpenSubmenu(short layer);
    // Closes the feedback window, or else the innermost open submenu.
    void CloseSubmenu();
    bool SaveChanges();
    short MenuLevelIndex(unsigned short level) const;
    short HotspotIndex(short layer) const;
    bool HasSubmenu(short layer) const;

    // The topmost drawn layer under the point (view coordinates), or -2; the level index of a hit
    // hot spot, -1 for another layer, -2 for no hit.
    short HitTest(const CGPoint& point, short* levelOut) const;
    void Rollover(const CGPoint& point);
    void Track(const CGPoint& point);
    CGRect Scale(CGRect rect) const;

    void Draw(CGContextRef context, bool active) const;

    bool HasSkin() const { return mSkin.get() != nullptr; }
    const SkinData* Skin() const { return mSkin.get(); }
    unsigned short OpenLevel() const { return mOpenLevel; }
    short RolloverLayer() const { return mRollover; }
    const std::vector<short>& Selection() const { return mSelection; }
    const std::vector<MenuItem>& Items() const { return mItems; }
    orbimenuMenu* MenuAt(unsigned short level) const { return level < mMenus.size() ? mMenus[level].get() : nullptr; }
    orbimenuMenuCmds* Palette() const { return mPalette.get(); }
    Trelvo::Hudlet* FeedbackWindow() const { return mFeedbackWindow.get(); }

protected:
    // Sizes the per-skin lists for the wheel's skin and numbers the items by hot spot.
    void SizeLists();
    bool LoadSkinFrom(const PPx::FSObject& skinFile);
    // Calls visit(item, level number of its ring) for every item.
    template <class Visit>
    void ForEachItem(Visit visit);
    void DrawHotspotContents(CGContextRef context, const Layer& layer, const MenuItem& item, short levelIndex,
        bool underMouse, bool selected) const;

    unsigned short mOpenLevel = 0;
    short mRollover = kNone;
    std::vector<short> mSelection;
    trl::auto_retained<const SkinData> mSkin;
    std::vector<MenuItem> mItems;
    std::vector<trl::auto_retained<orbimenuMenu>> mMenus;
    trl::auto_retained<orbimenuMenuCmds> mPalette;
    std::unique_ptr<Trelvo::Hudlet> mFeedbackWindow;
};
