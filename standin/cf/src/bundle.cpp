/*
 * Implements bundles over folders laid out as Contents/Info.plist, Contents/Resources and
 * Contents/MacOS. BundleAt normalizes a path and keeps one OpaqueCFBundle per normalized path in a
 * process-wide, mutex-guarded registry whose entries are never erased, so handles it returns stay
 * valid. Each bundle reads its Info.plist once when built and caches each localized .strings table
 * by name on first lookup, under its own mutex. Resource lookups try Contents/Resources first and
 * then a single language folder, and localized strings fall back to the given value or the key.
 */
#include "string_object.h"

#include <standin/cf/bundle.h>
#include <standin/cf/collections.h>
#include <standin/cf/property_list.h>
#include <standin/core/read_file.h>

#include <cctype>
#include <climits>
#include <optional>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace standin::cf;

// Info.plist keys read below: the identifier key drives CFBundleGetBundleWithIdentifier and the
// executable key CFBundleCopyExecutableURL.
const CFStringRef kCFBundleNameKey = CFSTR("CFBundleName");
const CFStringRef kCFBundleIdentifierKey = CFSTR("CFBundleIdentifier");
const CFStringRef kCFBundleExecutableKey = CFSTR("CFBundleExecutable");
const CFStringRef kCFBundleVersionKey = CFSTR("CFBundleVersion");
const CFStringRef kCFBundleInfoDictionaryVersionKey = CFSTR("CFBundleInfoDictionaryVersion");

struct OpaqueCFBundle : Object {
    explicit OpaqueCFBundle(std::string p) : Object(kBundleTypeID), path(std::move(p))
    {
        MakeImmortal();
        url = CreateFileURL(path, true);
        // A missing file, a failed parse and a root that is not a dictionary all reach the else
        // branch, so info is never null once construction ends.
        CFPropertyListRef plist = ReadPropertyListFile(path + "/Contents/Info.plist", kCFPropertyListImmutable);
        if (plist && CFGetTypeID(plist) == CFDictionaryGetTypeID()) {
            info = static_cast<CFDictionaryRef>(plist);
        } else {
            if (plist)
                CFRelease(plist);
            info = CFDictionaryCreate(nullptr, nullptr, nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                &kCFTypeDictionaryValueCallBacks);
        }
    }
    std::u16string Describe() const override { return u"CFBundle " + Utf16FromUtf8Lossy(path); }

    std::string path;
    CFURLRef url = nullptr;
    CFDictionaryRef info = nullptr;
    // Guards tables; table loading runs while it is held.
    std::mutex tables_mutex;
    // Table name to parsed dictionary; a table that is missing or unreadable is stored as null so
    // the disk is not searched again for it.
    std::map<std::string, CFDictionaryRef> tables;
};

namespace {

// main_path, when set by SetMainBundlePath, takes precedence over the environment and the
// executable-based default.
struct BundleRegistry {
    std::mutex mutex;
    std::map<std::string, OpaqueCFBundle*> bundles;
    std::string main_path;
};

BundleRegistry& Registry()
{
    // Allocated and never deleted, so the registry remains usable even during static destruction.
    static auto* registry = new BundleRegistry;
    return *registry;
}

OpaqueCFBundle* AsBundle(CFBundleRef bundle) { return CastMutable<OpaqueCFBundle>(bundle, kBundleTypeID); }

// weakly_canonical resolves ".", ".." and symlinks for the part of the path that exists; on error
// the raw text is kept. Trailing slashes are then stripped except for a lone "/", so
// "/apps/Foo.app/" and "/apps/Foo.app" share one registry key.
std::string Normalized(const std::string& path)
{
    std::error_code error;
    fs::path canonical = fs::weakly_canonical(path, error);
    std::string result = error ? path : canonical.string();
    while (result.size() > 1 && result.back() == '/')
        result.pop_back();
    return result;
}

// A bundle once made stays for the life of the process, even when its folder is moved away (the
// registration form moves its own bundle to the Trash and still saves its defaults).
OpaqueCFBundle* BundleAt(const std::string& raw_path)
{
    if (raw_path.empty())
        return nullptr;
    std::string path = Normalized(raw_path);
    auto& registry = Registry();
    std::lock_guard lock(registry.mutex);
    if (auto found = registry.bundles.find(path); found != registry.bundles.end() && found->second)
        return found->second;
    std::error_code error;
    // Existence is checked only for paths not yet registered, and on the raw path; a non-directory
    // yields null and adds no entry.
    if (!fs::is_directory(raw_path, error))
        return nullptr;
    auto& slot = registry.bundles[path];
    slot = new OpaqueCFBundle(path);
    return slot;
}

// Reads the running executable's path from /proc/self/exe: for /x/Foo.app/Contents/MacOS/foo it
// returns /x/Foo.app, for any other layout the executable's own folder, and "." if the link cannot
// be read.
std::string DefaultMainPath()
{
    char exe[PATH_MAX];
    // readlink does not append a terminator, so the returned length n bounds the string built
    // next.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return ".";
    fs::path executable(std::string(exe, size_t(n)));
    fs::path folder = executable.parent_path();
    if (folder.filename() == "MacOS" && folder.parent_path().filename() == "Contents")
        return folder.parent_path().parent_path().string();
    return folder.string();
}

bool Exists(const std::string& path)
{
    std::error_code error;
    return fs::exists(path, error);
}

// Preferred folder names are tried in order; otherwise the first ".lproj" entry the directory
// iterator yields, in unspecified order, is used. Returns empty when nothing matches or the folder
// cannot be listed.
std::string LanguageFolder(const std::string& resources)
{
    for (const char* name : {"English.lproj", "en.lproj", "Base.lproj"})
        if (Exists(resources + "/" + name))
            return name;
    std::error_code error;
    for (auto& entry : fs::directory_iterator(resources, error))
        if (entry.path().extension() == ".lproj")
            return entry.path().filename().string();
    return {};
}

// ---- .strings tables ----

struct StringsParser {
    // The whole decoded file; i is the read cursor shared by every method.
    std::u16string text;
    size_t i = 0;

