/*
 * Runs the import sheet. The constructor builds the sheet and its list from a nib, installs the
 * command handlers and reads the replace box. AddToImportSet adds one ImportSet row per offered
 * folder, and Show attaches the sheet to a parent window. OK sends 'Impt', after a caution alert
 * when replacing; 'Impt' runs ImportSet::Import on every row, then sends 'not!'. The manager
 * deletes itself on 'not!' or when the parent closes; the destructor tells the parent 'rSet',
 * hides and disposes the sheet, and removes the close handler.
 */
#include "config/ImportManager.h"

#include "config/AssignShortcut.h"
#include "config/ImportRows.h"

#include "ImportFiles.h"
#include "PPxUtils.h"
#include "QvxMacUtils.h"

#include <algorithm>

namespace {

ControlRef FindControl(WindowRef window, OSType signature, SInt32 number)
{
    ControlRef control = nullptr;
    // Throws when the control is not found, so a missing control ends construction.
    PPx::ThrowIfOSError(HIViewFindByID(HIViewGetRoot(window), HIViewID { signature, number }, &control),
        "HIViewFindByID failed");
    return control;
}

// The alert's OK: the import, on the sheet's own target.
class SendImport : public PPxUtils::Function {
public:
    explicit SendImport(WindowRef sheet) : mSheet(sheet) { }
    // Sent to the sheet, where the 'Impt' handler is installed.
    void operator()() override { PPx::EventUtils::SendCommandID('Impt', GetWindowEventTarget(mSheet)); }

private:
    WindowRef mSheet;
};

}

ImportManager::ImportManager()
{
    PPx::SysNib nib(CFSTR("CorvantImport"), qvx::GetBundle().Get());
    mSheet = nib.CreateWindow(CFSTR("Window"));
    // The destructor does not run when construction throws, so the window is disposed here before
    // rethrowing.
    try {
        mList = std::make_unique<DBx::DataBrowser>(FindControl(mSheet, 'DB  ', 0));
        // Only the low 16 bits of the box's value count; the flag is shared through ImportMenu.
        ImportMenu::replaceOrbimenus = (GetControl32BitValue(FindControl(mSheet, 'rAll', 0)) & 0xFFFF) != 0;
        EventTargetRef target = GetWindowEventTarget(mSheet);
        PPx::CommandConverter::Install(target);
        PPx::SpecificCommandDoer<'ok  '>::Install(target);
        PPx::SpecificCommandDoer<'not!'>::Install(target);
        PPx::SpecificCommandDoer<'Impt'>::Install(target);
        PPx::SpecificCommandDoer<'rAll'>::Install(target);
        mList->AlternateRowStripes(true);
        // Both columns start at width 0; Show widens only columns whose width is not 0.
        for (DataBrowserPropertyID column : { kImportHotKeyColumn, kImportNameColumn })
            SetDataBrowserTableViewNamedColumnWidth(mList->GetControl(), column, 0);
        mList->SortProperty(kImportNameColumn);
    } catch (...) {
        mList.reset();
        DisposeWindow(mSheet);
        throw;
    }
}

ImportManager::~ImportManager()
{
    // 'rSet' goes only to a parent that is still a valid window.
    if (mParent && IsValidWindowPtr(mParent))
        PPx::EventUtils::SendCommandID('rSet', GetWindowEventTarget(mParent));
    if (mParent)
        HideSheetWindow(mSheet);
    // The list lets go of its rows (the sets hold their menus) before the window's controls go.
    mList->RemoveItems(0, nullptr, nullptr, kDataBrowserItemNoProperty);
    DisposeWindow(mSheet);
    mList.reset();
    mCloseHandler.Remove();
}

void ImportManager::AddToImportSet(const FSRef* folder, CFStringRef displayName)
{
    try {
        // Any failure here drops the folder without a row.
        PPx::AutoRetained<ImportSet> set(new ImportSet(folder, displayName, *mList));
        DBx::DataBrowser::Item* row[] = { set.Get() };
        PPx::ThrowIfOSError(mList->AddItems(1, row, nullptr, kDataBrowserItemNoProperty), "AddItems failed");
        mList->Open(set.Get(), true);
        set->Update(*mList);
    } catch (...) {
        // Not offered: no menu file in it, or it could not be read.
    }
}

