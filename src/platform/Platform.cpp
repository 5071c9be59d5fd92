/*
 * Implements the Platform singleton's services. Integer preferences pass through ReadPrefsInteger,
 * which keeps their full width until they are checked. Reading and sizing open the data fork
 * through OpenFork, which closes it when its scope ends. Folder creation can set the has-bundle
 * Finder flag, and the actions palette is located in a localized settings folder under the user's
 * preferences. Launching, beeping, the alert, the initial-value event and UUID text each wrap one
 * system call sequence.
 */
#include "Platform.h"

#include "FBAAlert.h"
#include "QvxMacUtils.h"
#include "QvxUtils.h"

#include <standin/events.h>
#include <standin/files.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace qvx {

namespace {

// Closes a fork on every path.
class OpenFork {
public:
    // The fork stays closed (IsOpen false) when the file does not exist, has no FSRef, or cannot
    // be opened. Only the data fork is opened, read-only.
    explicit OpenFork(const PPx::FSObject& file)
    {
        if (!file.Exists())
            return;
        FSRef ref;
        if (standin::files::MakeRef(file.GetPOSIXPath(), ref) != noErr)
            return;
        HFSUniStr255 name;
        FSGetDataForkName(&name);
        if (FSOpenFork(&ref, name.length, name.unicode, fsRdPerm, &m_number) == noErr)
            m_open = true;
    }
    // Only a fork that was opened is closed, so constructing an OpenFork on a missing file needs
    // no special handling by callers.
    ~OpenFork()
    {
        if (m_open)
            FSCloseFork(m_number);
    }
    bool IsOpen() const { return m_open; }
    FSIORefNum Number() const { return m_number; }

private:
    bool m_open = false;
    FSIORefNum m_number = 0;
};

}

Platform& Platform::instance()
{
    // The instance is made on first call, and because the constructor is private this is the only
    // instance.
    static Platform platform;
    return platform;
}

Platform::~Platform() = default;

namespace {

// The integer preference at its full width (0 when missing, not a number or 0), so that no value
// wraps into another before it is checked.
CFIndex ReadPrefsInteger(const char* key, const char* appId)
{
    if (!key || !appId)
        return 0;
    // A key or id with characters outside ASCII yields an invalid string, and so the result 0.
    PPx::CFString keyString(key, kCFStringEncodingASCII);
    PPx::CFString appString(appId, kCFStringEncodingASCII);
    if (!keyString.IsValid() || !appString.IsValid())
        return 0;
    Boolean valid = false;
    const CFIndex value = CFPreferencesGetAppIntegerValue(keyString.Get(), appString.Get(), &valid);
    // valid is false when the value is missing or not a number, so both cases read as 0, just like
    // a stored 0.
    return valid ? value : 0;
}

}

int Platform::GetSocketPort(int defaultPort, const char* appId)
{
    char key[32];
    // For example, defaultPort 8080 gives the key "Port 8080".
    std::snprintf(key, sizeof key, "Port %d", defaultPort);
    const CFIndex value = ReadPrefsInteger(key, appId);
    // A result of 0 covers a missing value, a value that is not a number, and an explicit 0.
    if (value == 0)
        return defaultPort;
    // A TCP port is an unsigned 16-bit number: anything else would listen (or call) nowhere.
    if (value < 1 || value > 65535) {
        // For example, a stored 70000 prints this line and falls back to the default port.
        std::fprintf(stderr, "%s: [%d] the preference \"%s\" of %s is %lld, not a port (1-65535); using port %d\n",
            kOurProductName, __LINE__, key, appId, static_cast<long long>(value), defaultPort);
        return defaultPort;
    }
    return int(value);
}

int Platform::GetPrefsFileInteger(const char* key, int defaultValue, const char* appId)
{
    const CFIndex value = ReadPrefsInteger(key, appId);
    // A stored 0 cannot be told from a missing value; either one gives defaultValue.
    return value != 0 ? int(value) : defaultValue;
}

void Platform::CreateFolder(PPx::FSObject& folder, bool package)
{
    // Both checks run before anything touches the file system.
    if (folder.Exists())
        PPx::ThrowLogicError("Folder exists and inReplace is false");
    if (!folder.IsValid())
        throw PPx::OSError(dirNFErr, "FSCreateDirectoryUnicode failed");
    FSRef parent = folder.GetParent().UseRef();
    // The name is passed as UTF-16, with its length counted in UniChars.
    std::u16string name = standin::cf::Characters(folder.GetName().UseRef());
    FSRef made;
    PPx::ThrowIfOSError(FSCreateDirectoryUnicode(&parent, name.size(), reinterpret_cast<const UniChar*>(name.data()),
                            kFSCatInfoNone, nullptr, &made, nullptr, nullptr),
        "FSCreateDirectoryUnicode failed");
    // The FSObject is refreshed now that the folder exists.
    folder.Update();
    if (!package)
        return;
    FSCatalogInfo info;
    PPx::ThrowIfOSError(FSGetCatalogInfo(&made, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr),
        "FSGetCatalogInfo failed");
    // Bytes 8 and 9 are taken as the high then low byte of the flags, kHasBundle (0x2000) is ORed
    // in, and the result is written back in the same order. For example, 0x00,0x10 becomes
    // 0x20,0x10.
    UInt16 flags = UInt16((info.finderInfo[8] << 8) | info.finderInfo[9]) | kHasBundle;
    info.finderInfo[8] = UInt8(flags >> 8);
    info.finderInfo[9] = UInt8(flags);
    PPx::ThrowIfOSError(FSSetCatalogInfo(&made, kFSCatInfoFinderInfo, &info), "FSSetCatalogInfo failed");
}