    // Loops because whitespace and comments may alternate; an unterminated block comment consumes
    // the rest of the text.
    void SkipSpaceAndComments()
    {
        for (;;) {
            while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r'))
                ++i;
            if (text.compare(i, 2, u"/*") == 0) {
                size_t end = text.find(u"*/", i + 2);
                i = end == std::u16string::npos ? text.size() : end + 2;
            } else if (text.compare(i, 2, u"//") == 0) {
                size_t end = text.find(u'\n', i);
                i = end == std::u16string::npos ? text.size() : end + 1;
            } else {
                return;
            }
        }
    }

    // Reads either a bare word of ASCII letters, digits, "_", "." and "-", or a double-quoted
    // string with escapes. Returns false at end of text, for an empty bare word and for a quoted
    // string with no closing quote.
    bool Token(std::u16string& out)
    {
        out.clear();
        if (i >= text.size())
            return false;
        if (text[i] != u'"') {
            // Code units at or above 0x80 are mapped to 0 before isalnum, so non-ASCII characters
            // end a bare word instead of passing an out-of-range value.
            while (i < text.size() && (std::isalnum(int(text[i] < 0x80 ? text[i] : 0)) || text[i] == u'_'
                       || text[i] == u'.' || text[i] == u'-'))
                out += text[i++];
            return !out.empty();
        }
        ++i;
        while (i < text.size() && text[i] != u'"') {
            char16_t c = text[i++];
            // A backslash that is the last character of the text is kept literally.
            if (c != u'\\' || i >= text.size()) {
                out += c;
                continue;
            }
            char16_t e = text[i++];
            switch (e) {
            case u'n':
                out += u'\n';
                break;
            case u't':
                out += u'\t';
                break;
            case u'r':
                out += u'\r';
                break;
            case u'U':
            case u'u': {
                char16_t value = 0;
                int digits = 0;
                while (digits < 4 && i < text.size() && std::isxdigit(int(text[i] < 0x80 ? text[i] : 0))) {
                    char16_t h = text[i++];
                    // (h | 0x20) folds "A"-"F" to lower case, so "B" and "b" both give 11.
                    value = char16_t(value * 16 + (h <= u'9' ? h - u'0' : (h | 0x20) - u'a' + 10));
                    ++digits;
                }
                out += value;
                break;
            }
            default:
                out += e;
            }
        }
        if (i >= text.size())
            return false;
        ++i;
        return true;
    }

    // Collects "key" = "value"; pairs into a mutable dictionary. A key with no "=" maps to itself,
    // the ";" is optional and a later duplicate key replaces the earlier value. Parsing stops at
    // the first token it cannot read, keeping the pairs already collected.
    CFMutableDictionaryRef Parse()
    {
        CFMutableDictionaryRef table = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
            &kCFTypeDictionaryValueCallBacks);
        std::u16string key, value;
        for (;;) {
            SkipSpaceAndComments();
            if (i >= text.size() || !Token(key))
                break;
            SkipSpaceAndComments();
            if (i < text.size() && text[i] == u'=') {
                ++i;
                SkipSpaceAndComments();
                if (!Token(value))
                    break;
                SkipSpaceAndComments();
            } else {
                value = key;
            }
            if (i < text.size() && text[i] == u';')
                ++i;
            CFStringRef k = CreateString(key);
            CFStringRef v = CreateString(value);
            // The dictionary retains key and value through its CF-type callbacks, so the local
            // references are released at once.
            CFDictionarySetValue(table, k, v);
            CFRelease(k);
            CFRelease(v);
        }
        return table;
    }
};

