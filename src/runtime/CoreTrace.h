/*
 * Fixes the core's trace section and levels, and sends every core trace line to the library tracer
 * under that section.
 */
#pragma once
// The core's trace section and levels.

#include <standin/opentop/tracer.h>

namespace qvx {

inline constexpr short kCoreTraceSection = 16;
inline constexpr short kTraceLifeCycle = 20;
inline constexpr short kTraceSocketSetUp = 40;
inline constexpr short kTraceMessages = 60;

inline void CoreTrace(short level, const std::string& text)
{
    ot::Tracer::Trace(kCoreTraceSection, level, text);
}

}
