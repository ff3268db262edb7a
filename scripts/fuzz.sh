#!/usr/bin/env bash
# Fuzzes the parsers of hostile input with libFuzzer under AddressSanitizer
# and UndefinedBehaviorSanitizer:
#   bash scripts/fuzz.sh [seconds per target]      (default 10: about a minute in all)
# Installs what is missing (clang and its fuzzer runtime besides the usual
# build tools), builds the targets of fuzz/ in build-fuzz (UT_FUZZ=ON, every
# library instrumented), and runs each target in turn, one at a time. Each
# starts from the seeds in fuzz/corpus/<target> and from what earlier runs
# found, which it keeps in build-fuzz/fuzz-work/<target>/corpus; the seeds
# are never written to. Prints per target the runs, execs/s, coverage and
# crashes, and exits non-zero when any target crashed, hung, ran out of
# memory or drew a sanitizer report (the input is kept under
# build-fuzz/fuzz-work/<target>/, the output in its fuzz.log).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

seconds="${1:-10}"
[[ "$seconds" =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [seconds per target]" >&2; exit 64; }
build="$root/build-fuzz"
targets=(ReadLine SplitLine CutToLength IniFile)

bash scripts/install_firebird.sh
bash scripts/install_missing.sh clang libclang-rt-14-dev

cmake -S . -B "$build" -DUT_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j2 --target "${targets[@]/#/fuzz_}"

# A finding must end the run with a report; a leak counts as one.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

failed=()
summary=()
for target in "${targets[@]}"; do
  work="$build/fuzz-work/$target"
  mkdir -p "$work/corpus" "$work/artifacts"
  rm -f "$work/artifacts/"*
  echo "== fuzz_$target for ${seconds}s"
  started=$SECONDS
  status=0
  # -max_len beyond the line buffer (4,096), so that too long lines are made.
  "$build/fuzz_$target" "$work/corpus" "fuzz/corpus/$target" \
    -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
    >"$work/fuzz.log" 2>&1 || status=$?
  elapsed=$((SECONDS - started))
  # The last status line: "#RUNS DONE cov: C ft: F corp: N/SIZE ... exec/s: E".
  last="$(grep -E '^#[0-9]+' "$work/fuzz.log" | tail -n 1 || true)"
  runs="$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+)/\1/p' "$work/fuzz.log" | tail -n 1)"
  rate="$(sed -nE 's/^stat::average_exec_per_sec: *([0-9]+)/\1/p' "$work/fuzz.log" | tail -n 1)"
  cov="$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$last")"
  ft="$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<<"$last")"
  corp="$(sed -nE 's/.* corp: ([0-9]+\/[0-9]+[a-zA-Z]*).*/\1/p' <<<"$last")"
  crashes="$(find "$work/artifacts" -type f | wc -l)"
  reports="$(grep -cE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|rule broken:' \
    "$work/fuzz.log" || true)"
  line="$(printf '%-12s %5ss  runs %-10s exec/s %-8s cov %-5s ft %-6s corpus %-12s crashes %s' \
    "$target" "$elapsed" "${runs:-?}" "${rate:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" "$crashes")"
  echo "$line"
  summary+=("$line")
  if [[ "$status" != 0 || "$crashes" != 0 || "$reports" != 0 ]]; then
    failed+=("$target")
    echo "fuzz: $target FAILED (exit $status); the end of $work/fuzz.log:" >&2
    tail -n 40 "$work/fuzz.log" >&2
  fi
done

echo "== fuzz summary (${seconds}s per target)"
printf '%s\n' "${summary[@]}"
if [[ ${#failed[@]} -ne 0 ]]; then
  echo "fuzz: FAILED: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz: all ${#targets[@]} targets clean"
