/*
 * Builds the rows of the import window: a row for each offered set folder, with a nested row for
 * each menu file in it. The set's constructor walks its folder through FSIterateContainer.
 * LoadMenu turns each plain, visible file into a menu row that holds the offered hot key record
 * and whether its hot key text is already in the working copy's table. GiveTargetNames then gives
 * every menu two target names, one for merging beside the user's menus and one for replacing them,
 * and the name and hot key columns are widened to fit. The static ImportMenu::replaceOrbimenus is
 * shared by every row and picks which of the two names is shown. Opening or closing the set's
 * disclosure triangle sets mOpen, which decides how a check on the set reaches its menus.
 */
#include "config/ImportRows.h"

#include "CFStringUtils.h"
#include "FlatPopup.h"
#include "ImportCopies.h"
#include "ImportFiles.h"
#include "config/WorkingCopies.h"
#include "config/orbimenuMenuSetMac.h"
#include "databrowser/DBxDrawing.h"
#include "generated/HotKeys.h"
#include "menus/HotKeyText.h"
#include "menus/MenuFolders.h"
#include "menus/seams/Text.h"
#include "menus/seams/Utf8Names.h"
#include "generated/MenuXML.h"

#include <standin/files/more_files.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr ThemeBrush kSetBandBrush = 47;
constexpr ThemeTextColor kSetBandTextColor = -2;
// DrawGrayBand widens the band by this much past each side of the cell, through a negative inset.
constexpr CGFloat kBandOverlap = 12;
constexpr CGFloat kSetNameInset = 5;
// Menu names are shifted right by this much, so they read as nested under their set.
constexpr CGFloat kMenuIndent = 20;

// Under the Core Foundation Copy rule the caller owns what a CopyText accessor returns, so the ref
// borrowed from the CFString gets one extra retain.
CFStringRef Retained(const PPx::CFString& text)
{
    CFStringRef ref = text.UseRef();
    CFRetain(ref);
    return ref;
}

// Gives the width in pixels of the text in the views font. It gives 0 for an invalid string or
// when the theme call fails, so such a text never widens a column.
SInt16 TextWidth(const PPx::CFString& text)
{
    Point size { 0, 0 };
    SInt16 baseline = 0;
    if (!text.IsValid() || GetThemeTextDimensions(text.Get(), kThemeViewsFont, kThemeStateActive, false, &size, &baseline) != noErr)
        return 0;
    return size.h;
}

UInt16 ColumnWidth(const DBx::DataBrowser& browser, DataBrowserPropertyID column)
{
    UInt16 width = 0;
    // If the call fails, width keeps its starting 0.
    GetDataBrowserTableViewNamedColumnWidth(browser.GetControl(), column, &width);
    return width;
}

// Only ever grows a column. The width asked for is the larger of the current and the wanted width,
// capped at 0xFFFF to fit the UInt16 the call takes. For example, a current 180 with 140 asked
// stays at 180.
void WidenColumn(const DBx::DataBrowser& browser, DataBrowserPropertyID column, int width)
{
    const int wanted = std::max<int>(ColumnWidth(browser, column), width);
    SetDataBrowserTableViewNamedColumnWidth(browser.GetControl(), column, UInt16(std::min(wanted, 0xFFFF)));
}

PPx::CFString TextOfName(const HFSUniStr255& name)
{
    // The created string is already owned here, hence retain_No, so it is not retained a second
    // time.
    return PPx::CFString(CFStringCreateWithCharacters(nullptr, name.unicode, name.length), PPx::retain_No);
}

}

// One flag for every row. When true, Merge empties the working copy and takes the set as it is.
// TargetName then gives the replacing names, and no hot key is struck through as a clash.
bool ImportMenu::replaceOrbimenus = false;

// Rows in common.

PPx::CFString ImportItem::Desc() const { return PPx::CFString(CFSTR(""), PPx::retain_Yes); }

PPx::CFString ImportItem::HotKey() const { return PPx::CFString(CFSTR(""), PPx::retain_Yes); }

CFStringRef ImportItem::CopyText(HotKeyTag, const DataBrowser&) const { return Retained(HotKey()); }

IconRef ImportItem::CopyIcon(NameTag, const DataBrowser&) const
{
    // One more acquire for the ref handed to the caller, beside the one held by icon.
    DBx::Owned<IconRef> icon = Icon();
    if (icon)
        AcquireIconRef(icon.Get());
    return icon.Get();
}

CFStringRef ImportItem::CopyText(NameTag, const DataBrowser&) const { return Retained(Name()); }

