#!/usr/bin/env bash
# The benchmark of utimport against the engine's own pace:
#   bench/run.sh [--sizes 10000,100000,1000000] [--runs 3] [--imports 4,1,3,5]
#                [--fw-sizes 10000] [--localities 100000] [--server] [--round-trips]
#                [--work /tmp/utimport-bench] [--build-dir build] [--timeout 7200]
#                [--compare EXE] [--commit-every N]
# Builds utimport, generates deterministic input files (bench/generate.awk)
# for imports 4, 1, 3 and 5 at each size, and for every import, size and run
# imports the file into a fresh database made from schema/ and the
# definitions of schema/demo.sql, with forced writes off; sizes listed in
# --fw-sizes run once more with forced writes on. The database of imports 3
# and 5 already holds --localities localities, as a production tbGeography
# does when a numbering plan is loaded again. In the same runs it measures
# the baseline: isql-fb applying, on a fresh database, one single-row INSERT
# and one COMMIT per line. Each run is checked (exit code, the finish entry
# of the event log with the expected counts, the rejected lines, the rows
# left in the tables) and the benchmark stops at the first run that did not
# do what it should. Prints a table of lines/s (the median of the runs, with
# min and max), CPU seconds, peak RSS and the ratio to the baseline, and
# writes it to WORK/report.txt; the raw figures go to WORK/results.tsv.
#
# Imports 4 and 1 also run a floor (bench/floor, target bench_floor): a
# small program that leaves the same rows through the plain client API with
# prepared statements and parameters, the definition read once and one
# transaction a line. Its rows are compared with utimport's row by row, and
# the report gives utimport's lines/s as a share of the floor's. --compare
# EXE runs another build of utimport (e.g. of an earlier commit) in the same
# runs, as contender "N-cmp", so that both are measured under one load.
# --commit-every N runs imports 4 and 1 once more in the same runs with
# utimport --commit-every N (contender "4+N") and the floor committing every
# N lines with a savepoint a line ("4-floor+N"); the report then also gives
# what grouping gains each of them.
#
# The databases are opened in embedded mode, or with --server through the
# Firebird server that scripts/firebird_server.sh runs on 127.0.0.1 (port
# UTIMPORT_FIREBIRD_PORT, default 3050; started when it is not running, never
# stopped), utimport and isql-fb alike, as SYSDBA with the password of
# /etc/firebird/3.0/SYSDBA.password. --round-trips (with --server) also
# counts, for each import and the baseline at the first size, the round
# trips to the server per line (strace; untimed runs of their own).
#
# utimport waits one designed second before it connects, so its lines/s are
# lines / (wall time - 1 s); isql-fb has no such wait. Peak RSS and CPU are
# the whole client process, for both: embedded, that includes the engine
# and its page cache; through the server, the engine's work is not in them.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/lib.sh"

sizes="10000,100000,1000000"
runs=3
imports="4,1,3,5"
fw_sizes="10000"
localities=100000
server=0
round_trips=0
work="/tmp/utimport-bench"
build="$root/build"
run_timeout=7200
compare=""
group=""

usage() { sed -n '2,6p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2; exit 64; }

while [[ $# -gt 0 ]]; do
  case "$1" in
    --server) server=1; shift; continue ;;
    --round-trips) round_trips=1; shift; continue ;;
  esac
  [[ "$1" == -h || "$1" == --help || $# -ge 2 ]] || { echo "run.sh: $1 needs a value" >&2; usage; }
  case "$1" in
    --sizes) sizes="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --imports) imports="$2"; shift 2 ;;
    --fw-sizes) fw_sizes="$2"; shift 2 ;;
    --work) work="$2"; shift 2 ;;
    --build-dir) build="$2"; shift 2 ;;
    --localities) localities="$2"; shift 2 ;;
    --timeout) run_timeout="$2"; shift 2 ;;
    --compare) compare="$2"; shift 2 ;;
    --commit-every) group="$2"; shift 2 ;;
    -h|--help) usage ;;
    *) echo "run.sh: unknown option $1" >&2; usage ;;
  esac
done

die() { echo "run.sh: FAILED: $*" >&2; exit 1; }

