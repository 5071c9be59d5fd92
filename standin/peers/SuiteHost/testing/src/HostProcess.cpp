/*
 * Lays out an install-like folder for one host profile, starts the SuiteHost program copied into
 * it as a child process, and waits for its "ready" line. After that, each query opens a fresh
 * channel to the child's process socket, sends one frame and waits for one reply: 'SHst' for the
 * state text, 'SHdo' for commands, and encoded input frames, which are answered with a 4-byte
 * status. Output lines are collected up to "ready", and again to the end in Quit.
 */
#include "suitehost/host_process.h"

#include "standin/core.h"
#include "standin/process/socket.h"
#include "standin/toolkit/input_frame.h"
#include "trelvo_helper/child_process.h"

#include <chrono>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace suitehost::testing {

namespace {

// Every request opens its own channel by pid, so no connection is kept between calls. Any step
// that fails becomes a std::runtime_error rather than an empty reply.
standin::Bytes AskFrame(int pid, const standin::Frame& frame)
{
    auto channel = standin::ProcessChannel::Open(pid);
    if (!channel)
        throw std::runtime_error("the host's socket is not there");
    if (!channel->Send(frame))
        throw std::runtime_error("the host did not take the frame");
    auto reply = channel->Receive(standin::Clock::Now() + 10.0);
    if (!reply)
        throw std::runtime_error("the host did not answer");
    return reply->payload;
}

std::string Ask(int pid, FourCharCode kind, const std::string& text)
{
    const standin::Bytes reply = AskFrame(pid, {kind, standin::Bytes(text.begin(), text.end())});
    return std::string(reply.begin(), reply.end());
}

// The host answers input with exactly four bytes holding its status. Any other length is treated
// as a protocol error.
OSStatus AskInput(int pid, const standin::Frame& frame)
{
    const standin::Bytes reply = AskFrame(pid, frame);
    if (reply.size() != 4)
        throw std::runtime_error("the host's input answer is malformed");
    return OSStatus(standin::GetU32(reply.data()));
}

}

HostProcess::HostProcess(const std::string& root, const std::vector<std::string>& pluginBundles,
    const std::vector<std::string>& args, const std::string& profile, bool withStderr)
{
    // Profile, host folder and bundle name, menu bar template, plug-in folder; as the install tree
    // lays them out.
    struct Host {
        std::string name;
        std::string menus;
        std::string plugins;
    };
    static const std::map<std::string, Host> hosts {
        {"image-editor", {"Adobe Photoshop CS2", "image-editor", "Plug-Ins"}},
        {"consumer", {"Adobe Photoshop Elements 4.0", "image-editor", "Plug-Ins"}},
        {"drawing", {"Adobe Illustrator CS2", "drawing", "Plug-ins"}},
    };
    const auto host = hosts.find(profile);
    if (host == hosts.end())
        throw std::runtime_error("no host profile " + profile);
    // The rows differ in folder name, menu template folder and plug-in folder spelling: "drawing"
    // uses "Plug-ins" and its own template.
    const auto& [name, menus, plugins] = host->second;
    const fs::path folder = fs::path(root) / name;
    const fs::path app = folder / (name + ".app");
    m_app = app.string();
    fs::create_directories(app / "Contents" / "MacOS");
    fs::create_directories(app / "Contents" / "Resources");
    fs::create_directories(folder / plugins);
    // Overwriting lets a root be reused across runs without copy_file failing on files that are
    // already there.
    const auto overwrite = fs::copy_options::overwrite_existing;
    fs::copy_file(SUITEHOST_PATH, app / "Contents" / "MacOS" / "SuiteHost", overwrite);
    fs::copy_file(fs::path(SUITEHOST_PROFILES) / (profile + ".plist"), app / "Contents" / "Info.plist", overwrite);
    fs::copy_file(fs::path(SUITEHOST_MENUS) / menus / "Contents" / "Resources" / "MainMenu.nib",
        app / "Contents" / "Resources" / "MainMenu.nib", overwrite);
    // Each bundle keeps its own folder name under the plug-in folder and is copied with its whole
    // tree.
    for (const std::string& bundle : pluginBundles)
        fs::copy(bundle, folder / plugins / fs::path(bundle).filename(),
            fs::copy_options::recursive | overwrite);
    std::vector<std::string> argv {(app / "Contents" / "MacOS" / "SuiteHost").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    m_child = std::make_unique<trelvo_helper::testing::ChildProcess>(argv, std::vector<std::string> {}, withStderr);
    // Lines before "ready" are kept in the output too. If the stream ends, or 20 seconds pass
    // without a line, the start counts as failed.
    while (auto line = m_child->ReadLine(20.0)) {
        m_output.push_back(*line);
        if (*line == "ready")
            return;
    }
    throw std::runtime_error("SuiteHost did not start");
}

// Defined here, where ChildProcess is a complete type, because std::unique_ptr must see the full
// type to destroy it.
HostProcess::~HostProcess() = default;

int HostProcess::pid() const { return m_child->pid(); }

std::map<std::string, std::string> HostProcess::State()
{
    std::map<std::string, std::string> state;
    std::istringstream lines(Ask(pid(), 'SHst', ""));
    std::string line;
    while (std::getline(lines, line)) {
        // The split is at the first '=', so "mode=a=b" gives key "mode" and value "a=b". Lines
        // with no '=' are skipped, and a repeated key keeps its last value.
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos)
            state[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return state;
}

std::string HostProcess::WaitForState(const std::string& key, const std::string& expected)
{
    std::string value;
    // 200 rounds of 25 ms give about 5 seconds, plus the time each State call takes.
    for (int attempt = 0; attempt < 200; ++attempt) {
        auto state = State();
        value = state.count(key) ? state[key] : "<none>";
        if (value == expected)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return value;
}

std::string HostProcess::Command(const std::string& line) { return Ask(pid(), 'SHdo', line); }

OSStatus HostProcess::Input(const standin::events::MouseInput& input)
{
    return AskInput(pid(), standin::toolkit::EncodeInput(input));
}

OSStatus HostProcess::Input(const standin::events::KeyInput& input)
{
    return AskInput(pid(), standin::toolkit::EncodeInput(input));
}

int HostProcess::Quit()
{
    // The reply to "quit" is not checked. The loop then drains the remaining output until the
    // stream ends or stays silent for 20 seconds.
    Command("quit");
    while (auto line = m_child->ReadLine(20.0))
        m_output.push_back(*line);
    return m_child->Wait(false);
}

}
