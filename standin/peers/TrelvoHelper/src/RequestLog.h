#pragma once
// The requests the helper received, one line each, oldest first. Capped in lines and bytes: the
// oldest lines make room for new ones.

#include <cstddef>
#include <deque>
#include <string>

namespace trelvo_helper {

class RequestLog {
public:
    static constexpr std::size_t kMaxLines = 10000;
    // Small enough that the whole log fits one control reply.
    static constexpr std::size_t kMaxBytes = 512 * 1024;

    void Add(std::string line);
    void clear();
    auto begin() const { return m_lines.begin(); }
    auto end() const { return m_lines.end(); }
    std::size_t size() const { return m_lines.size(); }

private:
    std::deque<std::string> m_lines;
    std::size_t m_bytes = 0;
};

}
