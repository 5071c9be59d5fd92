// The document's part of a submission: the web-service request and its answer, the e-mail path.

#include "VoRegDocument.h"

#include "VoRegistrationAddresses.h"
#include "VoRegistrationResponse.h"
#include "VoRegistrationText.h"

#include <string_view>

namespace {

// The message in the failure alert when no request could be started or no mail could be handed
// over.
CFStringRef kUnableToSubmit = CFSTR("Unable to submit registration");

CFStringRef Localized(CFStringRef key)
{
    NSBundle* bundle = NSBundle::mainBundle();
    // The key itself is the fallback text when there is no main bundle.
    return bundle ? bundle->localizedStringForKey(key, CFSTR(""), nullptr) : key;
}

}

// Starts from a copy of the header fields, and each answer overwrites a header field with the same
// key. For example, header LNAM "A" and answer LNAM "B" give "B". With null or empty answers the
// result is just the headers.
CFDictionaryRef VoRegDocument::submittedFields(CFDictionaryRef answers) const
{
    CFMutableDictionaryRef fields = mHeaderFileFields
        ? CFDictionaryCreateMutableCopy(nullptr, 0, mHeaderFileFields)
        : CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    const CFIndex count = answers ? CFDictionaryGetCount(answers) : 0;
    std::vector<const void*> keys(static_cast<std::size_t>(count)), values(static_cast<std::size_t>(count));
    if (count > 0)
        CFDictionaryGetKeysAndValues(answers, keys.data(), values.data());
    for (CFIndex i = 0; i < count; ++i)
        CFDictionarySetValue(fields, keys[std::size_t(i)], values[std::size_t(i)]);
    return static_cast<CFDictionaryRef>(NSAutorelease(fields));
}

CFArrayRef VoRegDocument::submittedOrder(CFArrayRef order) const
{
    // Header codes come first, then the caller's order. For example, header tags [PROD, PRNM] and
    // order [LNAM] give [PROD, PRNM, LNAM].
    CFMutableArrayRef codes = mHeaderTags ? CFArrayCreateMutableCopy(nullptr, 0, mHeaderTags)
                                          : CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    if (order)
        CFArrayAppendArray(codes, order, CFRangeMake(0, CFArrayGetCount(order)));
    return static_cast<CFArrayRef>(NSAutorelease(codes));
}

CFStringRef VoRegDocument::dictionaryToString(CFDictionaryRef answers, CFArrayRef order, CFStringRef delimiter) const
{
    return ::dictionaryToString(answers, order, delimiter);
}

CFStringRef VoRegDocument::escapeURL(CFStringRef string) const { return ::escapeURL(string); }

void VoRegDocument::setThanksContent()
{
    if (CFURLRef page = NSURL::URLWithString(VoRegistrationAddress(VoProductPageAddressKey)))
        NSWorkspace::sharedWorkspace().openURL(page);
}

BOOL VoRegDocument::sendRegistration(CFDictionaryRef answers, CFArrayRef order, CFStringRef, SInt32)
{
    // The request runs asynchronously, so the result is mHaveRegistered as it stands now; only
    // finishRegistration, called later, sets it to YES.
    sendRegistrationViaXmlRpc(answers, order);
    return mHaveRegistered;
}

CFStringRef VoRegDocument::getRedirect()
{
    // The PROD header picks the product's endpoint file. The endpoint files are read over the
    // network synchronously, so this call blocks.
    return VoRegistrationEndpoint(VoRegistrationAddress(VoRedirectFolderAddressKey),
        VoRegistrationAddress(VoServiceBaseAddressKey),
        mHeaderFileFields ? static_cast<CFStringRef>(CFDictionaryGetValue(mHeaderFileFields, CFSTR("PROD"))) : nullptr);
}

BOOL VoRegDocument::sendRegistrationViaXmlRpc(CFDictionaryRef answers, CFArrayRef order)
{
    // The progress box is shown before the blocking endpoint lookup. The method returns YES in
    // every case and reports any failure through finishRegistration.
    if (mProgressBox)
        mProgressBox->setHidden(NO);
    if (mProgressBar)
        mProgressBar->startAnimation(nullptr);
    CFStringRef endpoint = getRedirect();
    CFDictionaryRef fields = submittedFields(answers);
    // The product code is read from the merged fields, so a PROD answer takes precedence over the
    // header.
    CFStringRef body = RegistrationRequestBody(static_cast<CFStringRef>(CFDictionaryGetValue(fields, CFSTR("PROD"))),
        dictionaryToString(fields, submittedOrder(order), CFSTR("\t")));

    // Personal data goes over https, or plain http only to this machine.
    CFURLRef url = VoIsPermittedRegistrationAddress(endpoint) ? NSURL::URLWithString(endpoint) : nullptr;
    if (!url) {
        NSLog(CFSTR("Refusing registration address %@"), endpoint);
        finishRegistration(NO, -1, kUnableToSubmit);
        return YES;
    }
    // Ignores cached data and gives up after 60 seconds.
    NSMutableURLRequest request(url, NSURLRequestReloadIgnoringCacheData, 60.0);
    request.setHTTPMethod(CFSTR("POST"));
    request.setValue(CFSTR("text/xml"), CFSTR("Content-Type"));
    CFDataRef bytes = CFStringCreateExternalRepresentation(nullptr, body, kCFStringEncodingUTF8, 0);
    request.setHTTPBody(bytes);
    if (bytes)
        CFRelease(bytes);
    // While mConnection is set, isSubmitting is true; only the finish and failure callbacks reset
    // it.
    mConnection = NSURLConnection::connectionWithRequest(request, this);
    if (!mConnection)
        finishRegistration(NO, -1, kUnableToSubmit);
    return YES;
}

