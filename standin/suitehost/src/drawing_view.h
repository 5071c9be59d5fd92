#pragma once
// The drawing application's document window, beside its model (drawing_model.cpp).

namespace standin::suitehost::detail {

// Invalidates the document area; the toolkit redraws it and reports the refresh.
void RedrawDrawingDocument();
void TearDownDrawingWindow();

}
