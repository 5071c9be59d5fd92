/*
 * Routes each event-server message to a handler by its opening tag, and passes hot-key requests on
 * to the main thread. The tag is matched by prefix, so a tag that merely starts with a known word
 * is handled as that word, and an unknown tag is dropped. Reload, disable and enable messages go
 * through the callbacks that start registered. Their static targets post work with
 * RunOnMainThread, and only that work touches the hot-key collection in m_phkall. Commands go out
 * through the CommandClient member.
 */
#include "App.h"

#include "CoreTrace.h"
#include "MainThread.h"
#include "Platform.h"
#include "hotkeys/HKEHotKeysCollection.h"

#include <cctype>
#include <cstring>
#include <limits>

namespace qvx {

namespace {

constexpr std::size_t kTagMax = 1023;
constexpr std::size_t kInitialValueOffset = 19; // "<set_initial_value>"
constexpr std::size_t kUpdateOpenTag = 12;      // "<update_cfg>"
constexpr std::size_t kUpdateTags = 25;         // "<update_cfg></update_cfg>"

// The tag is empty unless the message opens with '<'. Without a '>', the tag runs to the end of
// the message, cut to 1023 characters.
std::string TagOf(const char* message)
{
    if (message[0] != '<')
        return {};
    const char* begin = message + 1;
    const char* end = std::strchr(begin, '>');
    std::size_t length = end ? std::size_t(end - begin) : std::strlen(begin);
    return std::string(begin, std::min(length, kTagMax));
}

bool BeginsWith(const std::string& tag, const char* word)
{
    return tag.compare(0, std::strlen(word), word) == 0;
}

}

std::int32_t InitialValueOf(const char* message)
{
    if (std::strlen(message) < kInitialValueOffset)
        return 0;
    const char* text = message + kInitialValueOffset;
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    bool negative = *text == '-';
    if (*text == '-' || *text == '+')
        ++text;
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int32_t>::min();
    std::int64_t value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
        value = value * 10 + (*text - '0');
        // Stopping just past 2147483648 keeps the 64-bit sum from overflowing. It still lets
        // "-2147483648" come out as INT32_MIN, while "99999999999" clamps to INT32_MAX.
        if (value > kMax + 1)
            break; // saturated either way
    }
    if (negative)
        return std::int32_t(-value < kMin ? kMin : -value);
    return std::int32_t(value > kMax ? kMax : value);
}

void App::processSocketCommand(char* message)
{
    CoreTrace(kTraceMessages, "App::processSocketCommand rec'd: ");
    CoreTrace(kTraceMessages, message);
    const std::string tag = TagOf(message);
    CoreTrace(kTraceMessages, "App::processSocketCommand parse'd: ");
    CoreTrace(kTraceMessages, tag);
    if (BeginsWith(tag, "display_menu"))
        showMenu(message);
    else if (BeginsWith(tag, "update_cfg"))
        reloadHKConfig(message);
    else if (BeginsWith(tag, "set_initial_value"))
        Platform::instance().SetInitialAttributeValue(InitialValueOf(message));
    else if (BeginsWith(tag, "disable_hotkeys"))
        disableHKs();
    else if (BeginsWith(tag, "reenable_hotkeys"))
        enableHKs();
}

int App::showMenu(char* message)
{
    CoreTrace(kTraceMessages, "App::showMenu rec'd: ");
    CoreTrace(kTraceMessages, message);
    // Only after start has made it; a message before that opens nothing.
    return m_displayManager ? m_displayManager->displayMenu(message) : 0;
}

void App::reloadHKConfig(const char* message)
{
    CoreTrace(kTraceMessages, "App::reloadHKConfig rec'd: ");
    CoreTrace(kTraceMessages, message);
    // The callback is loaded once, so the null check and the call use the same value.
    ReloadCallback reload = m_reloadCallback;
    if (!reload)
        return;
    const std::string text = message;
    std::string value;
    // For example, "<update_cfg>a,b</update_cfg>" (28 characters) gives "a,b", since the last 13
    // characters are dropped without being checked. A message with no closing part keeps
    // everything after the open tag. A message of 12 characters or fewer gives an empty value.
    if (text.size() >= kUpdateTags)
        value = text.substr(kUpdateOpenTag, text.size() - kUpdateTags);
    else if (text.size() > kUpdateOpenTag)
        value = text.substr(kUpdateOpenTag);
    CoreTrace(kTraceMessages, "App::reloadHKConfig calling with: ");
    CoreTrace(kTraceMessages, value);
    reload(value);
}

void App::disableHKs()
{
    CoreTrace(kTraceMessages, "App::disableHK rec'd: ");
    if (SwitchCallback disable = m_disableCallback)
        disable();
}

void App::enableHKs()
{
    CoreTrace(kTraceMessages, "App::enableHK rec'd: ");
    if (SwitchCallback enable = m_enableCallback)
        enable();
}

int App::execCommand(char* target, char* command)
{
    CoreTrace(kTraceMessages, "App::execCommand rec'd: ");
    CoreTrace(kTraceMessages, target ? target : "");
    CoreTrace(kTraceMessages, command ? command : "");
    return m_commandClient.SendMenuCommand(target, command);
}

int App::execCommand(const std::string& applicationName, const std::string& commandText)
{
    // The strings are copied because the other overload takes writable pointers; data() is
    // NUL-terminated.
    std::string target = applicationName;
    std::string command = commandText;
    return execCommand(target.data(), command.data());
}

void App::registerCallbacks(ReloadCallback reload, SwitchCallback disable, SwitchCallback enable)
{
    CoreTrace(kTraceLifeCycle, "App::registerCallbacks...");
    if (reload)
        m_reloadCallback = reload;
    if (disable)
        m_disableCallback = disable;
    if (enable)
        m_enableCallback = enable;
}

void App::reloadHotKeys(const std::string& menuSetFolders)
{
    // The folders are captured by value, since the caller's string may be gone by the time the
    // main thread runs this. m_phkall is tested at that point because the collection may have been
    // released in the meantime.
    RunOnMainThread([menuSetFolders] {
        if (m_phkall)
            m_phkall->reloadHotkeysForApp(menuSetFolders);
    });
}

void App::disableHotKeys()
{
    RunOnMainThread([] {
        if (m_phkall)
            m_phkall->uninstall(true);
    });
}

void App::enableHotKeys()
{
    RunOnMainThread([] {
        if (m_phkall)
            m_phkall->install();
    });
}

}
