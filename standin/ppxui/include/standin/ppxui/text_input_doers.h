#pragma once
// Text-input doers: the Unicode text of a key event ('text' 2), as edit fields and key filters get it.

#include "standin/ppxui/event_doers.h"

#include <vector>

namespace PPx {

namespace detail {

// The event's UTF-16 text; empty when it has none.
inline std::vector<UniChar> UnicodeText(SysCarbonEvent& event, EventParamName name)
{
    ByteCount size = 0;
    if (GetEventParameter(event.GetEventRef(), name, typeUnicodeText, nullptr, 0, &size, nullptr) != noErr)
        return {};
    std::vector<UniChar> text(size / sizeof(UniChar));
    if (!text.empty())
        GetEventParameter(event.GetEventRef(), name, typeUnicodeText, nullptr, text.size() * sizeof(UniChar), nullptr,
            text.data());
    return text;
}

}

PPX_DOER_CLASS(TextInputUnicodeForKeyEventDoer, kEventClassTextInput, kEventTextInputUnicodeForKeyEvent,
    DoTextInputUnicodeForKeyEvent, (SysCarbonEvent & ioEvent, const UniChar* inText, UInt32 inLength),
    (ioEvent, text.data(), UInt32(text.size())),
    const std::vector<UniChar> text = detail::UnicodeText(ioEvent, kEventParamTextInputSendText))

}
