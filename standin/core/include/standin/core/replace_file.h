#pragma once
// Replacing a file only by a complete new one: the one way every save in the system writes.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace standin {

// A complete new content written and flushed beside its target, not yet in its place: a save of
// several files writes all of them before any replaces its target, so that a failure leaves every
// target as it was. The temporary goes with the object unless it was put in place.
class StagedFile {
public:
    StagedFile(StagedFile&& other) noexcept;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;
    StagedFile& operator=(StagedFile&&) = delete;
    ~StagedFile();
    // Renames the temporary over the target (a link there is replaced, not followed) and only then
    // gives it its mode; false when it could not be renamed (the target then stays as it was) or
    // given its mode.
    [[nodiscard]] bool PutInPlace();
    // Closes the temporary and so gives up its lock: a save that stages more files than a process
    // may hold open. Only a clean-up of leftovers in the same folder could then take it, and
    // putting it in place would fail, leaving the target as it was.
    void LetGo();

    const std::string& Target() const { return target_; }
    // Empty once put in place.
    const std::string& Temporary() const { return temporary_; }
    // What the new file is: the temporary, and the target once put.
    dev_t Device() const { return device_; }
    ino_t Inode() const { return inode_; }

private:
    friend std::optional<StagedFile> StageFileContent(const std::string&, std::string_view, mode_t);
    StagedFile(std::string target, std::string temporary, int fd, mode_t mode);

    std::string target_;
    std::string temporary_;
    // Held open, and so locked, until the temporary is in place or gone, or let go; -1 then.
    int fd_;
    mode_t mode_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

// Writes `content` to a temporary beside `path` as ReplaceFileContent does, without putting it in
// place; a link at `path` is not followed. Nothing when the target is there and is neither a
// regular file nor a link (a folder), or the temporary cannot be written whole.
[[nodiscard]] std::optional<StagedFile> StageFileContent(
    const std::string& path, std::string_view content, mode_t new_file_mode = 0666);

// Writes `content` to a temporary file beside `path` ("~<name>.<number>.tmp"), created 0600 before
// anything is written, flushed, renamed over the target and only then given the target's mode (a
// new file: `new_file_mode` less the umask); the old file stays whole on every failure before the
// rename. A symbolic
// link is followed: the file it names is replaced. Before writing, temporaries of the same name
// pattern that an earlier save of this file left behind (killed mid-write: regular files of this
// user that no save is writing) are removed: a folder is listed for them once per process, the
// first time a save writes there, not on every save.
[[nodiscard]] bool ReplaceFileContent(const std::string& path, std::string_view content, mode_t new_file_mode = 0666);

// The longest name, in bytes, of a file in `folder` that ReplaceFileContent can write: its
// temporary's name is longer and must fit the file system too. A folder not made yet answers for
// the nearest one above it.
[[nodiscard]] std::size_t LongestReplaceableName(const std::string& folder);

// The leftovers of interrupted saves of `target` that ReplaceFileContent would remove.
[[nodiscard]] bool IsSaveTemporaryOf(const std::string& target_name, const std::string& name);
// The same, of any target.
[[nodiscard]] bool IsSaveTemporary(const std::string& name);
// Removes from `folder` every such leftover that no running save holds (this user's regular files).
void RemoveStaleSaveTemporaries(const std::string& folder);

}
