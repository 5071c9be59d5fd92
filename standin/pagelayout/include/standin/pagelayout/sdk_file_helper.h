#pragma once
// A path string and what the host knows about it: its parent folder and its form.

#include "standin/pagelayout/pmstring.h"

inline constexpr char kDirectorySeparator = '/';

class SDKFileHelper {
public:
    explicit SDKFileHelper(const PMString& path) : m_path(path) { }
    const PMString& GetPath() const { return m_path; }
    // Tested in this order: a slash path, a colon path, a backslash path.
    bool IsUnixPath() const;
    bool IsMacPath() const;
    bool IsWindowsPath() const;
    // The text before the last separator of the path's form; empty for a plain name.
    PMString GetParentPath() const;

private:
    char Separator() const;
    PMString m_path;
};
