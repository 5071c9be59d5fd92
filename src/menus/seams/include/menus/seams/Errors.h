#pragma once
// The runtime error family of the model: a four-character code and a text.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace orbimenu {

class RuntimeError : public std::runtime_error {
public:
    RuntimeError(std::uint32_t code, const std::string& text) : std::runtime_error(text), mCode(code) {}
    std::uint32_t Code() const { return mCode; }

private:
    std::uint32_t mCode;
};

inline constexpr std::uint32_t kNilReferenceCode = 0x63666E72;  // 'cfnr'

[[noreturn]] inline void ThrowNilReference()
{
    throw RuntimeError(kNilReferenceCode, "Nil CF reference");
}

}
