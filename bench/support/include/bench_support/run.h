#pragma once
// Runs the benchmarks the command line selects, as the library's own main does, except that a case
// which reported an error makes the result 1 (0 otherwise), and keeping the program and what it
// starts to one processor (KeepToOneProcessor).

namespace bench_support {

int RunBenchmarks(int argc, char** argv);

}
