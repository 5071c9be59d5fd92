#pragma once
// Icons of files named by FSSpec, as older callers name them: the same as the FSRef and path calls
// of standin/icons.h; a spec whose item is missing gives fnfErr.

#include "standin/icons.h"

OSErr GetIconRefFromFile(const FSSpec* file, IconRef* outIcon, SInt16* outLabel);
OSErr RegisterIconRefFromIconFile(OSType creator, OSType iconType, const FSSpec* iconFile, IconRef* outIcon);