CFStringRef ImportItem::CopyText(DescriptionTag, const DataBrowser&) const { return Retained(Desc()); }

// Menu rows.

ImportMenu::ImportMenu(const PPx::CFString& name, ImportSet* set, const PPx::CFSet& workingHotKeyTexts,
    const HotKeys::c_HotKeyType* record)
    : ImportCheckBox(false)
    , Nested(set, false)
    , mName(name)
    , mSet(set)
{
    // The record points into a table that the set's constructor drops when it returns, so the row
    // keeps its own copy.
    if (record)
        mOfferedHotKey = std::make_unique<HotKeys::c_HotKeyType>(*record);
    // No record, or one HotKeyString cannot render, leaves an empty but valid text, so drawing and
    // the clash test always have a string to work with.
    mHotKeyText = record ? orbimenu::HotKeyString(*record, nullptr) : PPx::CFString(CFSTR(""), PPx::retain_Yes);
    if (!mHotKeyText.IsValid())
        mHotKeyText = PPx::CFString(CFSTR(""), PPx::retain_Yes);
    // Its set gives it the names it takes, with those of the set's other menus in view.
    mUniqueName = mName;
    mReplaceName = mName;
    // A clash is judged by the shown text. If the working table already has a record with the same
    // string, Merge adds no record for this menu when merging beside.
    mClash = workingHotKeyTexts.ContainsValue(mHotKeyText.Get()) ? 1 : 0;
    // Rows start checked, so the whole set is imported unless the user unchecks menus.
    Nested::IsChecked(true);
}

ImportMenu::~ImportMenu() = default;

// Read afresh on each call, so flipping replaceOrbimenus changes both the name every row shows and
// the target Merge copies to, without naming the menus again.
PPx::CFString ImportMenu::TargetName() const { return replaceOrbimenus ? mReplaceName : mUniqueName; }

void ImportMenu::TakeTargetNames(const PPx::CFString& merging, const PPx::CFString& replacing)
{
    mUniqueName = merging;
    mReplaceName = replacing;
}

PPx::CFString ImportMenu::Desc() const
{
    // Read from the offered file each time, with no caching. An unreadable file, or one without a
    // Description, falls back to the empty text.
    const standin::FileRead read = orbimenu::ReadOfferedFile(orbimenu::Child(mSet->Folder(), mName));
    if (read.ok()) {
        const std::unique_ptr<MenuXML::c_Menu> menu = orbimenu::ParseMenu(read.bytes);
        if (menu && menu->isset_Description())
            return orbimenu::CFText(menu->get_Description());
    }
    return ImportItem::Desc();
}

// The name column shows the name the menu will take, not the offered file name.
CFStringRef ImportMenu::CopyText(NameTag, const DataBrowser&) const { return Retained(TargetName()); }

void ImportMenu::Draw(NameTag, const DataBrowser& browser, DataBrowserItemState state, const CGRect& cell,
    CGContextRef context) const
{
    CGRect indented = cell;
    indented.origin.x += kMenuIndent;
    // Clamped at 0, so a cell narrower than the indent gives an empty rect rather than a negative
    // width.
    indented.size.width = std::max<CGFloat>(0, indented.size.width - kMenuIndent);
    NameAccessor::Draw(NameTag(), browser, state, indented, context);
}

void ImportMenu::Draw(HotKeyTag, const DataBrowser& browser, DataBrowserItemState, const CGRect& cell,
    CGContextRef context) const
{
    const PPx::CFString text = HotKey();
    // Nothing is drawn for an invalid text or one shorter than two characters, which includes the
    // empty text of a menu with no hot key.
    if (!text.IsValid() || text.GetLength() < 2)
        return;
    const CGRect bounds = DrawTextBox(text.Get(), kThemeViewsFont, DBx::DrawState(browser), false, cell, teFlushLeft,
        context, false);
    // The strike-through only shows when merging beside. Replacing takes the offered table as it
    // is, so no clash applies.
    if (replaceOrbimenus || !Clashes() || !context)
        return;
    // Struck through: this hot key will not be imported.
    CGContextSaveGState(context);
    // A half-point-high rect through the vertical middle of the drawn text is mapped into the
    // context's coordinates before it is filled.
    const CGRect line = DBx::TransformContextAndBounds(browser.GetControl(), context,
        CGRectMake(bounds.origin.x, bounds.origin.y + bounds.size.height / 2, bounds.size.width, 0.5));
    CGContextFillRect(context, line);
    CGContextRestoreGState(context);
}

// Set rows.

