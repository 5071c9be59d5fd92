/*
 * Stores and reads the one-record-per-process files in the runtime folder. A process's record is
 * key=value lines in "<pid>.proc", checked on read against the file's owner, size, name and socket
 * path. ListProcesses, FindProcess and FindProcessNamed keep only records whose pid is still
 * alive. A separate "front" file holds one pid; it is replaced by writing a temporary and renaming
 * it over the old file.
 */
#include "standin/process/registry.h"

#include <standin/core/read_file.h>

#include <algorithm>
#include <csignal>
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

namespace standin {

// Reads at most kMaxRecordFileSize bytes of a regular file owned by this user, without following a
// symlink. Each line splits at its first '=', so "a=b=c" gives key "a" with value "b=c". Lines
// without '=' are skipped, and a repeated key keeps its last value.
std::optional<std::map<std::string, std::string>> ReadKeyValueFile(const std::filesystem::path& file)
{
    // Non-blocking, so a FIFO put in place of a record cannot stall the reader.
    int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    std::string text;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid()
        && std::uintmax_t(st.st_size) <= kMaxRecordFileSize;
    if (ok) {
        // The file may grow after the check: never read more than the cap allows.
        text.resize(kMaxRecordFileSize + 1);
        std::size_t done = 0;
        for (;;) {
            ssize_t n = ::read(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            // Stops at end of file, on an error, or when the buffer is full.
            if (n <= 0 || (done += std::size_t(n)) == text.size())
                break;
        }
        text.resize(done);
        ok = done <= kMaxRecordFileSize;
    }
    ::close(fd);
    if (!ok)
        return std::nullopt;
    std::map<std::string, std::string> fields;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        auto eq = line.find('=');
        if (eq != std::string::npos)
            fields[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return fields;
}

bool IsProcessAlive(pid_t pid)
{
    // Signal 0 only checks that the pid exists; EPERM means it exists but belongs to someone else.
    // The pid > 0 guard matters because kill with 0 or a negative pid targets process groups.
    return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM);
}

namespace {

// Unknown keys are ignored so later fields can be added. Only records this user wrote describe
// this user's processes.
std::optional<ProcessRecord> ReadRecord(const std::filesystem::path& file)
{
    auto fields = ReadKeyValueFile(file);
    if (!fields)
        return std::nullopt;
    // A missing key yields an empty string, so absent numeric fields stay at their defaults.
    auto field = [&](const char* key) {
        auto it = fields->find(key);
        return it == fields->end() ? std::string() : it->second;
    };
    ProcessRecord record;
    try {
        record.name = field("name");
        if (auto signature = field("signature"); !signature.empty())
            record.signature = UInt32(std::stoul(signature));
        record.bundle_id = field("bundle");
        record.executable = field("executable");
        if (auto pid = field("pid"); !pid.empty())
            record.pid = pid_t(std::stol(pid));
        record.socket = field("socket");
    } catch (const std::exception&) {
        return std::nullopt;
    }
    // Only the socket the folder itself names for the pid is the process's: a record pointing
    // elsewhere would hand its callers to any listener there.
    const std::string pid_text = std::to_string(record.pid);
    // Example: "D/1234.proc" passes only if its pid is 1234 and its socket normalizes to
    // "D/1234.sock".
    if (record.pid <= 0 || file.stem() != pid_text
        || record.socket.lexically_normal() != (file.parent_path() / (pid_text + ".sock")).lexically_normal())
        return std::nullopt;
    return record;
}

}

std::vector<ProcessRecord> ListProcesses()
{
    auto dir = RuntimeDir();
    std::vector<ProcessRecord> result;
    std::error_code ec;
    // The error_code overloads mean an unreadable folder or entry is skipped rather than thrown.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        if (entry.path().extension() != ".proc" || !entry.is_regular_file(ec))
            continue;
        auto record = ReadRecord(entry.path());
        if (record && IsProcessAlive(record->pid))
            result.push_back(std::move(*record));
    }
    // Sorted by ascending pid, so FindProcessNamed, which keeps its last match, returns the
    // highest pid among processes with the same name.
    std::sort(result.begin(), result.end(), [](const auto& a, const auto& b) { return a.pid < b.pid; });
    return result;
}

std::optional<ProcessRecord> FindProcess(pid_t pid)
{
    // ReadRecord also checks that the file's stem equals the record's pid.
    auto file = RuntimeDir() / (std::to_string(pid) + ".proc");
    auto record = ReadRecord(file);
    if (record && IsProcessAlive(record->pid))
        return record;
    return std::nullopt;
}

std::optional<ProcessRecord> FindProcessNamed(const std::string& name)
{
    std::optional<ProcessRecord> found;
    for (auto& process : ListProcesses())
        if (process.name == name)
            found = std::move(process);
    return found;
}

namespace {

constexpr const char* kFrontRecord = "front";

}

void SetFrontProcessRecord(pid_t pid)
{
    auto dir = RuntimeDir();
    // The suffix is the writer's own pid, so two processes writing at once do not share a
    // temporary file.
    auto temporary = dir / (std::string(kFrontRecord) + ".tmp." + std::to_string(getpid()));
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << pid << "\n";
        out.flush();
        if (!out)
            throw std::system_error(errno, std::generic_category(), "writing the front record");
    }
    // Replaces the front record in one step, so a reader sees either the old pid or the new one.
    std::filesystem::rename(temporary, dir / kFrontRecord);
}

std::optional<pid_t> FrontProcessRecord()
{
    auto file = RuntimeDir() / kFrontRecord;
    struct stat st {};
    // lstat refuses a symlink; the file must be regular and owned by this user.
    if (lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid())
        return std::nullopt;
    const FileRead read = ReadUserFile(file.string(), kMaxRecordFileSize);
    std::istringstream in(read.bytes);
    long pid = 0;
    // Only the first integer counts; any trailing text is ignored, and zero or negative pids are
    // refused.
    if (!read.ok() || !(in >> pid) || pid <= 0)
        return std::nullopt;
    return pid_t(pid);
}

// The keys match those ReadRecord looks up. With one field per line, a value that contains a line
// break would split into extra lines.
std::string FormatRecord(const ProcessRecord& record)
{
    std::ostringstream out;
    out << "name=" << record.name << "\nsignature=" << record.signature << "\nbundle=" << record.bundle_id
        << "\nexecutable=" << record.executable << "\npid=" << record.pid << "\nsocket=" << record.socket.string()
        << "\n";
    return out.str();
}

}
