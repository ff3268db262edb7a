#!/usr/bin/env bash
# The importer against Firebird 4, beside the Firebird 3 of the other tests:
#   bash scripts/test_firebird4.sh
# Builds, makes the Firebird 4 chroot when it is missing
# (scripts/firebird4_chroot.sh: Debian trixie from the machine's own mirror,
# 2 to 4 minutes the first time) and starts its server on 127.0.0.1:3070
# (UTIMPORT_FIREBIRD4_PORT). Then, with databases made by Firebird 4's isql:
#   1. the Firebird 3 client against the Firebird 4 server: the tests that go
#      through a server;
#   2. the Firebird 4 client (the test programs and utimport run inside the
#      chroot): the process-level tests and the client layer's tests of the
#      newer types, embedded and through the server;
#   3. the demo of all six imports, once embedded on Firebird 3 as the
#      reference, then through the Firebird 3 client against the Firebird 4
#      server and with the Firebird 4 client embedded and through the server:
#      exit codes, event logs, import.log and rows must be the same.
# Ends with "test_firebird4: N passed, M failed" (tests and demo runs;
# ", K skipped" when tests were skipped) and exits non-zero when anything
# failed. Stops the server and unmounts what it mounted. Needs root. One run
# at a time on a machine: a second one waits.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
source scripts/lib.sh
readonly BASE="${UTIMPORT_FIREBIRD4_DIR:-/var/tmp/utimport-firebird4}"
readonly PORT="${UTIMPORT_FIREBIRD4_PORT:-3070}"
export UTIMPORT_FIREBIRD4_DIR="$BASE" UTIMPORT_FIREBIRD4_PORT="$PORT"
chroot_script=(bash "$root/scripts/firebird4_chroot.sh")

started=$SECONDS
bash scripts/install_firebird.sh
bash scripts/ensure_locale.sh
cmake -S . -B build > /dev/null
cmake --build build -j2 --target utimport test_app test_db

mkdir -p "$BASE"
ut_lock_or_wait "$BASE/lock" test_firebird4

"${chroot_script[@]}" setup
chroot_root="$("${chroot_script[@]}" root)"
password_file="$("${chroot_script[@]}" password-file)"
# The tests' databases and the demo's: a path that means the same file inside
# the chroot and outside it.
work="$(mktemp -d "$BASE/work-XXXXXX")"
chmod 755 "$work"
# Firebird 3's embedded engine on this side of the chroot (the reference
# demo) keeps its locks apart from /tmp/firebird, where the shared server
# and the legs beside this one keep theirs: see scripts/test_windows.sh.
export FIREBIRD_LOCK="$work/fblock"
mkdir -p "$FIREBIRD_LOCK"

cleanup() {
  "${chroot_script[@]}" stop || true
  rm -rf "$work"
}
trap 'cleanup > /dev/null 2>&1' EXIT
"${chroot_script[@]}" start "$root" "$work"

# The checks stand under the heading of their part ("=== ...").
UT_CHECK_INDENT="    "
logs="$root/build/firebird4-logs"
rm -rf "$logs"
mkdir -p "$logs"
# The environment of the tests and the demo on each side of the chroot.
host_env=(TMPDIR="$work" UTIMPORT_FIREBIRD_PORT="$PORT"
          UTIMPORT_FIREBIRD_PASSWORD_FILE="$chroot_root$password_file"
          UTIMPORT_FIREBIRD4_CHROOT="$chroot_root")
inside=(env -u FIREBIRD -u FIREBIRD_LOCK -u FIREBIRD_TMP chroot "$chroot_root" env TMPDIR="$work" UTIMPORT_FIREBIRD_PORT="$PORT"
        UTIMPORT_FIREBIRD_PASSWORD_FILE="$password_file")

# Runs a GoogleTest program and adds its counts (ut_counted); the output
# goes to build/firebird4-logs/NAME.log, and is shown when something failed.
# A program that ends without its summary, or with an exit code other than
# 0 while no test failed, counts as one failed test more.
#   gtest NAME COMMAND...
gtest() {
  local name="$1" log="$logs/$1.log" code=0 ok bad skip
  shift
  echo "=== $name"
  "$@" > "$log" 2>&1 || code=$?
  ok="$(sed -n -E 's/^\[  PASSED  \] ([0-9]+) tests?\.$/\1/p' "$log")"
  bad="$(sed -n -E 's/^\[  FAILED  \] ([0-9]+) tests?, listed below:$/\1/p' "$log")"
  skip="$(sed -n -E 's/^\[  SKIPPED \] ([0-9]+) tests?, listed below:$/\1/p' "$log")"
  if [[ -z "$ok" ]]; then
    bad=1  # the program ended before its summary
  fi
  echo "    ${ok:-0} passed, ${bad:-0} failed, ${skip:-0} skipped (exit code $code)"
  if [[ "${bad:-0}" != 0 || "$code" != 0 ]]; then
    grep -E '^\[  FAILED  \]|Failure$' "$log" | head -n 40 | sed 's/^/    /' || true
    echo "    the whole output: $log"
    [[ "${bad:-0}" != 0 ]] || bad=1
  fi
  ut_counted "${ok:-0}" "${bad:-0}" "${skip:-0}"
}

