#pragma once
// Formats read from a strings table are used only when they cannot read more arguments than are
// passed, or any argument as something it is not.

#include <standin/cf.h>

// Whether `format` has no conversion but "%@" and "%%", and at most `objects` "%@".
bool IsObjectFormat(CFStringRef format, int objects);
