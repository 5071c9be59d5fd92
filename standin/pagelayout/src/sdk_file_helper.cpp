/*
 * Classifies a stored path by the separator it contains and derives its parent path by cutting at
 * the last separator.
 */
#include "standin/pagelayout/sdk_file_helper.h"

bool SDKFileHelper::IsUnixPath() const { return m_path.Text().find('/') != std::string::npos; }
bool SDKFileHelper::IsMacPath() const { return m_path.Text().find(':') != std::string::npos; }
bool SDKFileHelper::IsWindowsPath() const { return m_path.Text().find('\\') != std::string::npos; }

// Checked in the order '/', ':', '\\', so "a:b/c" counts as '/'; 0 means no separator was found.
char SDKFileHelper::Separator() const
{
    if (IsUnixPath())
        return '/';
    if (IsMacPath())
        return ':';
    if (IsWindowsPath())
        return '\\';
    return 0;
}

PMString SDKFileHelper::GetParentPath() const
{
    const char separator = Separator();
    // A path with no separator gives an empty string; otherwise the path is cut at the index of
    // its last separator.
    if (separator == 0)
        return PMString();
    return m_path.Left(m_path.LastIndexOfCharacter(separator));
}
