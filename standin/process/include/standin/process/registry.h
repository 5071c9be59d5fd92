#pragma once
// The per-user runtime folder: one record per registered stand-in process.

#include "standin/core.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/types.h>
#include <vector>

namespace standin {

// Thrown when the runtime folder cannot be made or is not private to this user.
class RuntimeDirError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// TRELVO_STANDIN_DIR, else $XDG_RUNTIME_DIR/trelvo-standin, else /tmp/trelvo-standin-<uid>.
std::filesystem::path RuntimeDirPath();
// The runtime folder, created 0700 when missing. Throws RuntimeDirError when it is not a real
// folder owned by this user or when others may write to it.
std::filesystem::path RuntimeDir();

struct ProcessRecord {
    std::string name;
    OSType signature = 0;
    std::string bundle_id;
    std::string executable;
    pid_t pid = 0;
    std::filesystem::path socket;
};

// Records are small; a larger file is damaged and not read.
inline constexpr std::size_t kMaxRecordFileSize = 64 * 1024;

// A record file of "key=value" lines (later keys win; lines without "=" are skipped). Only a
// regular file that this user wrote, of at most kMaxRecordFileSize bytes, is read: nullopt
// otherwise, or when it cannot be read.
std::optional<std::map<std::string, std::string>> ReadKeyValueFile(const std::filesystem::path& file);
// Whether a process with that pid exists (also one of another user).
bool IsProcessAlive(pid_t pid);

// The live registered processes of this user, in pid order. Stale and malformed records are
// skipped, and so is a record naming any socket but the folder's own for its pid. A record whose
// pid was reused by another program may still be listed: ProcessChannel::Open refuses it.
std::vector<ProcessRecord> ListProcesses();
std::optional<ProcessRecord> FindProcess(pid_t pid);
// The live registered process of that name with the highest pid, if any. Throws as ListProcesses.
std::optional<ProcessRecord> FindProcessNamed(const std::string& name);

// Names the front process (ours: scripts and tests play the user switching applications).
// Throws RuntimeDirError or std::system_error.
void SetFrontProcessRecord(pid_t pid);
// The pid the front record names, if any; it may no longer be running.
std::optional<pid_t> FrontProcessRecord();

class ProcessSocketServer;

// Registers the calling process and owns its socket listener (serviced on the main RunLoop);
// the record and the socket go away with the handle.
class ProcessRegistration {
public:
    ~ProcessRegistration();
    ProcessRegistration(const ProcessRegistration&) = delete;
    ProcessRegistration& operator=(const ProcessRegistration&) = delete;

    const ProcessRecord& record() const { return m_record; }

private:
    friend std::unique_ptr<ProcessRegistration> RegisterProcess(const std::string&, OSType, const std::string&);
    ProcessRegistration() = default;
    ProcessRecord m_record;
    std::filesystem::path m_record_path;
    std::unique_ptr<ProcessSocketServer> m_server;
};

// Throws RuntimeDirError or std::system_error when registration fails.
std::unique_ptr<ProcessRegistration> RegisterProcess(const std::string& name, OSType signature,
                                                     const std::string& bundle_id);

}
