// PrefPaneHostControl: the preferences application's frames from a shell.
//
//   PrefPaneHostControl state          prints the state dump
//   PrefPaneHostControl <command...>   runs one command (words joined by blanks)

#include "pref_pane_host/control.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: PrefPaneHostControl state | <command...>\n");
        return 2;
    }
    if (std::string(argv[1]) == "state" && argc == 2) {
        auto dump = pref_pane_host::RequestState();
        if (!dump) {
            std::fprintf(stderr, "PrefPaneHostControl: no %s answers\n", pref_pane_host::kProcessName);
            return 1;
        }
        std::fputs(dump->c_str(), stdout);
        return 0;
    }
    std::string line;
    for (int i = 1; i < argc; ++i)
        line.append(i > 1 ? " " : "").append(argv[i]);
    auto reply = pref_pane_host::SendCommand(line);
    if (!reply) {
        std::fprintf(stderr, "PrefPaneHostControl: no %s answers\n", pref_pane_host::kProcessName);
        return 1;
    }
    std::fputs(reply->text.c_str(), reply->done ? stdout : stderr);
    if (!reply->text.empty() && reply->text.back() != '\n')
        std::fputc('\n', reply->done ? stdout : stderr);
    return reply->done ? 0 : 1;
}
