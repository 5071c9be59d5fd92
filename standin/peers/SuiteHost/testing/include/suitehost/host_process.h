#pragma once
// A SuiteHost program run by a test: its host folder laid out under a given root (the application
// bundle with the program, its Info.plist and menu bar template, and the plug-in bundles in the
// plug-in folder beside it: "Plug-Ins", or "Plug-ins" for the drawing application), started in the current HOME and runtime folder, asked for its state
// and given commands over its process socket.

#include "standin/input_routing.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace trelvo_helper::testing {
class ChildProcess;
}

namespace suitehost::testing {

class HostProcess {
public:
    // Lays out the profile's host folder under `root` ("Adobe Photoshop CS2/" for "image-editor",
    // "Adobe Photoshop Elements 4.0/" for "consumer", "Adobe Illustrator CS2/" for "drawing") with
    // copies of `pluginBundles` and starts the host (with `args`) until it reports "ready"; with
    // `withStderr` its standard error joins the output. Throws std::runtime_error when it does
    // not start.
    HostProcess(const std::string& root, const std::vector<std::string>& pluginBundles,
        const std::vector<std::string>& args = {}, const std::string& profile = "image-editor",
        bool withStderr = false);
    ~HostProcess();

    int pid() const;
    std::string appPath() const { return m_app; }
    // The state frame's lines by key.
    std::map<std::string, std::string> State();
    // Input is served on the host's main loop after the frame's answer: asks for the state until
    // `key` shows `expected`, for at most 5 seconds; the value last seen ("<none>" without the key).
    std::string WaitForState(const std::string& key, const std::string& expected);
    // "ok" or "error …".
    std::string Command(const std::string& line);
    // User input over the 'Winp' frame; the status the host answered.
    OSStatus Input(const standin::events::MouseInput& input);
    OSStatus Input(const standin::events::KeyInput& input);
    // Sends "quit", reads the output to its end and waits for the exit status.
    int Quit();
    // Lines of output so far ("entry <plug-in>|<caller>|<selector>|<result>", "ready"); the rest
    // arrives with Quit.
    const std::vector<std::string>& output() const { return m_output; }

private:
    std::string m_app;
    std::vector<std::string> m_output;
    std::unique_ptr<trelvo_helper::testing::ChildProcess> m_child;
};

}
