#include "standin/ae/application.h"

#include "standin/ae/receive.h"

#include <standin/cf.h>

#include <filesystem>

namespace fs = std::filesystem;

// The event manager's, declared here: its header and this library's both name the descriptor types.
void QuitApplicationEventLoop();

namespace standin::ae {

namespace {

constexpr OSType kNoSignature = 0x3F3F3F3F; // '????'

OSType BundleSignature(CFBundleRef bundle)
{
    auto text = static_cast<CFStringRef>(CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleSignature")));
    std::string signature = standin::cf::ToUtf8(text);
    if (signature.size() != 4)
        return kNoSignature;
    return OSType(std::uint8_t(signature[0])) << 24 | OSType(std::uint8_t(signature[1])) << 16
        | OSType(std::uint8_t(signature[2])) << 8 | OSType(std::uint8_t(signature[3]));
}

}

std::string ApplicationName()
{
    fs::path executable = fs::read_symlink("/proc/self/exe");
    fs::path folder = executable.parent_path();
    if (folder.filename() == "MacOS" && folder.parent_path().filename() == "Contents")
        return folder.parent_path().parent_path().stem().string();
    return executable.filename().string();
}

std::unique_ptr<ProcessRegistration> StartApplication()
{
    CFBundleRef bundle = CFBundleGetMainBundle();
    std::string identifier = standin::cf::ToUtf8(bundle ? CFBundleGetIdentifier(bundle) : nullptr);
    auto registration = RegisterProcess(ApplicationName(), bundle ? BundleSignature(bundle) : kNoSignature, identifier);
    InstallHandler(kCoreEventClass, kAEQuitApplication, [](const AppleEvent&, AppleEvent&) {
        QuitApplicationEventLoop();
        return OSErr(noErr);
    });
    return registration;
}

}
