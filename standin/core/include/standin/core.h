#pragma once
// Core platform vocabulary: fixed-width types, result codes, four-character codes,
// QuickDraw geometry, Pascal strings and ticks.

#include <cstddef>
#include <cstdint>

using UInt8 = std::uint8_t;
using SInt8 = std::int8_t;
using UInt16 = std::uint16_t;
using SInt16 = std::int16_t;
using UInt32 = std::uint32_t;
using SInt32 = std::int32_t;
using UInt64 = std::uint64_t;
using SInt64 = std::int64_t;
using Boolean = unsigned char;
using UniChar = std::uint16_t;
using UniCharCount = unsigned long;
using ByteCount = unsigned long;
using Size = long;
using Ptr = char*;

using OSErr = SInt16;
using OSStatus = SInt32;

using FourCharCode = UInt32;
using OSType = FourCharCode;
using ResType = FourCharCode;
using DescType = FourCharCode;
using AEKeyword = FourCharCode;
using AEEventClass = FourCharCode;
using AEEventID = FourCharCode;

using Str255 = unsigned char[256];
using Str63 = unsigned char[64];
using Str31 = unsigned char[32];
using StringPtr = unsigned char*;
using ConstStringPtr = const unsigned char*;
using ConstStr255Param = const unsigned char*;

using URefCon = void*;
using EventTime = double;

inline constexpr EventTime kEventDurationSecond = 1.0;
inline constexpr EventTime kEventDurationMillisecond = 1.0 / 1000;
inline constexpr EventTime kEventDurationForever = -1.0;
inline constexpr EventTime kEventDurationNoWait = 0.0;

struct ProcessSerialNumber {
    UInt32 highLongOfPSN;
    UInt32 lowLongOfPSN;
};

struct Point {
    SInt16 v;
    SInt16 h;
};

struct Rect {
    SInt16 top;
    SInt16 left;
    SInt16 bottom;
    SInt16 right;
};

enum : OSErr {
    noErr = 0,
    paramErr = -50,
    ioErr = -36,
    fnfErr = -43,
    dupFNErr = -48,
    memFullErr = -108,
    procNotFound = -600,
    appMemFullErr = -604,
};

enum : OSStatus {
    eventNotHandledErr = -9874,
    eventParameterNotFoundErr = -9870,
    eventHandlerAlreadyInstalledErr = -9866,
    eventHotKeyExistsErr = -9878,
    eventHotKeyInvalidErr = -9879,
    errAETimeout = -1712,
    errAEEventNotHandled = -10000,
    errAEDescNotFound = -1701,
    errAECoercionFail = -1700,
    errAEWrongDataType = -1703,
    errAENotAEDesc = -1704,
    kLSApplicationNotFoundErr = -10814,
    errDataBrowserPropertyNotSupported = -4979,
};

// Carbon modifier bits.
enum : UInt32 {
    btnState = 0x0080,
    cmdKey = 0x0100,
    shiftKey = 0x0200,
    alphaLock = 0x0400,
    optionKey = 0x0800,
    controlKey = 0x1000,
};

// Four-character codes are big-endian packed: 'abcd' == 0x61626364.
constexpr FourCharCode FourCC(const char (&text)[5])
{
    return (FourCharCode(UInt8(text[0])) << 24) | (FourCharCode(UInt8(text[1])) << 16)
        | (FourCharCode(UInt8(text[2])) << 8) | FourCharCode(UInt8(text[3]));
}

namespace standin {

// Writes the four characters of `code` plus a terminating NUL into `out`.
void FourCCToText(FourCharCode code, char out[5]);

}

// Pascal strings.
// Copies a C string into a Pascal string buffer of `capacity` bytes (length byte included), truncating.
void CopyCStringToPascal(const char* src, unsigned char* dst, std::size_t capacity = 256);
// Case-insensitive comparison of two Pascal strings; diacritical marks count (Mac Roman letters
// with accents are compared as themselves, only the 26 ASCII letters fold).
Boolean EqualString(ConstStr255Param a, ConstStr255Param b, Boolean caseSensitive, Boolean diacSensitive);

// Ticks are sixtieths of a second since the clock's start.
UInt32 TickCount();
// Blocks for `ticks` (virtual clock: advances it instead) and reports the tick count afterwards.
void Delay(unsigned long ticks, unsigned long* finalTicks);
// The C library's sleep through the same clock (ours): the virtual clock is advanced instead, so a
// test sees a wait of whole seconds without spending it. Returns 0, the seconds left unslept.
unsigned int StandinSleep(unsigned int seconds);

// Beeps are counted, not sounded.
void SysBeep(short duration);

namespace standin {

// The process-wide clock behind ticks, event-loop timers and Delay. Programs run on the real
// (monotonic) clock; a test may switch to a virtual clock that only moves when advanced.
class Clock {
public:
    // Seconds since the clock's origin.
    static double Now();
    // Switching to virtual starts it at the next whole second of the real clock.
    static void UseVirtual(bool on);
    static bool IsVirtual();
    // Moves the virtual clock forward (no effect on the real clock).
    static void Advance(double seconds);
};

inline constexpr double kSecondsPerTick = 1.0 / 60.0;

unsigned BeepCount();
void ResetBeepCount();

}
