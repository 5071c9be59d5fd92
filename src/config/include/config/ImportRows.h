#pragma once
// The rows of the import sheet: one container row per offered menu-set folder, with one row per
// menu file of it, each with a check box; and the merge of a set's checked menus into the user's
// working copy of the set of the same name.

#include "databrowser/DBxCheckbox.h"
#include "databrowser/DBxItem.h"
#include "databrowser/DBxOwned.h"
#include "databrowser/DBxPropertyAccessors.h"
#include "menus/orbimenuMenuSet.h"

#include <standin/ppx.h>
#include <standin/ppx/retained.h>

#include <memory>
#include <vector>

namespace HotKeys {
class c_HotKeys;
class c_HotKeyType;
}

inline constexpr DataBrowserPropertyID kImportNameColumn = 'ticn';
inline constexpr DataBrowserPropertyID kImportDescriptionColumn = 'text';
inline constexpr DataBrowserPropertyID kImportHotKeyColumn = 'hotk';
inline constexpr DataBrowserPropertyID kImportCheckColumn = 'chbx';
using ImportCheckBox = DBx::DataBrowser::CheckboxItem<kImportCheckColumn, DBx::kRegularCheckbox>;

class ImportItem : public DBx::TextPropertyAccessor<kImportDescriptionColumn, true>,
                   public DBx::GenericPropertyAccessor<unsigned char, kDataBrowserItemIsSelectableProperty>,
                   public DBx::TextPropertyAccessor<kImportHotKeyColumn, true>,
                   public DBx::IconAndTextPropertyAccessor<kImportNameColumn, true>,
                   public virtual DBx::DataBrowser::CheckboxItem<kImportCheckColumn, DBx::kRegularCheckbox> {
public:
    using DataBrowser = DBx::DataBrowser;
    using NameTag = DBx::PropertyIDType<kImportNameColumn>;
    using DescriptionTag = DBx::PropertyIDType<kImportDescriptionColumn>;
    using HotKeyTag = DBx::PropertyIDType<kImportHotKeyColumn>;
    using SelectableTag = DBx::PropertyIDType<kDataBrowserItemIsSelectableProperty>;
    using CheckTag = DBx::PropertyIDType<kImportCheckColumn>;
    using Box = DBx::DataBrowser::CheckboxItem<kImportCheckColumn, DBx::kRegularCheckbox>;
    using NameText = DBx::TextPropertyAccessor<kImportNameColumn, true>;
    using NameAccessor = DBx::IconAndTextPropertyAccessor<kImportNameColumn, true>;
    using HotKeyText = DBx::TextPropertyAccessor<kImportHotKeyColumn, true>;
    using DescriptionText = DBx::TextPropertyAccessor<kImportDescriptionColumn, true>;

    ~ImportItem() override = default;

    virtual PPx::CFString Name() const = 0;
    virtual DBx::Owned<IconRef> Icon() const = 0;
    virtual PPx::CFString Desc() const;
    virtual PPx::CFString HotKey() const;

    // Import rows are never selected.
    unsigned char GetProperty(SelectableTag, const DataBrowser&, unsigned char*) const override { return false; }
    // Each answers a new reference; a null text throws 'cfnr' "Nil CF reference".
    CFStringRef CopyText(HotKeyTag, const DataBrowser& browser) const override;
    IconRef CopyIcon(NameTag, const DataBrowser& browser) const override;
    CFStringRef CopyText(NameTag, const DataBrowser& browser) const override;
    CFStringRef CopyText(DescriptionTag, const DataBrowser& browser) const override;

    using Box::GetProperty;
    using Box::SetProperty;
    using Box::Draw;
    using Box::Track;
    using Box::CompareWith;
    using DescriptionText::GetProperty;
    using DescriptionText::Draw;
    using DescriptionText::CompareWith;
    using HotKeyText::GetProperty;
    using HotKeyText::Draw;
    using HotKeyText::CompareWith;
    using NameIcon = DBx::IconPropertyAccessor<kImportNameColumn, true>;
    using NameIcon::GetProperty;
    using NameText::GetProperty;
    using NameIcon::CompareWith;
    using NameText::CompareWith;
    using NameAccessor::Draw;
    using NameAccessor::Track;
    using NameAccessor::CopyIcon;

protected:
    ImportItem() = default;
};

class ImportSet;
struct SetFolderFiles;

class ImportMenu : public virtual ImportItem,
                   public virtual DBx::DataBrowser::NestedCheckboxItem<kImportCheckColumn, DBx::kRegularCheckbox> {
public:
    using Nested = DBx::DataBrowser::NestedCheckboxItem<kImportCheckColumn, DBx::kRegularCheckbox>;

    // Starts checked, counted by its set. `record` is the menu's hot key in the offered folder.
    ImportMenu(const PPx::CFString& name, ImportSet* set, const PPx::CFSet& workingHotKeyTexts,
        const HotKeys::c_HotKeyType* record);
    ~ImportMenu() override;

    // The process-wide state of the sheet's replace check box.
    static bool replaceOrbimenus;

    PPx::CFString Desc() const override;
    DBx::Owned<IconRef> Icon() const override { return DBx::Owned<IconRef>(); }
    PPx::CFString Name() const override { return mName; }
    PPx::CFString HotKey() const override { return mHotKeyText; }
    // The name the menu's file gets in the working copy, beside the user's menus or replacing them.
    virtual PPx::CFString TargetName() const;
    // Given by the set, which names all its menus together.
    void TakeTargetNames(const PPx::CFString& merging, const PPx::CFString& replacing);
    void Draw(NameTag, const DataBrowser& browser, DataBrowserItemState state, const CGRect& cell,
        CGContextRef context) const override;
    void Draw(HotKeyTag, const DataBrowser& browser, DataBrowserItemState state, const CGRect& cell,
        CGContextRef context) const override;
    // The list shows and sorts menus by the name they will get.
    CFStringRef CopyText(NameTag, const DataBrowser& browser) const override;

    bool Clashes() const { return mClash != 0; }
    // The menu's hot-key record in the offered folder, or null.
    const HotKeys::c_HotKeyType* OfferedHotKey() const { return mOfferedHotKey.get(); }
    ImportSet* Set() const { return mSet; }

    using ImportItem::CopyText;
    using ImportItem::Draw;
    using ImportItem::GetProperty;
    using Nested::IsChecked;
    using Nested::SetProperty;

private:
    PPx::CFString mName;
    PPx::CFString mHotKeyText;
    PPx::CFString mUniqueName;
    PPx::CFString mReplaceName;
    UInt32 mClash = 0;
    ImportSet* mSet;
    // Kept whole: the key code and modifiers go with the menu, not only what its text shows.
    std::unique_ptr<HotKeys::c_HotKeyType> mOfferedHotKey;
};

