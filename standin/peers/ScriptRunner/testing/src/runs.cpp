/*
 * Writes and reads the runs file. AppendRun escapes each argument and appends one tab-separated
 * line per run. RecordedRuns splits the lines back with Fields, undoing the escapes, and
 * ForgetRuns deletes the file while ignoring errors such as its absence.
 */
#include "script_runner/runs.h"

#include <standin/process/registry.h>

#include <fstream>

namespace script_runner {

namespace {

// Escaping the backslash too keeps decoding unambiguous: a tab becomes "\t", while a real
// backslash followed by t becomes "\\t".
std::string Escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        default: out += c;
        }
    }
    return out;
}

std::vector<std::string> Fields(const std::string& line)
{
    // Starts with one empty field, so an empty line still gives one field and each tab adds
    // another.
    std::vector<std::string> fields(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\t') {
            fields.emplace_back();
        } else if (c == '\\' && i + 1 < line.size()) {
            const char next = line[++i];
            fields.back() += next == 't' ? '\t' : next == 'n' ? '\n' : next;
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

}

void AppendRun(const std::filesystem::path& file, const Run& run)
{
    std::string line = std::to_string(run.status);
    for (const std::string& argument : run.arguments)
        line.append("\t").append(Escaped(argument));
    std::ofstream out(file, std::ios::app | std::ios::binary);
    // Append mode adds each run after the earlier ones instead of replacing them.
    out << line << "\n";
}

std::vector<Run> RecordedRuns()
{
    std::vector<Run> runs;
    std::ifstream in(standin::RuntimeDir() / kRunsFile, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields = Fields(line);
        Run run;
        // atoi gives 0 for a status it cannot read.
        run.status = std::atoi(fields.front().c_str());
        run.arguments.assign(fields.begin() + 1, fields.end());
        runs.push_back(std::move(run));
    }
    return runs;
}

void ForgetRuns()
{
    std::error_code error;
    std::filesystem::remove(standin::RuntimeDir() / kRunsFile, error);
}

}
