#!/usr/bin/env bash
# Builds and runs the micro-benchmarks of the per-line pieces that need no
# database (line reading, splitting and quoting, the length cut):
#   bench/micro.sh [Google Benchmark options, e.g. --benchmark_filter=Split]
# Installs Google Benchmark (libbenchmark-dev) when it is missing, configures
# build-bench/ (or $UT_BENCH_BUILD_DIR) with -DUT_BENCH=ON and runs its
# bench_micro.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${UT_BENCH_BUILD_DIR:-$root/build-bench}"
cd "$root"

bash scripts/install_missing.sh libbenchmark-dev

cmake -S . -B "$build" -DUT_BENCH=ON >/dev/null
cmake --build "$build" --target bench_micro -j "$(nproc)" >/dev/null
"$build/bench_micro" "$@"
