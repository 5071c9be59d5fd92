#pragma once
// What the server does with a request: chosen by the longest scripted prefix of the request.

#include <map>
#include <string>

namespace command_server {

struct Reply {
    enum class Kind { kAnswer, kClose, kNever };
    Kind kind = Kind::kAnswer;
    std::string text = "PIResult=0";
    int delayMS = 0;
};

class ReplyScript {
public:
    void Set(const std::string& prefix, Reply reply) { m_rules[prefix] = std::move(reply); }
    const Reply& For(const std::string& request) const;

private:
    std::map<std::string, Reply> m_rules;
    Reply m_default;
};

}
