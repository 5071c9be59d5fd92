/*
 * Derives text ids for a document and its front layout window. The constructor resolves a null
 * document to the front document and keeps its database and UIDRef, so every later call works from
 * those two. docId prefers either file path of the database, then the document's name, then
 * "Untitled-1". frontWindowId joins the folder part of that id with the front window's title
 * stripped of its zoom part. getWindowNumber reads the digits at the end of such a title.
 */
#include "IDDocHelper.h"

#include "QvxSDKFileHelper.h"

#include <limits>

namespace qvx {

const char* const IDDocHelper::kDefaultDocName = "Untitled-1";
const char* const IDDocHelper::kWindowTitleSeparator = ":";

IDDocHelper::IDDocHelper(IDocument* document)
{
    if (!document) {
        Utils<ILayoutUIUtils> layout;
        if (layout)
            document = layout->GetFrontDocument();
    }
    if (document) {
        _db = ::GetDataBase(document);
        _docRef = ::GetUIDRef(document);
    }
}

PMString IDDocHelper::docId() const
{
    PMString id(kDefaultDocName);
    if (!_db)
        return id;
    PMString path;
    // A saved document is identified by its path. Only when neither path is available does the
    // name, or the default, apply.
    if (_db->GetSysFile(path) || _db->GetSecondFile(path))
        return path;
    InterfacePtr<IDocument> document(_docRef);
    if (document)
        document->GetName(id);
    return id;
}

PMString IDDocHelper::frontWindowId() const
{
    PMString id = docId();
    if (!_db)
        return id;
    Utils<IWindowUtils> windows;
    if (!windows)
        return id;
    InterfacePtr<IWindow> front(windows->QueryFrontWindow(_db, IWindowUtils::kLayoutWindow));
    if (!front)
        return id;
    // The folder part of the id with its separator, followed by the trimmed title. For a plain
    // name the folder part is empty, so the result is the bare title.
    PMString result = removeLastElementFromPath(id);
    result.Append(reformatWindowTitle(front->GetTitle()));
    return result;
}

int32 IDDocHelper::windowCount() const
{
    InterfacePtr<IWindowList> list(_docRef);
    return list ? list->GetWindowCount() : 0;
}

PMString IDDocHelper::removeLastElementFromPath(const PMString& path)
{
    // The id is rejected as a path only when it fits none of the three path styles.
    const QvxSDKFileHelper file(path);
    // A plain name has no folder: its identifiers carry no separator either.
    if (!file.IsUnixPath() && !file.IsMacPath() && !file.IsWindowsPath())
        return PMString();
    PMString result = file.GetParentPath();
    result.Append(file.pathSeparator());
    return result;
}

// Reads the digits at the end of the cleaned title: "b.indd:12" gives 12, and a title without
// trailing digits gives 0. Larger numbers saturate at the int32 maximum.
int32 IDDocHelper::getWindowNumber(IWindow* window)
{
    if (!window)
        return -2;
    const std::string title = reformatWindowTitle(window->GetTitle()).Text();
    // `first` moves back to the first of the trailing digits.
    std::size_t first = title.size();
    while (first > 0 && title[first - 1] >= '0' && title[first - 1] <= '9')
        --first;
    std::int64_t number = 0;
    for (std::size_t i = first; i < title.size(); ++i) {
        number = number * 10 + (title[i] - '0');
        // The check runs on a 64-bit total, so the value is tested before it could wrap.
        if (number > std::numeric_limits<int32>::max())
            return std::numeric_limits<int32>::max();
    }
    return int32(number);
}

// Drops everything from the last '@' on, plus the spaces before it. " b.indd @ 50% " gives
// "b.indd", and "@ 50%" gives an empty string.
PMString IDDocHelper::reformatWindowTitle(const PMString& title)
{
    PMString stripped(title);
    stripped.StripWhiteSpace(PMString::kBoth);
    const int32 at = stripped.LastIndexOfCharacter('@');
    if (at < 0)
        return stripped;
    if (at == 0)
        return PMString();
    int32 end = at - 1;
    // The loop stops at index 0, so the title's first character is kept even when it is a space.
    while (end > 0 && stripped[end] == ' ')
        --end;
    return stripped.Left(end + 1);
}

}
