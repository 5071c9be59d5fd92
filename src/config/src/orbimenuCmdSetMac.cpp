/*
 * Shows command sets as rows in a data browser list. Each row draws as a disclosure-triangle
 * header and opens or closes on a click in its triangle and name, or on a double-click. When the
 * browser reports the container opened, the row adds its items as children. mOpen is set by the
 * opened and closed notifications. Populate passes the Mac command and set types to LoadCmdSet.
 * The user variant marks itself and its highest user-set ancestor dirty when its name is edited,
 * and refuses Clear with a beep.
 */
#include "config/orbimenuCmdSetMac.h"

#include "FlatPopup.h"
#include "config/RowDrawing.h"
#include "config/orbimenuCmdMac.h"
#include "databrowser/DBxDrawing.h"
#include "menus/orbimenuMenuCmds.h"
#include "menus/seams/Text.h"
#include "standin/launch.h"
#include "standin/toolkit/theme_buttons.h"

namespace {

// Header bands: normal, and while the row is pressed.
constexpr ThemeBrush kHeaderBand = 47;
constexpr ThemeBrush kPressedHeaderBand = 45;

// A set counts as top level when it has no parent or its parent is at depth 0. Such rows get the
// emphasized font and the header band.
bool IsTopLevel(const orbimenuCmdSet* parent)
{
    return !parent || parent->Depth() == 0;
}

}

orbimenuCmdSetMac::orbimenuCmdSetMac(CommandSet::c_CommandSet* record, orbimenuCmdSet* parent) : orbimenuCmdSet(record, parent)
{
}

PPx::CFString orbimenuCmdSetMac::Name() const
{
    return orbimenuCmdSet::Name();
}

void orbimenuCmdSetMac::Populate(const PPx::CFString& setName)
{
    LoadCmdSet<orbimenuCmdMac, orbimenuCmdSetMac>(setName, mRecord);
}

bool orbimenuCmdSetMac::LoadMetaCmds(const PPx::CFString& kind, const PPx::CFString& applicationID,
    const PPx::CFString& folder)
{
    // A failure in the base load returns false before any application lookup is made.
    if (!orbimenuCmdSet::LoadMetaCmds(kind, applicationID, folder))
        return false;
    CFURLRef application = nullptr;
    if (applicationID.IsValid()
        && LSFindApplicationForInfo(0, applicationID.Get(), nullptr, nullptr, &application) == noErr
        && application) {
        // LSFindApplicationForInfo hands back an owned URL, so it is wrapped without a retain and
        // released when this scope ends.
        const PPx::CFURL held(application, PPx::retain_No);
        if (folder.IsValid()) {
            const PPx::CFURL scripts(
                CFURLCreateCopyAppendingPathComponent(nullptr, application, folder.Get(), true), PPx::retain_No);
            // Only located: the commands of a script folder are not offered.
            if (scripts.IsValid())
                (void)PPx::FSObject(scripts.Get()).Exists();
        }
    }
    // Returns true whether or not the application or its folder was found; only the base load can
    // make this fail.
    return true;
}

// Set rows answer false for the selectable property, whatever the browser.
unsigned char orbimenuCmdSetMac::GetProperty(SelectableTag, const DataBrowser&, unsigned char*) const
{
    return false;
}

ThemeFontID orbimenuCmdSetMac::FontID() const
{
    return IsTopLevel(ParentSet()) ? kThemeEmphasizedSystemFont : kThemeViewsFont;
}

// Draws inside the indent for the parent's depth. A top-level set first gets a band across the
// whole row. Then comes a triangle that points down when the set is open, then the name. The
// pressed look is used while sCurrentlyTracking points at this row.
void orbimenuCmdSetMac::Draw(NameTag, const DataBrowser& browser, DataBrowserItemState, const CGRect& cell,
    CGContextRef context) const
{
    const orbimenuCmdSet* parent = ParentSet();
    // A parentless set has no indent.
    const CGFloat indent = parent ? HierarchyIndent(parent->Depth(), false) : 0;
    const CGRect title = CGRectMake(cell.origin.x + indent, cell.origin.y, cell.size.width - indent, cell.size.height);
    const bool pressed = sCurrentlyTracking == static_cast<const void*>(this);
    CGContextSaveGState(context);
    if (IsTopLevel(parent)) {
        DataBrowser::Item::DrawSelectionBand(browser.GetControl(), EntireRowBounds(browser, cell), context,
            pressed ? kPressedHeaderBand : kHeaderBand, 32, true);
    }
    // The triangle and the name share one state: pressed while tracked, otherwise the browser's
    // draw state.
    const ThemeDrawState state = pressed ? kThemeStatePressed : DBx::DrawState(browser);
    HIThemeButtonDrawInfo triangle {};
    triangle.version = 0;
    triangle.state = state;
    triangle.kind = kThemeDisclosureButton;
    triangle.value = IsOpen() ? kThemeDisclosureDown : kThemeDisclosureRight;
    triangle.adornment = kThemeAdornmentDrawIndicatorOnly;
    // Starts as the whole title rect; the theme writes back the rect it leaves for a label.
    HIRect label = title;
    HIThemeDrawButton(&title, &triangle, context, kHIThemeOrientationNormal, &label);
    // The name starts right of the triangle, whatever label the theme gives back.
    const CGFloat triangleWidth = HierarchyIndent(0, true);
    if (label.origin.x < title.origin.x + triangleWidth)
        label = CGRectMake(title.origin.x + triangleWidth, title.origin.y, title.size.width - triangleWidth, title.size.height);
    const PPx::CFString name = Name();
    DrawTextBox(name.UseRef(), FontID(), state, false, label, 0, context, false);
    CGContextRestoreGState(context);
}

