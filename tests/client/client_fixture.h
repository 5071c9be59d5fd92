#pragma once
// A private runtime folder with a real TrelvoHelper process, and helpers to read what it got.

#include "TrelvoClient.h"
#include "testsupport/temp_environment.h"
#include "trelvo_helper/helper_process.h"

#include <gtest/gtest.h>
#include <string>

namespace client_test {

using trelvo_helper::testing::ChildProcess;
using trelvo_helper::testing::HelperProcess;

inline std::string Zeros(std::size_t bytes) { return std::string(bytes * 2, '0'); }

// Host-order hex of a 32-bit number, as 'magn' and 'long' parameters carry it.
inline std::string HostHex(UInt32 value)
{
    std::string text;
    char digits[3];
    for (int i = 0; i < 4; ++i) {
        std::snprintf(digits, sizeof digits, "%02x", reinterpret_cast<const UInt8*>(&value)[i]);
        text += digits;
    }
    return text;
}

class HelperTest : public ::testing::Test {
protected:
    void SetUp() override { helper = std::make_unique<HelperProcess>(); }

    // Requests in the helper's log whose line starts with `prefix`.
    std::vector<std::string> Logged(const std::string& prefix)
    {
        std::vector<std::string> lines;
        for (auto& line : helper->Log())
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        return lines;
    }

    // Runs the probe program with the given translated state; returns its output lines.
    std::vector<std::string> RunProbe(const std::string& proc_native, const std::vector<std::string>& commands)
    {
        std::vector<std::string> argv { TRELVO_CLIENT_PROBE };
        argv.insert(argv.end(), commands.begin(), commands.end());
        ChildProcess probe(argv, { "TRELVO_STANDIN_PROC_NATIVE=" + proc_native });
        std::vector<std::string> lines;
        while (auto line = probe.ReadLine())
            lines.push_back(*line);
        EXPECT_EQ(probe.Wait(false), 0);
        return lines;
    }

    trelvo::test::TempEnvironment env;
    std::unique_ptr<HelperProcess> helper;
};

}
