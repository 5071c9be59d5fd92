#pragma once
// What the image editor's document window shows: a fixed picture with a labelled grid, so that a
// snapshot tells where the view was scrolled to and how far it was zoomed.

#include "standin/graphics.h"

namespace standin::suitehost::detail {

// Paints the document area `area` (in the context's flipped coordinates): the picture at `zoom`
// percent, scrolled by `across` and `down` pixels (as far as what does not fit allows).
void DrawDocumentPicture(CGContextRef context, CGRect area, double zoom, double across, double down);

}
