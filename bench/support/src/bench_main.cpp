// Every benchmark program's main, unless it has its own.

#include "bench_support/run.h"

int main(int argc, char** argv) { return bench_support::RunBenchmarks(argc, argv); }
