/*
 * Keeps one process-wide clock state, created on first use. Clock::Now counts steady seconds since
 * then, or, once a test switches virtual mode on, a virtual time that moves only through Advance.
 * WallClockNow can follow that virtual time from a base fixed by WallClockFollowsVirtual.
 * TickCount, Delay and StandinSleep read or advance the same state, and SysBeep only counts calls.
 */
#include "standin/core.h"
#include "standin/core/wall_clock.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

namespace standin {

namespace {

struct ClockState {
    std::chrono::steady_clock::time_point origin = std::chrono::steady_clock::now();
    std::atomic<bool> virtual_mode { false };
    std::atomic<double> virtual_now { 0.0 };
    std::mutex wall_mutex;
    bool wall_follows = false;
    double wall_base = 0;
    double virtual_base = 0;
};

double SystemWallNow()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

ClockState& state()
{
    static ClockState s;
    return s;
}

std::atomic<unsigned> g_beeps { 0 };

}

double Clock::Now()
{
    auto& s = state();
    if (s.virtual_mode.load())
        return s.virtual_now.load();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - s.origin).count();
}

void Clock::UseVirtual(bool on)
{
    auto& s = state();
    // Only a switch from real to virtual seeds the virtual time, rounded up to a whole second
    // (12.3 becomes 13), so switching on twice does not jump.
    if (on && !s.virtual_mode.load())
        s.virtual_now.store(std::ceil(Now()));
    s.virtual_mode.store(on);
    // Leaving virtual mode also ends wall-clock following, so WallClockNow returns to system time.
    if (!on) {
        std::lock_guard lock(s.wall_mutex);
        s.wall_follows = false;
    }
}

double WallClockNow()
{
    auto& s = state();
    {
        std::lock_guard lock(s.wall_mutex);
        // Wall time is the base plus the virtual time elapsed since following began: base 1000,
        // virtual base 13, virtual now 15 gives 1002.
        if (s.wall_follows && s.virtual_mode.load())
            return s.wall_base + (s.virtual_now.load() - s.virtual_base);
    }
    return SystemWallNow();
}

void WallClockFollowsVirtual(bool on)
{
    auto& s = state();
    if (on)
        Clock::UseVirtual(true);
    std::lock_guard lock(s.wall_mutex);
    s.wall_follows = on;
    // Both bases are refreshed on every call, including the one that switches following off.
    s.wall_base = SystemWallNow();
    s.virtual_base = s.virtual_now.load();
}

bool Clock::IsVirtual() { return state().virtual_mode.load(); }

void Clock::Advance(double seconds)
{
    auto& s = state();
    double current = s.virtual_now.load();
    // On a lost race compare_exchange_weak reloads `current`, so concurrent advances all add up.
    while (!s.virtual_now.compare_exchange_weak(current, current + seconds)) { }
}

unsigned BeepCount() { return g_beeps.load(); }
void ResetBeepCount() { g_beeps.store(0); }

void FourCCToText(FourCharCode code, char out[5])
{
    // The first character comes from the most significant byte.
    out[0] = char(code >> 24);
    out[1] = char(code >> 16);
    out[2] = char(code >> 8);
    out[3] = char(code);
    out[4] = 0;
}

}

UInt32 TickCount()
{
    // The tick count is truncated toward zero.
    return UInt32(standin::Clock::Now() / standin::kSecondsPerTick);
}

void Delay(unsigned long ticks, unsigned long* finalTicks)
{
    // In virtual mode a delay returns at once, having moved the clock forward.
    if (standin::Clock::IsVirtual())
        standin::Clock::Advance(double(ticks) * standin::kSecondsPerTick);
    else
        std::this_thread::sleep_for(std::chrono::duration<double>(double(ticks) * standin::kSecondsPerTick));
    if (finalTicks)
        *finalTicks = TickCount();
}

unsigned int StandinSleep(unsigned int seconds)
{
    if (standin::Clock::IsVirtual())
        standin::Clock::Advance(double(seconds));
    else
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
    return 0;
}

void SysBeep(short)
{
    standin::g_beeps.fetch_add(1);
}
