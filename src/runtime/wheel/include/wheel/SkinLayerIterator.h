#pragma once
// The walk over the drawn rings and their layers, from the top of the drawing down, that the
// control's pixel test follows. Iterators live on the stack.

#include "IconUtils.h"

class SkinLayerIterator {
public:
    // Steps to the next ring; whether the test should look at it.
    virtual bool TestNextLevel() = 0;
    virtual bool LevelsLeftToIterate() const = 0;
    virtual bool LayersLeftToIterate() const = 0;
    // Steps to the next layer: the image that stands for it in hit testing and its rectangle in
    // view coordinates; null when it has none.
    virtual const ImageToken* GetNextLayerImage(CGRect& rect) = 0;

protected:
    ~SkinLayerIterator() = default;
};
