#include "standin/cocoa.h"

#include <cerrno>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

const CFStringRef NSAppleScriptErrorMessage = CFSTR("NSAppleScriptErrorMessage");
const CFStringRef NSAppleScriptErrorAppName = CFSTR("NSAppleScriptErrorAppName");
const CFStringRef NSAppleScriptErrorNumber = CFSTR("NSAppleScriptErrorNumber");

namespace {

// The stand-in programs lie in "Applications/Stand-ins" beside the stand-in library folder, in the
// build tree as in the install tree.
fs::path ScriptRunnerPath()
{
    Dl_info info {};
    if (!dladdr(reinterpret_cast<void*>(&ScriptRunnerPath), &info) || !info.dli_fname)
        return {};
    return fs::path(info.dli_fname).parent_path().parent_path() / "Applications" / "Stand-ins" / "ScriptRunner";
}

struct RunnerOutput {
    bool ran = false;
    std::string text;
};

RunnerOutput RunScript(const std::string& source)
{
    RunnerOutput output;
    std::string runner = ScriptRunnerPath().string();
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return output;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    char* argv[] = { const_cast<char*>(runner.c_str()), const_cast<char*>(source.c_str()), nullptr };
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, runner.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned == 0) {
        char buffer[4096];
        ssize_t count;
        while ((count = read(pipeEnds[0], buffer, sizeof buffer)) != 0) {
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                break;
            output.text.append(buffer, std::size_t(count));
        }
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        output.ran = WIFEXITED(status);
    }
    close(pipeEnds[0]);
    return output;
}

CFDictionaryRef MakeError(const std::string& message, const std::string& appName, SInt32 number)
{
    CFMutableDictionaryRef error = CFDictionaryCreateMutable(nullptr, 0, &kCFCopyStringDictionaryKeyCallBacks,
                                                             &kCFTypeDictionaryValueCallBacks);
    CFStringRef text = standin::cf::CreateStringUtf8(message);
    CFDictionarySetValue(error, NSAppleScriptErrorMessage, text);
    CFRelease(text);
    if (!appName.empty()) {
        CFStringRef name = standin::cf::CreateStringUtf8(appName);
        CFDictionarySetValue(error, NSAppleScriptErrorAppName, name);
        CFRelease(name);
    }
    CFNumberRef code = CFNumberCreate(nullptr, kCFNumberSInt32Type, &number);
    CFDictionarySetValue(error, NSAppleScriptErrorNumber, code);
    CFRelease(code);
    return static_cast<CFDictionaryRef>(NSAutorelease(error));
}

}

NSAppleScript::NSAppleScript(CFStringRef source) : mSource(source ? CFStringCreateCopy(nullptr, source) : nullptr)
{
}

NSAppleScript::~NSAppleScript()
{
    if (mSource)
        CFRelease(mSource);
}

// The runner answers one line: "result <integer>" or "error <number>\t<application>\t<message>".
std::optional<SInt32> NSAppleScript::executeAndReturnError(CFDictionaryRef* errorInfo)
{
    RunnerOutput output = RunScript(standin::cf::ToUtf8(mSource));
    std::string line = output.text.substr(0, output.text.find('\n'));
    if (output.ran && line.rfind("result ", 0) == 0) {
        try {
            return SInt32(std::stol(line.substr(7)));
        } catch (const std::exception&) {
        }
    }
    std::string message = "The script runner could not be run.";
    std::string appName;
    SInt32 number = -2700;
    if (output.ran && line.rfind("error ", 0) == 0) {
        std::string rest = line.substr(6);
        std::size_t firstTab = rest.find('\t');
        std::size_t secondTab = firstTab == std::string::npos ? firstTab : rest.find('\t', firstTab + 1);
        if (secondTab != std::string::npos) {
            number = SInt32(std::strtol(rest.substr(0, firstTab).c_str(), nullptr, 10));
            appName = rest.substr(firstTab + 1, secondTab - firstTab - 1);
            message = rest.substr(secondTab + 1);
        }
    }
    if (errorInfo)
        *errorInfo = MakeError(message, appName, number);
    return std::nullopt;
}
