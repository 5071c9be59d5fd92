#include "CorvantCocoaUtils.h"

#include <standin/core/read_file.h>
#include <standin/files.h>

#include <fcntl.h>
#include <sys/stat.h>

std::string GetCorvantLogFullPath(std::string& fileName)
{
    CFStringRef folder = GetStandardFolderFullPath(kLogsFolderType, kUserDomain);
    if (!folder)
        folder = StringByExpandingTildeInPath(CFSTR("~"));
    std::string path = standin::cf::ToUtf8(folder) + fileName;
    // Made here so that the log has its mode from the first run on, before the tracer opens it;
    // opened as every user file is, so a named pipe or a link to another file in its place is
    // left alone (the tracer then refuses it and traces to standard error).
    const standin::UserFile log(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW, 0644);
    if (log.ok())
        fchmod(log.fd(), 0644);
    return path;
}
