/*
 * Saves every item and flavour of the system clipboard before the options-bar automation copies
 * into it, hands back the text a read left there, and then puts the user's items back.
 * SaveClipboard and DropSavedClipboard keep mClipboardSaved and mSavedClipboard in step: the flag
 * is true only while retained types and data are held. CopyClipboardData restores through
 * RestoreClipboard only when no read is running or pending, so several reads in a row share one
 * save. A local Clipboard object holds each pasteboard reference for the span of one call.
 */
#include "PSUIBoss.h"

#include <algorithm>
#include <string>

namespace trl {

namespace {

// Owns one reference to the clipboard pasteboard.
class Clipboard {
public:
    // A failed create leaves m_ref null, and every caller checks get() before using it.
    Clipboard()
    {
        if (PasteboardCreate(kPasteboardClipboard, &m_ref) != noErr)
            m_ref = nullptr;
    }
    ~Clipboard()
    {
        if (m_ref)
            CFRelease(m_ref);
    }
    Clipboard(const Clipboard&) = delete;
    Clipboard& operator=(const Clipboard&) = delete;
    PasteboardRef get() const { return m_ref; }

private:
    PasteboardRef m_ref = nullptr;
};

}

// An error while saving drops what was saved and answers false. While the user's clipboard is
// still saved (an earlier read's text not yet taken), it stays what will be restored.
bool PSUIBoss::SaveClipboard()
{
    // The first save is kept: saving again would capture the value a read just copied, and
    // restoring that would lose the user's own clipboard.
    if (mClipboardSaved)
        return true;
    // Clears leftover entries so the vector holds only this save.
    DropSavedClipboard();
    Clipboard clipboard;
    if (!clipboard.get())
        return false;
    // Synchronizing first makes the item count below reflect what other applications last put on
    // the clipboard.
    PasteboardSynchronize(clipboard.get());
    ItemCount items = 0;
    OSStatus status = PasteboardGetItemCount(clipboard.get(), &items);
    // Pasteboard item indices start at 1. The loop stops at the first failing call; with 3 items
    // and an error at item 2, the partial save is dropped below.
    for (CFIndex index = 1; status == noErr && index <= CFIndex(items); ++index) {
        SavedClipboardItem saved {};
        status = PasteboardGetItemIdentifier(clipboard.get(), index, &saved.item);
        CFArrayRef types = nullptr;
        if (status == noErr)
            status = PasteboardCopyItemFlavors(clipboard.get(), saved.item, &types);
        for (CFIndex f = 0; status == noErr && f < CFArrayGetCount(types); ++f) {
            auto type = static_cast<CFStringRef>(CFArrayGetValueAtIndex(types, f));
            CFDataRef data = nullptr;
            PasteboardFlavorFlags flags = 0;
            status = PasteboardCopyItemFlavorData(clipboard.get(), saved.item, type, &data);
            if (status == noErr)
                status = PasteboardGetItemFlavorFlags(clipboard.get(), saved.item, type, &flags);
            if (status != noErr) {
                if (data)
                    CFRelease(data);
                break;
            }
            // The type comes from the array without ownership, so it is retained to outlive the
            // release of `types`; the data is already owned from the Copy call.
            CFRetain(type);
            saved.flavorTypes.push_back(type);
            saved.flavorData.push_back(data);
            saved.flavorFlags.push_back(flags);
            ++saved.flavorCount;
        }
        if (types)
            CFRelease(types);
        // Pushed even after a failed flavour, so that DropSavedClipboard releases whatever this
        // item already holds.
        mSavedClipboard.push_back(std::move(saved));
    }
    // Any failure drops the whole save rather than later restoring a partial clipboard.
    if (status != noErr) {
        DropSavedClipboard();
        return false;
    }
    mClipboardSaved = true;
    return true;
}

void PSUIBoss::RestoreClipboard()
{
    if (!mClipboardSaved)
        return;
    Clipboard clipboard;
    if (clipboard.get()) {
        // The clipboard is emptied, then each flavour goes back under its saved item identifier
        // with its saved flags.
        PasteboardClear(clipboard.get());
        for (const SavedClipboardItem& item : mSavedClipboard)
            for (CFIndex f = 0; f < item.flavorCount; ++f)
                if (item.flavorTypes[f] && item.flavorData[f])
                    PasteboardPutItemFlavor(clipboard.get(), item.item, item.flavorTypes[f], item.flavorData[f],
                        item.flavorFlags[f]);
    }
    // Releasing the saved references also clears the flag, so the next SaveClipboard captures
    // afresh.
    DropSavedClipboard();
}

void PSUIBoss::DropSavedClipboard()
{
    for (SavedClipboardItem& item : mSavedClipboard) {
        for (CFStringRef type : item.flavorTypes)
            CFRelease(type);
        for (CFDataRef data : item.flavorData)
            CFRelease(data);
    }
    mSavedClipboard.clear();
    mClipboardSaved = false;
}

CFStringRef PSUIBoss::CopyClipboardData()
{
    // Starting from "Copy error" means a failed read, an unavailable clipboard or no plain-text
    // flavour all give that answer.
    std::string text = "Copy error";
    if (!mReadFailed) {
        Clipboard clipboard;
        ItemCount items = 0;
        if (clipboard.get() && PasteboardGetItemCount(clipboard.get(), &items) == noErr)
            for (CFIndex index = 1; index <= CFIndex(items); ++index) {
                PasteboardItemID item = nullptr;
                CFArrayRef types = nullptr;
                if (PasteboardGetItemIdentifier(clipboard.get(), index, &item) != noErr
                    || PasteboardCopyItemFlavors(clipboard.get(), item, &types) != noErr)
                    continue;
                for (CFIndex f = 0; f < CFArrayGetCount(types); ++f) {
                    auto type = static_cast<CFStringRef>(CFArrayGetValueAtIndex(types, f));
                    CFDataRef data = nullptr;
                    // Only flavours that conform to classic plain text are taken; when several
                    // match, the last one read is the one kept.
                    if (!UTTypeConformsTo(type, CFSTR("com.apple.traditional-mac-plain-text"))
                        || PasteboardCopyItemFlavorData(clipboard.get(), item, type, &data) != noErr)
                        continue;
                    // Capped at 254 bytes, so a 300-byte copy yields its first 254.
                    const CFIndex length = std::min<CFIndex>(CFDataGetLength(data), 254);
                    text.assign(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), std::size_t(length));
                    CFRelease(data);
                }
                CFRelease(types);
            }
    }
    // A read that runs or waits still needs the saved clipboard; it is restored after the last one.
    const bool readRunning = (mTimedExec.busy
                                 && (mTimedExec.operation == kReadBarField || mTimedExec.operation == kReadPopupField))
        || mPending.operation != kNoOperation;
    if (!readRunning)
        RestoreClipboard();
    // Clears the failure mark so the next read is judged on its own.
    mReadFailed = false;
    // If the string cannot be created, the answer falls back to "Copy error"; the caller releases
    // whichever string comes back.
    CFStringRef result = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text.data()),
        CFIndex(text.size()), kCFStringEncodingASCII, false);
    return result ? result : CFStringCreateWithCString(nullptr, "Copy error", kCFStringEncodingASCII);
}

}
