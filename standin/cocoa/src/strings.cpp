/*
 * Provides three NSString helpers that each build a new string and hand it to the autorelease
 * pool. One trims whitespace by UTF-16 unit, one expands a leading tilde using HOME or the
 * password database, and one formats through CoreFoundation.
 */
#include "standin/cocoa.h"

#include <cstdarg>
#include <cstdlib>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

bool IsWhitespaceOrNewline(char16_t c)
{
    // Covers the ASCII blanks, NEL, no-break space, U+2000 to U+200A, the line and paragraph
    // separators, and the ideographic space.
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == 0x85
        || c == 0xA0 || c == 0x2028 || c == 0x2029 || (c >= 0x2000 && c <= 0x200A) || c == 0x3000;
}

std::string HomeOf(const std::string& user)
{
    // For the current user, HOME is used when it is set and non-empty; otherwise the password
    // entry for getuid is used.
    if (user.empty()) {
        if (const char* home = std::getenv("HOME"); home && *home)
            return home;
    }
    // The reentrant lookups need caller storage for the entry's strings. An entry larger than this
    // buffer makes the call fail, and the result is empty.
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    int error = user.empty() ? getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found)
                             : getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found);
    if (error != 0 || !found || !found->pw_dir)
        return {};
    return found->pw_dir;
}

std::string ExpandTilde(std::string path)
{
    if (!path.empty() && path[0] == '~') {
        std::size_t end = path.find('/');
        // The user name is the text between the tilde and the first slash: ~bob/x gives bob, while
        // ~/x and ~ give the current user.
        std::string user = path.substr(1, end == std::string::npos ? std::string::npos : end - 1);
        std::string home = HomeOf(user);
        // When no home directory is found, the path keeps its tilde.
        if (!home.empty())
            path = home + (end == std::string::npos ? std::string() : path.substr(end));
    }
    // Trailing slashes are dropped but a lone "/" stays; for example, "/tmp//" becomes "/tmp".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

}

CFStringRef NSString::stringByTrimmingWhitespaceAndNewlines(CFStringRef string)
{
    std::u16string text = standin::cf::Characters(string);
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsWhitespaceOrNewline(text[begin]))
        ++begin;
    while (end > begin && IsWhitespaceOrNewline(text[end - 1]))
        --end;
    // Keeps the range [begin, end); an all-blank string gives an empty string.
    return static_cast<CFStringRef>(NSAutorelease(standin::cf::CreateString(std::u16string_view(text).substr(begin, end - begin))));
}

CFStringRef NSString::stringByExpandingTildeInPath(CFStringRef path)
{
    std::string expanded = ExpandTilde(standin::cf::ToUtf8(path));
    return static_cast<CFStringRef>(NSAutorelease(standin::cf::CreateStringUtf8(expanded)));
}

CFStringRef NSString::stringWithFormat(CFStringRef format, ...)
{
    if (!format)
        return nullptr;
    va_list arguments;
    va_start(arguments, format);
    CFStringRef text = CFStringCreateWithFormatAndArguments(nullptr, nullptr, format, arguments);
    va_end(arguments);
    // The result is null when CoreFoundation cannot build the string.
    return text ? static_cast<CFStringRef>(NSAutorelease(text)) : nullptr;
}
