/*
 * Receives every host call through AutoPluginMain, which stores the basic suite and plug-in
 * reference, dispatches on caller and selector, and releases the held action suites before
 * returning. Nothing is dispatched until CheckVersion has accepted the host's major version. It
 * reads that version once through an action 'Get' and remembers the verdict; a rejection raises
 * one alert. The interface caller's About, start-up and shut-down selectors are handled, and
 * EventDumper is the notifier that keeps the class of the tool the host selects.
 */
#include "PSPluginMain.h"

#include "PSPluginStartup.h"
#include "QvxUtils.h"
#include "PSSuiteHolders.h"
#include "PluginEdition.h"
#include "ToolbarActivation.h"

#include <cstdio>
#include <exception>
#include <string>

// Prefix of every diagnostic line on stderr, and the name shown in the version alert.
const char* const kOurProductName = "Trelvo Photoshop Plugin";

std::unique_ptr<PISocketServer> gSocketSvr;
bool notifierOn = false;
bool gHostVersionAccepted = false;
bool gHostVersionRejected = false;

namespace {

constexpr const char* kPluginVersion = "v1.2";
constexpr const char* kLegalNotice = "\u00A9 2006 Karvesta. All rights reserved.";
// Accepted majors run from 4 through this value inclusive: 9.0 passes, while 10.1 and 3.0 are
// rejected.
constexpr std::int32_t kNewestMajorVersion = 9;

void Line(int line, const char* text) { std::fprintf(stderr, "%s: [%d] %s\n", kOurProductName, line, text); }

// Both strings must be non-null before the host's comparison is called.
bool Equal(const char* a, const char* b) { return a && b && sSPBasic->IsEqual(a, b); }

// The target application's 'HstV' object: its major and minor version.
bool ReadHostVersion(std::int32_t* major, std::int32_t* minor)
{
    const PSActionControlSuite* control = trl::ActionControlSuite();
    const PSActionDescriptorSuite* descriptors = trl::ActionDescriptorSuite();
    const PSActionReferenceSuite* references = trl::ActionReferenceSuite();
    if (!control || !descriptors || !references)
        return false;
    PIActionReference application = nullptr;
    PIActionDescriptor answer = nullptr;
    PIActionDescriptor version = nullptr;
    DescriptorClassID versionClass = 0;
    SPErr error = references->Make(&application);
    if (!error)
        error = references->PutEnumerated(application, 'capp', 'Ordn', 'Trgt');
    if (!error)
        error = control->Get(&answer, application);
    if (!error)
        error = descriptors->GetObject(answer, 'HstV', &versionClass, &version);
    if (!error)
        error = descriptors->GetInteger(version, 'VrsM', major);
    if (!error)
        error = descriptors->GetInteger(version, 'VrsN', minor);
    // Whatever was made is freed in reverse order. The result is false whenever any step failed,
    // and then the outputs may be only partly written.
    if (version)
        descriptors->Free(version);
    if (answer)
        descriptors->Free(answer);
    if (application)
        references->Free(application);
    return !error;
}

void AlertWrongVersion(std::int32_t major, std::int32_t minor)
{
    const void* suite = nullptr;
    // Without that suite no alert is shown, but the caller has already remembered the rejection.
    if (sSPBasic->AcquireSuite(kADMBasicSuite, kADMBasicSuiteVersion, &suite) != kSPNoError)
        return;
    char text[1024];
    std::snprintf(text, sizeof text,
        "%s Plug-In Error\n\nThe currently installed version of the Karvesta %s plug-in is compatible only with "
        "Photoshop 9.0 (Adobe Photoshop CS2).\n\nInstead, you are using Photoshop %d.%d.\n\nYou won't be able to "
        "use %s with this version of Photoshop.",
        kOurProductName, kOurProductName, int(major), int(minor), kOurProductName);
    static_cast<const ADMBasicSuite8*>(suite)->MessageAlert(text);
    sSPBasic->ReleaseSuite(kADMBasicSuite, kADMBasicSuiteVersion);
}

SPErr Dispatch(const char* caller, const char* selector)
{
    // A host that is not accepted gets a no-error result, and no selector is acted on.
    if (!CheckVersion()) {
        Line(__LINE__, "Exiting immediately....");
        return kSPNoError;
    }
    if (Equal(caller, kSPInterfaceCaller)) {
        if (Equal(selector, kSPAboutSelector))
            return DoAboutZul(sSPBasic);
        if (Equal(selector, kSPStartupSelector))
            return trl::StartPlugin();
        if (Equal(selector, kSPShutdownSelector))
            return trl::StopPlugin();
    } else if (Equal(caller, "PS Photoshop") && Equal(selector, "Do It")) {
        std::fputs("AutoPluginMain: selector kPSDoIt received.... \n", stderr);
    }
    return kSPNoError;
}

}

