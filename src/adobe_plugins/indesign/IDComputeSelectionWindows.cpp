// The stored selections of layout windows as windows open and close.
#include "IDComputeSelectionUtils.h"

#include "IDDocHelper.h"
#include "IDPageItems.h"

#include <string>

namespace qvx {

namespace {

// Builds a numbered window's key from the document id, the separator and the number. For example,
// docId "b.indd" and 3 give "b.indd:3".
PMString WindowKey(const PMString& docId, long number)
{
    PMString key(docId);
    key.Append(IDDocHelper::kWindowTitleSeparator);
    key.Append(PMString(std::to_string(number)));
    return key;
}

}

// Moves the selection stored under `from` to `to`, replacing whatever `to` held. When `from` holds
// nothing, `to` is erased instead, so an entry left under `to` does not outlive the shift.
void IDComputeSelectionUtils::moveEntry(const PMString& from, const PMString& to)
{
    const auto it = _selItems.find(from);
    if (it == _selItems.end()) {
        _selItems.erase(to);
        return;
    }
    // The list is copied out before the erase because erasing destroys the value that `it` points
    // at.
    UIDList items = it->second;
    _selItems.erase(it);
    _selItems.insert_or_assign(to, items);
}

// When a window opens, every stored entry is shifted up by one number so that each selection stays
// with its window. With two windows, the plain docId entry of the first window becomes ":2".
void IDComputeSelectionUtils::documentWindowOpening(const PMString& docId, IDocument* document)
{
    if (!document) {
        Utils<ILayoutUIUtils> layoutUtils;
        document = layoutUtils ? layoutUtils->GetFrontDocument() : nullptr;
    }
    const long n = IDDocHelper(document).windowCount();
    if (n == 2) {
        moveEntry(docId, WindowKey(docId, 2));
    } else if (n > 2) {
        // The loop walks down from n so that each key is moved before anything is written into it.
        // For example, n=3 moves ":2"→":3", then ":1"→":2".
        for (long i = n; i >= 2; --i)
            moveEntry(WindowKey(docId, i - 1), WindowKey(docId, i));
    }
}

void IDComputeSelectionUtils::documentWindowClosing(long windowNumber, IDocument* document)
{
    // -1 stands for no window.
    if (!document || windowNumber == -1)
        return;
    const IDDocHelper helper(document);
    const PMString docId = helper.docId();
    const long n = helper.windowCount();
    // Window 0 is stored under the plain docId; numbered windows use the ":n" keys.
    _selItems.erase(windowNumber == 0 ? docId : WindowKey(docId, windowNumber));
    if (n > 1) {
        // When window 2 of two closes, window 1 remains and its entry goes back to the plain
        // docId.
        if (n == 2 && windowNumber == 2) {
            moveEntry(WindowKey(docId, 1), docId);
        } else {
            // Every entry above the closed window drops by one number. When two windows remain,
            // the surviving entry goes to the plain docId instead.
            for (long i = windowNumber; i <= n - 1; ++i)
                moveEntry(WindowKey(docId, i + 1), n == 2 ? docId : WindowKey(docId, i));
        }
    } else {
        // The document's last window: a title ending in digits leaves the plain entry behind
        // otherwise, holding a database that is about to go.
        IDataBase* db = ::GetDataBase(document);
        std::erase_if(_selItems, [db](const auto& entry) { return entry.second.GetDataBase() == db; });
    }
    // With two windows one will remain, so the current window becomes the plain docId; otherwise
    // it becomes the front window's id. The geometry tool is always offered and the text tool only
    // when the current items hold text.
    _currWindowId = n == 2 ? docId : helper.frontWindowId();
    _toolIdsAvailableToSelection.clear();
    addAvailableToolId(kCorvantIDGeometryTool);
    if (trl::IDPageItems(currentItems()).containTextObjects())
        addAvailableToolId(kCorvantIDTextTool);
    _navUserFlow = kSelectingAnotherObject;
}

void IDComputeSelectionUtils::documentClosing(IDocument* document)
{
    if (!document)
        return;
    IDataBase* db = ::GetDataBase(document);
    // Every selection in the closing document's database is dropped, whatever key it is stored
    // under.
    std::erase_if(_selItems, [db](const auto& entry) { return entry.second.GetDataBase() == db; });
    const PMString docId = IDDocHelper(document).docId();
    PMString ownWindow(docId);
    ownWindow.Append(IDDocHelper::kWindowTitleSeparator);
    // A rfind at position 0 is a prefix test: it matches the document's own "docId:" window keys.
    if (_currWindowId == docId || _currWindowId.Text().rfind(ownWindow.Text(), 0) == 0) {
        _selItems.erase(_currWindowId);
        _currWindowId = PMString();
        _toolIdsAvailableToSelection.clear();
    }
}

}
