#pragma once
// A file-system object named by its parent folder and name: it may exist, be valid but absent
// (its parent exists), or be invalid.

#include <standin/files.h>
#include <standin/ppx/cf_wrappers.h>

#include <string>

namespace PPx {

class FSObject {
public:
    FSObject() = default;
    explicit FSObject(const FSRef& ref);
    // An item of a folder, existing or not.
    FSObject(const FSRef& parent, CFStringRef name);
    FSObject(const FSObject& parent, CFStringRef name);
    explicit FSObject(CFURLRef url);
    // A POSIX path (ours).
    explicit FSObject(const std::string& posixPath);

    bool IsValid() const { return m_valid; }
    bool Exists() const;
    bool IsFolder() const;
    void Invalidate();
    // Re-reads the object from disk (after it was created or removed).
    void Update();

    // Throws OSError fnfErr when the object does not exist.
    FSRef UseRef() const;
    void GetFSRef(FSRef& ref) const { ref = UseRef(); }
    FSObject GetParent() const;
    CFString GetName() const;
    CFString GetPath() const;
    CFURL GetURL() const;
    std::string GetPOSIXPath() const { return m_path; }

    // Same parent and name.
    bool operator==(const FSObject& other) const;
    bool operator!=(const FSObject& other) const { return !(*this == other); }

private:
    bool m_valid = false;
    std::string m_path;
};

class Folder {
public:
    // Creates the folder an object names; with replace false an existing item is the logic error
    // "Folder exists and inReplace is false", with replace true it is removed first.
    static void CreateOnDisk(FSObject& folder, bool replace);
};

}
