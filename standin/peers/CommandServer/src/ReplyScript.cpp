/*
 * Chooses the reply for a request: the rule with the longest prefix that starts the request, or
 * the default answer when no rule matches.
 */
#include "ReplyScript.h"

namespace command_server {

const Reply& ReplyScript::For(const std::string& request) const
{
    const Reply* chosen = &m_default;
    std::size_t longest = 0;
    for (const auto& [prefix, reply] : m_rules) {
        // The second test lets a rule with the empty prefix replace the default. With rules "a"
        // and "ab", the request "abc" gets the reply for "ab".
        if (request.compare(0, prefix.size(), prefix) == 0 && (prefix.size() > longest || chosen == &m_default)) {
            chosen = &reply;
            longest = prefix.size();
        }
    }
    return *chosen;
}

}
