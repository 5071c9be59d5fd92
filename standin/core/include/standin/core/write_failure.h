#pragma once
// Test switches: the next write of a file into a named folder fails, as a full disk or a refused
// permission would make it (tests run as root, so permissions cannot), or the next put of a written
// file in its place fails, as a mount held over the target or a read-only remount would make it.
// Honoured by every stand-in call that writes or puts a file.

#include <string>

namespace standin {

// Makes the next file write into `folder` (the folder itself, not its sub-folders) fail once.
void FailNextWriteInto(const std::string& folder);
// The same, after `passing` writes into the folder went through: each write of a save fails in turn.
void FailWriteIntoAfter(const std::string& folder, unsigned passing);
// The same for putting a written file in its place: each put of a save fails in turn.
void FailPutIntoAfter(const std::string& folder, unsigned passing);
// Forgets every armed failure, of writes and of puts.
void ClearWriteFailures();
// True, once, when a failure is armed for the folder that holds `path`; the writer then fails.
[[nodiscard]] bool TakeWriteFailure(const std::string& path);
// The same for a put of the file at `path`.
[[nodiscard]] bool TakePutFailure(const std::string& path);

}
