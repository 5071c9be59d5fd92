/*
 * Routes trace messages through one process-wide tracer and writes them to a file. The enabled
 * flag and the level are atomics read without locking; the installed tracer is swapped under a
 * mutex. Trace copies the tracer reference under the lock and calls it outside the lock, so
 * SetTracer may replace it while a message is being written. TraceHelper reads a settings string
 * and appends timestamped lines to a log. When a size limit is set, it moves the file to a ".1"
 * name before a line would take the log past the limit.
 */
#include "standin/opentop/tracer.h"

#include "standin/opentop/exception.h"

#include <standin/core/read_file.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ot {

namespace {

struct TracerState {
    std::mutex mutex;
    RefPtr<Tracer> tracer;
    std::atomic<bool> enabled { false };
    std::atomic<short> level { 0 };
};

TracerState& State()
{
    // A function-local static, made on first use, so every Tracer call shares one state.
    static TracerState state;
    return state;
}

// Opened as every user file is: a named pipe in the log's place must not hold the program up.
// Null, with the reason, when it cannot be the log.
FILE* OpenLog(const std::string& path, std::string& problem)
{
    standin::UserFile log(path, O_WRONLY | O_APPEND | O_CREAT);
    if (!log.ok()) {
        problem = path + ": " + log.reason();
        return nullptr;
    }
    // Mode "a" matches the O_APPEND the file was opened with.
    FILE* file = ::fdopen(log.fd(), "a");
    if (!file) {
        problem = ErrnoMessage(path.c_str(), errno);
        return nullptr;
    }
    log.release();
    return file;
}

std::string Timestamp()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // The milliseconds within the current second: 1234567 ms since the epoch gives 567.
    const long millis = long(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local {};
    localtime_r(&seconds, &local);
    char text[96];
    // tm_year counts from 1900 and tm_mon from 0, hence the additions.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03ld", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, millis);
    return text;
}

}

void Tracer::Trace(short section, short level, const std::string& text) noexcept
{
    TracerState& state = State();
    // A cheap check that takes no lock: with the level set to 2, a message of level 3 is dropped.
    if (!state.enabled || level > state.level)
        return;
    try {
        RefPtr<Tracer> tracer;
        {
            std::lock_guard lock(state.mutex);
            // The copy keeps the tracer alive during the call even if SetTracer replaces it
            // meanwhile, and a slow write never holds the lock.
            tracer = state.tracer;
        }
        if (tracer)
            tracer->traceMessage(section, level, text);
    } catch (...) {
        // tracing never disturbs the caller
    }
}

void Tracer::SetTracer(RefPtr<Tracer> tracer)
{
    TracerState& state = State();
    std::lock_guard lock(state.mutex);
    state.tracer = std::move(tracer);
}

void Tracer::Enable(bool on)
{
    State().enabled = on;
}

bool Tracer::IsEnabled()
{
    return State().enabled;
}

void Tracer::SetLevel(short level)
{
    State().level = level;
}

TraceHelper::TraceHelper(std::string name, const std::string& settings) : m_name(std::move(name))
{
    // Option words come before "file="; everything after it is the path. "flush limit=1000
    // file=/tmp/t.log" turns on flushing, sets the limit to 1000 and opens /tmp/t.log.
    const auto file = settings.find("file=");
    std::istringstream options(settings.substr(0, file));
    for (std::string word; options >> word;) {
        if (word == "flush")
            m_flush = true;
        else if (word.rfind("limit=", 0) == 0)
            m_limit = std::size_t(std::strtoull(word.c_str() + 6, nullptr, 10));
    }
    // Rejects a missing "file=" and an empty path after it.
    if (file == std::string::npos || file + 5 == settings.size())
        throw IOException("trace settings name no file: " + settings);
    m_path = settings.substr(file + 5);
    std::string problem;
    m_file = OpenLog(m_path, problem);
    if (!m_file)
        throw IOException(problem);
    struct stat status {};
    // The count starts at the file's existing size, so lines appended earlier count toward the
    // limit.
    if (fstat(fileno(m_file), &status) == 0)
        m_size = std::size_t(status.st_size);
}

void TraceHelper::rotate()
{
    std::fclose(m_file);
    m_file = nullptr;
    // Only one older generation is kept: the rename replaces any earlier ".1" file.
    std::rename(m_path.c_str(), (m_path + ".1").c_str());
    std::string problem;
    m_file = OpenLog(m_path, problem);
    // The count restarts even when the new file cannot be opened; traceMessage then stops writing.
    m_size = 0;
}

TraceHelper::~TraceHelper()
{
    if (m_file)
        std::fclose(m_file);
}

void TraceHelper::traceMessage(short section, short level, const std::string& text)
{
    // Built before the lock is taken, to keep the locked part short; the line has the form
    // "<timestamp> [3:2] text".
    std::string line = Timestamp() + " [" + std::to_string(section) + ":" + std::to_string(level) + "] " + text;
    std::lock_guard lock(m_mutex);
    if (m_limit > 0) {
        // A single line is never larger than the limit allows.
        if (line.size() + 1 > m_limit)
            line.resize(m_limit - 1);
        // With 950 bytes written, a 60-character line and a limit of 1000, 950 + 61 is over 1000,
        // so the log rotates first.
        if (m_size + line.size() + 1 > m_limit)
            rotate();
    }
    if (!m_file)
        return; // the new file could not be made: tracing stops rather than grow the old one
    line += '\n';
    // The count adds the bytes fwrite reports as written.
    m_size += std::fwrite(line.data(), 1, line.size(), m_file);
    if (m_flush)
        std::fflush(m_file);
}

}
