#pragma once
// The watcher's kernel-event registrations and its trace lines.

#include <string>

namespace kev {

// Add and enable, NOTE_DELETE.
bool WatchForDeletion(int kq, int fd);
// Add and clear, NOTE_WRITE and NOTE_ATTRIB.
bool WatchForModification(int kq, int fd);
void StopWatching(int kq, int fd);

// Section 16, level 20 unless told.
void Trace(const std::string& text, short level = 20);

// The part of `path` before its last "/" (all of it when there is none).
std::string FolderOf(const char* path);

}
