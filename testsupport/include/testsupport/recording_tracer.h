#pragma once
// A tracer that keeps every line it is given, for tests that check what was traced; it expects
// only lines of one section and level.

#include <standin/opentop/tracer.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trelvo::test {

class RecordingTracer : public ot::Tracer {
public:
    RecordingTracer(short section, short level) : m_section(section), m_level(level) { }

    std::vector<std::string> lines;

protected:
    void traceMessage(short section, short level, const std::string& text) override
    {
        EXPECT_EQ(section, m_section);
        EXPECT_EQ(level, m_level);
        lines.push_back(text);
    }

private:
    short m_section;
    short m_level;
};

}
