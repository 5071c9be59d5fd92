#include <standin/launch.h>

#include <standin/files.h>
#include <standin/cf/property_list.h>
#include <standin/process/registry.h>
#include <standin/core/read_file.h>
#include <standin/core/recorded_calls.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Passed to posix_spawn, so each launched program inherits this process's environment as it is at
// spawn time.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// The two lists behind Launches() and OpenedURLs(); both live in the single instance returned by
// Shared().
struct Records {
    standin::RecordedCalls<standin::launch::LaunchRecord> launches;
    standin::RecordedCalls<std::string> opened;
};

Records& Shared()
{
    // Allocated once and never deleted, so recording still works from code that runs while the
    // process exits.
    static auto* records = new Records;
    return *records;
}

// stat follows symbolic links, so a link to an executable counts. A folder with its execute bit
// set is refused by S_ISREG, and access checks execute permission for this process.
bool IsExecutableFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}

namespace standin::launch {

// A folder is read as a bundle and its executable URL is taken from it. The result must still pass
// IsExecutableFile, so a bundle whose executable is missing or not executable gives an empty
// string, just as a plain file without execute permission does.
std::string RunnableExecutable(const std::string& path)
{
    std::error_code error;
    if (fs::is_directory(path, error)) {
        CFURLRef url = standin::cf::CreateFileURL(path, true);
        CFBundleRef bundle = url ? CFBundleCreate(nullptr, url) : nullptr;
        CFURLRef exe = bundle ? CFBundleCopyExecutableURL(bundle) : nullptr;
        std::string result = exe ? standin::cf::PosixPath(exe) : std::string();
        if (exe)
            CFRelease(exe);
        if (url)
            CFRelease(url);
        return IsExecutableFile(result) ? result : std::string();
    }
    return IsExecutableFile(path) ? path : std::string();
}

}

