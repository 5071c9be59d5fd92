/*
 * Chooses the per-user runtime folder and checks it before any record or socket is placed there.
 * An override variable comes first, then XDG_RUNTIME_DIR, then a /tmp name carrying the uid. The
 * folder is created with mode 0700 if missing. It must be a real folder owned by this user that no
 * one else can write to, or RuntimeDirError is thrown.
 */
#include "standin/process/registry.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace standin {

std::filesystem::path RuntimeDirPath()
{
    if (const char* dir = std::getenv("TRELVO_STANDIN_DIR"); dir && *dir)
        return dir;
    if (const char* xdg = std::getenv("XDG_RUNTIME_DIR"); xdg && *xdg)
        return std::filesystem::path(xdg) / "trelvo-standin";
    // The uid in the name keeps users in a shared /tmp apart.
    return "/tmp/trelvo-standin-" + std::to_string(getuid());
}

std::filesystem::path RuntimeDir()
{
    auto path = RuntimeDirPath();
    // An existing path is accepted here and checked below.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        throw RuntimeDirError("runtime folder " + path.string() + " cannot be created: " + std::strerror(errno));
    struct stat st {};
    // lstat reports a symlink as a link, not a folder, so a link at the path is refused.
    if (lstat(path.c_str(), &st) != 0)
        throw RuntimeDirError("runtime folder " + path.string() + " cannot be read: " + std::strerror(errno));
    if (!S_ISDIR(st.st_mode))
        throw RuntimeDirError("runtime folder " + path.string() + " is not a folder");
    if (st.st_uid != getuid())
        throw RuntimeDirError("runtime folder " + path.string() + " is owned by another user (uid "
                              + std::to_string(st.st_uid) + ")");
    // Group or other write access would let another user replace records or sockets.
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        throw RuntimeDirError("runtime folder " + path.string() + " is writable by other users");
    return path;
}

}