extern "C" SPErr AutoPluginMain(const char* caller, const char* selector, void* message)
{
    const auto* data = static_cast<const SPMessageData*>(message);
    // Checked before the globals are touched, so a bad message leaves the previous basic suite in
    // place.
    if (!data || !data->basic)
        return kSPBadParameterError;
    sSPBasic = data->basic;
    gPlugInRef = data->self;
    SPErr result = kSPNoError;
    try {
        result = Dispatch(caller, selector);
    } catch (const std::exception& error) {
        Line(__LINE__, error.what());
        result = kSPBadParameterError;
    }
    // Runs after Dispatch returns or throws a std::exception, so suites acquired during this call
    // are given back before it returns.
    trl::ReleaseHeldSuites();
    return result;
}

SPErr DoAboutZul(SPBasicSuite* basic)
{
    const void* suite = nullptr;
    // A null basic suite is reported as a bad parameter. On success, the result is that of
    // releasing the suite.
    const SPErr error = basic ? basic->AcquireSuite(kADMBasicSuite, kADMBasicSuiteVersion, &suite) : kSPBadParameterError;
    if (error != kSPNoError)
        return error;
    char text[256];
    std::snprintf(text, sizeof text, "Trelvo plug-in %s for %s\n\n", kPluginVersion, trl::edition::kHostNameInAbout);
    // The notice is appended as a std::string, so only the version line is bounded by the 256-byte
    // buffer.
    const std::string about = std::string(text) + kLegalNotice;
    static_cast<const ADMBasicSuite8*>(suite)->MessageAlert(about.c_str());
    return basic->ReleaseSuite(kADMBasicSuite, kADMBasicSuiteVersion);
}

bool CheckVersion()
{
    // Both flags false means the version could not yet be read, so it is read again on the next
    // call.
    if (gHostVersionAccepted)
        return true;
    if (gHostVersionRejected)
        return false;
    std::int32_t major = 0;
    std::int32_t minor = 0;
    if (!ReadHostVersion(&major, &minor))
        return false;
    std::fprintf(stderr, "%s: [%d] Photoshop Plugin: Photoshop version detected: %d.%d\n\n", kOurProductName, __LINE__,
        int(major), int(minor));
    // Example: a host reporting 7.0 sets gHostVersionAccepted, and every later call returns true
    // without reading again.
    if (major >= 4 && major <= kNewestMajorVersion) {
        gHostVersionAccepted = true;
        return true;
    }
    std::fprintf(stderr, "%s: [%d] %s is compatible only with Photoshop version %d.\n", kOurProductName, __LINE__,
        kOurProductName, int(kNewestMajorVersion));
    // Set before the alert, so the alert appears once per process.
    gHostVersionRejected = true;
    AlertWrongVersion(major, minor);
    return false;
}

void EventDumper(DescriptorEventID, PIActionDescriptor descriptor, PIDialogRecordOptions, void*)
{
    const PSActionDescriptorSuite* descriptors = trl::ActionDescriptorSuite();
    const PSActionReferenceSuite* references = trl::ActionReferenceSuite();
    std::uint32_t count = 0;
    if (!descriptor || !descriptors || !references || descriptors->GetCount(descriptor, &count) != kSPNoError)
        return;
    // Every reference-typed value overwrites selectedToolClass, so the last reference in the
    // descriptor wins. Non-reference keys and failed reads are skipped.
    for (std::uint32_t index = 0; index < count; ++index) {
        DescriptorKeyID key = 0;
        DescriptorTypeID type = 0;
        PIActionReference reference = nullptr;
        if (descriptors->GetKey(descriptor, index, &key) != kSPNoError
            || descriptors->GetType(descriptor, key, &type) != kSPNoError || type != typeActionReference
            || descriptors->GetReference(descriptor, key, &reference) != kSPNoError)
            continue;
        DescriptorClassID desiredClass = 0;
        if (references->GetDesiredClass(reference, &desiredClass) == kSPNoError)
            selectedToolClass = desiredClass;
        // Each reference obtained is freed, even when its desired class could not be read.
        references->Free(reference);
    }
}
