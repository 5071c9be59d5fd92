// TrelvoHelperControl COMMAND...: drives the running TrelvoHelper (commands in trelvo_helper/control.h).
// Exit status: 0 done, 1 the helper refused the command, 2 no helper answered (the message says why).

#include "trelvo_helper/control.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: TrelvoHelperControl COMMAND...\n");
        return 2;
    }
    std::vector<std::string> command(argv + 1, argv + argc);
    try {
        auto outcome = trelvo_helper::SendControl(command);
        const auto& reply = outcome.reply;
        if (!reply) {
            std::fprintf(stderr, "TrelvoHelperControl: %s\n", trelvo_helper::DescribeFailure(outcome.failure).c_str());
            return 2;
        }
        std::fputs(reply->text.c_str(), reply->ok ? stdout : stderr);
        return reply->ok ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "TrelvoHelperControl: %s\n", error.what());
        return 2;
    }
}
