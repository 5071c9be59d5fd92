#pragma once
// Names on disk that text cannot carry.

#include "standin/ppx.h"

namespace orbimenu {

// Whether the item's name (or its whole path), as its bytes on disk, is UTF-8. A name that is not
// cannot be shown or named again through text without naming another item.
bool HasUtf8Name(const PPx::FSObject& object);
bool HasUtf8Path(const PPx::FSObject& object);

}
