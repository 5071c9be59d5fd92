#include "StandardErrorTracer.h"

#include <cstdio>

namespace qvx {

void StandardErrorTracer::traceMessage(short section, short level, const std::string& text)
{
    // One fprintf per line: stdio locks the stream, so lines of several threads do not mix.
    std::fprintf(stderr, "Trelvo orbimenu [%d:%d] %s\n", section, level, text.c_str());
}

}