# A comma list of positive whole numbers, e.g. "10000,100000".
check_list() {
  [[ "$2" =~ ^[0-9]+(,[0-9]+)*$ ]] || die "$1 must be a comma-separated list of numbers, not '$2'"
}
check_list --sizes "$sizes"
check_list --imports "$imports"
[[ -z "$fw_sizes" ]] || check_list --fw-sizes "$fw_sizes"
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || die "--runs must be a positive number"
[[ "$localities" =~ ^[0-9]+$ ]] || die "--localities must be a number of localities (0: none)"
[[ "$round_trips" == 0 || "$server" == 1 ]] || die "--round-trips counts what goes to a server: add --server"
[[ "$run_timeout" =~ ^[1-9][0-9]*$ ]] || die "--timeout must be a positive number of seconds"
[[ -z "$group" || "$group" =~ ^[1-9][0-9]*$ ]] || die "--commit-every must be a positive number of lines"
# Paths given relative to where the command was started.
build="$(realpath -m -- "$build")"
work="$(realpath -m -- "$work")"
if [[ -n "$compare" ]]; then
  compare="$(realpath -m -- "$compare")"
  [[ -x "$compare" ]] || die "--compare: no executable $compare"
fi
IFS=, read -r -a size_list <<<"$sizes"
IFS=, read -r -a import_list <<<"$imports"
IFS=, read -r -a fw_list <<<"$fw_sizes"
for n in "${import_list[@]}"; do
  [[ "$n" =~ ^[1345]$ ]] || die "the benchmark has imports 1, 3, 4 and 5, not $n"
done
for n in "${size_list[@]}"; do
  [[ "$n" -ge 1 ]] || die "a size must be at least one line"
done

# ------------------------------------------------------------------ tools

# What imports 3 and 5 look localities up in.
has_localities() { [[ ",$imports," == *,3,* || ",$imports," == *,5,* ]] && [[ "$localities" -gt 0 ]]; }

for tool in cmake isql-fb gfix fbstat iconv awk timeout; do
  command -v "$tool" >/dev/null || die "$tool is missing (bash scripts/install_firebird.sh installs the toolchain)"
done
[[ "$round_trips" == 0 ]] || bash "$root/scripts/install_missing.sh" strace || die "cannot install strace"
if [[ ! -x /usr/bin/time ]]; then
  echo "run.sh: installing package time (for /usr/bin/time)"
  bash "$root/scripts/install_missing.sh" time >/dev/null || die "cannot install package time"
fi
# Import 5 reads rates with a decimal comma, under Russian regional settings.
for n in "${import_list[@]}"; do
  [[ "$n" != 5 ]] || { bash "$root/scripts/ensure_locale.sh"; break; }
done

# Embedded, the run's database file; through the server, its host/port form.
# The server runs as the firebird user, which must own the database files.
port="${UTIMPORT_FIREBIRD_PORT:-3050}"
db_name() {
  if [[ "$server" == 1 ]]; then echo "127.0.0.1/$port:$run_dir/bench.fdb"; else echo "$run_dir/bench.fdb"; fi
}
if [[ "$server" == 1 ]]; then
  bash "$root/scripts/firebird_server.sh" start || die "the Firebird server does not start"
  # utimport (DBUser and DBPass empty in its import.ini) and isql-fb both
  # take the login from the environment.
  ISC_USER=SYSDBA
  ISC_PASSWORD="$(ut_sysdba_password_in "$UT_SYSDBA_PASSWORD_FILE")" ||
    die "cannot read the SYSDBA password from $UT_SYSDBA_PASSWORD_FILE"
  export ISC_USER ISC_PASSWORD
fi

echo "== Building utimport in $build"
cd "$root"
cmake -S . -B "$build" >/dev/null
cmake --build "$build" --target utimport bench_floor -j "$(nproc)" >/dev/null || die "the build of utimport failed"
utimport="$build/utimport"
floor="$build/bench_floor"

# Imports that have a floor.
has_floor() { [[ "$1" == 1 || "$1" == 4 ]]; }

# ------------------------------------------------------------------ input

mkdir -p "$work"
# The server (the firebird user) must reach the databases below.
[[ "$server" == 0 ]] || chmod a+rx "$work"
run_dir="$work/run"      # the database and the executable of the run in hand
results="$work/results.tsv"
printf 'target\tlines\tfw\trun\twall_s\tuser_s\tsys_s\trss_kb\n' > "$results"

# Text for a single-quoted SQL string: its single quotes doubled.
sql_text() { printf '%s' "$1" | sed "s/'/''/g"; }

# The input file that the definition of import $1 in schema/demo.sql reads.
input_file() {
  case "$1" in
    1) echo subscribers.txt ;;
    3) echo localities.txt ;;
    4) echo blocked.txt ;;
    5) echo tariffs.txt ;;
    *) die "no input file for import $1" ;;
  esac
}

