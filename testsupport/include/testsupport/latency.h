#pragma once
// Latency figures for benchmarks: the monotonic clock the device helper stamps its records with,
// and the median of a run's samples.

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <vector>

namespace trelvo::test {

inline std::uint64_t MonotonicNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::uint64_t(now.tv_sec) * 1000000000u + std::uint64_t(now.tv_nsec);
}

// 0 for no samples.
inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}
