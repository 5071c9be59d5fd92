#include "standin/core/folder_commit.h"

#include "standin/core/descriptor.h"
#include "standin/core/read_file.h"
#include "standin/core/save_steps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

namespace standin {
namespace {

constexpr const char* kSaving = ".~saving";
constexpr const char* kSaved = ".~saved";
constexpr const char* kRecord = "record";
constexpr std::string_view kRecordHeader = "trelvo folder commit 1\n";
// A record names each file of the folder a few times: far beyond any folder the system saves.
constexpr std::size_t kMostRecordBytes = std::size_t(64) << 20;

// A folder opened at `at`, never through a link; -1 when it cannot be.
int OpenFolderAt(int at, const char* name) { return ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); }

struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Identity&) const = default;
};

std::optional<Identity> IdentityAt(int folder, const std::string& name)
{
    struct stat status {};
    if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return Identity { status.st_dev, status.st_ino };
}

bool ExistsAt(int folder, const std::string& name) { return IdentityAt(folder, name).has_value(); }

// One step of a commit. The old file of a put, and a file removed, are kept in the bookkeeping
// folder under the step's number.
struct Step {
    bool put = false;
    std::string name;
    // A put's: its temporary, whether a file stood in its place, and what the new file is.
    std::string temporary;
    bool replaces = false;
    Identity written;
};

std::string KeptName(std::size_t step) { return std::to_string(step); }

// Names the record holds are names in the folder, never a path that leads out of it.
bool IsPlainName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos
        && name.find('\0') == std::string_view::npos;
}

// The record: the header, then per step its fields, each ended by a NUL (names may hold any other
// byte, a line break too).
std::string Encode(const std::vector<Step>& steps)
{
    std::string text(kRecordHeader);
    const auto field = [&text](std::string_view value) {
        text += value;
        text += '\0';
    };
    for (const Step& step : steps) {
        field(step.put ? "put" : "remove");
        field(step.name);
        if (!step.put)
            continue;
        field(step.temporary);
        field(step.replaces ? "1" : "0");
        field(std::to_string(step.written.device));
        field(std::to_string(step.written.inode));
    }
    return text;
}

std::optional<std::vector<Step>> Decode(std::string_view text)
{
    if (text.substr(0, kRecordHeader.size()) != kRecordHeader)
        return std::nullopt;
    text.remove_prefix(kRecordHeader.size());
    const auto field = [&text]() -> std::optional<std::string_view> {
        const std::size_t end = text.find('\0');
        if (end == std::string_view::npos)
            return std::nullopt;
        const std::string_view value = text.substr(0, end);
        text.remove_prefix(end + 1);
        return value;
    };
    const auto number = [](std::optional<std::string_view> value, auto& out) {
        return value && std::from_chars(value->data(), value->data() + value->size(), out).ptr
            == value->data() + value->size() && !value->empty();
    };
    std::vector<Step> steps;
    while (!text.empty()) {
        const std::optional<std::string_view> kind = field();
        const std::optional<std::string_view> name = field();
        if (!kind || !name || !IsPlainName(*name) || (*kind != "put" && *kind != "remove"))
            return std::nullopt;
        Step step;
        step.put = *kind == "put";
        step.name = std::string(*name);
        if (step.put) {
            const std::optional<std::string_view> temporary = field();
            const std::optional<std::string_view> replaces = field();
            if (!temporary || !IsPlainName(*temporary) || !IsSaveTemporaryOf(step.name, std::string(*temporary))
                || !replaces || (*replaces != "0" && *replaces != "1") || !number(field(), step.written.device)
                || !number(field(), step.written.inode))
                return std::nullopt;
            step.temporary = std::string(*temporary);
            step.replaces = *replaces == "1";
        }
        steps.push_back(std::move(step));
    }
    return steps;
}

