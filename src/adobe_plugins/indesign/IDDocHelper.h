#pragma once
// Text identifiers of a document and of its front window, and window numbers read from titles.

#include "standin/pagelayout.h"

namespace qvx {

class IDDocHelper {
public:
    // A null document stands for the front document.
    explicit IDDocHelper(IDocument* document = nullptr);
    virtual ~IDDocHelper() = default;

    static const char* const kDefaultDocName;
    static const char* const kWindowTitleSeparator;

    PMString docId() const;
    PMString frontWindowId() const;
    int32 windowCount() const;

    static PMString removeLastElementFromPath(const PMString& path);
    // -2 for a null window, 0 when the title ends in no digit.
    static int32 getWindowNumber(IWindow* window);
    // The title without its zoom part.
    static PMString reformatWindowTitle(const PMString& title);

private:
    UIDRef _docRef;
    IDataBase* _db = nullptr;
};

}
