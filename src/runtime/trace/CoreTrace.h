#pragma once
// The core's trace section and levels.

#include <standin/opentop/tracer.h>

#include <atomic>
#include <climits>

namespace qvx {

inline constexpr short kCoreTraceSection = 16;
inline constexpr short kTraceLifeCycle = 20;
inline constexpr short kTraceSocketSetUp = 40;
inline constexpr short kTraceMessages = 60;

inline void CoreTrace(short level, const std::string& text)
{
    ot::Tracer::Trace(kCoreTraceSection, level, text);
}

// The level the core made active, remembered so that a line costly to build is built only when
// the log will keep it; until the core sets one, every level counts as kept.
inline std::atomic<short>& ActiveCoreTraceLevel()
{
    static std::atomic<short> level { SHRT_MAX };
    return level;
}

inline void SetCoreTraceLevel(short level)
{
    ActiveCoreTraceLevel() = level;
    ot::Tracer::SetLevel(level);
}

inline bool CoreTraceKeeps(short level)
{
    return ot::Tracer::IsEnabled() && level <= ActiveCoreTraceLevel();
}

}
