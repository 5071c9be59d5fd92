/*
 * Handles a summary file kept under a fixed name in a folder every user may write to, acting only
 * on the caller's own entry. ClearOwnLeftover removes an old entry only after lstat shows it is
 * the user's regular file or link. CopyOwnFile opens the path without following a link and checks
 * the open descriptor with fstat: it must be the user's regular file with one link. It then reads
 * the file whole, up to kLargestSummary, and replaces the destination's content with it. Every
 * failure prints one line to standard error and returns false.
 */
#include "SummaryTemporaryFile.h"

#include "Descriptor.h"
#include "QvxUtils.h"
#include "standin/core/replace_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A summary is a few hundred kilobytes at most; anything this large is not one.
constexpr off_t kLargestSummary = 64 * 1024 * 1024;

void Complain(const char* what, const std::string& path, int error)
{
    // The message ends with strerror of the saved error, so it names the cause even if errno has
    // changed since.
    std::fprintf(stderr, "%s: %s %s: %s\n", kOurProductName, what, path.c_str(), std::strerror(error));
}

bool ReadAll(int fd, std::string& content)
{
    char buffer[16384];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is retried. A count of zero is end of file and ends the
        // read successfully.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        if (count == 0)
            return true;
        // The limit is checked before each append, so content never grows past 64 MiB (67,108,864
        // bytes). For example, with 67,100,000 bytes held, a full 16,384-byte chunk would reach
        // 67,116,384, so the read stops with errno set to EFBIG.
        if (content.size() + static_cast<std::size_t>(count) > static_cast<std::size_t>(kLargestSummary)) {
            errno = EFBIG;
            return false;
        }
        content.append(buffer, static_cast<std::size_t>(count));
    }
}

}

bool ClearOwnLeftover(const std::string& path, uid_t user)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        // An empty path is the goal, so nothing there counts as success.
        if (errno == ENOENT)
            return true;
        Complain("cannot look at", path, errno);
        return false;
    }
    // lstat judges the entry itself, so a link is checked by its own owner and may be removed. A
    // directory, FIFO or device is refused even when it belongs to the user.
    if (info.st_uid != user || !(S_ISREG(info.st_mode) || S_ISLNK(info.st_mode))) {
        std::fprintf(stderr, "%s: %s is not this user's summary file; not writing the summary\n", kOurProductName,
            path.c_str());
        return false;
    }
    // ENOENT here means the entry went away between lstat and unlink, which gives the same result.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        Complain("cannot remove", path, errno);
        return false;
    }
    return true;
}

bool CopyOwnFile(const std::string& path, uid_t user, const std::string& destination)
{
    // O_NOFOLLOW makes open fail on a link. O_NONBLOCK keeps open from waiting on a FIFO, which
    // the type check then rejects.
    const qvx::Descriptor source(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (source.get() < 0) {
        Complain("no summary in", path, errno);
        return false;
    }
    struct stat info {};
    if (::fstat(source.get(), &info) != 0) {
        Complain("cannot look at", path, errno);
        return false;
    }
    // These checks run on the open descriptor, so they describe the very file that is read even if
    // the name is swapped afterwards. A link count of 1 refuses a file that has other names.
    if (!S_ISREG(info.st_mode) || info.st_uid != user || info.st_nlink != 1) {
        std::fprintf(stderr, "%s: %s is not this user's summary file; not copied\n", kOurProductName, path.c_str());
        return false;
    }
    std::string content;
    if (!ReadAll(source.get(), content)) {
        Complain("cannot read", path, errno);
        return false;
    }
    if (!standin::ReplaceFileContent(destination, content)) {
        Complain("cannot write the summary to", destination, errno);
        return false;
    }
    return true;
}