ImportSet::ImportSet(const FSRef* folder, CFStringRef displayName, const DBx::DataBrowser& browser)
    : ImportCheckBox(false)
    , mFolder(*folder)
{
    // Its working copy is named by the folder's name: one that text cannot carry would name another.
    if (!orbimenu::HasUtf8Name(mFolder)) {
        // The user is told first. The constructor then throws, so no row is made for this folder.
        orbimenu::SayImport("the menu set " + mFolder.GetPOSIXPath() + " is not offered: its name is not UTF-8");
        throw PPx::RuntimeError('runt', "menu set name not UTF-8");
    }
    // With no display name given, the folder's own name is shown.
    mDisplayName = displayName ? PPx::CFString(displayName, PPx::retain_Yes) : mFolder.GetName();
    mIcon = DBx::Owned<IconRef>(orbimenuMenuSetMac::CopyIconForSet(FolderName()));

    // Only looked at: nothing is made before the user imports.
    const PPx::FSObject workingCopy = orbimenu::UserPrefsPath(FolderName(), orbimenu::kWorkingCopy);
    const PPx::FSObject setFolder = orbimenu::UserPrefsPath(FolderName(), orbimenu::kSetFolder);
    // A set folder the window has no working copy of gets one from its files when the import comes:
    // the names and hot keys shown are those the import meets there.
    SetFolderFiles coming;
    // Only when the window has no working copy of this set does FilesForWorkingCopy list what
    // would be copied from the set folder and what would be left in place. Otherwise coming stays
    // empty.
    if (!WindowWorkingCopies().Find(setFolder.GetPOSIXPath()))
        coming = FilesForWorkingCopy(setFolder.GetPOSIXPath());
    // If the hot key file is among the files to be copied, the working table is read from the set
    // folder, because that is the file the working copy will get. Otherwise it is read from the
    // working copy itself.
    const bool hotKeysComing = std::find(coming.copied.begin(), coming.copied.end(), orbimenu::ToUtf8(orbimenu::kHotKeyFile))
        != coming.copied.end();
    const std::unique_ptr<HotKeys::c_HotKeys> working
        = orbimenu::LoadHotKeys(orbimenu::Child(hotKeysComing ? setFolder : workingCopy, orbimenu::kHotKeyFile));
    std::unique_ptr<HotKeys::c_HotKeys> offered = orbimenu::LoadHotKeys(orbimenu::Child(mFolder, orbimenu::kHotKeyFile));

    ImportSetData data;
    data.set = this;
    // Each menu's clash flag is tested against these texts.
    data.workingHotKeyTexts = orbimenu::HotKeyStrings(*working);
    // Maps each offered menu name to its record. The records live in offered, which lasts only
    // until this constructor returns.
    data.offeredHotKeys = orbimenuMenuSet::HotKeysTable(*offered);
    const FSRef ref = mFolder.UseRef();
    // Lists the folder's direct items with their names, which LoadMenu needs. Each call to
    // LoadMenu may append a row to mMenus and raise the width maxima in data.
    FSIterateContainer(&ref, 1, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, false, true, &ImportSet::LoadMenu, &data);
    // A folder with no menu that can be offered is no set, and the constructor throws.
    if (mMenus.empty())
        throw PPx::RuntimeError('runt', "empty menu set");
    // Names are given only once every menu is known, because each menu's name must avoid those of
    // the others.
    GiveTargetNames(workingCopy, coming);
    // Raised again with the target names, which are longer than the offered names when they are
    // numbered.
    for (const auto& menu : mMenus)
        data.nameWidth = UInt16(std::max<int>(data.nameWidth, TextWidth(menu->TargetName())));
    // Each column is widened to its widest text plus fixed padding. The hot key column is left
    // alone when no hot key has any width.
    if (data.hotKeyWidth > 0)
        WidenColumn(browser, kImportHotKeyColumn, data.hotKeyWidth + 32);
    WidenColumn(browser, kImportNameColumn, data.nameWidth + 100);
}

ImportSet::~ImportSet() = default;