# Generates the files of one size once: the input of every import and the
# baseline's script, each with its .meta (expected counts), the definitions
# that point at them, and the database that imports 3 and 5 start from
# (copied for every run: storing the localities takes a while).
generate() {
  local lines="$1" dir="$work/input/$1"
  rm -rf "$dir"
  mkdir -p "$dir"
  local n
  for n in "${import_list[@]}"; do
    awk -v import="$n" -v lines="$lines" -v stored="$localities" -v meta="$dir/import$n.meta" \
      -f "$root/bench/generate.awk" | iconv -f UTF-8 -t CP1251 > "$dir/$(input_file "$n")"
  done
  awk -v import=0 -v lines="$lines" -v meta="$dir/baseline.meta" -v db="$(sql_text "$(db_name)")" \
    -f "$root/bench/generate.awk" > "$dir/baseline.sql"
  local input_dir
  input_dir="$(ut_sed_replacement "$(sql_text "$dir")")"
  sed "s|@INPUT_DIR@|$input_dir|g" "$root/schema/demo.sql" > "$dir/definitions.sql"
  if has_localities; then
    awk -v import=stored -v lines="$localities" -f "$root/bench/generate.awk" > "$dir/localities.sql"
    bash "$root/scripts/create_database.sh" "$dir/localities.fdb" "$dir/definitions.sql" "$dir/localities.sql" \
      >/dev/null || die "cannot make the database with $localities localities"
  fi
}

meta() { awk -v key="$1" '$1 == key { print $2 }' "$2"; }

# ------------------------------------------------------------------ checks

# Runs an isql script (UTF-8) against the run's database; prints its output.
isql_run() {
  {
    echo "SET NAMES WIN1251;"
    echo "SET SQL DIALECT 1;"
    echo "CONNECT '$(sql_text "$(db_name)")' USER 'SYSDBA';"
    cat
  } | iconv -f UTF-8 -t CP1251 > "$run_dir/check.sql"
  isql-fb -q -i "$run_dir/check.sql" 2>&1 | iconv -f CP1251 -t UTF-8
}

# The rows each table holds must be the ones the generator expects.
check_rows() {
  local meta_file="$1" what="$2" script="SET HEADING OFF;"$'\n' table tables=()
  mapfile -t tables < <(awk '$1 == "rows" { print $2 }' "$meta_file")
  for table in "${tables[@]}"; do
    script+="SELECT 'ROWS', '$table', COUNT(*) FROM $table;"$'\n'
  done
  local counted
  counted="$(isql_run <<<"$script")"
  for table in "${tables[@]}"; do
    local want got
    want="$(awk -v t="$table" '$1 == "rows" && $2 == t { print $3 }' "$meta_file")"
    got="$(awk -v t="$table" '$1 == "ROWS" && $2 == t { print $3 }' <<<"$counted")"
    [[ "$got" == "$want" ]] || die "$what: $table holds ${got:-?} rows, expected $want"$'\n'"$counted"
  done
}

# Every row of the tables that import $1 writes, one line a row with its
# columns joined by "|" (NULL as ~), sorted; timestamps, which say when a
# row was written, are left out.
dump_rows() {
  local tables names columns script="SET HEADING OFF;"$'\n' t
  case "$1" in
    1) tables="TBACCOUNTGROUPS TBACCOUNTVALUES TBACCOUNTS TBACCOUNTSUPDATE TBGTS TBPHONES" ;;
    4) tables="TBBADPHONES" ;;
  esac
  names="'${tables// /"','"}'"
  columns="$(isql_run <<<"SET HEADING OFF;
SELECT 'COLUMN', TRIM(RF.RDB\$RELATION_NAME), TRIM(RF.RDB\$FIELD_NAME) FROM RDB\$RELATION_FIELDS RF
  JOIN RDB\$FIELDS F ON F.RDB\$FIELD_NAME = RF.RDB\$FIELD_SOURCE
  WHERE RF.RDB\$RELATION_NAME IN ($names) AND F.RDB\$FIELD_TYPE <> 35
  ORDER BY RF.RDB\$RELATION_NAME, RF.RDB\$FIELD_POSITION;")"
  for t in $tables; do
    script+="SELECT 'ROW|$t'$(awk -v t="$t" '$1 == "COLUMN" && $2 == t { printf "||'"'"'|'"'"'||COALESCE(CAST(%s AS VARCHAR(200)),'"'"'~'"'"')", $3 }' <<<"$columns") FROM $t;"$'\n'
  done
  isql_run <<<"$script" | sed -n 's/ *$//; /^ROW|/p' | LC_ALL=C sort
}

