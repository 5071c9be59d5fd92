/*
 * Builds Notification Manager requests for alerts and shows at most one alert of the family at a
 * time. Each alert owns its request until notifyUser installs it. Ownership then passes to the
 * Notification Manager, and FBAAlertCallback frees the request on dismissal. It also lowers the
 * shared open count that notifyUser raised from 0 to 1. Subclasses replace the request built by
 * the base constructor with localized text.
 */
#include "FBAAlert.h"

#include "QvxMacUtils.h"

#include <cstring>
#include <string>

namespace trl {

std::atomic<int> FBAAlert::_openedCount{0};

// The record comes first, so the response routine can find the whole request from it.
struct FBAAlert::Request {
    // The record is the first member, so an NMRec* and its Request* share an address and the
    // callback can cast back.
    NMRec record{};
    Str255 text{};
};

namespace {

// Up to 255 bytes of UTF-8, cut at a character boundary.
void StoreText(CFStringRef text, Str255 out)
{
    std::string utf8 = standin::cf::ToUtf8(text);
    size_t length = std::min<size_t>(utf8.size(), 255);
    // Steps back over UTF-8 continuation bytes (10xxxxxx) so no character is split. For example, a
    // two-byte character at bytes 254-255 is dropped, leaving 254 bytes.
    while (length > 0 && length < utf8.size() && (UInt8(utf8[length]) & 0xC0) == 0x80)
        --length;
    out[0] = UInt8(length);
    std::memcpy(out + 1, utf8.data(), length);
}

}

void FBAAlertCallback(NMRec* request)
{
    if (!request)
        return;
    // nmRefCon holds the address of _openedCount, set in initNMRec; the decrement lets the family
    // open again.
    auto* count = reinterpret_cast<std::atomic<int>*>(request->nmRefCon);
    if (count)
        count->fetch_sub(1);
    // The request was handed over at NMInstall; it ends here.
    std::unique_ptr<FBAAlert::Request> owned(reinterpret_cast<FBAAlert::Request*>(request));
}

FBAAlert::FBAAlert(CFStringRef text)
{
    initNMRec(text);
}

FBAAlert::FBAAlert(CFStringRef key, CFStringRef defaultText)
{
    initNMRec(key, defaultText, CFSTR("Localizable"));
}

FBAAlert::~FBAAlert() = default;

void FBAAlert::initNMRec(CFStringRef text)
{
    auto request = std::make_unique<Request>();
    StoreText(text, request->text);
    NMRec& record = request->record;
    record.qType = nmType;
    record.nmMark = 0;
    record.nmIcon = nullptr;
    // -1 as the sound handle asks the Notification Manager for the system alert sound.
    record.nmSound = reinterpret_cast<char**>(-1);
    record.nmStr = request->text;
    record.nmResp = NewNMUPP(FBAAlertCallback);
    record.nmRefCon = reinterpret_cast<long>(&_openedCount);
    // Any earlier request, such as the one the base constructor built, is freed here.
    _request = std::move(request);
}

void FBAAlert::initNMRec(CFStringRef key, CFStringRef defaultText, CFStringRef table)
{
    PPx::CFString text = qvx::GetBundle().CopyLocalizedString(key, defaultText, table);
    initNMRec(text.UseRef());
}

OSErr FBAAlert::notifyUser()
{
    int closed = 0;
    // The exchange succeeds only from 0, so of two racing callers only one shows an alert; without
    // a request nothing is shown.
    if (!_request || !_openedCount.compare_exchange_strong(closed, 1))
        return noErr;
    OSErr error = NMInstall(&_request->record);
    if (error != noErr) {
        // Nothing is shown, so nothing will ever be dismissed: the family may try again later.
        _openedCount.store(0);
        return error;
    }
    // Released, not freed: the record stays with the Notification Manager until FBAAlertCallback.
    _request.release();
    return noErr;
}

// The base builds an empty-text request first; initNMRec then replaces it.
NoPluginFBAAlert::NoPluginFBAAlert(int port) : FBAAlert(CFSTR("")), _port(port)
{
    initNMRec(CFSTR("NoPluginWarning"), CFSTR("The Trelvo plugin is not properly installed."), CFSTR("Localizable"));
}

AccessibilityOffFBAAlert::AccessibilityOffFBAAlert() : FBAAlert(CFSTR(""))
{
    initNMRec(CFSTR("AXOffWarning"),
        CFSTR("Certain Trelvo features require you to enable access for assistive devices. You can do this in the "
              "\"Universal Access\" pane in System Preferences by making sure the checkbox labelled \"Enable access "
              "for assistive devices\" is checked."),
        CFSTR("Localizable"));
}

NavButton2MisusageFBAAlert::NavButton2MisusageFBAAlert() : FBAAlert(CFSTR(""))
{
    initNMRec(CFSTR("NavButton2Warning"),
        CFSTR("Multiple triggerpoints were accidentally activated.\n\nYou only need to lightly tap on triggerpoint II "
              "to activate it.  Pushing down on it will cause multiple triggerpoints to activate."),
        CFSTR("Localizable"));
}

}
