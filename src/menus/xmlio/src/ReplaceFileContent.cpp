#include "menus/XMLLoadSave.h"

#include "standin/core/read_file.h"
#include "standin/core/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qvx::detail {

namespace {

// Whether the regular file at `path` holds exactly `content`; anything else (a missing file, a
// folder, a FIFO, a failed read) is "no", so that the save goes ahead and reports it.
bool HoldsExactly(const std::string& path, const std::string& content)
{
    const standin::UserFile file(path, O_RDONLY);
    if (!file.ok())
        return false;
    const int fd = file.fd();
    struct stat st {};
    bool same = ::fstat(fd, &st) == 0 && std::size_t(st.st_size) == content.size();
    char buffer[16384];
    for (std::size_t at = 0; same && at < content.size();) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count <= 0 || std::size_t(count) > content.size() - at
            || content.compare(at, std::size_t(count), buffer, std::size_t(count)) != 0)
            same = false;
        else
            at += std::size_t(count);
    }
    return same;
}

}

// A save that would write the bytes the file already holds leaves it alone, so that its
// modification time keeps telling when the user last changed it. The temporary's name begins with
// "~", so a menu-set folder never takes one left by an interrupted save for a menu; the next save
// of the same file removes it.
bool ReplaceFileContent(const std::string& path, const std::string& content)
{
    if (HoldsExactly(path, content))
        return true;
    return standin::ReplaceFileContent(path, content);
}

}
