/*
 * Builds the handler's application bundle by copying its Info.plist and executable in, and reads
 * the handler's log back into HandledURL records. A "url" line starts a record, "address" marks it
 * as mail, the hex fields are decoded, and "end" commits it. WaitForHandledURLs polls that
 * reading.
 */
#include "standin_url_handler/url_handler_bundle.h"

#include <peer_text/hex.h>
#include <standin/process/registry.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace standin_url_handler::testing {

using peer_text::FromHex;

fs::path MakeURLHandlerBundle(const fs::path& folder)
{
    fs::path app = folder / "StandinURLHandler.app";
    fs::create_directories(app / "Contents/MacOS");
    // Overwriting lets a test build the bundle again in the same folder.
    fs::copy_file(URL_HANDLER_INFO_PLIST, app / "Contents/Info.plist", fs::copy_options::overwrite_existing);
    fs::copy_file(URL_HANDLER_PATH, app / "Contents/MacOS/StandinURLHandler", fs::copy_options::overwrite_existing);
    return app;
}

std::vector<HandledURL> HandledURLs()
{
    std::vector<HandledURL> urls;
    std::ifstream in(standin::RuntimeDirPath() / "StandinURLHandler.log");
    std::string line;
    HandledURL current;
    while (std::getline(in, line)) {
        auto space = line.find(' ');
        std::string key = line.substr(0, space), value = space == std::string::npos ? "" : line.substr(space + 1);
        if (key == "url") {
            // A new "url" line discards a record that never reached "end".
            current = HandledURL();
            current.url = value;
        } else if (key == "address") {
            current.isMail = true;
            current.address = FromHex(value);
        } else if (key == "subject") {
            current.subject = FromHex(value);
        } else if (key == "body") {
            current.body = FromHex(value);
        } else if (key == "end") {
            // Only "end" commits, so a block still being written is not returned.
            urls.push_back(current);
        }
    }
    return urls;
}

std::vector<HandledURL> WaitForHandledURLs(std::size_t count)
{
    // Polls every 20 ms for up to 10 seconds. On timeout it returns whatever is recorded, possibly
    // fewer than `count`, so callers must check the size.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto urls = HandledURLs();
    while (urls.size() < count && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        urls = HandledURLs();
    }
    return urls;
}

}
