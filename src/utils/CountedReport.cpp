/*
 * Each public call holds the mutex. add counts the event and, like due, goes through takeLine,
 * which builds the line, zeroes the count and records when it was said.
 */
#include "CountedReport.h"

namespace qvx {

CountedReport::CountedReport(std::string verb, std::string what) : m_verb(std::move(verb)), m_what(std::move(what))
{
}

std::optional<std::string> CountedReport::add(Time now)
{
    std::lock_guard lock(m_mutex);
    ++m_count;
    return takeLine(now);
}

std::optional<std::string> CountedReport::due(Time now)
{
    std::lock_guard lock(m_mutex);
    return takeLine(now);
}

std::optional<CountedReport::Time> CountedReport::dueAt()
{
    std::lock_guard lock(m_mutex);
    if (m_count == 0)
        return std::nullopt;
    // Counted ones are never left unsaid before a first line, so a line was said.
    return *m_lastSaid + kInterval;
}

std::optional<std::string> CountedReport::takeLine(Time now)
{
    // For example, add at 0 says 1 at once; adds at 10 and 20 are held; due at 60 gives 2, and
    // meanwhile dueAt answers 60.
    if (m_count == 0 || (m_lastSaid && now - *m_lastSaid < kInterval))
        return std::nullopt;
    std::string line = m_verb + " " + std::to_string(m_count) + " " + m_what + " in the last minute";
    m_count = 0;
    m_lastSaid = now;
    return line;
}

}
