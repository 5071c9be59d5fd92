#include "CorvantCocoaUtils.h"

#include <standin/files.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::string GetCorvantLogFullPath(std::string& fileName)
{
    CFStringRef folder = GetStandardFolderFullPath(kLogsFolderType, kUserDomain);
    if (!folder)
        folder = StringByExpandingTildeInPath(CFSTR("~"));
    std::string path = standin::cf::ToUtf8(folder) + fileName;
    // Made here so that the log has its mode from the first run on, before the tracer opens it.
    int created = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (created >= 0)
        close(created);
    chmod(path.c_str(), 0644);
    return path;
}
