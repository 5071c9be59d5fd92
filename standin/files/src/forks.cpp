// Data forks: open files by reference number.

#include <standin/files.h>

#include <standin/core/read_file.h>

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The mark is the position just past the last read or write, which fsAtMark and fsFromMark use.
struct Fork {
    int fd;
    SInt64 mark;
};

struct ForkTable {
    std::mutex mutex;
    std::map<FSIORefNum, Fork> forks;
    // The next reference number to try; handed-out numbers are always positive.
    FSIORefNum next = 1;
};

ForkTable& Table()
{
    // Allocated once and never destroyed, so calls made during static destruction still find it.
    static auto* table = new ForkTable;
    return *table;
}

// Turns a mode and offset into an absolute position, returning false for a negative result or a
// failed fstat. Only the low two bits of mode count, and fsAtMark ignores offset. For a 100-byte
// file, fsFromLEOF with offset -10 gives 90.
bool Position(Fork& fork, UInt16 mode, SInt64 offset, SInt64& at)
{
    switch (mode & 3) {
    case fsAtMark:
        at = fork.mark;
        return true;
    case fsFromStart:
        at = offset;
        return offset >= 0;
    case fsFromMark:
        at = fork.mark + offset;
        return at >= 0;
    case fsFromLEOF: {
        struct stat st;
        if (fstat(fork.fd, &st) != 0)
            return false;
        at = st.st_size + offset;
        return at >= 0;
    }
    }
    return false;
}

}

OSErr FSGetDataForkName(HFSUniStr255* dataForkName)
{
    // A zero-length name is the data fork, the only name FSOpenFork accepts.
    if (dataForkName)
        dataForkName->length = 0;
    return noErr;
}

OSErr FSOpenFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar*, SInt8 permissions,
    FSIORefNum* forkRefNum)
{
    if (!ref || !forkRefNum)
        return paramErr;
    if (forkNameLength != 0)
        return eofErr; // only data forks exist here
    std::string path = standin::files::PathOf(*ref);
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0)
        return fnfErr;
    if (S_ISDIR(st.st_mode))
        return notAFileErr;
    // fsCurPerm and fsRdPerm open read-only, fsWrPerm alone write-only, and both bits read-write.
    const int flags = (permissions & fsWrPerm) ? ((permissions & fsRdPerm) ? O_RDWR : O_WRONLY) : O_RDONLY;
    // Opened as every user file is: a named pipe or device in the file's place is no fork.
    standin::UserFile file(path, flags);
    if (!file.ok()) {
        if (file.status() == standin::FileRead::Status::kNotRegular)
            return notAFileErr;
        return file.error() == EACCES ? permErr : OSErr(ioErr);
    }
    // The table now owns the descriptor, and FSCloseFork closes it.
    const int fd = file.release();
    auto& table = Table();
    std::lock_guard lock(table.mutex);
    FSIORefNum number = table.next;
    // Skips numbers still open, and restarts at 1 once the SInt16 counter has run past its range
    // and turned non-positive.
    while (table.forks.count(number) || number <= 0)
        number = FSIORefNum(number <= 0 ? 1 : number + 1);
    table.next = FSIORefNum(number + 1);
    // Each fork starts with its mark at 0.
    table.forks[number] = Fork{fd, 0};
    *forkRefNum = number;
    return noErr;
}

OSErr FSGetForkSize(FSIORefNum forkRefNum, SInt64* forkSize)
{
    auto& table = Table();
    std::lock_guard lock(table.mutex);
    auto it = table.forks.find(forkRefNum);
    // A null size pointer is reported as rfNumErr too.
    if (it == table.forks.end() || !forkSize)
        return rfNumErr;
    struct stat st;
    if (fstat(it->second.fd, &st) != 0)
        return ioErr;
    *forkSize = st.st_size;
    return noErr;
}

OSErr FSSetForkSize(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset)
{
    auto& table = Table();
    std::lock_guard lock(table.mutex);
    auto it = table.forks.find(forkRefNum);
    if (it == table.forks.end())
        return rfNumErr;
    SInt64 at;
    if (!Position(it->second, positionMode, positionOffset, at))
        return paramErr;
    // ftruncate on a descriptor not open for writing fails with EBADF or EINVAL, reported as
    // wrPermErr; a position past the end extends the file.
    return ftruncate(it->second.fd, at) == 0 ? OSErr(noErr) : (errno == EBADF || errno == EINVAL ? wrPermErr : OSErr(ioErr));
}

OSErr FSReadFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
    void* buffer, ByteCount* actualCount)
{
    if (actualCount)
        *actualCount = 0;
    auto& table = Table();
    std::lock_guard lock(table.mutex);
    auto it = table.forks.find(forkRefNum);
    if (it == table.forks.end())
        return rfNumErr;
    if (!buffer && requestCount)
        return paramErr;
    SInt64 at;
    if (!Position(it->second, positionMode, positionOffset, at))
        return paramErr;
    ByteCount done = 0;
    // Loops because pread may return fewer bytes than asked; interrupted calls are retried, and 0
    // means end of file.
    while (done < requestCount) {
        ssize_t n = pread(it->second.fd, static_cast<char*>(buffer) + done, requestCount - done, at + SInt64(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return ioErr;
        if (n == 0)
            break;
        done += ByteCount(n);
    }
    // Reading 8 bytes at 4 from a 10-byte file reads 6, sets the mark to 10 and returns eofErr.
    it->second.mark = at + SInt64(done);
    if (actualCount)
        *actualCount = done;
    return done < requestCount ? eofErr : OSErr(noErr);
}

OSErr FSWriteFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
    const void* buffer, ByteCount* actualCount)
{
    if (actualCount)
        *actualCount = 0;
    auto& table = Table();
    std::lock_guard lock(table.mutex);
    auto it = table.forks.find(forkRefNum);
    if (it == table.forks.end())
        return rfNumErr;
    SInt64 at;
    if (!Position(it->second, positionMode, positionOffset, at))
        return paramErr;
    ByteCount done = 0;
    while (done < requestCount) {
        ssize_t n = pwrite(it->second.fd, static_cast<const char*>(buffer) + done, requestCount - done,
            at + SInt64(done));
        if (n < 0 && errno == EINTR)
            continue;
        // A read-only descriptor makes pwrite fail with EBADF, reported as wrPermErr.
        if (n <= 0)
            return errno == EBADF ? wrPermErr : OSErr(ioErr);
        done += ByteCount(n);
    }
    // Writing past the end extends the file, and the mark follows the last byte written.
    it->second.mark = at + SInt64(done);
    if (actualCount)
        *actualCount = done;
    return noErr;
}

OSErr FSCloseFork(FSIORefNum forkRefNum)
{
    auto& table = Table();
    std::lock_guard lock(table.mutex);
    auto it = table.forks.find(forkRefNum);
    if (it == table.forks.end())
        return rfNumErr;
    // The entry is erased even when close fails, so the number is freed either way.
    int result = close(it->second.fd);
    table.forks.erase(it);
    return result == 0 ? noErr : ioErr;
}