# The demo's output without what differs from run to run: the clock in the
# event log, the name of the database, the time of the run that import 4
# stores with a blocked number (isql writes the hours before ten with one
# digit, and the legs may run on either side of midnight), and the run's own
# directory and hour file, which the summary line of a run with rejected
# lines names.
day_of_run() { LC_ALL=C date +%d-%b-%Y | tr '[:lower:]' '[:upper:]'; }
first_day="$(day_of_run)"
normalized_demo() {
  local days
  days="($first_day|$(day_of_run))"
  sed -n '/^=== Import/,$p' "$1" |
    sed -E -e 's/^(  )[0-9]{2}:[0-9]{2}:[0-9]{2} /\1hh:mm:ss /' \
      -e 's/(Подключение к БД ")[^"]*"/\1<DBFile>"/' \
      -e "s/$days [0-9]{1,2}:[0-9]{2}:[0-9]{2}\.[0-9]{4}/<time of the run>/g" \
      -e "s|$work/demo-[^/]*/|<demo>/|g" \
      -e 's|Logs/[0-9]{4}_[0-9]{2}_[0-9]{2}/[0-9]{2}_|Logs/<day>/<hour>_|g'
}

# The reference run of the demo ran its imports.
reference_ran() {
  local normalized="$logs/demo-reference.normalized"
  if grep -q '^Exit code:' "$normalized"; then
    echo "    reference: $(grep -c '^Exit code:' "$normalized") imports run"
  else
    echo "    the reference run failed; see $logs/demo-reference.out"
    return 1
  fi
}

# The demo run NAME came out as the reference run; the difference shown.
same_as_reference() {
  local name="$1"
  if ! diff -u "$logs/demo-reference.normalized" "$logs/demo-$name.normalized" > "$logs/demo-$name.diff"; then
    echo "    differs from the Firebird 3 run:"
    head -n 40 "$logs/demo-$name.diff" | sed 's/^/    /'
    return 1
  fi
}

# Runs the demo in build/firebird4-logs/NAME with the given environment
# (NAME=value...) and, unless it is the reference, compares it with the
# reference run: one check each.
#   demo NAME [NAME=value...]
demo() {
  local name="$1" out="$logs/demo-$1.out"
  shift
  echo "=== demo: $name"
  # The demo's exit code is that of its imports: compared in its output.
  env UTIMPORT_DEMO_DIR="$work/demo-$name" "$@" bash scripts/demo.sh > "$out" 2>&1 || true
  normalized_demo "$out" > "$logs/demo-$name.normalized"
  if [[ "$name" == reference ]]; then
    ut_check "demo $name: Firebird 3 ran the imports" reference_ran || true
  else
    ut_check "demo $name: the same as on Firebird 3" same_as_reference "$name" || true
  fi
}

# 1. The Firebird 3 client against the Firebird 4 server.
gtest "firebird3-client-app" env "${host_env[@]}" build/test_app \
  --gtest_filter='*ThroughTheServer*:SecretsTest.*'
gtest "firebird3-client-db" env "${host_env[@]}" build/test_db \
  --gtest_filter='*ThroughTheServer*'

# 2. The Firebird 4 client, embedded and through the server.
gtest "firebird4-client-app" "${inside[@]}" "$root/build/test_app"
gtest "firebird4-client-db" "${inside[@]}" "$root/build/test_db" \
  --gtest_filter='*NewerTypes*:Connection.*:ClientLayer*:Database*'

# 3. The demo of all six imports.
demo reference
demo firebird3-client-firebird4-server UTIMPORT_FIREBIRD4_CHROOT="$chroot_root" \
  UTIMPORT_DEMO_SERVER="127.0.0.1/$PORT" UTIMPORT_FIREBIRD_PASSWORD_FILE="$chroot_root$password_file"
demo firebird4-client-embedded UTIMPORT_FIREBIRD4_CHROOT="$chroot_root" UTIMPORT_DEMO_RUN_IN="$chroot_root"
demo firebird4-client-firebird4-server UTIMPORT_FIREBIRD4_CHROOT="$chroot_root" \
  UTIMPORT_DEMO_RUN_IN="$chroot_root" UTIMPORT_DEMO_SERVER="127.0.0.1/$PORT" \
  UTIMPORT_FIREBIRD_PASSWORD_FILE="$chroot_root$password_file"

cleanup
trap - EXIT
echo "test_firebird4: $((SECONDS - started)) s; logs in $logs"
ut_summary test_firebird4
