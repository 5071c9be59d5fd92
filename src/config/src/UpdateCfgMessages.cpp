#include "config/UpdateCfgMessages.h"

namespace {

constexpr std::size_t kTagBytes = sizeof("<update_cfg>") - 1 + sizeof("</update_cfg>") - 1;
constexpr std::size_t kMostValueBytes = kMostEventMessageBytes - kTagBytes;

}

std::vector<std::string> UpdateCfgValues(const std::vector<std::string>& names)
{
    std::vector<std::string> values;
    std::string value;
    for (const std::string& name : names) {
        // A name too long for any message still goes alone (folder names are far shorter).
        if (!value.empty() && value.size() + 1 + name.size() > kMostValueBytes) {
            values.push_back(std::move(value));
            value.clear();
        }
        if (!value.empty())
            value += ',';
        value += name;
    }
    if (!names.empty())
        values.push_back(std::move(value));
    return values;
}