// Keeps the file `name` of the folder as `kept` of the bookkeeping: a second name for it, so that
// the name never stands empty, else the file moved there (a file system without hard links).
bool KeepAside(int folder, const std::string& name, int bookkeeping, const std::string& kept)
{
    return ::linkat(folder, name.c_str(), bookkeeping, kept.c_str(), 0) == 0
        || ::renameat(folder, name.c_str(), bookkeeping, kept.c_str()) == 0;
}

// Puts every file that the steps put or removed back as it was, from the last step to the first;
// each step not reached is left alone. False when a file could not be put back.
bool Undo(int folder, int bookkeeping, const std::vector<Step>& steps)
{
    bool whole = true;
    for (std::size_t i = steps.size(); i-- > 0;) {
        const Step& step = steps[i];
        const std::string kept = KeptName(i);
        const std::optional<Identity> old = IdentityAt(bookkeeping, kept);
        if (old) {
            // Kept by a second name and never replaced: the second name goes.
            if (old == IdentityAt(folder, step.name))
                whole = ::unlinkat(bookkeeping, kept.c_str(), 0) == 0 && whole;
            else
                whole = ::renameat(bookkeeping, kept.c_str(), folder, step.name.c_str()) == 0 && whole;
        } else if (step.put && !step.replaces && IdentityAt(folder, step.name) == step.written) {
            whole = ::unlinkat(folder, step.name.c_str(), 0) == 0 && whole;
        }
        if (step.put && ::unlinkat(folder, step.temporary.c_str(), 0) != 0 && errno != ENOENT)
            whole = false;
    }
    ::fsync(folder);
    return whole;
}

void RemoveBookkeeping(const std::filesystem::path& folder, const char* name)
{
    std::error_code ignored;
    std::filesystem::remove_all(folder / name, ignored);
}

// Undoes the steps and, once every file is back, clears the bookkeeping; a file that cannot be put
// back leaves the record for a later try. Whether every file is back.
bool UndoAndClear(const std::filesystem::path& path, int folder, int bookkeeping, const std::vector<Step>& steps)
{
    if (!Undo(folder, bookkeeping, steps))
        return false;
    RemoveBookkeeping(path, kSaving);
    return true;
}

std::string Reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}

FolderCommit::FolderCommit(std::string folder) : folder_(std::move(folder)) { }

void FolderCommit::Put(StagedFile staged) { puts_.push_back(std::move(staged)); }

void FolderCommit::Remove(std::string name) { removals_.push_back(std::move(name)); }

