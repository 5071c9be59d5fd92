// The pane's export and summary commands: each flushes the window's edits into the working copies
// and asks for the destination in a put-file sheet whose responder does the work.

#include "config/MenuSetExport.h"
#include "config/OrbimenuSummary.h"
#include "config/StdNavResponders.h"
#include "config/orbimenuConfigPane.h"

#include "QvxMacUtils.h"

#include <memory>

namespace {

// Adopts the bundle's copied localized string with retain_No, so the returned CFString holds the
// only reference and releases it.
PPx::CFString Localized(CFStringRef key)
{
    return PPx::CFString(CFBundleCopyLocalizedString(qvx::GetBundle().UseRef(), key, nullptr, nullptr), PPx::retain_No);
}

// "Untitled" + "." + the localized extension.
PPx::CFString DefaultName(CFStringRef extensionKey)
{
    // Both temporaries from Localized live until the end of the full expression, so their refs
    // stay valid while the format call copies them into the new string.
    return PPx::CFString(CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@.%@"), Localized(CFSTR("Untitled")).UseRef(),
                             Localized(extensionKey).UseRef()),
        PPx::retain_No);
}

// Builds sheet options for the window, sets the action button's label and the default file name,
// then shows the put-file sheet with the responder as its handler.
void AskForDestination(WindowRef window, CFStringRef promptKey, CFStringRef buttonKey, CFStringRef extensionKey,
    NavDialogOptionFlags flags, std::unique_ptr<PPx::NavEventResponder> responder)
{
    const PPx::CFString message = Localized(promptKey);
    const PPx::CFString button = Localized(buttonKey);
    const PPx::CFString name = DefaultName(extensionKey);
    NavDialogCreationOptions options = orbimenu::SheetCreationOptions(window, message.UseRef(), flags);
    options.actionButtonLabel = button.UseRef();
    options.saveFileName = name.UseRef();
    // If this call throws, the unique_ptr still owns the responder and deletes it, because release
    // comes only after the sheet was asked for.
    PPx::NavServices::AskDesignateFile(options, 0, 0, responder.get());
    // The dialog owns the responder from now on: it deletes itself when the dialog ends.
    responder.release();
}

}

// Exports the menu sets to a file the user designates.
OSStatus orbimenuConfigPane::DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'svas'>)
{
    class Exporter : public StdNavPutFileResponder {
    protected:
        // The chosen file is handed to MenuSetExporter::PerformAction, which does the writing.
        void PerformAction(PPx::FSObject& target) override { MenuSetExporter::PerformAction(target); }
    };

    // An open cell edit that cannot end, such as a refused name, stops the command before anything
    // is flushed or asked.
    if (!EndCellEditing())
        return noErr;
    // Flushes the window's edits into the working copies without committing them, so what gets
    // exported matches what the window shows.
    SaveChanges(false);
    // Packages can be browsed here, unlike in the summary sheet; the saved name keeps its
    // extension.
    AskForDestination(Window(), CFSTR("ExportPrompt"), CFSTR("Export"), CFSTR("extension"),
        kNavNoTypePopup | kNavAllowPreviews | kNavSelectDefaultLocation | kNavSupportPackages
            | kNavPreserveSaveFileExtension,
        std::make_unique<Exporter>());
    return noErr;
}

// Saves a summary of the menu setup through the same flush-then-ask path as the export.
OSStatus orbimenuConfigPane::DoSpecificCommand(PPx::SysCarbonEvent&, PPx::CommandTag<'SumT'>)
{
    class Exporter : public StdNavPutFileResponder {
    protected:
        void PerformAction(PPx::FSObject& target) override
        {
            // The summary is built for the chosen target and written by generate.
            qvx::OrbimenuSummary summary(target);
            summary.generate();
        }
    };

    if (!EndCellEditing())
        return noErr;
    SaveChanges(false);
    AskForDestination(Window(), CFSTR("OrbimenuSummaryPrompt"), CFSTR("SaveOrbimenuSummaryBtn"),
        CFSTR("OrbimenuSummaryExt"),
        kNavNoTypePopup | kNavAllowPreviews | kNavSelectDefaultLocation | kNavPreserveSaveFileExtension,
        std::make_unique<Exporter>());
    return noErr;
}