// Filter callback for FSIterateContainer. It always returns false, so the iteration goes on
// through every item, and the rows are made as a side effect.
Boolean ImportSet::LoadMenu(Boolean, ItemCount, const FSCatalogInfo* info, const FSRef* ref, const FSSpec*,
    const HFSUniStr255* name, void* data)
{
    auto* scratch = static_cast<ImportSetData*>(data);
    if (!info || !ref || !name)
        return false;
    const PPx::CFString text = TextOfName(*name);
    // The Finder flags are the big-endian UInt16 at bytes 8 and 9 of finderInfo. They are tested
    // here for the invisible bit.
    const UInt16 finderFlags = UInt16(info->finderInfo[8] << 8 | info->finderInfo[9]);
    // Names starting with "~", folders and invisible items are skipped.
    if (CFUtils::CFStringStartsWith(text.Get(), CFSTR("~"), 0x31, nullptr) || (info->nodeFlags & kFSNodeIsDirectoryMask)
        || (finderFlags & kIsInvisible))
        return false;
    // Links (and anything else that is no plain file) are not offered: they could lead anywhere.
    if (!orbimenu::OfferAsMenu(PPx::FSObject(*ref)))
        return false;
    const auto found = scratch->offeredHotKeys.find(text);
    // A menu with no record in the offered table gets a null record, and so an empty hot key.
    const HotKeys::c_HotKeyType* record = found == scratch->offeredHotKeys.end() ? nullptr : found->second;
    PPx::AutoRetained<ImportMenu> menu(new ImportMenu(text, scratch->set, scratch->workingHotKeyTexts, record));
    // These running maxima feed the column widening at the end of the set's constructor.
    scratch->nameWidth = UInt16(std::max<int>(scratch->nameWidth, TextWidth(menu->Name())));
    scratch->hotKeyWidth = SInt16(std::max<int>(scratch->hotKeyWidth, TextWidth(menu->HotKey())));
    scratch->set->mMenus.push_back(std::move(menu));
    return false;
}

// Beside the user's menus each takes its own name when no file of the working copy has it, nor
// a name the copy holds for a file left in place, nor another menu of the set; the rest are
// numbered past all of those. Replacing, only the held names count, the working copy being
// emptied first. The files `coming` into the working copy before the import count as its own.
void ImportSet::GiveTargetNames(const PPx::FSObject& workingCopy, const SetFolderFiles& coming)
{
    std::vector<std::wstring> names;
    for (const auto& menu : mMenus)
        names.push_back(orbimenu::WideText(menu->Name().Get()));
    orbimenu::WorkingNames beside(workingCopy);
    orbimenu::WorkingNames replacing(workingCopy, orbimenu::WorkingNames::Items::kNone);
    // Files to be copied into the working copy count only when merging beside. Files left in place
    // keep their names in both cases, because emptying the working copy does not remove them.
    for (const std::string& name : coming.copied)
        beside.Add(orbimenu::FromUtf8(name));
    for (const std::string& name : coming.leftInPlace) {
        beside.Add(orbimenu::FromUtf8(name));
        replacing.Add(orbimenu::FromUtf8(name));
    }
    // The loop below relies on each result holding one name per menu, in mMenus order.
    const std::vector<std::wstring> merging = orbimenu::GiveNames(beside, names);
    const std::vector<std::wstring> asTheyAre = orbimenu::GiveNames(replacing, names);
    for (std::size_t i = 0; i < mMenus.size(); ++i)
        mMenus[i]->TakeTargetNames(orbimenu::CFText(merging[i]), orbimenu::CFText(asTheyAre[i]));
}

DBx::Owned<IconRef> ImportSet::Icon() const
{
    // The stored icon gets one more reference for the returned holder, so mIcon keeps its own.
    if (mIcon)
        AcquireIconRef(mIcon.Get());
    return DBx::Owned<IconRef>(mIcon.Get());
}

void ImportSet::HandleNotification(DBx::ItemNotificationType<kDataBrowserContainerOpened>, DataBrowser& browser, void*)
{
    // Opening adds each menu as a child row of this set, with one AddItems call per menu.
    mOpen = 1;
    for (const auto& menu : mMenus) {
        DataBrowser::Item* row[] = { menu.Get() };
        browser.AddItems(1, row, this, kDataBrowserItemNoProperty);
    }
}

void ImportSet::HandleNotification(DBx::ItemNotificationType<kDataBrowserContainerClosed>, DataBrowser&, void*)
{
    mOpen = 0;
}

OSStatus ImportSet::SetProperty(CheckTag, const DataBrowser& browser, const unsigned short& value)
{
    // While open, the menus are shown rows and the container handles the check. While closed, each
    // menu is set directly, and only when the value actually changes.
    if (mOpen)
        return BoxContainer::SetProperty(CheckTag(), browser, value);
    if (value != CheckedValue())
        for (auto menu = mMenus.rbegin(); menu != mMenus.rend(); ++menu)
            (*menu)->IsChecked(value != 0);
    IsChecked(value != 0);
    return noErr;
}

