#pragma once
// A test switch: the next write of a file into a named folder fails, as a full disk or a refused
// permission would make it (tests run as root, so permissions cannot). Honoured by every stand-in
// call that writes a file.

#include <string>

namespace standin {

// Makes the next file write into `folder` (the folder itself, not its sub-folders) fail once.
void FailNextWriteInto(const std::string& folder);
// The same, after `passing` writes into the folder went through: each write of a save fails in turn.
void FailWriteIntoAfter(const std::string& folder, unsigned passing);
// Forgets every armed failure.
void ClearWriteFailures();
// True, once, when a failure is armed for the folder that holds `path`; the writer then fails.
[[nodiscard]] bool TakeWriteFailure(const std::string& path);

}
