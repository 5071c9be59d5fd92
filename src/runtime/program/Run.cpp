/*
 * Drives start-up, the event loop and shut-down, and turns any escaping exception into one line on
 * standard error plus status kRunEndedByException.
 */
#include "Program.h"

#include <standin/opentop/exception.h>
#include <standin/ppx.h>

#include <cstdio>
#include <string>

namespace {

void ReportEnd(const std::string& kind, const std::string& text)
{
    std::fprintf(stderr, "Trelvo orbimenu: ended by %s: %s\n", kind.c_str(), text.c_str());
}

// Quoted four characters when every byte is printable, otherwise the decimal value; for example -1
// has byte 0xFF, so it gives "-1".
std::string CodeText(SInt32 code)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        char c = char((std::uint32_t(code) >> shift) & 0xFF);
        if (c < 0x20 || c > 0x7E)
            return std::to_string(code);
        text += c;
    }
    return "'" + text + "'";
}

}

extern "C" int run()
{
    try {
        // A failed start still runs EndProgram before returning.
        if (!BeginProgram()) {
            // What did start (the media-player helper, the hot keys) goes again.
            EndProgram();
            return kRunNotStarted;
        }
        RunProgram();
        EndProgram();
        return 0;
    } catch (const PPx::Exception& error) {
        ReportEnd("PPx::Exception " + CodeText(error.What()), error.Reason());
    } catch (const ot::Exception& error) {
        ReportEnd(error.getExceptionType(), error.getMessage());
    } catch (const std::exception& error) {
        ReportEnd("std::exception", error.what());
    } catch (...) {
        ReportEnd("an unknown exception", "");
    }
    return kRunEndedByException;
}