void ImportManager::Show(WindowRef parent)
{
    mParent = parent;
    // The parent's close now reaches DoWindowClose; its handler is kept so the destructor can
    // remove it.
    PPx::WindowCloseDoer::Install(GetWindowEventTarget(parent));
    mCloseHandler = std::move(PPx::WindowCloseDoer::Handler());
    for (DataBrowserPropertyID column : { kImportHotKeyColumn, kImportNameColumn }) {
        DataBrowserListViewHeaderDesc header {};
        header.version = 0;
        // A column whose header cannot be read is skipped; the title string it returns is
        // released.
        if (GetDataBrowserListViewHeaderDesc(mList->GetControl(), column, &header) != noErr)
            continue;
        if (header.titleString)
            CFRelease(header.titleString);
        const UInt16 width = mList->ColumnWidth(column);
        // A column of width 0 stays hidden; any other is widened to its minimum.
        if (width != 0 && width < header.minimumWidth)
            SetDataBrowserTableViewNamedColumnWidth(mList->GetControl(), column, header.minimumWidth);
    }
    PPx::ThrowIfOSError(ShowSheetWindow(mSheet, parent), "ShowSheetWindow failed");
}

OSStatus ImportManager::DoCommandProcess(PPx::SysCarbonEvent& ioEvent, HICommand& ioCommand, UInt32)
{
    HICommandExtended command {};
    // Without an extended command, only the plain command ID is forwarded.
    if (!ioEvent.TryGetParameter(kEventParamDirectObject, typeHICommand, command))
        command.commandID = ioCommand.commandID;
    // Reposted as a PPx command to the sheet, where the specific command handlers run.
    PPx::SysCarbonEvent converted(PPx::kEventClassPPxCommand, command.commandID);
    converted.SetParameter(kEventParamDirectObject, typeHICommand, command);
    return converted.SendTo(GetWindowEventTarget(mSheet));
}

OSStatus ImportManager::DoWindowClose(PPx::SysCarbonEvent&, WindowRef)
{
    // Not handled, so the parent's own close goes on after the manager is gone.
    delete this;
    return eventNotHandledErr;
}

OSStatus ImportManager::DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'ok  '>)
{
    if (!ImportMenu::replaceOrbimenus) {
        PPx::EventUtils::SendCommandID('Impt', GetWindowEventTarget(mSheet));
        return noErr;
    }
    const PPx::CFString message = orbimenu::CoreString(CFSTR("ReplaceImportWarning"));
    const PPx::CFString explanation = orbimenu::CoreString(CFSTR("ReplaceImportExplanation"));
    AlertStdCFStringAlertParamRec params { kStdCFStringAlertVersionOne, false, false, kAlertDefaultOKText,
        kAlertDefaultCancelText, nullptr, kAlertStdAlertOKButton, kAlertStdAlertCancelButton, 0, 0 };
    auto* alert = new PPxUtils::SelfDisposingSheetAlert(kAlertCautionAlert, message.Get(), explanation.Get(), &params);
    // The alert disposes itself; its OK runs SendImport, and cancel does nothing.
    alert->Show(mSheet, new SendImport(mSheet), nullptr, nullptr);
    return noErr;
}

OSStatus ImportManager::DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'Impt'>)
{
    UInt32 imported = 0;
    try {
        // Each row's Import adds to `imported` through the pointer passed.
        mList->ForEachItem(nullptr, false, kDataBrowserItemAnyState, &ImportSet::Import, &imported);
    } catch (const std::exception& error) {
        // The window must not believe working copies clean that the import already changed.
        orbimenu::SayImport(std::string("stopped: ") + error.what());
        // The parent is marked modified before rethrowing, since rows already imported changed
        // working copies.
        if (imported && mParent)
            SetWindowModified(mParent, true);
        throw;
    }
    if (imported && mParent)
        SetWindowModified(mParent, true);
    // 'not!' closes the sheet by deleting the manager.
    PPx::EventUtils::SendCommandID('not!', GetWindowEventTarget(mSheet));
    return noErr;
}

OSStatus ImportManager::DoSpecificCommand(PPx::SysCarbonEvent& ioEvent, PPx::CommandTag<'rAll'>)
{
    HICommandExtended command {};
    ControlRef box = nullptr;
    // The box that sent the command, else the one found by its ID.
    if (ioEvent.TryGetParameter(kEventParamDirectObject, typeHICommand, command)
        && (command.attributes & kHICommandFromControl))
        box = command.source.control;
    if (!box)
        box = FindControl(mSheet, 'rAll', 0);
    ImportMenu::replaceOrbimenus = GetControl32BitValue(box) != 0;
    // Both columns are refreshed, since rows show different values with the flag.
    for (DataBrowserPropertyID column : { kImportHotKeyColumn, kImportNameColumn })
        mList->UpdateItems(0, nullptr, nullptr, column);
    return noErr;
}

OSStatus ImportManager::DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'not!'>)
{
    // Nothing runs after this that touches the manager.
    delete this;
    return noErr;
}
