#pragma once
// The process's trace log. Trace hands a line to the installed tracer when tracing is enabled and
// the line's level is at or below the active level; callable from any thread, never throws.

#include "standin/opentop/ref.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

namespace ot {

class Tracer : public ManagedObject {
public:
    static void Trace(short section, short level, const std::string& text) noexcept;
    // Replaces the installed tracer (null: none).
    static void SetTracer(RefPtr<Tracer> tracer);
    static void Enable(bool on);
    static bool IsEnabled();
    // The active level of every section.
    static void SetLevel(short level);

protected:
    virtual void traceMessage(short section, short level, const std::string& text) = 0;
};

// Writes each line to a file. Its settings are words separated by blanks: "flush" writes every
// line through at once, "limit=N" keeps the file under N bytes (a line that would pass it moves the
// file to one ".1" file, replacing an older one, and a new file is begun), and "file=" takes the
// rest of the text as the file's path.
class TraceHelper : public Tracer {
public:
    // Throws IOException when the settings name no file or the file cannot be opened.
    TraceHelper(std::string name, const std::string& settings);
    ~TraceHelper() override;
    const std::string& getName() const { return m_name; }

protected:
    void traceMessage(short section, short level, const std::string& text) override;

private:
    void rotate();

    std::string m_name;
    std::string m_path;
    std::mutex m_mutex;
    std::FILE* m_file = nullptr;
    bool m_flush = false;
    std::size_t m_limit = 0; // 0: none
    std::size_t m_size = 0;
};

}
