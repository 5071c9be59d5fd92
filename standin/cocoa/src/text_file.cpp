#include "standin/cocoa.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A regular file of at most `limit` bytes, opened so that a pipe at the path cannot block.
bool ReadBounded(const std::string& path, std::size_t limit, std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && std::size_t(info.st_size) <= limit;
    char chunk[65536];
    while (ok) {
        const ssize_t count = ::read(fd, chunk, sizeof chunk);
        if (count == 0)
            break;
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 || bytes.size() + std::size_t(count) > limit) {
            ok = false;
            break;
        }
        bytes.append(chunk, std::size_t(count));
    }
    ::close(fd);
    return ok;
}

bool IsHigh(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}

CFStringRef NSString::initWithContentsOfFile(CFStringRef path)
{
    std::string bytes;
    if (!path || !ReadBounded(standin::cf::ToUtf8(path), kMaxTextFileSize, bytes))
        return nullptr;
    if (bytes.size() < 2 || bytes.size() % 2 != 0)
        return nullptr;
    const auto byte = [&](std::size_t i) { return char16_t(static_cast<unsigned char>(bytes[i])); };
    bool bigEndian;
    if (byte(0) == 0xFE && byte(1) == 0xFF)
        bigEndian = true;
    else if (byte(0) == 0xFF && byte(1) == 0xFE)
        bigEndian = false;
    else
        return nullptr;
    std::u16string text;
    text.reserve(bytes.size() / 2 - 1);
    for (std::size_t i = 2; i < bytes.size(); i += 2)
        text.push_back(bigEndian ? char16_t(byte(i) << 8 | byte(i + 1)) : char16_t(byte(i + 1) << 8 | byte(i)));
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (IsHigh(text[i]) && i + 1 < text.size() && IsLow(text[i + 1]))
            ++i;
        else if (IsHigh(text[i]) || IsLow(text[i]))
            return nullptr;
    }
    return standin::cf::CreateString(text);
}
