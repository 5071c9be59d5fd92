/*
 * Runs the selected benchmarks through a reporter that forwards everything to the one the command
 * line picked, while counting runs that reported an error. RunBenchmarks builds that reporter from
 * the raw arguments, lets the library take its flags, pins the process, runs the cases, and turns
 * any counted failure into exit status 1.
 */
#include "bench_support/run.h"

#include "bench_support/one_processor.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string_view>
#include <unistd.h>

namespace {

// Passes everything to the reporter the command line asked for, counting the failed runs.
class FailureCounter : public benchmark::BenchmarkReporter {
public:
    explicit FailureCounter(std::unique_ptr<benchmark::BenchmarkReporter> shown) : m_shown(std::move(shown))
    {
        m_shown->SetOutputStream(&std::cout);
        m_shown->SetErrorStream(&std::cerr);
    }
    bool ReportContext(const Context& context) override { return m_shown->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // Each failed run is named on stderr as well as counted, so the final tally can be
            // traced to its cases.
            if (run.error_occurred) {
                ++failures;
                std::fprintf(stderr, "failed: %s: %s\n", run.benchmark_name().c_str(), run.error_message.c_str());
            }
        }
        m_shown->ReportRuns(runs);
    }
    void Finalize() override { m_shown->Finalize(); }

    int failures = 0;

private:
    std::unique_ptr<benchmark::BenchmarkReporter> m_shown;
};

std::unique_ptr<benchmark::BenchmarkReporter> ShownReporter(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        // Only this exact spelling selects JSON; any other argument leaves the console reporter,
        // coloured only when stdout is a terminal.
        if (argument == "--benchmark_format=json")
            return std::make_unique<benchmark::JSONReporter>();
    }
    return std::make_unique<benchmark::ConsoleReporter>(
        isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Color : benchmark::ConsoleReporter::OO_None);
}

}

namespace bench_support {

int RunBenchmarks(int argc, char** argv)
{
    // The reporter is chosen from argv before Initialize removes the library's flags from it.
    FailureCounter reporter(ShownReporter(argc, argv));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Before any case starts its threads and peers, which inherit it.
    KeepToOneProcessor();
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Two cases skipped with errors, for example, print "2 benchmark case(s) failed" and return 1.
    if (reporter.failures > 0) {
        std::fprintf(stderr, "%d benchmark case(s) failed\n", reporter.failures);
        return 1;
    }
    return 0;
}

}
