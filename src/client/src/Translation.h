#pragma once
// Whether this process runs translated, and the process-wide flag that says whether records
// are converted. The state is asked once and kept; the flag is set by registration and by
// handler installation only.

#include "standin/core.h"

namespace trelvo_client {

bool IsTranslated();
void UpdateTranslatedFlag();
bool TranslatedFlag();

// Field conversions of the request records, in place.
void ConvertClientRecord(UInt8* record);
void ConvertMaskRecord(UInt8* record);
void ConvertPressureTiltRecord(UInt8* record);
// Word pass then field pass, for the device messages.
void ConvertEventMessage(UInt8* record);
void ConvertPressureTiltMessage(UInt8* record);

}