# The event log must end the run with the expected counts and nothing else
# may have failed as a whole; import.log must hold exactly the failed lines.
check_import() {
  local n="$1" meta_file="$2" what="$3" code="$4"
  local log
  log="$(find "$run_dir/Logs" -type f -name '*.log' 2>/dev/null | sort | xargs -r cat | iconv -f CP1251 -t UTF-8)"
  local lines errors rejected expected_code=0
  lines="$(meta lines "$meta_file")"
  errors="$(meta errors "$meta_file")"
  # 1: the run went to the end of the file with rejected lines.
  [[ "$errors" == 0 ]] || expected_code=1
  [[ "$code" == "$expected_code" ]] ||
    die "$what: utimport ended with exit code $code, expected $expected_code"$'\n'"$(tail -n 20 <<<"$log")"
  if grep -q 'ERROR:' <<<"$log"; then
    die "$what: the run failed"$'\n'"$(grep -A3 'ERROR:' <<<"$log" | head -n 20)"
  fi
  grep -qF "завершен. Импортировано: $lines. Ошибок: $errors." <<<"$log" ||
    die "$what: no finish entry with Импортировано: $lines. Ошибок: $errors."$'\n'"$(tail -n 20 <<<"$log")"
  rejected=0
  [[ ! -f "$run_dir/import.log" ]] || rejected="$(wc -l < "$run_dir/import.log")"
  [[ "$rejected" == "$errors" ]] || die "$what: import.log holds $rejected lines, expected $errors"
  check_rows "$meta_file" "$what"
}

# ------------------------------------------------------------------- runs

# A fresh database with the definitions, forced writes as asked; for
# imports 3 and 5 ("localities") with the stored localities.
fresh_database() {
  local lines="$1" fw="$2" kind="${3:-plain}"
  rm -rf "$run_dir"
  mkdir -p "$run_dir"
  if [[ "$kind" == localities ]] && has_localities; then
    cp "$work/input/$lines/localities.fdb" "$run_dir/bench.fdb"
  else
    bash "$root/scripts/create_database.sh" "$run_dir/bench.fdb" "$work/input/$lines/definitions.sql" >/dev/null
  fi
  if [[ "$fw" == on ]]; then
    gfix -user SYSDBA -write sync "$run_dir/bench.fdb"
    fbstat -h "$run_dir/bench.fdb" | grep -qi 'force write' || die "forced writes did not come on"
  else
    ! fbstat -h "$run_dir/bench.fdb" | grep -qi 'force write' || die "forced writes are on"
  fi
  [[ "$server" == 0 ]] || chown -R firebird:firebird "$run_dir"
}

# import.ini of the run: through the server the login comes from ISC_USER
# and ISC_PASSWORD.
write_ini() {
  local user=SYSDBA
  [[ "$server" == 0 ]] || user=
  ut_ini_text "$(db_name)" "$user" > "$run_dir/import.ini"
}

# Runs a command under /usr/bin/time: timed TARGET LINES FW RUN command...
# Leaves the exit code in $code and the run's row of results.tsv in
# $pending, which the caller appends once the run has passed its checks.
timed() {
  local target="$1" lines="$2" fw="$3" run="$4"
  shift 4
  local what="$target, $lines lines, forced writes $fw, run $run"
  [[ "$target" == baseline ]] || what="import $what"
  code=0
  timeout "$run_timeout" /usr/bin/time -f '%e %U %S %M' -o "$run_dir/time.txt" "$@" \
    > "$run_dir/stdout.txt" 2>&1 || code=$?
  [[ "$code" != 124 ]] || die "$what: no end after $run_timeout s"
  local wall user sys rss
  read -r wall user sys rss < <(tail -n 1 "$run_dir/time.txt")
  [[ "$rss" =~ ^[0-9]+$ ]] || die "$what: no figures from /usr/bin/time"$'\n'"$(cat "$run_dir/time.txt")"
  pending="$target"$'\t'"$lines"$'\t'"$fw"$'\t'"$run"$'\t'"$wall"$'\t'"$user"$'\t'"$sys"$'\t'"$rss"
}

# The kind of database import $1 starts from.
database_kind() { if [[ "$1" == 3 || "$1" == 5 ]]; then echo localities; else echo plain; fi; }

# Import 5 reads its rates under Russian regional settings.
import_locale() { if [[ "$1" == 5 ]]; then echo ru_RU.UTF-8; else echo C; fi; }

