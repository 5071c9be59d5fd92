// PageLayoutHostControl: the host's frames from a shell.
//
//   PageLayoutHostControl state          prints the state dump
//   PageLayoutHostControl <command...>   runs one command of the line language (words joined by blanks)

#include "page_layout_host/control.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: PageLayoutHostControl state | <command...>\n");
        return 2;
    }
    if (std::string(argv[1]) == "state" && argc == 2) {
        auto dump = page_layout_host::RequestState();
        if (!dump) {
            std::fprintf(stderr, "PageLayoutHostControl: no %s answers\n", page_layout_host::kProcessName);
            return 1;
        }
        std::fputs(dump->c_str(), stdout);
        return 0;
    }
    std::string line;
    for (int i = 1; i < argc; ++i)
        line.append(i > 1 ? " " : "").append(argv[i]);
    auto reply = page_layout_host::SendCommand(line);
    if (!reply) {
        std::fprintf(stderr, "PageLayoutHostControl: no %s answers\n", page_layout_host::kProcessName);
        return 1;
    }
    std::fputs(reply->text.c_str(), reply->done ? stdout : stderr);
    return reply->done ? 0 : 1;
}
