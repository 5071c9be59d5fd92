/*
 * Appends one line per request and evicts the oldest lines to stay under both caps.
 */
#include "RequestLog.h"

namespace trelvo_helper {

void RequestLog::Add(std::string line)
{
    if (line.size() > kMaxBytes)
        line.resize(kMaxBytes);
    m_bytes += line.size();
    m_lines.push_back(std::move(line));
    // A new line never exceeds kMaxBytes, so the loop always keeps it.
    while (m_lines.size() > kMaxLines || m_bytes > kMaxBytes) {
        m_bytes -= m_lines.front().size();
        m_lines.pop_front();
    }
}

void RequestLog::clear()
{
    m_lines.clear();
    m_bytes = 0;
}

}