// Tracks a rect that starts at the indent and is as wide as the triangle plus the measured name,
// so a click past the name does nothing. A completed click toggles the container. The result is
// always stop-tracking.
DataBrowserTrackingResult orbimenuCmdSetMac::Track(NameTag, const DataBrowser& browser, const CGRect& cell,
    const CGPoint& start, UInt16 modifiers)
{
    const orbimenuCmdSet* parent = ParentSet();
    const CGFloat indent = parent ? HierarchyIndent(parent->Depth(), false) : 0;
    const PPx::CFString name = Name();
    // A null context measures without drawing; only the width of the returned rect is used.
    const CGRect text = DrawTextBox(name.UseRef(), FontID(), DBx::DrawState(browser), false, cell, 0, nullptr, false);
    const CGRect rect = CGRectMake(cell.origin.x + indent, cell.origin.y, HierarchyIndent(0, true) + text.size.width,
        cell.size.height);
    ControlRef control = browser.GetControl();
    if (TrackControlRect(this, control, rect, start, modifiers)) {
        if (IsOpen())
            CloseDataBrowserContainer(control, DataBrowser::IDOf(this));
        else
            OpenDataBrowserContainer(control, DataBrowser::IDOf(this));
    }
    return kDataBrowserStopTracking;
}

DataBrowserTrackingResult orbimenuCmdSetMac::Track(ShortTag, const DataBrowser& browser, const CGRect& cell,
    const CGPoint& start, UInt16 modifiers)
{
    // The short column tracks exactly as the name column does.
    return Track(NameTag(), browser, cell, start, modifiers);
}

// Toggles like a tracked click; the browser's opened or closed notification then updates mOpen.
void orbimenuCmdSetMac::HandleNotification(DBx::ItemNotificationType<kDataBrowserItemDoubleClicked>, DataBrowser& browser, void*)
{
    if (IsOpen())
        CloseDataBrowserContainer(browser.GetControl(), DataBrowser::IDOf(this));
    else
        OpenDataBrowserContainer(browser.GetControl(), DataBrowser::IDOf(this));
}

void orbimenuCmdSetMac::HandleNotification(DBx::ItemNotificationType<kDataBrowserContainerOpened>, DataBrowser& browser, void*)
{
    mOpen = 1;
    AddItemsTo(browser);
}

// Adds, one call per item, each item that is also a DataBrowser::Item as a child of this row.
// Items of other types are skipped.
void orbimenuCmdSetMac::AddItemsTo(DataBrowser& browser)
{
    for (const trl::auto_retained<orbimenuItem>& item : Items()) {
        auto* row = dynamic_cast<DataBrowser::Item*>(item.get());
        if (row)
            browser.AddItems(1, &row, this, kDataBrowserItemNoProperty);
    }
}

void orbimenuCmdSetMac::HandleNotification(DBx::ItemNotificationType<kDataBrowserContainerClosed>, DataBrowser&, void*)
{
    mOpen = 0;
}

// The same record and parent go to every base initializer.
orbimenuUserCmdSetMac::orbimenuUserCmdSetMac(CommandSet::c_CommandSet* record, orbimenuCmdSet* parent)
    : orbimenuCmdSet(record, parent), orbimenuCmdSetMac(record, parent), orbimenuUserCmdSet(record, parent)
{
}

void orbimenuUserCmdSetMac::Clear()
{
    // Clearing a user set is refused with a beep and its rows are kept.
    SysBeep(1);
}

void orbimenuUserCmdSetMac::Populate(const PPx::CFString& setName)
{
    // Unlike orbimenuCmdSetMac::Populate, this load uses the user command and user set Mac types.
    LoadCmdSet<orbimenuUserCmdMac, orbimenuUserCmdSetMac>(setName, mRecord);
}

// Marks the window modified and the set and its top set dirty, then stores the name in the record
// if there is one. It returns noErr even without a record.
OSStatus orbimenuUserCmdSetMac::SetText(NameTag, const DataBrowser& browser, const CFStringRef& text)
{
    SetWindowModified(GetControlOwner(browser.GetControl()), true);
    // The palette writes the user's file when the file's top set is marked: a nested set marks it too.
    MarkDirty();
    orbimenuUserCmdSet* top = this;
    // Climbs while the parent is a user set and stops below a parent that is an orbimenuMenuCmds.
    // For example, with set A inside user set B inside a palette, top ends at B. If the parent is
    // not a user set, top stays this set.
    while (auto* parent = dynamic_cast<orbimenuUserCmdSet*>(top->ParentSet())) {
        if (dynamic_cast<orbimenuMenuCmds*>(parent))
            break;
        top = parent;
    }
    top->MarkDirty();
    if (mRecord)
        mRecord->set_SetName(orbimenu::WideText(text));
    return noErr;
}

void orbimenuUserCmdSetMac::HandleNotification(DBx::ItemNotificationType<kDataBrowserItemDoubleClicked>, DataBrowser& browser,
    void* data)
{
    // Names orbimenuCmdSetMac's handler explicitly, so a double-click toggles the set.
    orbimenuCmdSetMac::HandleNotification(DBx::ItemNotificationType<kDataBrowserItemDoubleClicked>(), browser, data);
}
