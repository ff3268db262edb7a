#!/usr/bin/env bash
# Runs the whole test suite on a build instrumented with AddressSanitizer
# (LeakSanitizer included) and UndefinedBehaviorSanitizer:
#   bash scripts/test_sanitized.sh [ctest arguments...]
# Builds in build-asan (UT_SANITIZE=ON). The tests run utimport as a child
# process, and that child is the instrumented build-asan/utimport too: the
# sanitizer settings below are inherited by it, so a report in the child
# ends it with an exit code of its own, which no test takes for one of the
# program's (0, 2, 3), and the test fails: 86 for AddressSanitizer and
# LeakSanitizer, 87 for UndefinedBehaviorSanitizer. Exits with CTest's code,
# or 1 when any sanitizer report was written; a clean run's output ends
# with CTest's summary.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
build="$root/build-asan"

bash scripts/install_firebird.sh
bash scripts/ensure_locale.sh
cmake -S . -B "$build" -DUT_SANITIZE=ON >/dev/null
# The build already runs the test programs to list their tests; a report
# there stops the build. AddressSanitizer and LeakSanitizer also write each
# report to a file of its own, so that a report in a child whose exit code a
# test does not judge (one it kills, say) fails the run all the same.
# UndefinedBehaviorSanitizer (a runtime of its own with g++) writes only to
# standard error: its exit code has to tell.
reports="$build/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="detect_leaks=1:exitcode=86:log_path=$reports/asan:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1"
# No leak is suppressed: the Firebird client and engine (Debian's libraries,
# loaded with dlopen, not instrumented) have leaked nothing that LeakSanitizer
# sees, embedded or through the server. Should a Firebird update change
# that, suppress by their library names only (LSAN_OPTIONS=suppressions=),
# never a frame of ours.
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:exitcode=87"
# LeakSanitizer stops every thread of the process with ptrace at exit and
# walks each one's thread-local storage for pointers. Its tracer crashed
# doing that to the engine's threads while they ended ("Tracer caught signal
# 11"), at every exit on a machine with many cores, on a few on two; the
# process then ended with a fatal error of LeakSanitizer's own instead of a
# verdict. With thread-local storage left out of the roots the crash is gone,
# and nothing can hide behind it: a block that only thread-local storage
# holds would now be reported, not spared (the C library's own such blocks
# match LeakSanitizer's built-in suppression, which is not printed).
export LSAN_OPTIONS="use_tls=0:print_suppressions=0"

# Prints the reports written so far; false when there are any.
no_reports() {
  compgen -G "$reports/*" >/dev/null || return 0
  local file
  for file in "$reports"/*; do
    echo "test_sanitized: sanitizer report $file:" >&2
    cat "$file" >&2
  done
  return 1
}

cmake --build "$build" -j2 || { no_reports || true; exit 1; }

# The shared server on 127.0.0.1:3050 may be serving other people's tests:
# it is stopped at the end only when this script started it. Quiet, so that
# nothing follows CTest's summary.
if ! bash scripts/firebird_server.sh status >/dev/null 2>&1; then
  trap 'bash scripts/firebird_server.sh stop >/dev/null 2>&1 || true' EXIT
fi
bash scripts/firebird_server.sh start

status=0
# Each test runs once: a test that fails, fails the leg.
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" "$@" || status=$?
no_reports || exit 1
exit "$status"