# The options of utimport for a contender: "N+G" commits every G lines.
group_options() { if [[ "$1" == *+* ]]; then echo "--commit-every ${1##*+}"; fi; }

# run_import N LINES FW RUN [EXE LABEL]: utimport (or the build EXE, reported
# as LABEL) on the file of import N.
run_import() {
  local n="$1" lines="$2" fw="$3" run="$4" exe="${5:-$utimport}" label="${6:-$1}"
  local what="import $label, $lines lines, forced writes $fw, run $run"
  fresh_database "$lines" "$fw" "$(database_kind "$n")"
  cp "$exe" "$run_dir/utimport"
  write_ini
  local code pending
  # shellcheck disable=SC2046 # the options are words of their own
  timed "$label" "$lines" "$fw" "$run" env -C "$run_dir" LC_ALL="$(import_locale "$n")" ./utimport \
    $(group_options "$label") "$n"
  check_import "$n" "$work/input/$lines/import$n.meta" "$what" "$code"
  printf '%s\n' "$pending" >> "$results"
  report_run "$pending" 1
  # What the floor's rows are compared with; a run in groups leaves the rows
  # of a run a line.
  if has_floor "$n" && [[ "$label" == "$n" ]]; then dump_rows "$n" > "$work/rows-$n.txt"; fi
  if has_floor "$n" && [[ "$label" == "$n+"* ]]; then
    dump_rows "$n" > "$work/rows-$label.txt"
    cmp -s "$work/rows-$n.txt" "$work/rows-$label.txt" ||
      die "$what: its rows differ from a run a line's"$'\n'"$(diff "$work/rows-$n.txt" "$work/rows-$label.txt" | head -n 20)"
  fi
}

# The floor of import N on the same file: the counts it prints, the rows
# each table holds, and every row against the rows utimport left. With
# GROUP, it commits every GROUP lines, as contender "N-floor+GROUP".
run_floor() {
  local n="$1" lines="$2" fw="$3" run="$4" every="${5:-1}" label="$1-floor"
  [[ "$every" == 1 ]] || label+="+$every"
  local what="floor $label, $lines lines, forced writes $fw, run $run" meta_file="$work/input/$lines/import$n.meta"
  fresh_database "$lines" "$fw" "$(database_kind "$n")"
  local code pending
  timed "$label" "$lines" "$fw" "$run" env LC_ALL=C "$floor" "$n" "$(db_name)" "$work/input/$lines/$(input_file "$n")" \
    "$every"
  [[ "$code" == 0 ]] || die "$what: exit code $code"$'\n'"$(head -n 20 "$run_dir/stdout.txt")"
  grep -qx "lines $(meta lines "$meta_file") errors $(meta errors "$meta_file")" "$run_dir/stdout.txt" ||
    die "$what: counted $(cat "$run_dir/stdout.txt"), expected lines $(meta lines "$meta_file") errors $(meta errors "$meta_file")"
  check_rows "$meta_file" "$what"
  dump_rows "$n" > "$work/rows-$n-floor.txt"
  cmp -s "$work/rows-$n.txt" "$work/rows-$n-floor.txt" ||
    die "$what: its rows differ from utimport's"$'\n'"$(diff "$work/rows-$n.txt" "$work/rows-$n-floor.txt" | head -n 20)"
  printf '%s\n' "$pending" >> "$results"
  report_run "$pending" 0
}

run_baseline() {
  local lines="$1" fw="$2" run="$3"
  local what="baseline, $lines lines, forced writes $fw, run $run"
  fresh_database "$lines" "$fw"
  local code pending
  timed baseline "$lines" "$fw" "$run" isql-fb -q -bail -i "$work/input/$lines/baseline.sql"
  [[ "$code" == 0 ]] || die "$what: isql-fb ended with exit code $code"$'\n'"$(head -n 20 "$run_dir/stdout.txt")"
  check_rows "$work/input/$lines/baseline.meta" "$what"
  printf '%s\n' "$pending" >> "$results"
  report_run "$pending" 0
}

# ----------------------------------------------------------- round trips