// Returns null when the read fails. Text starting with "<?xml" or "<plist" is reread as a property
// list and kept only if its root is a dictionary; anything else is .strings text, decoded as
// UTF-16 when it starts with a byte-order mark (FF FE or FE FF), otherwise lossily as UTF-8.
CFDictionaryRef LoadTable(const std::string& path)
{
    standin::FileRead read = standin::ReadUserFile(path, standin::kMostPropertyListBytes);
    if (!read.ok())
        return nullptr;
    const std::string bytes = std::move(read.bytes);
    // rfind(x, 0) == 0 is a prefix test; it can only match at position 0.
    if (bytes.rfind("<?xml", 0) == 0 || bytes.rfind("<plist", 0) == 0) {
        CFPropertyListRef plist = ReadPropertyListFile(path, kCFPropertyListImmutable);
        if (plist && CFGetTypeID(plist) == CFDictionaryGetTypeID())
            return static_cast<CFDictionaryRef>(plist);
        if (plist)
            CFRelease(plist);
        return nullptr;
    }
    std::optional<std::u16string> text;
    if (bytes.size() >= 2 && ((UInt8(bytes[0]) == 0xFF && UInt8(bytes[1]) == 0xFE)
            || (UInt8(bytes[0]) == 0xFE && UInt8(bytes[1]) == 0xFF)))
        text = Decode(bytes, kCFStringEncodingUTF16);
    else
        text = Utf16FromUtf8Lossy(bytes);
    if (!text)
        return nullptr;
    StringsParser parser{*text};
    return parser.Parse();
}

}

namespace standin::cf {

// Affects later CFBundleGetMainBundle calls only; a bundle already made for an earlier main path
// stays registered.
void SetMainBundlePath(const std::string& path)
{
    auto& registry = Registry();
    std::lock_guard lock(registry.mutex);
    registry.main_path = path;
}

std::string BundlePath(CFBundleRef bundle)
{
    auto* b = AsBundle(bundle);
    return b ? b->path : std::string();
}

}

CFTypeID CFBundleGetTypeID() { return kBundleTypeID; }

CFBundleRef CFBundleGetMainBundle()
{
    std::string path;
    {
        auto& registry = Registry();
        std::lock_guard lock(registry.mutex);
        path = registry.main_path;
    }
    // Precedence: SetMainBundlePath, then a non-empty environment value, then the folder derived
    // from the executable.
    if (path.empty()) {
        const char* env = std::getenv("TRELVO_MAIN_BUNDLE");
        path = env && *env ? env : DefaultMainPath();
    }
    return BundleAt(path);
}

CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL)
{
    return BundleAt(PosixPath(bundleURL));
}

CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID)
{
    if (!bundleID)
        return nullptr;
    // Registers the main bundle so it can be found by identifier; only bundles already created are
    // searched, in path order, and the first equal identifier wins.
    CFBundleGetMainBundle();
    auto& registry = Registry();
    std::lock_guard lock(registry.mutex);
    for (auto& [path, bundle] : registry.bundles)
        if (CFEqual(CFDictionaryGetValue(bundle->info, kCFBundleIdentifierKey), bundleID))
            return bundle;
    return nullptr;
}

CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle)
{
    auto* b = AsBundle(bundle);
    return b ? b->info : nullptr;
}

CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key)
{
    auto* b = AsBundle(bundle);
    return b && key ? CFDictionaryGetValue(b->info, key) : nullptr;
}

CFStringRef CFBundleGetIdentifier(CFBundleRef bundle)
{
    CFTypeRef id = CFBundleGetValueForInfoDictionaryKey(bundle, kCFBundleIdentifierKey);
    // A non-string identifier value yields null.
    return CFGetTypeID(id) == CFStringGetTypeID() ? static_cast<CFStringRef>(id) : nullptr;
}

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle)
{
    auto* b = AsBundle(bundle);
    // Hands out the stored URL with an extra retain; the caller releases it.
    return b ? static_cast<CFURLRef>(CFRetain(b->url)) : nullptr;
}

CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle)
{
    auto* b = AsBundle(bundle);
    // A new URL on each call; whether the folder exists is not checked.
    return b ? CreateFileURL(b->path + "/Contents/Resources", true) : nullptr;
}

// Name and type are joined with exactly one dot, so type "png" or ".png" both give "icon.png"; a
// name containing ".." gives null.
CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName, CFStringRef resourceType,
    CFStringRef subDirName)
{
    auto* b = AsBundle(bundle);
    if (!b || !resourceName)
        return nullptr;
    std::string name = ToUtf8(resourceName);
    std::string type = ToUtf8(resourceType);
    if (!type.empty())
        name += (type[0] == '.' ? "" : ".") + type;
    if (name.empty() || name.find("..") != std::string::npos)
        return nullptr;
    std::string sub = ToUtf8(subDirName);
    const std::string resources = b->path + "/Contents/Resources";
    auto found = [&](const std::string& place) -> CFURLRef {
        const std::string candidate = place + (sub.empty() ? "" : "/" + sub) + "/" + name;
        std::error_code error;
        const auto status = fs::status(candidate, error);
        // Any existing entry matches, and the URL is marked as a directory when the entry is one.
        return !error && fs::exists(status) ? CreateFileURL(candidate, fs::is_directory(status)) : nullptr;
    };
    if (CFURLRef url = found(resources))
        return url;
    // The language folder is looked for only when it is needed: finding it may list the folder.
    const std::string language = LanguageFolder(resources);
    return language.empty() ? nullptr : found(resources + "/" + language);
}

CFURLRef CFBundleCopyAuxiliaryExecutableURL(CFBundleRef bundle, CFStringRef executableName)
{
    auto* b = AsBundle(bundle);
    std::string name = ToUtf8(executableName);
    // Only a plain file name is accepted, and the candidate must be a regular file inside
    // Contents/MacOS.
    if (!b || name.empty() || name.find('/') != std::string::npos)
        return nullptr;
    std::string candidate = b->path + "/Contents/MacOS/" + name;
    std::error_code error;
    if (!fs::is_regular_file(candidate, error))
        return nullptr;
    return CreateFileURL(candidate, false);
}

CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle)
{
    auto* b = AsBundle(bundle);
    if (!b)
        return nullptr;
    CFTypeRef name = CFDictionaryGetValue(b->info, kCFBundleExecutableKey);
    if (CFGetTypeID(name) == CFStringGetTypeID())
        return CFBundleCopyAuxiliaryExecutableURL(bundle, static_cast<CFStringRef>(name));
    // With no executable key the folder's stem is used: "/x/Foo.app" gives "Foo".
    std::string stem = fs::path(b->path).stem().string();
    CFStringRef fallback = CreateStringUtf8(stem);
    CFURLRef url = CFBundleCopyAuxiliaryExecutableURL(bundle, fallback);
    CFRelease(fallback);
    return url;
}

// Returns a retained string: the table's value when it is a string, otherwise value when
// non-empty, otherwise key. A null tableName means the "Localizable" table, loaded on first use.
CFStringRef CFBundleCopyLocalizedString(CFBundleRef bundle, CFStringRef key, CFStringRef value, CFStringRef tableName)
{
    auto fallback = [&]() -> CFStringRef {
        CFStringRef result = (value && CFStringGetLength(value) > 0) ? value : key;
        return result ? static_cast<CFStringRef>(CFRetain(result)) : nullptr;
    };
    auto* b = AsBundle(bundle);
    if (!b || !key)
        return fallback();
    std::string table = tableName ? ToUtf8(tableName) : "Localizable";
    CFDictionaryRef strings = nullptr;
    {
        // Held across the load, so concurrent first lookups of one table parse it only once.
        std::lock_guard lock(b->tables_mutex);
        auto it = b->tables.find(table);
        if (it == b->tables.end()) {
            CFStringRef name = CreateStringUtf8(table);
            CFURLRef url = CFBundleCopyResourceURL(bundle, name, CFSTR("strings"), nullptr);
            CFRelease(name);
            CFDictionaryRef loaded = url ? LoadTable(PosixPath(url)) : nullptr;
            if (url)
                CFRelease(url);
            it = b->tables.emplace(table, loaded).first;
        }
        strings = it->second;
    }
    CFTypeRef found = strings ? CFDictionaryGetValue(strings, key) : nullptr;
    if (CFGetTypeID(found) == CFStringGetTypeID())
        return static_cast<CFStringRef>(CFRetain(found));
    return fallback();
}