void VoRegDocument::connectionDidReceiveResponse(NSURLConnection*, const NSHTTPURLResponse&)
{
    // A new response throws away bytes already collected for an earlier one.
    CFDataSetLength(mReceivedData, 0);
}

void VoRegDocument::connectionDidReceiveData(NSURLConnection*, CFDataRef data)
{
    CFDataAppendBytes(mReceivedData, CFDataGetBytePtr(data), CFDataGetLength(data));
}

void VoRegDocument::connectionDidFailWithError(NSURLConnection*, const NSError& error)
{
    // The connection is reset first so that isSubmitting is already false while the failure alert
    // is showing.
    mConnection.reset();
    finishRegistration(NO, error.code(), error.localizedDescription());
}

void VoRegDocument::connectionDidFinishLoading(NSURLConnection*)
{
    mConnection.reset();
    // The whole reply is scanned once, after loading has ended.
    const VoRegistrationOutcome outcome = ScanRegistrationResponse(std::string_view(
        reinterpret_cast<const char*>(CFDataGetBytePtr(mReceivedData)), std::size_t(CFDataGetLength(mReceivedData))));
    CFStringRef message = nullptr;
    switch (outcome.message) {
    case VoRegistrationOutcome::Message::none: break;
    case VoRegistrationOutcome::Message::invalidResponse: message = Localized(CFSTR("Invalid XML-RPC Response")); break;
    case VoRegistrationOutcome::Message::unknownError: message = Localized(CFSTR("Unknown registration error")); break;
    case VoRegistrationOutcome::Message::faultText:
        message = static_cast<CFStringRef>(NSAutorelease(standin::cf::CreateStringUtf8(outcome.text)));
        break;
    }
    finishRegistration(outcome.success ? YES : NO, outcome.code, message);
}

// Hides the progress box and marks the form finished. On success it runs the model's "moveNextTab"
// action and sets mHaveRegistered, so quitting asks no question. On failure, code -1 with
// kUnableToSubmit shows "Error code -1\nUnable to submit registration" inside the localized
// VoValidationNetFailed format, which defaults to "%@".
void VoRegDocument::finishRegistration(BOOL success, SInt32 code, CFStringRef message)
{
    if (mProgressBox)
        mProgressBox->setHidden(YES);
    if (mProgressBar)
        mProgressBar->stopAnimation(nullptr);
    mRegHasFinished = YES;
    if (success) {
        if (myModel)
            if (Action next = myModel->actionNamed("moveNextTab"))
                next(this);
        mHaveRegistered = YES;
        return;
    }
    NSBundle* bundle = NSBundle::mainBundle();
    CFStringRef format = bundle
        ? bundle->localizedStringForKey(CFSTR("VoValidationNetFailed"), CFSTR("%@"), CFSTR("Validations"))
        : CFSTR("%@");
    CFStringRef text = NSString::stringWithFormat(format, NSString::stringWithFormat(CFSTR("Error code %d\n%@"), int(code), message));
    NSRunAlertPanel(CFSTR("Registration Failed"), CFSTR("%@"), nullptr, nullptr, nullptr, text);
}

BOOL VoRegDocument::sendRegistrationViaUserEMail(CFDictionaryRef answers, CFArrayRef order, CFStringRef address)
{
    // Same merged fields and order as the web path, but separated by newlines; LNAM supplies the
    // subject's name.
    CFDictionaryRef fields = submittedFields(answers);
    CFStringRef text = RegistrationMailURL(address,
        static_cast<CFStringRef>(CFDictionaryGetValue(fields, CFSTR("LNAM"))),
        dictionaryToString(fields, submittedOrder(order), CFSTR("\n")));
    CFURLRef url = NSURL::URLWithString(text);
    // The message is the user's to send; the form can only know whether the e-mail program took it.
    if (!url || !NSWorkspace::sharedWorkspace().openURL(url)) {
        finishRegistration(NO, -1, kUnableToSubmit);
        return NO;
    }
    return YES;
}
