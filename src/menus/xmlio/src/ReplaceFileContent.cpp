#include "menus/XMLLoadSave.h"

#include "standin/core/replace_file.h"

namespace qvx::detail {

// The temporary's name begins with "~", so a menu-set folder never takes one left by an
// interrupted save for a menu; the next save of the same file removes it.
bool ReplaceFileContent(const std::string& path, const std::string& content)
{
    return standin::ReplaceFileContent(path, content);
}

}
