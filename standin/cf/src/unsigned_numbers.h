#pragma once
// Integers above the signed 64-bit range, as property lists written elsewhere hold them: kept as
// read so that a file is written back with the number it had.

#include <standin/cf/base.h>

namespace standin::cf {

// Only for values above the signed 64-bit maximum; smaller ones are plain signed numbers.
CFNumberRef CreateUnsigned64Number(UInt64 value);
// True, with the value, for a number made by CreateUnsigned64Number.
bool GetUnsigned64(CFNumberRef number, UInt64& value);

}
