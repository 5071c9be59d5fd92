/*
 * Dispatches the host's calls to the plug-in's entry. Startup records the basic suite and plug-in
 * reference, sets up navigation and the value window from the bundle folder, starts the command
 * socket server with WPICallback and adds the selection notifier, and shutdown tears these down.
 * Notifier calls go to goNotifier, and the about selector shows an alert. For every call except
 * access calls, each suite in kUsedSuites that the host has is held until the entry returns.
 */
#include "pluginHandler.h"

#include "ILSuite.h"
#include "ILValueAdjustment.h"
#include "IllustratorCmdActivation.h"
#include "Navigation.h"
#include "Notifiers.h"

#include "CorvantCocoaUtils.h"
#include "Platform.h"
#include "QvxMacUtils.h"

#include <standin/ppx.h>

#include <cstring>
#include <string>
#include <vector>

// Set at startup from the host's message and used by the suite acquisitions in the other files;
// null until then.
SPBasicSuite* trlSBasic = nullptr;
SPPluginRef gPluginRef = nullptr;
std::unique_ptr<PISocketServer> gSocketSvr;

namespace {

constexpr UInt32 kHostSignature = 'ART5';
constexpr std::size_t kPathBufferSize = 500;
constexpr int kCommandPort = 5541;
constexpr char kAboutText[] = "Trelvo plug-in v1.2 for Adobe\u00ae Illustrator\u00ae CS2\n\n"
                              "Copyright \u00a9 Karvesta. All rights reserved.";

struct SuiteName {
    const char* name;
    std::int32_t version;
};

// Every suite the plug-in calls, held for the length of one call of the entry as the host's SDK
// holds them; a suite the host lacks is skipped here and reported where it is used.
constexpr SuiteName kUsedSuites[] {
    {kSPPluginsSuite, kSPPluginsSuiteVersion},
    {kAINotifierSuite, kAINotifierSuiteVersion},
    {kAIMdMemorySuite, kAIMdMemorySuiteVersion},
    {kAIMatchingArtSuite, kAIMatchingArtSuiteVersion},
    {kAIArtSuite, kAIArtSuiteVersion},
    {kAIContextSuite, kAIContextSuiteVersion},
    {kAITransformArtSuite, kAITransformArtSuiteVersion},
    {kAIRealMathSuite, kAIRealMathSuiteVersion},
    {kAIPathSuite, kAIPathSuiteVersion},
    {kAIBlendStyleSuite, kAIBlendStyleSuiteVersion},
    {kAIDocumentSuite, kAIDocumentSuiteVersion},
};

bool Is(const char* text, const char* known) { return text && std::strcmp(text, known) == 0; }

// The plug-in bundle's folder with a trailing "/", at most 500 bytes; empty without the suite.
std::string PluginFolderPath(SPBasicSuite* basic, SPPluginRef plugin)
{
    char path[kPathBufferSize] {};
    trl::ILSuite<SPPluginsSuite4> plugins(basic, kSPPluginsSuite, kSPPluginsSuiteVersion);
    FSSpec spec {};
    const bool found = plugins && plugins->GetPluginFileSpecification(plugin, &spec) == kSPNoError;
    CocoaSetup(kQvxCocoaStartup);
    FSRef ref {};
    if (!found || FSpMakeFSRef(&spec, &ref) != noErr
        || FSRefMakePath(&ref, reinterpret_cast<UInt8*>(path), kPathBufferSize - 1) != noErr)
        return {};
    const std::size_t length = std::strlen(path);
    if (length + 1 < kPathBufferSize)
        path[length] = '/';
    return path;
}

}

SPErr PluginEntry(const char* caller, const char* selector, void* message)
{
    if (Is(caller, kSPAccessCaller))
        return kSPNoError; // "Unload" and "Reload": the plug-in keeps its state
    auto* data = static_cast<SPMessageData*>(message);
    SPBasicSuite* basic = data ? data->basic : nullptr;
    // The holders live in this vector until PluginEntry returns, so each available suite stays
    // acquired through the dispatched call. A suite that fails to acquire is simply not held.
    std::vector<std::unique_ptr<trl::ILSuite<void>>> held;
    for (const SuiteName& suite : kUsedSuites) {
        auto holder = std::make_unique<trl::ILSuite<void>>(basic, suite.name, suite.version);
        if (*holder)
            held.push_back(std::move(holder));
    }
    // Every caller other than the interface caller, notifiers included, goes to handlePluginCaller
    // once the suites are held.
    if (!Is(caller, kSPInterfaceCaller))
        return handlePluginCaller(caller, selector, message);
    if (Is(selector, kSPStartupSelector))
        return pluginStartup(data);
    if (Is(selector, kSPAboutSelector))
        return DoAboutZul(basic);
    if (Is(selector, kSPShutdownSelector))
        return pluginShutdown(data);
    return kSPNoError;
}

SPErr pluginStartup(SPMessageData* message)
{
    if (!message)
        return kSPBadParameterError;
    // Stored first, because PluginFolderPath and addNotifiers below acquire suites through them.
    trlSBasic = message->basic;
    gPluginRef = message->self;
    trl::InitNavigation(kHostSignature);
    std::string path = PluginFolderPath(trlSBasic, gPluginRef);
    // An empty string is passed when the bundle folder could not be found.
    trl::InitValueAdjustment(path.data());
    const int port = qvx::Platform::instance().GetSocketPort(kCommandPort, "com.karvesta.trelvo.ilplugin");
    // The server is kept in gSocketSvr so that shutdown can stop and free it.
    gSocketSvr = std::make_unique<PISocketServer>(WPICallback, port);
    gSocketSvr->start();
    return addNotifiers(message);
}

SPErr pluginShutdown(SPMessageData*)
{
    trl::TerminateValueAdjustment();
    trl::TerminateNavigation();
    // The static stop runs before the server object is destroyed.
    PISocketServer::stop();
    gSocketSvr.reset();
    CocoaSetup(kQvxCocoaShutdown);
    return kSPNoError;
}

SPErr handlePluginCaller(const char* caller, const char* selector, void* message)
{
    // Only the host's notify caller with the notify selector reaches goNotifier; any other caller
    // is answered with no error.
    if (Is(caller, kCallerAINotify) && Is(selector, kSelectorAINotify))
        return goNotifier(static_cast<AINotifierMessage*>(message));
    return kSPNoError;
}

SPErr DoAboutZul(SPBasicSuite* basic)
{
    trl::ILSuite<ADMBasicSuite8> adm(basic, kADMBasicSuite, kADMBasicSuiteVersion);
    if (!adm)
        return adm.Error();
    adm->MessageAlert(kAboutText);
    return kSPNoError;
}

void Initialize(CFStringRef bundlePath)
{
    // Sets the bundle path for the qvx helpers, sets the PPx debug throw action to 3 and registers
    // the help book, in that order.
    qvx::SetBundle(bundlePath);
    PPx::SetDebugThrowAction(3);
    qvx::RegisterHelpBook();
}
