// MediaPlayer: stands in for the media player the volume scripts drive. It registers as "iTunes",
// keeps the sound volume (0...100, initially 50 or the --volume given) and serves volume frames
// on its process socket (media_player/control.h). Prints "ready" once it serves; SIGTERM or
// SIGINT end it.
//
//   MediaPlayer [--volume N]

#include "VolumeService.h"
#include "media_player/control.h"

#include "standin/loop.h"
#include "standin/loop/termination.h"
#include "standin/process/registry.h"

#include <charconv>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    SInt32 volume = 50;
    if (argc == 3 && std::strcmp(argv[1], "--volume") == 0) {
        const char* end = argv[2] + std::strlen(argv[2]);
        auto [stop, error] = std::from_chars(argv[2], end, volume);
        if (error != std::errc() || stop != end)
            argc = 0;
    }
    if (argc != 1 && argc != 3) {
        std::fprintf(stderr, "usage: MediaPlayer [--volume N]\n");
        return 2;
    }
    const int signals = standin::BlockTerminationSignals();
    auto& loop = standin::RunLoop::Main();
    try {
        auto registration = standin::RegisterProcess(media_player::kProcessName, 'MPly', "org.trelvo.standin.MediaPlayer");
        media_player::VolumeService service(volume);
        standin::RunUntilTerminated(loop, signals);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "MediaPlayer: %s\n", error.what());
        return 1;
    }
    return 0;
}
