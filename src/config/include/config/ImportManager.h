#pragma once
// The import sheet: a sheet on the configuration window listing the offered menu sets and their
// menus with check boxes, and the replace option. Made, filled and shown by the import command,
// it then runs by itself and deletes itself when cancelled, done, or when the configuration
// window closes; whenever it goes it asks the configuration window to reload ('rSet').

#include "databrowser/DBxDataBrowser.h"

#include <standin/ppxui.h>
#include <standin/ppxui/more_doers.h>

#include <memory>

class ImportManager : private PPx::CommandConverter,
                      private PPx::WindowCloseDoer,
                      private PPx::SpecificCommandDoer<'ok  '>,
                      private PPx::SpecificCommandDoer<'not!'>,
                      private PPx::SpecificCommandDoer<'Impt'>,
                      private PPx::SpecificCommandDoer<'rAll'> {
public:
    // Builds the sheet from the core's nib "CorvantImport"; nib errors propagate.
    ImportManager();
    virtual ~ImportManager();
    ImportManager(const ImportManager&) = delete;
    ImportManager& operator=(const ImportManager&) = delete;

    // Offers one menu-set folder; a folder whose set cannot be built is left out silently.
    void AddToImportSet(const FSRef* folder, CFStringRef displayName);
    // Shows the sheet on the configuration window; from then on the sheet owns itself.
    void Show(WindowRef parent);

    WindowRef SheetWindow() const { return mSheet; }
    DBx::DataBrowser& List() const { return *mList; }

protected:
    // The button's command, with its source, as the framework's command event on the sheet.
    OSStatus DoCommandProcess(PPx::SysCarbonEvent& ioEvent, HICommand& ioCommand, UInt32 inModifiers) override;
    OSStatus DoWindowClose(PPx::SysCarbonEvent& ioEvent, WindowRef inWindow) override;
    OSStatus DoSpecificCommand(PPx::SysCarbonEvent& ioEvent, PPx::CommandTag<'ok  '>) override;
    OSStatus DoSpecificCommand(PPx::SysCarbonEvent& ioEvent, PPx::CommandTag<'not!'>) override;
    OSStatus DoSpecificCommand(PPx::SysCarbonEvent& ioEvent, PPx::CommandTag<'Impt'>) override;
    OSStatus DoSpecificCommand(PPx::SysCarbonEvent& ioEvent, PPx::CommandTag<'rAll'>) override;

private:
    WindowRef mSheet = nullptr;
    PPx::SysEventHandler mCloseHandler;
    std::unique_ptr<DBx::DataBrowser> mList;
    WindowRef mParent = nullptr;
};
