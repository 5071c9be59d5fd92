#pragma once
// The document view's life with the document window (windows.cpp).

#include "standin/toolkit/types.h"

namespace standin::suitehost::detail {

void SetUpDocumentView(WindowRef document);
void TearDownDocumentView();

}
