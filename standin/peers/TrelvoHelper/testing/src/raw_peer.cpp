/*
 * RawPeer connects a Unix stream socket to "PID.sock" in the runtime directory, writes raw bytes
 * and watches for the helper to hang up. The free functions build control frames, write a process
 * record file, and read a process's CPU time, memory and open descriptor count from /proc.
 */
#include "trelvo_helper/raw_peer.h"

#include "ControlWire.h"
#include "standin/process/registry.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <system_error>
#include <unistd.h>

namespace trelvo_helper::testing {

RawPeer::RawPeer(pid_t pid)
{
    auto path = (standin::RuntimeDir() / (std::to_string(pid) + ".sock")).string();
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // sun_path must hold the path plus its terminating null, hence the >= test and the copy of
    // size()+1 bytes.
    if (path.size() >= sizeof address.sun_path)
        throw std::system_error(ENAMETOOLONG, std::generic_category(), path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        throw std::system_error(errno, std::generic_category(), "socket");
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // errno is saved before close, which may overwrite it.
        int error = errno;
        ::close(m_fd);
        throw std::system_error(error, std::generic_category(), "connect " + path);
    }
}

RawPeer::~RawPeer() { ::close(m_fd); }

bool RawPeer::Write(const standin::Bytes& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE, and short
        // sends loop until every byte is out.
        ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

bool RawPeer::ClosedByHelper(double seconds) const
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        pollfd p { m_fd, POLLRDHUP, 0 };
        // The remaining time is worked out again on each pass, so a retry after EINTR waits only
        // what is left. A negative remainder becomes a poll that does not wait.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        int ready = ::poll(&p, 1, int(std::max<long long>(0, left.count())));
        // POLLRDHUP reports the helper shutting down its writing side, and POLLHUP and POLLERR
        // also count as closed.
        if (ready > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)))
            return true;
        if (ready == 0 || (ready < 0 && errno != EINTR))
            return false;
    }
}

standin::Bytes ControlFrame(const std::vector<std::string>& words)
{
    return standin::EncodeFrame({ kControlFrame, EncodeCommand(words) });
}

void WriteProcessRecord(pid_t pid, const std::string& name, const std::string& socket, std::size_t padding)
{
    auto path = standin::RuntimeDir() / (std::to_string(pid) + ".proc");
    {
        std::ofstream out(path, std::ios::trunc);
        out << "name=" << name << "\nsignature=0\nbundle=\nexecutable=\npid=" << pid << "\nsocket=" << socket << "\n";
        if (!out)
            throw std::system_error(errno, std::generic_category(), "write " + path.string());
    }
    // Padding extends the file with zero bytes after the record text.
    if (padding)
        std::filesystem::resize_file(path, std::filesystem::file_size(path) + padding);
}

ProcessUsage UsageOf(pid_t pid)
{
    ProcessUsage usage;
    const std::string proc = "/proc/" + std::to_string(pid);
    std::ifstream stat(proc + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // Fields after the command name, which may hold spaces: state is field 3, utime 14, stime 15.
    auto close = text.rfind(')');
    if (close != std::string::npos) {
        // close + 2 skips the ')' and the space after it, so the first field read is the state,
        // field 3.
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        unsigned long long utime = 0, stime = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14)
                utime = std::stoull(field);
            if (i == 15)
                stime = std::stoull(field);
        }
        // Clock ticks become seconds: 250 ticks at 100 per second gives 2.5.
        usage.cpu_seconds = double(utime + stime) / double(sysconf(_SC_CLK_TCK));
    }
    std::ifstream status(proc + "/status");
    std::string line;
    while (std::getline(status, line)) {
        std::size_t kib = 0;
        // Kilobyte lines become bytes: "VmRSS: 2048 kB" gives 2097152. If the file is missing, the
        // fields stay as they were.
        if (std::sscanf(line.c_str(), "VmRSS: %zu kB", &kib) == 1)
            usage.rss_bytes = kib * 1024;
        else if (std::sscanf(line.c_str(), "VmHWM: %zu kB", &kib) == 1)
            usage.peak_rss_bytes = kib * 1024;
    }
    return usage;
}

std::size_t OpenDescriptors(pid_t pid)
{
    std::size_t count = 0;
    std::error_code ec;
    // Errors end the count without throwing, so a process that has gone away gives the count so
    // far, possibly 0.
    for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        ++count;
    return count;
}

}
