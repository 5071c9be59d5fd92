#pragma once
// The process-wide platform services: integer preferences and command ports, folders and file
// reading, the front process's name, the initial-value event and the no-plug-in alert.

#include "BytesBubble.h"

#include <standin/ppx.h>

#include <string>

namespace qvx {

// The host whose actions palette is wanted: 0 the image editor, 2 the vector-drawing application.
using SupportedAppId = int;

class Platform {
public:
    static constexpr char kPathDelimiter = '/';
    static constexpr wchar_t kPathDelimiterL = L'/';
    static constexpr const char* kPathDelimiterCStr = "/";
    static constexpr const wchar_t* kPathDelimiterCStrL = L"/";

    static Platform& instance();
    virtual ~Platform();

    // The integer preference "Port <default>" of `appId`; missing, not a number or 0: the default.
    // Outside 1-65535: the default, after a line on standard error.
    int GetSocketPort(int defaultPort, const char* appId);
    int GetPrefsFileInteger(const char* key, int defaultValue, const char* appId);

    // Creates the folder `folder` names and refreshes it; with `package` it gets the has-bundle flag.
    void CreateFolder(PPx::FSObject& folder, bool package);
    // Reads `count` bytes (0: the whole file) from `offset` into `buffer`: 0, or -1 when the file
    // cannot be opened. Read errors throw PPx::OSError.
    int readFile(BytesBubble& buffer, const PPx::FSObject& file, SInt64 offset, unsigned long count);
    unsigned long fileSize(const PPx::FSObject& file);
    // 0 when no file is at `path` afterwards.
    int deleteFile(const std::string& path);
    PPx::FSObject getActionsPaletteFile(SupportedAppId host);

    std::string getFrontProcessName();
    OSStatus launchApp(const char* posixPath);
    void beep(short duration);
    OSErr openNoPluginFBAAlert(int port);
    // Posts 'TrLe'/1 with 'triv' = value to the main queue; any failure is returned.
    OSStatus SetInitialAttributeValue(int value);
    PPx::CFString GetUUIDString();

private:
    Platform() = default;
};

}
