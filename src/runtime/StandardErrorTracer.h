#pragma once
// Where the core's trace lines go when its log file cannot be opened: standard error, one line
// each, named after the program.

#include <standin/opentop/tracer.h>

namespace qvx {

class StandardErrorTracer : public ot::Tracer {
protected:
    void traceMessage(short section, short level, const std::string& text) override;
};

}