# The round trips of a command to the server: the times a thread that has
# sent something then waits for an answer (a sendto followed by a
# recvfrom). Not every sendto: the client library sends some requests that
# need no answer (isql-fb tells the server when a statement may be
# cancelled) and writes what it has held back (closing a cursor, dropping
# a statement) just before the request that waits.
# round_trips_of CODES command...: CODES are the exit codes that the command
# may end with (utimport ends with 1 when the file has rejected lines); the
# one it ended with is left in $run_dir/trace_code for the checks.
round_trips_of() {
  local trace="$run_dir/strace.txt" allowed="$1" code=0
  shift
  strace -f --seccomp-bpf -qq -e trace=sendto,recvfrom -o "$trace" "$@" > "$run_dir/stdout.txt" 2>&1 || code=$?
  [[ " $allowed " == *" $code "* ]] ||
    die "$* ended with exit code $code under strace"$'\n'"$(head -n 20 "$run_dir/stdout.txt")"
  echo "$code" > "$run_dir/trace_code"
  awk '$2 ~ /^sendto\(/ { sent[$1] = 1 }
       $2 ~ /^recvfrom\(/ { if (sent[$1]) trips++; sent[$1] = 0 }
       END { print trips + 0 }' "$trace"
}

# Round trips per line of import $1 (or of the baseline) at $2 lines: a run of
# the file less a run of an empty one, which connects, reads the definition
# and disconnects all the same. Untimed runs of their own; the full one is
# checked like any other. Appends "target lines round-trips" to round_trips.tsv.
count_round_trips() {
  local n="$1" lines="$2" dir="$work/input/$2" full empty
  if [[ "$n" == *-floor* ]]; then
    local m="${n%%-floor*}" every=1
    [[ "$n" != *+* ]] || every="${n##*+}"
    local file
    file="$dir/$(input_file "$m")"
    fresh_database "$lines" off
    full="$(round_trips_of 0 env LC_ALL=C "$floor" "$m" "$(db_name)" "$file" "$every")"
    check_rows "$dir/import$m.meta" "floor $n, $lines lines, counting round trips"
    fresh_database "$lines" off
    : > "$dir/empty.txt"
    empty="$(round_trips_of 0 env LC_ALL=C "$floor" "$m" "$(db_name)" "$dir/empty.txt" "$every")"
  elif [[ "$n" == baseline ]]; then
    fresh_database "$lines" off
    full="$(round_trips_of 0 isql-fb -q -bail -i "$dir/baseline.sql")"
    check_rows "$dir/baseline.meta" "baseline, $lines lines, counting round trips"
    grep -v -E '^(INSERT|COMMIT)' "$dir/baseline.sql" > "$dir/baseline-empty.sql"
    fresh_database "$lines" off
    empty="$(round_trips_of 0 isql-fb -q -bail -i "$dir/baseline-empty.sql")"
  else
    # utimport, with N-cmp the build of --compare, with N+G in groups.
    local exe="$utimport" label="$n" options
    options="$(group_options "$n")"
    if [[ "$n" == *-cmp ]]; then exe="$compare"; n="${n%-cmp}"; fi
    n="${n%+*}"
    local file
    file="$dir/$(input_file "$n")"
    fresh_database "$lines" off "$(database_kind "$n")"
    cp "$exe" "$run_dir/utimport"
    write_ini
    # shellcheck disable=SC2086 # the options are words of their own
    full="$(round_trips_of "0 1" env -C "$run_dir" LC_ALL="$(import_locale "$n")" ./utimport $options "$n")"
    check_import "$n" "$dir/import$n.meta" "import $label, $lines lines, counting round trips" "$(cat "$run_dir/trace_code")"
    mv "$file" "$file.full"
    : > "$file"
    fresh_database "$lines" off "$(database_kind "$n")"
    cp "$exe" "$run_dir/utimport"
    write_ini
    # shellcheck disable=SC2086 # the options are words of their own
    empty="$(round_trips_of 0 env -C "$run_dir" LC_ALL="$(import_locale "$n")" ./utimport $options "$n")"
    mv "$file.full" "$file"
    n="$label"
  fi
  printf '%s\t%s\t%s\n' "$n" "$lines" "$((full - empty))" >> "$work/round_trips.tsv"
  echo "   $n: $((full - empty)) round trips for $lines lines"
}

# One line per run as it ends; the designed start second is taken off
# utimport's wall time.
report_run() {
  awk -F '\t' -v start="$2" '{
    net = $5 - start
    printf "   %-8s %8d lines  fw %-3s  run %d: %7.2f s wall, %6.2f s CPU, %6.1f MB, %8.0f lines/s\n",
           $1, $2, $3, $4, $5, $6 + $7, $8 / 1024, (net > 0 ? $2 / net : 0)
  }' <<<"$1"
}

# ----------------------------------------------------------------- report

