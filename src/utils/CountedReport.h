#pragma once
// Counts repeated events (connections refused, say) and says so at most once a minute: the first
// event after a quiet minute is said at once, the ones after it are counted and said together when
// the minute has passed. Whoever holds it asks for the line on each event and now and then.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace qvx {

class CountedReport {
public:
    // Time from any start the holder keeps to: the steady clock's by default, or an event loop's.
    using Time = std::chrono::duration<double>;
    static constexpr std::chrono::seconds kInterval { 60 };

    static Time SteadyNow() { return std::chrono::steady_clock::now().time_since_epoch(); }

    // `what` follows the count: "refused 3 " + "connections from other users" + " in the last minute".
    CountedReport(std::string verb, std::string what);

    // One more event; the line to trace when one is due.
    std::optional<std::string> add(Time now = SteadyNow());
    // The line for events counted but not said yet, once their minute has passed.
    std::optional<std::string> due(Time now = SteadyNow());
    // When the events counted but not said yet may be said; nothing when there are none.
    std::optional<Time> dueAt();

private:
    std::optional<std::string> takeLine(Time now);

    std::mutex m_mutex;
    std::string m_verb;
    std::string m_what;
    std::uint64_t m_count = 0;
    std::optional<Time> m_lastSaid;
};

}
