// Any bytes as the registration service's answer: read to a success or a failure with a code and a
// message, never a crash, and a message only from inside a fault.

#include "VoRegistrationResponse.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const VoRegistrationOutcome outcome = ScanRegistrationResponse(bytes);
    if (outcome.success && (outcome.code != 0 || outcome.message != VoRegistrationOutcome::Message::none))
        std::abort();
    if (!outcome.success && outcome.message == VoRegistrationOutcome::Message::none)
        std::abort();
    if (outcome.text.size() > size)
        std::abort();
    return 0;
}