namespace {

using standin::launch::RunnableExecutable;

// The URL's full string is kept, not a path, so non-file URLs are recorded the same way.
void RecordOpened(CFURLRef url)
{
    Shared().opened.Record(standin::cf::ToUtf8(CFURLGetString(url)));
}

// The value LSOpenFromURLSpec's contract names for a program that did not come up.
constexpr OSStatus kLSUnknownErr = -10810;

// kRegistered also covers a launch that is not waited for and a failed process lookup.
enum class Arrival { kRegistered, kEnded, kSilent };

// The platform lists a launched application at once; here a launch waits until the program has
// registered, has ended, or the bound has passed.
Arrival WaitForRegistration(pid_t pid)
{
    // Polling every 5 ms gives at most about 1000 checks before kSilent.
    constexpr auto kBound = std::chrono::seconds(5);
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    while (std::chrono::steady_clock::now() < deadline) {
        // Liveness is checked before registration, so a program that registered and then exited
        // before this check reports kEnded.
        if (!standin::IsProcessAlive(pid))
            return Arrival::kEnded;
        try {
            if (standin::FindProcess(pid))
                return Arrival::kRegistered;
        } catch (const std::exception&) {
            // Treating the failure as registered keeps a launch from failing only because the
            // registry cannot be read.
            return Arrival::kRegistered; // no usable runtime folder: nothing will register there
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return Arrival::kSilent;
}

// Ends the program this process started (through its process descriptor, so that a number reused
// after it was reaped is never signalled): asked first, then made to.
void EndLaunched(int pidfd)
{
    // -1 here means no descriptor was opened (not asApplication, or pidfd_open failed), so nothing
    // is signalled.
    if (pidfd < 0)
        return;
    syscall(SYS_pidfd_send_signal, pidfd, SIGTERM, nullptr, 0);
    pollfd ended { pidfd, POLLIN, 0 };
    // A process descriptor becomes readable when the process ends. If that has not happened within
    // 1000 ms, or poll fails, SIGKILL follows.
    if (poll(&ended, 1, 1000) <= 0)
        syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0);
}

// `asApplication`: the program must come up as an application. One that ends before it registers
// did not launch, as the platform reports an application that dies while it starts; one that stays
// silent past the bound is nothing the system could see or address, so it is ended and did not
// launch either. Otherwise a program that ends or never registers still launched; a URL's handler
// (`waiting` off) is not waited for at all: it launched once it is spawned.
OSStatus LaunchExecutable(const std::string& executable, const std::vector<std::string>& items, LSLaunchFlags flags,
    bool asApplication = false, bool waiting = true)
{
    // argv[0] is the executable path itself, and the items follow in order.
    std::vector<std::string> arguments{executable};
    arguments.insert(arguments.end(), items.begin(), items.end());
    pid_t pid = standin::launch::Spawn(executable, arguments);
    if (pid < 0)
        return errno == ENOENT ? OSStatus(kLSApplicationNotFoundErr) : kLSUnknownErr;
    // The descriptor is opened right after spawning and only when the program may later have to be
    // ended.
    const int pidfd = asApplication ? int(syscall(SYS_pidfd_open, pid, 0)) : -1;
    // Recorded before waiting, so a launch later reported as failed still appears in Launches().
    Shared().launches.Record({executable, arguments, pid, flags});
    OSStatus status = noErr;
    const Arrival arrival = waiting ? WaitForRegistration(pid) : Arrival::kRegistered;
    // A kEnded program is not signalled because it is already gone; only a kSilent one is ended.
    // Without asApplication, every arrival returns noErr.
    if (asApplication && arrival != Arrival::kRegistered) {
        if (arrival == Arrival::kSilent)
            EndLaunched(pidfd);
        std::fprintf(stderr, "LaunchServices: %s %s\n", executable.c_str(),
            arrival == Arrival::kEnded ? "ended before it came up as an application"
                                       : "did not come up as an application in time and was ended");
        status = kLSUnknownErr;
    }
    // Closed on every path, whether or not the program was ended.
    if (pidfd >= 0)
        close(pidfd);
    return status;
}

// Casting to unsigned char keeps std::tolower defined for bytes above 127. Only ASCII letters
// change in the default C locale, e.g. "HTTP" becomes "http".
std::string LowerScheme(std::string scheme)
{
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return scheme;
}

CFStringRef HandlersDomain()
{
    // Created once and kept for the life of the process; callers never release it.
    static CFStringRef domain = standin::cf::CreateStringUtf8(standin::launch::kURLHandlersDomain);
    return domain;
}

CFStringRef HandlersKey()
{
    static CFStringRef key = standin::cf::CreateStringUtf8(standin::launch::kURLHandlersKey);
    return key;
}

// The handler application's launch for a URL of a scheme in the table; nullopt when the scheme has
// no handler.
std::optional<OSStatus> OpenWithHandler(CFURLRef url, const std::string& scheme)
{
    // The table holds system paths, so the bundle is mapped to a host path before its executable
    // is looked for.
    std::string bundle = standin::launch::URLSchemeHandler(scheme);
    // nullopt, unlike an error, lets the caller hand the URL to the opener instead.
    if (bundle.empty())
        return std::nullopt;
    std::string executable = RunnableExecutable(standin::files::HostPath(bundle));
    if (executable.empty())
        return OSStatus(kLSApplicationNotFoundErr);
    // Neither asApplication nor waiting is set, so this returns noErr as soon as the spawn
    // succeeds and the URL string is the handler's only item.
    return LaunchExecutable(executable, { standin::cf::ToUtf8(CFURLGetString(url)) }, kLSLaunchDefaults, false, false);
}

}

namespace standin::launch {

bool SetURLSchemeHandler(const std::string& scheme, const std::string& bundlePath)
{
    // An existing dictionary is copied and extended. A missing value, or a value of another type,
    // is replaced by a new table.
    CFPropertyListRef old = CFPreferencesCopyAppValue(HandlersKey(), HandlersDomain());
    CFMutableDictionaryRef table = old && CFGetTypeID(old) == CFDictionaryGetTypeID()
        ? CFDictionaryCreateMutableCopy(nullptr, 0, static_cast<CFDictionaryRef>(old))
        : CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    if (old)
        CFRelease(old);
    // Keys are stored lower-case so that URLSchemeHandler, which lowers its argument too, finds
    // "Mailto" under "mailto".
    CFStringRef key = standin::cf::CreateStringUtf8(LowerScheme(scheme));
    if (bundlePath.empty()) {
        CFDictionaryRemoveValue(table, key);
    } else {
        CFStringRef value = standin::cf::CreateStringUtf8(bundlePath);
        CFDictionarySetValue(table, key, value);
        CFRelease(value);
    }
    CFRelease(key);
    CFPreferencesSetAppValue(HandlersKey(), table, HandlersDomain());
    CFRelease(table);
    // The result is whether the preferences could be written, not whether the table changed.
    return CFPreferencesAppSynchronize(HandlersDomain());
}

std::string URLSchemeHandler(const std::string& scheme)
{
    std::string result;
    CFPropertyListRef table = CFPreferencesCopyAppValue(HandlersKey(), HandlersDomain());
    if (table && CFGetTypeID(table) == CFDictionaryGetTypeID()) {
        CFStringRef key = standin::cf::CreateStringUtf8(LowerScheme(scheme));
        // A value that is not a string is treated like a missing handler and gives an empty path.
        CFTypeRef value = CFDictionaryGetValue(static_cast<CFDictionaryRef>(table), key);
        if (value && CFGetTypeID(value) == CFStringGetTypeID())
            result = standin::cf::ToUtf8(static_cast<CFStringRef>(value));
        CFRelease(key);
    }
    if (table)
        CFRelease(table);
    return result;
}

pid_t Spawn(const std::string& executable, const std::vector<std::string>& arguments)
{
    // The pointers refer into `arguments`, which outlives the posix_spawn call that reads them.
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // A launched program starts as the system would start it, not with what the launching process
    // blocked or ignored (a stand-in host blocks SIGTERM for its own loop).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // `none` clears the child's signal mask; `defaults` resets these five signals to their default
    // action in the child.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int signal : { SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGCHLD })
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    int result = posix_spawn(&pid, executable.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (result != 0) {
        // posix_spawn returns its error instead of setting errno, so it is copied there for
        // callers such as LaunchExecutable.
        errno = result;
        return -1;
    }
    // A detached thread waits for the child so it does not stay a zombie. It retries only on EINTR
    // and discards the exit status.
    std::thread([pid] {
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return pid;
}

// Both accessors return copies, so later launches do not change a list already taken.
std::vector<LaunchRecord> Launches() { return Shared().launches.Snapshot(); }

std::vector<std::string> OpenedURLs() { return Shared().opened.Snapshot(); }

void ResetRecords()
{
    auto& records = Shared();
    records.launches.Clear();
    records.opened.Clear();
}

}

// The scheme is lowered before any test, e.g. "FILE:" counts as a file URL. Non-file URLs with a
// handler launch it. Those without a handler, or without a scheme, are recorded and report noErr.
OSStatus LSOpenCFURLRef(CFURLRef url, CFURLRef* launchedURL)
{
    if (launchedURL)
        *launchedURL = nullptr;
    if (!url)
        return paramErr;
    CFStringRef scheme = CFURLCopyScheme(url);
    std::string schemeText = scheme ? LowerScheme(standin::cf::ToUtf8(scheme)) : std::string();
    if (scheme)
        CFRelease(scheme);
    if (schemeText != "file") {
        // An empty scheme skips the table lookup and goes straight to the opener.
        if (auto status = schemeText.empty() ? std::nullopt : OpenWithHandler(url, schemeText))
            return *status;
        RecordOpened(url);
        return noErr;
    }
    std::string path = standin::files::HostPath(standin::cf::PosixPath(url));
    std::error_code error;
    if (!fs::exists(path, error))
        return fnfErr;
    // The ".app" test is case-sensitive, so a folder named "Tool.APP" is recorded as opened rather
    // than launched.
    if (fs::is_directory(path, error) && fs::path(path).extension() == ".app") {
        std::string executable = RunnableExecutable(path);
        if (executable.empty())
            return kLSApplicationNotFoundErr;
        // This waits up to five seconds for registration, but asApplication is off, so the result
        // is noErr whether or not the program registers.
        OSStatus status = LaunchExecutable(executable, {}, kLSLaunchDefaults);
        if (status == noErr && launchedURL)
            *launchedURL = static_cast<CFURLRef>(CFRetain(url));
        return status;
    }
    RecordOpened(url);
    return noErr;
}

// Unlike LSOpenCFURLRef, any existing folder or executable is accepted here without an extension
// check, and it must register as an application to count as launched.
OSStatus LSOpenFromURLSpec(const LSLaunchURLSpec* launchSpec, CFURLRef* launchedURL)
{
    if (launchedURL)
        *launchedURL = nullptr;
    if (!launchSpec || !launchSpec->appURL)
        return paramErr;
    std::string path = standin::files::HostPath(standin::cf::PosixPath(launchSpec->appURL));
    std::error_code error;
    if (path.empty() || !fs::exists(path, error))
        return kLSApplicationNotFoundErr;
    std::string executable = RunnableExecutable(path);
    if (executable.empty())
        return kLSApplicationNotFoundErr;
    std::vector<std::string> items;
    // A null item array means no items. A file URL is passed as its POSIX path, not mapped to a
    // host path; any other URL is passed as its full string.
    for (CFIndex i = 0; launchSpec->itemURLs && i < CFArrayGetCount(launchSpec->itemURLs); ++i) {
        auto item = static_cast<CFURLRef>(CFArrayGetValueAtIndex(launchSpec->itemURLs, i));
        std::string itemPath = standin::cf::PosixPath(item);
        items.push_back(itemPath.empty() ? standin::cf::ToUtf8(CFURLGetString(item)) : itemPath);
    }
    // The launch flags are only stored in the launch record; they do not change how the program is
    // started.
    OSStatus status = LaunchExecutable(executable, items, launchSpec->launchFlags, true);
    if (status == noErr && launchedURL)
        *launchedURL = static_cast<CFURLRef>(CFRetain(launchSpec->appURL));
    return status;
}

OSStatus LSCopyDisplayNameForURL(CFURLRef url, CFStringRef* outDisplayName)
{
    if (!outDisplayName)
        return paramErr;
    *outDisplayName = nullptr;
    CFStringRef scheme = url ? CFURLCopyScheme(url) : nullptr;
    const bool isFile = scheme && LowerScheme(standin::cf::ToUtf8(scheme)) == "file";
    if (scheme)
        CFRelease(scheme);
    if (!isFile)
        return kLSApplicationNotFoundErr;
    const fs::path path = standin::files::HostPath(standin::cf::PosixPath(url));
    std::error_code error;
    if (path.empty() || !fs::exists(path, error))
        return kLSApplicationNotFoundErr;
    // A trailing slash leaves an empty filename, so the parent is used instead. For example,
    // ".../Tool.app/" gives "Tool". Only the last extension is dropped, so "a.tar.gz" gives
    // "a.tar".
    const fs::path named = path.filename().empty() ? path.parent_path() : path;
    *outDisplayName = standin::cf::CreateStringUtf8(named.stem().string().c_str());
    return noErr;
}

OSStatus LSCopyDisplayNameForRef(const FSRef* ref, CFStringRef* outDisplayName)
{
    if (!outDisplayName)
        return paramErr;
    *outDisplayName = nullptr;
    // A null ref and a ref that cannot become a URL are both reported as paramErr.
    CFURLRef url = ref ? CFURLCreateFromFSRef(nullptr, ref) : nullptr;
    if (!url)
        return paramErr;
    const OSStatus status = LSCopyDisplayNameForURL(url, outDisplayName);
    CFRelease(url);
    return status;
}

namespace {

std::string BundleIdentifier(const fs::path& bundle)
{
    const fs::path plist = bundle / "Contents" / "Info.plist";
    // The read is bounded by kMostPropertyListBytes. An unreadable or oversized Info.plist gives
    // an empty identifier.
    const standin::FileRead read = standin::ReadUserFile(plist.string(), standin::kMostPropertyListBytes);
    if (!read.ok())
        return {};
    const std::string& bytes = read.bytes;
    CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), CFIndex(bytes.size()));
    // Any parse failure or a non-dictionary root also leaves the identifier empty.
    CFPropertyListRef list = CFPropertyListCreateFromXMLData(nullptr, data, kCFPropertyListImmutable, nullptr);
    CFRelease(data);
    std::string identifier;
    if (list && CFGetTypeID(list) == CFDictionaryGetTypeID()) {
        const void* value = CFDictionaryGetValue(static_cast<CFDictionaryRef>(list), CFSTR("CFBundleIdentifier"));
        if (value && CFGetTypeID(value) == CFStringGetTypeID())
            identifier = standin::cf::ToUtf8(static_cast<CFStringRef>(value));
    }
    if (list)
        CFRelease(list);
    return identifier;
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

}

OSStatus LSFindApplicationForInfo(OSType, CFStringRef bundleID, CFStringRef, FSRef* outApplication, CFURLRef* outURL)
{
    if (outURL)
        *outURL = nullptr;
    if (!bundleID)
        return kLSApplicationNotFoundErr;
    const std::string wanted = Lower(standin::cf::ToUtf8(bundleID));
    // The user's folder is searched before the local one, and the first match wins.
    for (SInt16 domain : { SInt16(kUserDomain), SInt16(kLocalDomain) }) {
        const std::string folder = standin::files::FolderPath(domain, kApplicationsFolderType);
        std::error_code error;
        if (folder.empty() || !fs::is_directory(folder, error))
            continue;
        // Applications and one level of sub-folders, as the Finder groups them.
        for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            // Non-bundles at the top level are descended into, but recursion is cut below that.
            // For example, Applications/Utilities/Tool.app is found, but Applications/A/B/C.app is
            // not.
            if (it->path().extension() != ".app" || !it->is_directory(error)) {
                if (it.depth() >= 1)
                    it.disable_recursion_pending();
                continue;
            }
            // A matching bundle's own contents are never walked, so bundles nested inside it are
            // not considered.
            it.disable_recursion_pending();
            if (Lower(BundleIdentifier(it->path())) != wanted)
                continue;
            if (outApplication)
                standin::files::MakeRef(it->path().string(), *outApplication);
            if (outURL)
                *outURL = standin::cf::CreateFileURL(it->path().string(), true);
            return noErr;
        }
    }
    return kLSApplicationNotFoundErr;
}