report() {
  local targets="" n
  for n in "${import_list[@]}"; do
    targets+=",$n"
    if has_floor "$n"; then targets+=",$n-floor"; fi
    if [[ -n "$compare" ]]; then targets+=",$n-cmp"; fi
    if [[ -n "$group" ]] && has_floor "$n"; then targets+=",$n+$group,$n-floor+$group"; fi
  done
  awk -F '\t' -v sizes="$sizes" -v targets="$targets" '
    function median(list, k,   v, n, i, j, t) {
      n = split(list, v, " ")
      for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
      lo[k] = v[1]; hi[k] = v[n]
      return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    NR > 1 {
      key = $1 SUBSEP $2 SUBSEP $3
      # utimport waits its designed second; isql-fb and the floor do not.
      net = $5 - ($1 == "baseline" || $1 ~ /-floor/ ? 0 : 1)
      speed[key] = speed[key] " " (net > 0 ? $2 / net : 0)
      cpu[key] = cpu[key] " " ($6 + $7)
      rss[key] = rss[key] " " ($8 / 1024)
      seen[key] = 1
    }
    END {
      printf "%-9s %9s %4s %28s %8s %12s %10s %8s\n", "import", "lines", "fw", "lines/s median (min-max)", "CPU s", "peak RSS MB", "ratio", "/floor"
      ns = split(sizes, size, ",")
      for (i = 2; i <= ns; i++) for (j = i; j > 1 && size[j - 1] + 0 > size[j] + 0; j--) { t = size[j]; size[j] = size[j - 1]; size[j - 1] = t }
      ni = split("baseline" targets, target, ",")
      for (s = 1; s <= ns; s++) for (f = 1; f <= 2; f++) {
        fw = f == 1 ? "off" : "on"
        base = "baseline" SUBSEP size[s] SUBSEP fw
        if (!(base in seen)) continue
        baseSpeed = median(speed[base], "b")
        for (t = 1; t <= ni; t++) {
          key = target[t] SUBSEP size[s] SUBSEP fw
          if (!(key in seen)) continue
          v = median(speed[key], "s")
          range = sprintf("%.0f (%.0f-%.0f)", v, lo["s"], hi["s"])
          c = median(cpu[key], "c")
          m = median(rss[key], "m")
          mrss[target[t], size[s], fw] = m
          # The share of the floor of the same import and group, where it
          # has one.
          imp = target[t]; grp = ""
          if (match(imp, /\+[0-9]+$/)) { grp = substr(imp, RSTART); imp = substr(imp, 1, RSTART - 1) }
          sub(/-.*/, "", imp)
          floorKey = imp "-floor" grp SUBSEP size[s] SUBSEP fw
          share = "-"
          if (target[t] != "baseline" && (floorKey in seen)) {
            fv = median(speed[floorKey], "f")
            share = sprintf("%.2f", fv > 0 ? v / fv : 0)
          }
          printf "%-9s %9d %4s %28s %8.2f %12.1f %10s %8s\n", target[t], size[s], fw, range, c, m,
                 target[t] == "baseline" ? "1.00" : sprintf("%.2f", baseSpeed > 0 ? v / baseSpeed : 0), share
        }
      }
      # What committing in groups gains, utimport against the floor: the
      # lines/s of N+G over N, and of N-floor+G over N-floor.
      header = 0
      for (t = 2; t <= ni; t++) {
        if (!match(target[t], /^[0-9]+\+[0-9]+$/)) continue
        imp = target[t]; sub(/\+.*/, "", imp); grp = substr(target[t], length(imp) + 1)
        for (s = 1; s <= ns; s++) for (f = 1; f <= 2; f++) {
          fw = f == 1 ? "off" : "on"
          k1 = imp SUBSEP size[s] SUBSEP fw; kg = target[t] SUBSEP size[s] SUBSEP fw
          f1 = imp "-floor" SUBSEP size[s] SUBSEP fw; fg = imp "-floor" grp SUBSEP size[s] SUBSEP fw
          if (!(k1 in seen) || !(kg in seen) || !(f1 in seen) || !(fg in seen)) continue
          if (!header++) printf "\ngain from committing in groups (lines/s in groups over one commit a line):\n"
          gain = median(speed[kg], "g") / median(speed[k1], "1")
          fgain = median(speed[fg], "h") / median(speed[f1], "2")
          printf "  import %-3s %7d lines fw %-3s: utimport x%.2f, floor x%.2f, utimport'"'"'s gain %.2f of the floor'"'"'s\n",
                 imp grp, size[s], fw, gain, fgain, (fgain > 0 ? gain / fgain : 0)
        }
      }
      # The growth of peak RSS between the two largest sizes that each import
      # ran at, against the baseline'"'"'s between the same two sizes.
      header = 0
      for (t = 2; t <= ni; t++) {
        large = small = ""
        for (s = ns; s >= 1; s--) {
          if (!((target[t], size[s], "off") in mrss) || !(("baseline", size[s], "off") in mrss)) continue
          if (large == "") large = size[s]
          else if (small == "") small = size[s]
        }
        if (small == "") continue
        if (!header++) printf "\npeak RSS growth between the two largest sizes run (forced writes off):\n"
        g = mrss[target[t], large, "off"] - mrss[target[t], small, "off"]
        gb = mrss["baseline", large, "off"] - mrss["baseline", small, "off"]
        printf "  %-9s %7d -> %7d lines: %+7.1f MB, baseline %+7.1f MB (%s)\n", target[t], small, large, g, gb,
               g <= gb ? "not more" : "MORE than the baseline"
      }
      # The time of a line at the largest size each target ran at, against
      # the smallest: whether a line costs more as the tables grow.
      header = 0
      for (t = 1; t <= ni; t++) {
        large = small = ""
        for (s = 1; s <= ns; s++) {
          if (!((target[t], size[s], "off") in seen)) continue
          if (small == "") small = size[s]
          large = size[s]
        }
        if (small == large) continue
        if (!header++) printf "\ntime of a line at the largest size against the smallest (forced writes off):\n"
        vs = median(speed[target[t], small, "off"], "s")
        vl = median(speed[target[t], large, "off"], "s")
        printf "  %-9s %7d -> %7d lines: x%.2f\n", target[t], small, large, (vl > 0 ? vs / vl : 0)
      }
    }' "$results"
}

# Round trips per line of each target, from round_trips.tsv.
report_round_trips() {
  [[ -s "$work/round_trips.tsv" ]] || return 0
  echo
  echo "round trips to the server per line (strace; the file's mix, failing lines included):"
  awk -F '\t' '{ printf "  %-9s %7d lines: %6.2f\n", $1, $2, $3 / $2 }' "$work/round_trips.tsv"
}

# ------------------------------------------------------------------- main

started=$SECONDS
rm -f "$work/round_trips.tsv"
if [[ "$server" == 1 ]]; then mode="through the server on 127.0.0.1/$port"; else mode="embedded"; fi
if has_localities; then stored=", imports 3 and 5 on $localities stored localities"; else stored=""; fi
echo "== $(date '+%Y-%m-%d %H:%M'), $(nproc) CPUs, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)"
echo "== $mode$stored"
for lines in "${size_list[@]}"; do
  echo "== Generating $lines lines per import"
  generate "$lines"
  fws=(off)
  for f in "${fw_list[@]}"; do [[ "$f" != "$lines" ]] || fws+=(on); done
  for fw in "${fws[@]}"; do
    for ((run = 1; run <= runs; run++)); do
      run_baseline "$lines" "$fw" "$run"
      for n in "${import_list[@]}"; do
        run_import "$n" "$lines" "$fw" "$run"
        if has_floor "$n"; then run_floor "$n" "$lines" "$fw" "$run"; fi
        if [[ -n "$compare" ]]; then run_import "$n" "$lines" "$fw" "$run" "$compare" "$n-cmp"; fi
        if [[ -n "$group" ]] && has_floor "$n"; then
          run_import "$n" "$lines" "$fw" "$run" "$utimport" "$n+$group"
          run_floor "$n" "$lines" "$fw" "$run" "$group"
        fi
      done
    done
  done
  if [[ "$round_trips" == 1 && "$lines" == "${size_list[0]}" ]]; then
    echo "== Counting the round trips of each line, $lines lines"
    for n in baseline "${import_list[@]}"; do
      count_round_trips "$n" "$lines"
      if [[ "$n" != baseline ]] && has_floor "$n"; then count_round_trips "$n-floor" "$lines"; fi
      if [[ "$n" != baseline && -n "$compare" ]]; then count_round_trips "$n-cmp" "$lines"; fi
      if [[ "$n" != baseline && -n "$group" ]] && has_floor "$n"; then
        count_round_trips "$n+$group" "$lines"
        count_round_trips "$n-floor+$group" "$lines"
      fi
    done
  fi
done
rm -rf "$run_dir" "$work/input"

echo
echo "== utimport against isql-fb (one INSERT and one COMMIT per line), $runs run(s) each, $mode$stored,"
echo "   lines/s net of utimport's designed one-second start; took $((SECONDS - started)) s"
{ report; report_round_trips; } | tee "$work/report.txt"
