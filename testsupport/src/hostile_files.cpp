#include "testsupport/hostile_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>

namespace trelvo::test {

bool ReturnsDespiteNamedPipe(const std::filesystem::path& path, const std::function<void()>& call,
    std::chrono::milliseconds most)
{
    std::filesystem::create_directories(path.parent_path());
    if (::mkfifo(path.c_str(), 0600) != 0)
        throw std::runtime_error("mkfifo " + path.string() + " failed");
    std::promise<void> done;
    std::shared_future<void> returned = done.get_future().share();
    bool inTime = true;
    // The call runs here (it may need the main thread); a watchdog lets a blocked open go.
    std::thread watchdog([&] {
        if (returned.wait_for(most) == std::future_status::ready)
            return;
        inTime = false;
        while (returned.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
            // Whichever end the call waits for: a reader is let go by a writer, a writer by a reader.
            for (int flags : { O_WRONLY | O_NONBLOCK, O_RDONLY | O_NONBLOCK }) {
                const int fd = ::open(path.c_str(), flags);
                if (fd >= 0)
                    ::close(fd);
            }
        }
    });
    call();
    done.set_value();
    watchdog.join();
    return inTime;
}

void WriteSparseFile(const std::filesystem::path& path, std::uintmax_t size, const std::string& head)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << head;
    std::filesystem::resize_file(path, size);
}

}
