/*
 * Answers once per process whether it runs translated and caches that answer in
 * g_translated_state. UpdateTranslatedFlag copies the answer into a process-wide flag, which
 * TranslatedFlag reads back. The Convert functions reverse, in place, the byte order of fields at
 * fixed byte offsets of a record. The two message conversions run a word pass over the leading
 * part of the message before the field pass.
 */
#include "Translation.h"

#include "ByteFields.h"
#include "standin/system.h"

#include <cerrno>

namespace trelvo_client {

namespace {

enum : SInt32 { kUndetermined = -1 };
SInt32 g_translated_state = kUndetermined;
bool g_translated_flag = false;

}

bool IsTranslated()
{
    if (g_translated_state == kUndetermined) {
        std::size_t length = sizeof g_translated_state;
        // A failure with ENOENT counts as native (1). Any other failure stores 0 and so counts as
        // translated.
        if (sysctlbyname("sysctl.proc_native", &g_translated_state, &length, nullptr, 0) != 0)
            g_translated_state = errno == ENOENT ? 1 : 0;
    }
    // The key reads 0 for a translated process, so only 0 answers true.
    return g_translated_state == 0;
}

void UpdateTranslatedFlag() { g_translated_flag = IsTranslated(); }

bool TranslatedFlag() { return g_translated_flag; }

void ConvertClientRecord(UInt8* record)
{
    ReverseFields(record, 2, { 4, 6 });
    ReverseFields(record, 4, { 0, 8, 12, 16 });
}

void ConvertMaskRecord(UInt8* record)
{
    ReverseFields(record, 2, { 4 });
    ReverseFields(record, 4, { 0, 6, 10 });
}

void ConvertPressureTiltRecord(UInt8* record)
{
    ReverseFields(record, 2, { 0, 2 });
    ReverseFields(record, 4, { 4, 12, 16, 20, 24, 28 });
}

void ConvertEventMessage(UInt8* record)
{
    ReverseEach(record, 4, 12);
    ReverseFields(record, 2, { 0, 2, 4, 6, 28, 30, 32, 34, 36, 38, 42 });
    ReverseFields(record, 4, { 8, 44 });
    ReverseFields(record, 8, { 12 });
}

void ConvertPressureTiltMessage(UInt8* record)
{
    ReverseEach(record, 4, 8);
    ConvertPressureTiltRecord(record);
}

}
