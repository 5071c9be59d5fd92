#pragma once
// The favourite-attributes window: one row per attribute of both tools with a check box for its
// favourite flag, stored in the host's user defaults under "TrelvoFavsDefaultsKey".

#include "IDAttributeTable.h"

#include <standin/cocoa/appkit.h>

#include <memory>
#include <string>

class IDTrelvoAttr {
public:
    IDTrelvoAttr() = default;
    IDTrelvoAttr(Attr* attr, int position);

    int position() const { return mPosition; }
    void setPosition(int position) { mPosition = position; }
    const std::string& attrName() const { return mAttrName; }
    void setAttrName(std::string name) { mAttrName = std::move(name); }
    BOOL favorite() const { return mFavorite; }
    // Also sets the attribute's flag, rebuilds the feedback window's attribute list and stores
    // every flag.
    void setFavorite(BOOL favorite);
    Attr* attrPtr() const { return mAttrPtr; }

private:
    int mPosition = 0;
    std::string mAttrName;
    BOOL mFavorite = YES;
    Attr* mAttrPtr = nullptr;
};

class IDTrelvoConfigController : public NSWindowController {
public:
    // Null (nil) when the plug-in's bundle has no "IDTrelvoConfig" nib.
    static std::unique_ptr<IDTrelvoConfigController> initWithTools(Tool* tools);
    static std::unique_ptr<IDTrelvoConfigController> init() { return initWithTools(nullptr); }

    static void registerDefaults(const Tool* tools);
    static void saveDefaults();

    void loadBindingsArray(Tool* tools);

    NSTableView* tableView() const { return mTableView.get(); }
    NSMutableArray<IDTrelvoAttr>* bindingsArray() const { return mBindingsArray.get(); }
    void setBindingsArray(std::unique_ptr<NSMutableArray<IDTrelvoAttr>> array) { mBindingsArray = std::move(array); }
    Tool* toolsArray() const { return mToolsArray; }
    void setToolsArray(Tool* tools) { mToolsArray = tools; }

protected:
    void awakeFromNib() override;
    void windowDidLoad() override {}

private:
    IDTrelvoConfigController() = default;

    std::unique_ptr<NSTableView> mTableView;
    std::unique_ptr<NSMutableArray<IDTrelvoAttr>> mBindingsArray;
    Tool* mToolsArray = nullptr;
};

// The process-wide controller; null before InitCocoaObjects or when its nib is missing.
IDTrelvoConfigController* defaultAttrConfigController();

extern "C" {
void InitCocoaObjects(Tool* tools);
void OpenTrelvoConfigWindow();
}
