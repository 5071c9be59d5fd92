/*
 * Brings the plug-in up and down around the bundle folder it runs from. StartPlugin asks the host
 * for the plug-in's file, falls back to the module's own bundle, and passes the folder to value
 * adjustment. It then starts the command server on the platform's port and registers the 'slct'
 * notifier; later start-ups only retry that notifier. StopPlugin removes the notifier and tears
 * the rest down in reverse.
 */
#include "PSPluginStartup.h"

#include "CorvantCocoaUtils.h"
#include "Navigation.h"
#include "PSPluginMain.h"
#include "PSSuiteHolders.h"
#include "PhotoshopCmdActivation.h"
#include "Platform.h"
#include "PluginEdition.h"
#include "QvxUtils.h"
#include "ValueAdjustment.h"

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>

namespace fs = std::filesystem;

namespace trl {

namespace {

constexpr std::size_t kPathBufferSize = 500;

// Set once start-up has run, even if the notifier could not be registered.
bool gStarted = false;

void Line(int line, const char* text) { std::fprintf(stderr, "%s: [%d] %s\n", kOurProductName, line, text); }

SPErr RegisterNotifier()
{
    // Already registered: returns no error without calling the host.
    if (notifierOn)
        return kSPNoError;
    const PSActionControlSuite* control = ActionControlSuite();
    if (!control)
        return kSPSuiteNotFoundError;
    const SPErr error = control->AddNotify(gPlugInRef, 'slct', EventDumper, nullptr);
    if (error == kSPNoError)
        notifierOn = true;
    return error;
}

std::string HostExecutablePath()
{
    CFURLRef url = CFBundleCopyExecutableURL(CFBundleGetMainBundle());
    UInt8 path[1024] {};
    const bool converted = url && CFURLGetFileSystemRepresentation(url, true, path, sizeof path);
    if (url)
        CFRelease(url);
    // Empty when there is no URL or it cannot be turned into a path within 1024 bytes.
    return converted ? reinterpret_cast<const char*>(path) : std::string();
}

}

std::string PluginPathFromHost()
{
    std::string result;
    const void* suite = nullptr;
    const bool acquired =
        sSPBasic && sSPBasic->AcquireSuite(kSPPluginsSuite, kSPPluginsSuiteVersion, &suite) == kSPNoError;
    FSSpec spec {};
    const bool specified =
        acquired && static_cast<const SPPluginsSuite4*>(suite)->GetPluginFileSpecification(gPlugInRef, &spec) == kSPNoError;
    // Runs whether or not the host gave a file, and pairs with the Cocoa shutdown in StopPlugin.
    CocoaSetup(kQvxCocoaStartup);
    if (specified) {
        FSRef ref {};
        UInt8 path[kPathBufferSize] {};
        if (FSpMakeFSRef(&spec, &ref) == noErr && FSRefMakePath(&ref, path, sizeof path) == noErr) {
            const std::size_t length = std::strlen(reinterpret_cast<const char*>(path));
            // The "/" and the terminator must both fit. A 498-byte path gives exactly 500 bytes,
            // while a 499-byte path fits the buffer but is rejected here.
            if (length + 2 <= sizeof path)
                result = std::string(reinterpret_cast<const char*>(path)) + "/";
            else
                Line(__LINE__, "the plug-in's path does not fit its buffer; the host's folder is used");
        } else {
            Line(__LINE__, "the plug-in's path is not known; the host's folder is used");
        }
    }
    if (acquired)
        sSPBasic->ReleaseSuite(kSPPluginsSuite, kSPPluginsSuiteVersion);
    return result;
}

std::string PluginPathFromModule()
{
    // When the host's executable lies in that folder, the module's bundle is not used.
    if (HostExecutablePath().find(edition::kHostExecutableFolder) != std::string::npos)
        return {};
    Dl_info info {};
    if (dladdr(reinterpret_cast<void*>(&AutoPluginMain), &info) && info.dli_fname) {
        // Example: /A/Foo.plugin/Contents/MacOS/Foo climbs to /A/Foo.plugin, which is accepted
        // only if its Contents/Info.plist is a regular file.
        const fs::path bundle = fs::path(info.dli_fname).parent_path().parent_path().parent_path();
        std::error_code error;
        if (bundle.has_filename() && fs::is_regular_file(bundle / "Contents" / "Info.plist", error))
            return bundle.string() + "/";
    }
    Line(__LINE__, "no plug-in bundle found; the Levercast window is not available");
    return {};
}

SPErr StartPlugin()
{
    if (gStarted)
        return RegisterNotifier();
    std::string path = PluginPathFromHost();
    if (path.empty())
        path = PluginPathFromModule();
    char pluginPath[kPathBufferSize] {};
    // Copies into the fixed buffer that InitValueAdjustment takes; a longer path is cut to 499
    // bytes.
    std::snprintf(pluginPath, sizeof pluginPath, "%s", path.c_str());
    InitNavigation(edition::kHostSignature);
    InitValueAdjustment(pluginPath);
    const int port =
        qvx::Platform::instance().GetSocketPort(edition::kDefaultCommandPort, edition::kBundleIdentifier);
    gSocketSvr = std::make_unique<PISocketServer>(WPICallback, port);
    PISocketServer::start();
    // Set before the notifier, so a failed registration is retried by the next start-up rather
    // than starting everything again.
    gStarted = true;
    return RegisterNotifier();
}

SPErr StopPlugin()
{
    if (!gStarted)
        return kSPNoError;
    SPErr result = kSPNoError;
    if (notifierOn) {
        const PSActionControlSuite* control = ActionControlSuite();
        result = control ? control->RemoveNotify(gPlugInRef, 'slct') : kSPSuiteNotFoundError;
        // Cleared even if removal failed, and the rest is torn down regardless.
        notifierOn = false;
    }
    TerminateCommands();
    TerminateValueAdjustment();
    TerminateNavigation();
    PISocketServer::stop();
    gSocketSvr.reset();
    CocoaSetup(kQvxCocoaShutdown);
    gStarted = false;
    return result;
}

}