bool FolderCommit::Run(Failure& failure)
{
    const std::filesystem::path path(folder_);
    const auto fail = [&failure](std::string name, std::string why) {
        failure.name = std::move(name);
        failure.why = std::move(why);
        return false;
    };
    if (puts_.size() + removals_.size() == 1) {
        if (!puts_.empty())
            return puts_.front().PutInPlace()
                || fail(std::filesystem::path(puts_.front().Target()).filename(), "cannot put it in its place");
        SaveStep();
        return ::unlink((path / removals_.front()).c_str()) == 0 || errno == ENOENT
            || fail(removals_.front(), Reason("cannot delete it"));
    }
    if (puts_.empty() && removals_.empty())
        return true;

    const Descriptor folder(OpenFolderAt(AT_FDCWD, folder_.c_str()));
    if (folder.get() < 0)
        return fail(".", Reason("cannot open the folder"));
    if (::mkdirat(folder.get(), kSaving, 0700) != 0)
        return fail(kSaving,
            errno == EEXIST ? "an earlier save here was cut short and could not be finished or undone: its record is "
                    "still there"
                            : Reason("cannot make the save's record"));
    const Descriptor bookkeeping(OpenFolderAt(folder.get(), kSaving));
    std::vector<Step> steps;
    for (const StagedFile& staged : puts_) {
        Step step;
        step.put = true;
        step.name = std::filesystem::path(staged.Target()).filename();
        step.temporary = std::filesystem::path(staged.Temporary()).filename();
        step.replaces = ExistsAt(folder.get(), step.name);
        step.written = { staged.Device(), staged.Inode() };
        steps.push_back(std::move(step));
    }
    for (const std::string& name : removals_)
        if (ExistsAt(folder.get(), name))
            steps.push_back(Step { false, name, {}, false, {} });
    const std::string record = Encode(steps);
    // A record that could not be read back could not be undone either: such a commit is not begun.
    if (record.size() > kMostRecordBytes) {
        RemoveBookkeeping(path, kSaving);
        return fail(kSaving, "too many files to save as one: the save's record would be too large to read back");
    }
    if (bookkeeping.get() < 0 || !ReplaceFileContent((path / kSaving / kRecord).string(), record, 0600)) {
        const std::string why = Reason("cannot write the save's record");
        RemoveBookkeeping(path, kSaving);
        return fail(kSaving, why);
    }
    ::fsync(folder.get());

    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        SaveStep();
        bool done = false;
        if (step.put) {
            done = (!step.replaces || KeepAside(folder.get(), step.name, bookkeeping.get(), KeptName(i)))
                && puts_[i].PutInPlace();
        } else {
            done = ::renameat(folder.get(), step.name.c_str(), bookkeeping.get(), KeptName(i).c_str()) == 0;
        }
        if (!done) {
            fail(step.name, step.put ? "cannot put it in its place" : Reason("cannot delete it"));
            failure.undone = UndoAndClear(path, folder.get(), bookkeeping.get(), steps);
            return false;
        }
    }
    // Done: the old files are no longer needed by anyone.
    SaveStep();
    if (::renameat(folder.get(), kSaving, folder.get(), kSaved) != 0) {
        fail(kSaving, Reason("cannot close the save's record"));
        failure.undone = UndoAndClear(path, folder.get(), bookkeeping.get(), steps);
        return false;
    }
    ::fsync(folder.get());
    SaveStep();
    RemoveBookkeeping(path, kSaved);
    return true;
}

InterruptedCommit FinishInterruptedCommit(const std::string& folderPath, std::string* why)
{
    const std::filesystem::path path(folderPath);
    const Descriptor folder(OpenFolderAt(AT_FDCWD, folderPath.c_str()));
    if (folder.get() < 0)
        return InterruptedCommit::kNone;
    const auto left = [why](std::string reason) {
        if (why)
            *why = std::move(reason);
        return InterruptedCommit::kLeft;
    };
    struct stat status {};
    const bool saving = ::fstatat(folder.get(), kSaving, &status, AT_SYMLINK_NOFOLLOW) == 0;
    if (saving && !S_ISDIR(status.st_mode))
        return left(std::string(kSaving) + " is not a folder: it is left as it is");
    if (!saving) {
        if (::fstatat(folder.get(), kSaved, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(status.st_mode))
            return InterruptedCommit::kNone;
        RemoveBookkeeping(path, kSaved);
        return InterruptedCommit::kFinished;
    }
    const Descriptor bookkeeping(OpenFolderAt(folder.get(), kSaving));
    const FileRead record = ReadUserFile((path / kSaving / kRecord).string(), kMostRecordBytes);
    // The record is written whole before the first step, or not at all: without it nothing changed.
    if (record.status == FileRead::Status::kMissing) {
        RemoveBookkeeping(path, kSaving);
        return InterruptedCommit::kNone;
    }
    const std::optional<std::vector<Step>> steps = record.ok() ? Decode(record.bytes) : std::nullopt;
    if (bookkeeping.get() < 0 || !steps)
        return left("its record cannot be read: " + (record.ok() ? std::string("it is damaged") : record.reason));
    if (!UndoAndClear(path, folder.get(), bookkeeping.get(), *steps))
        return left(Reason("a file it put or removed cannot be put back"));
    return InterruptedCommit::kUndone;
}

}
