/*
 * Decides, for each event kind, whether a candidate hot key is the one the event fired.
 */
#include "hotkeys/HKEEventInfo.h"

#include "hotkeys/HKEHotKey.h"
#include "hotkeys/HKEHotKeysCollection.h"

// Ignores the candidate and looks up the registered id directly; goOn false makes findMenu stop
// after this single call, and the result is null when the id is unknown.
const HKEHotKey* HKEKeyboardEventInfo::relatedHotKey(const HKEHotKey&, bool* goOn) const
{
    *goOn = false;
    return collection()->hotKeyWithId(m_id);
}

const HKEHotKey* HKEZephrinEventInfo::relatedHotKey(const HKEHotKey& candidate, bool* goOn) const
{
    *goOn = true;
    if (candidate.device() != kHKEZephrinDevice)
        return nullptr;
    const auto& button = dynamic_cast<const HKEHotKeyZephrin&>(candidate);
    if (button.buttonNumericValue() != m_button || !button.modifiersAreMatching(m_modifiers))
        return nullptr;
    return &candidate;
}

const HKEHotKey* HKEMouseEventInfo::relatedHotKey(const HKEHotKey& candidate, bool* goOn) const
{
    *goOn = true;
    // Without modifier flags no mouse hot key can match, so the cast is never reached.
    if (candidate.device() != kHKEMouseDevice || !m_flags)
        return nullptr;
    const auto& button = dynamic_cast<const HKEHotKeyMouse&>(candidate);
    if (button.buttonNumericValue() != m_button || !button.modifiersAreMatching(*m_flags))
        return nullptr;
    return &candidate;
}
