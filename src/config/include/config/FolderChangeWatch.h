#pragma once
// Tells which names in a few folders were written, made, renamed or removed since it was last asked,
// so that a save can look only at those instead of every file's status.

#include <functional>
#include <string>

class FolderChangeWatch {
public:
    FolderChangeWatch();
    FolderChangeWatch(const FolderChangeWatch&) = delete;
    FolderChangeWatch& operator=(const FolderChangeWatch&) = delete;
    ~FolderChangeWatch();

    // The watch of the folder at `folder` itself (a link is not followed); -1 when it cannot be
    // watched. Watching one folder twice gives the same number.
    int Watch(const std::string& folder);
    void Unwatch(int watch);

    struct Change {
        int watch = -1;       // -1 with `lostAll`: the system dropped changes, of any folder
        std::string name;     // empty when the change is to the folder itself
        bool lostAll = false; // the folder itself went or moved, or changes were dropped
    };
    // Hands every change seen since the last call to `seen`, without waiting.
    void Collect(const std::function<void(const Change&)>& seen);

private:
    int mFd;
};
