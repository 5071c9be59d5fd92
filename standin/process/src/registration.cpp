/*
 * Registers the running process: it checks the name, opens a listening socket at "<pid>.sock" in
 * the runtime folder, then writes "<pid>.proc". A process-wide flag allows one registration at a
 * time. A failure clears the flag, and so does destroying the registration, which removes the
 * record before closing the listener.
 */
#include "process_socket_server.h"
#include "standin/process/registry.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace standin {

// Defined with the record reader, so the keys written here are the ones read back.
std::string FormatRecord(const ProcessRecord& record);

namespace {

// Set for as long as a registration exists in this process.
std::atomic<bool> g_registered { false };

std::string OwnExecutable()
{
    std::error_code ec;
    // Empty when the link cannot be read.
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : path.string();
}

bool HasLineBreak(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

// A record is replaced only by a complete new file: write a temporary, flush, rename.
void WriteAtomically(const std::filesystem::path& path, const std::string& text)
{
    auto temporary = path;
    temporary += ".tmp";
    // Created with mode 0600. The temporary sits next to the target, so rename stays within one
    // folder.
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), "create " + temporary.string());
    // fsync before rename, so the file that appears under the final name is complete on disk.
    bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size()) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    // On any failure the temporary is removed and the target keeps its previous content.
    if (!ok || ::rename(temporary.c_str(), path.c_str()) != 0) {
        int error = errno;
        ::unlink(temporary.c_str());
        throw std::system_error(error, std::generic_category(), "write " + path.string());
    }
}

}

std::unique_ptr<ProcessRegistration> RegisterProcess(const std::string& name, OSType signature,
                                                     const std::string& bundle_id)
{
    // Records are line-based, so a line break in a value would inject extra fields.
    if (name.empty() || name.size() > 255 || HasLineBreak(name) || HasLineBreak(bundle_id))
        throw std::invalid_argument("bad process name or bundle identifier");
    // exchange sets the flag and reports whether it was set, so two concurrent callers cannot both
    // pass.
    if (g_registered.exchange(true))
        throw std::logic_error("this process is registered already");
    try {
        auto dir = RuntimeDir();
        std::unique_ptr<ProcessRegistration> registration(new ProcessRegistration);
        auto& record = registration->m_record;
        record.name = name;
        record.signature = signature;
        record.bundle_id = bundle_id;
        record.executable = OwnExecutable();
        record.pid = ::getpid();
        record.socket = dir / (std::to_string(record.pid) + ".sock");
        // The listener exists before the record is written, so a record on disk always names a
        // socket that is already bound.
        registration->m_server = std::make_unique<ProcessSocketServer>(record.socket, RunLoop::Main());
        registration->m_record_path = dir / (std::to_string(record.pid) + ".proc");
        WriteAtomically(registration->m_record_path, FormatRecord(record));
        return registration;
    } catch (...) {
        // Frees the flag so a later call can retry.
        g_registered = false;
        throw;
    }
}

ProcessRegistration::~ProcessRegistration()
{
    // The record goes first, so listers stop finding the process before its socket closes.
    if (!m_record_path.empty())
        ::unlink(m_record_path.c_str());
    m_server.reset();
    g_registered = false;
}

}