class ImportSet : public virtual ImportItem,
                  public virtual DBx::SpecificItemNotificationHandler<kDataBrowserContainerClosed>,
                  public virtual DBx::DataBrowser::CheckboxContainer<kImportCheckColumn, DBx::kRegularCheckbox> {
public:
    using BoxContainer = DBx::DataBrowser::CheckboxContainer<kImportCheckColumn, DBx::kRegularCheckbox>;

    // What the folder walk fills while a set is built.
    struct ImportSetData {
        ImportSet* set = nullptr;
        UInt16 nameWidth = 0;
        SInt16 hotKeyWidth = 0;
        PPx::CFSet workingHotKeyTexts;
        orbimenuMenuSet::HotKeysByMenu offeredHotKeys;
    };

    // Reads the folder's menus and widens the list's columns to fit them; throws 'runt'
    // "empty menu set" when the folder holds no menu file. Makes the working copy when missing.
    ImportSet(const FSRef* folder, CFStringRef displayName, const DBx::DataBrowser& browser);
    ~ImportSet() override;

    // The list walk of the sheet's import: merges the set of the row into its working copy when any
    // of its menus is checked; sets *imported to 1 when it changed anything.
    static void Import(DataBrowserItemID item, DataBrowserItemState state, void* imported);
    // The folder walk's call-back: one menu row per visible plain file not beginning with "~".
    static Boolean LoadMenu(Boolean containerChanged, ItemCount level, const FSCatalogInfo* info, const FSRef* ref,
        const FSSpec* spec, const HFSUniStr255* name, void* data);

    void HandleNotification(DBx::ItemNotificationType<kDataBrowserContainerClosed>, DataBrowser& browser,
        void* data) override;
    DBx::Owned<IconRef> Icon() const override;
    PPx::CFString Name() const override { return mDisplayName; }
    void Draw(CheckTag, const DataBrowser& browser, DataBrowserItemState state, const CGRect& cell,
        CGContextRef context) const override;
    void Draw(NameTag, const DataBrowser& browser, DataBrowserItemState state, const CGRect& cell,
        CGContextRef context) const override;
    void Draw(HotKeyTag, const DataBrowser& browser, DataBrowserItemState state, const CGRect& cell,
        CGContextRef context) const override;
    void Draw(DescriptionTag, const DataBrowser& browser, DataBrowserItemState state, const CGRect& cell,
        CGContextRef context) const override;
    // The disclosure triangle opens and closes the set.
    DataBrowserTrackingResult Track(NameTag, const DataBrowser& browser, const CGRect& cell, const CGPoint& start,
        UInt16 modifiers) override;
    // Sets by their folders' names, case-insensitively and numerically.
    SInt16 CompareWith(NameTag, const DBx::RefCountedPropertyAccessor<CFStringRef, kImportNameColumn>& other,
        const DataBrowser& browser, CFStringRef* unused) const override;
    // A closed set checks or unchecks its menus itself.
    OSStatus SetProperty(CheckTag, const DataBrowser& browser, const unsigned short& value) override;
    void HandleNotification(DBx::ItemNotificationType<kDataBrowserContainerOpened>, DataBrowser& browser,
        void* data) override;

    // The band behind a set row's cells, reaching into its neighbours.
    void DrawGrayBand(const DataBrowser& browser, const CGRect& cell, CGContextRef context) const;

    const PPx::FSObject& Folder() const { return mFolder; }
    PPx::CFString FolderName() const { return mFolder.GetName(); }
    bool IsOpen() const { return mOpen != 0; }
    const std::vector<PPx::AutoRetained<ImportMenu>>& Menus() const { return mMenus; }

    using ImportItem::CopyText;
    using ImportItem::GetProperty;
    using BoxContainer::IsChecked;
    using BoxContainer::CheckedValue;
    using BoxContainer::Update;
    using DBx::DataBrowser::Container::HandleNotification;
    using DBx::SpecificItemNotificationHandler<kDataBrowserContainerClosed>::HandleNotification;

private:
    void GiveTargetNames(const PPx::FSObject& workingCopy, const SetFolderFiles& coming);
    void Merge(UInt32* imported) const;

    UInt32 mOpen = 0;
    PPx::FSObject mFolder;
    PPx::CFString mDisplayName;
    DBx::Owned<IconRef> mIcon;
    std::vector<PPx::AutoRetained<ImportMenu>> mMenus;
};

namespace orbimenu {

// The display texts of every hot key of the table.
PPx::CFSet HotKeyStrings(const HotKeys::c_HotKeys& table);
// True when the folder holds no visible item.
bool FolderIsEmpty(const FSRef* folder);

}