int Platform::readFile(BytesBubble& buffer, const PPx::FSObject& file, SInt64 offset, unsigned long count)
{
    OpenFork fork(file);
    if (!fork.IsOpen())
        return -1;
    // A count of 0 means the whole fork, so its size is read first.
    if (count == 0) {
        SInt64 size = 0;
        PPx::ThrowIfOSError(FSGetForkSize(fork.Number(), &size), "FSGetForkSize failed");
        count = UInt32(size);
    }
    // The buffer is sized before reading. An empty file returns 0 with an empty buffer and no
    // read.
    buffer.reset(count, nullptr);
    if (count == 0)
        return 0;
    ByteCount read = 0;
    // With fsFromStart, offset counts from the start of the fork. A request that runs past the end
    // makes FSReadFork report eofErr, which throws.
    PPx::ThrowIfOSError(FSReadFork(fork.Number(), fsFromStart, offset, count, buffer.data(), &read),
        "FSReadFork failed");
    return 0;
}

unsigned long Platform::fileSize(const PPx::FSObject& file)
{
    OpenFork fork(file);
    SInt64 size = 0;
    // An unopenable file and an empty one both give 0.
    if (!fork.IsOpen() || FSGetForkSize(fork.Number(), &size) != noErr)
        return 0;
    return UInt32(size);
}

int Platform::deleteFile(const std::string& path)
{
    FSRef ref;
    // A path that does not resolve skips the delete. The result comes only from lstat afterwards,
    // so it is 1 whenever something, even a dangling link, is still there.
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) == noErr)
        FSDeleteObject(&ref);
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? 1 : 0;
}

PPx::FSObject Platform::getActionsPaletteFile(SupportedAppId host)
{
    // Hosts 0 and 2 each map to a key and a default folder name in the current bundle's
    // "Localizable" table; any other host gets an empty FSObject.
    CFBundleRef bundle = GetBundle().UseRef();
    CFStringRef key = nullptr;
    CFStringRef defaultName = nullptr;
    if (host == 0) {
        key = CFSTR("PSCS2SettingsFolder");
        defaultName = CFSTR("Adobe Photoshop CS2 Settings");
    } else if (host == 2) {
        key = CFSTR("ILCS2SettingsFolder");
        defaultName = CFSTR("Adobe Illustrator CS2 Settings");
    } else {
        return PPx::FSObject();
    }
    // The Copy call returns an owned string, hence retain_No.
    PPx::CFString folderName(CFBundleCopyLocalizedString(bundle, key, defaultName, CFSTR("Localizable")), PPx::retain_No);
    FSRef preferences;
    PPx::ThrowIfOSError(FSFindFolder(kUserDomain, kPreferencesFolderType, kCreateFolder, &preferences),
        "FSFindFolder failed");
    PPx::FSObject settings(preferences, folderName.UseRef());
    // Only the settings folder is checked for existence; the palette file inside it may be absent.
    if (!settings.Exists())
        return PPx::FSObject();
    return PPx::FSObject(settings, CFSTR("Actions Palette.psp"));
}

OSStatus Platform::launchApp(const char* posixPath)
{
    // A path that cannot be converted from UTF-8 gives paramErr without launching.
    PPx::CFString path(posixPath, kCFStringEncodingUTF8);
    if (!path.IsValid())
        return paramErr;
    return LSLaunchItem(path.Get());
}

void Platform::beep(short duration)
{
    SysBeep(duration);
}

OSErr Platform::openNoPluginFBAAlert(int port)
{
    trl::NoPluginFBAAlert alert(port);
    OSErr error = alert.notifyUser();
    if (error != noErr)
        std::fprintf(stderr, "%s: [%d] NMInstall notification error: %d\n", kOurProductName, __LINE__, error);
    return error;
}

OSStatus Platform::SetInitialAttributeValue(int value)
{
    EventRef event = nullptr;
    // After creation the event is released on every path, including when setting the parameter
    // fails.
    OSStatus status = CreateEvent(nullptr, 'TrLe', 1, 0, kEventAttributeUserEvent, &event);
    if (status != noErr)
        return status;
    // The value is copied into an SInt32 so that its size matches typeSInt32.
    SInt32 parameter = value;
    status = SetEventParameter(event, 'triv', typeSInt32, sizeof parameter, &parameter);
    if (status == noErr)
        status = PostEventToQueue(GetMainEventQueue(), event, kEventPriorityStandard);
    ReleaseEvent(event);
    return status;
}

PPx::CFString Platform::GetUUIDString()
{
    CFUUIDRef uuid = CFUUIDCreate(nullptr);
    // CFUUIDCreateString returns an owned string, hence retain_No; the UUID object is released
    // once its text exists.
    PPx::CFString text(CFUUIDCreateString(nullptr, uuid), PPx::retain_No);
    CFRelease(uuid);
    return text;
}

}