// Sets sort by folder name, ignoring case and comparing numerically, so "Set 2" comes before "Set
// 10". Against a row of another kind, that row's name property is used.
SInt16 ImportSet::CompareWith(NameTag, const DBx::RefCountedPropertyAccessor<CFStringRef, kImportNameColumn>& other,
    const DataBrowser& browser, CFStringRef*) const
{
    const PPx::CFString mine = FolderName();
    PPx::CFString theirs;
    if (auto* set = dynamic_cast<const ImportSet*>(&other))
        theirs = set->FolderName();
    else
        theirs = PPx::CFString(other.GetProperty(NameTag(), browser, nullptr).Release(), PPx::retain_No);
    if (!mine.IsValid() || !theirs.IsValid())
        return SInt16(mine.IsValid() - theirs.IsValid());
    return SInt16(CFStringCompare(mine.Get(), theirs.Get(), kCFCompareCaseInsensitive | kCFCompareNumerically));
}

DataBrowserTrackingResult ImportSet::Track(NameTag, const DataBrowser& browser, const CGRect& cell,
    const CGPoint& start, UInt16 modifiers)
{
    SInt32 triangle = 0;
    GetThemeMetric(kThemeMetricDisclosureTriangleWidth, &triangle);
    // Only the width of the disclosure triangle at the left of the name cell is live. A click that
    // TrackControlRect accepts there toggles the set open or closed.
    const CGRect rect = CGRectMake(cell.origin.x, cell.origin.y, std::min<CGFloat>(triangle, cell.size.width),
        cell.size.height);
    if (TrackControlRect(this, browser.GetControl(), rect, start, modifiers)) {
        DataBrowser& list = const_cast<DataBrowser&>(browser);
        if (mOpen)
            list.Close(this, true);
        else
            list.Open(this, true);
    }
    // Tracking always ends here, whether or not the set was toggled.
    return kDataBrowserStopTracking;
}

void ImportSet::DrawGrayBand(const DataBrowser& browser, const CGRect& cell, CGContextRef context) const
{
    if (!context)
        return;
    // A negative inset widens the band past both sides of the cell.
    const CGRect band = CGRectInset(cell, -kBandOverlap, 0);
    DataBrowser::Item::DrawSelectionBand(browser.GetControl(), band, context, kSetBandBrush, 32, true);
}

void ImportSet::Draw(CheckTag, const DataBrowser& browser, DataBrowserItemState state, const CGRect& cell,
    CGContextRef context) const
{
    DrawGrayBand(browser, cell, context);
    BoxContainer::Draw(CheckTag(), browser, state, cell, context);
}

void ImportSet::Draw(NameTag, const DataBrowser& browser, DataBrowserItemState state, const CGRect& cell,
    CGContextRef context) const
{
    DrawGrayBand(browser, cell, context);
    // HIThemeSetTextFill is looked up at run time and skipped where the system lacks it.
    if (context && standin::toolkit::RunTimeLookupPresent("HIThemeSetTextFill"))
        HIThemeSetTextFill(kSetBandTextColor, nullptr, context, kHIThemeOrientationNormal);
    SInt32 triangle = 0;
    GetThemeMetric(kThemeMetricDisclosureTriangleWidth, &triangle);
    HIThemeButtonDrawInfo info {};
    info.version = 0;
    // Drawn pressed while this row is the one being tracked.
    info.state = sCurrentlyTracking == this ? ThemeDrawState(kThemeStatePressed) : DBx::DrawState(browser);
    info.kind = kThemeDisclosureButton;
    info.value = mOpen ? 1 : 0;
    info.adornment = kThemeAdornmentDrawIndicatorOnly;
    const CGRect button = CGRectMake(cell.origin.x, cell.origin.y, CGFloat(triangle), cell.size.height);
    HIThemeDrawButton(&button, &info, context, kHIThemeOrientationNormal, nullptr);
    // The icon and name after the triangle, inset a little further.
    const CGFloat left = CGFloat(triangle) + kSetNameInset;
    // Clamped at 0 for cells narrower than the triangle plus its inset.
    const CGRect rest = CGRectMake(cell.origin.x + left, cell.origin.y, std::max<CGFloat>(0, cell.size.width - left),
        cell.size.height);
    NameAccessor::Draw(NameTag(), browser, state, rest, context);
}

void ImportSet::Draw(HotKeyTag, const DataBrowser& browser, DataBrowserItemState, const CGRect& cell,
    CGContextRef context) const
{
    // Set rows show no hot key and no description, only the band.
    DrawGrayBand(browser, cell, context);
}

void ImportSet::Draw(DescriptionTag, const DataBrowser& browser, DataBrowserItemState, const CGRect& cell,
    CGContextRef context) const
{
    DrawGrayBand(browser, cell, context);
}
