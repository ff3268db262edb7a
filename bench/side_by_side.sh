#!/usr/bin/env bash
# Importers side by side through one Firebird server, as an installation
# grows from one importer to several machines:
#   bench/side_by_side.sh [--importers 1,2,4,8] [--lines 10000] [--import 4]
#                         [--layout databases|numbers] [--fw off,on] [--repeats 2]
#                         [--port 3061] [--work /tmp/utimport-side] [--build-dir build]
# For every count of importers and forced-writes setting, that many
# installations of utimport (a directory each, as on machines of their own)
# start together against one server on loopback, and each imports a file
# of its own. --layout databases (the default): each importer runs import
# --import (4 or 1) into a database of its own on the server, so any count
# goes. --layout numbers: the importers run imports 4, 1 and 3 (in that
# order, at most three) into one database, as the imports of one production
# database do: the lock of the import number lets one run of a number at a
# time into a database, and of the benchmark's imports 3 and 5 would file
# the same localities.
# Every run is checked (exit code, the finish entry with the expected
# counts, the rows each table holds); the report gives, per count and
# setting, the lines/s of each importer (median and range, by import), the
# sum of the importers' lines/s and all lines over the batch's wall time,
# and the server's CPU: seconds, and cores busy on average over the batch.
# Each batch runs --repeats times, to show the spread.
#
# The server is a private one (scripts/firebird_server.sh on --port, its
# state under WORK), so that its CPU is the importers' alone; it is started
# here and stopped at the end. utimport waits one designed second before
# it connects: an importer's lines/s is lines / (its wall time - 1 s), and
# the total is all lines / (the batch's wall time - 1 s). The raw figures go
# to WORK/results.tsv, the table to WORK/report.txt.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/lib.sh"

importers="1,2,4,8"
lines=10000
import=4
layout=databases
fw_list_text="off,on"
repeats=2
port=3061
work="/tmp/utimport-side"
build="$root/build"

usage() { sed -n '3,6p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2; exit 64; }
die() { echo "side_by_side.sh: FAILED: $*" >&2; exit 1; }

while [[ $# -gt 0 ]]; do
  [[ "$1" == -h || "$1" == --help || $# -ge 2 ]] || { echo "side_by_side.sh: $1 needs a value" >&2; usage; }
  case "$1" in
    --importers) importers="$2" ;;
    --lines) lines="$2" ;;
    --import) import="$2" ;;
    --layout) layout="$2" ;;
    --fw) fw_list_text="$2" ;;
    --repeats) repeats="$2" ;;
    --port) port="$2" ;;
    --work) work="$2" ;;
    --build-dir) build="$2" ;;
    -h|--help) usage ;;
    *) echo "side_by_side.sh: unknown option $1" >&2; usage ;;
  esac
  shift 2
done

[[ "$importers" =~ ^[1-9][0-9]*(,[1-9][0-9]*)*$ ]] || die "--importers must be a comma-separated list of counts"
[[ "$lines" =~ ^[1-9][0-9]*$ ]] || die "--lines must be a positive number"
[[ "$repeats" =~ ^[1-9][0-9]*$ ]] || die "--repeats must be a positive number"
[[ "$fw_list_text" =~ ^(off|on)(,(off|on))*$ ]] || die "--fw is a list of off and on"
[[ "$port" =~ ^[0-9]+$ && "$port" != 3050 ]] || die "--port must be a port of its own, not the shared server's 3050"
IFS=, read -r -a counts <<<"$importers"
IFS=, read -r -a fw_list <<<"$fw_list_text"
case "$layout" in
  databases) [[ "$import" == 1 || "$import" == 4 ]] || die "--import is 4 or 1" ;;
  numbers)
    for n in "${counts[@]}"; do
      [[ "$n" -le 3 ]] || die "--layout numbers runs at most three importers (imports 4, 1, 3), not $n"
    done
    ;;
  *) die "--layout is databases or numbers" ;;
esac
build="$(realpath -m -- "$build")"
work="$(realpath -m -- "$work")"

for tool in cmake isql-fb gfix fbstat iconv awk; do
  command -v "$tool" >/dev/null || die "$tool is missing (bash scripts/install_firebird.sh installs the toolchain)"
done

echo "== Building utimport in $build"
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target utimport -j 4 >/dev/null || die "the build of utimport failed"

# ------------------------------------------------------------ the server

state="$work/server"
server_env=(env UTIMPORT_FIREBIRD_PORT="$port" UTIMPORT_FIREBIRD_STATE="$state")
rm -rf "$work"
mkdir -p "$work"
chmod a+rx "$work"  # the server (the firebird user) reaches the databases below
"${server_env[@]}" bash "$root/scripts/firebird_server.sh" start >/dev/null || die "the private server does not start"
trap '"${server_env[@]}" bash "$root/scripts/firebird_server.sh" stop >/dev/null || true' EXIT
server_pid="$(cat "$state/firebird.pid")"
ISC_USER=SYSDBA
ISC_PASSWORD="$(ut_sysdba_password_in "$UT_SYSDBA_PASSWORD_FILE")" || die "cannot read the SYSDBA password"
export ISC_USER ISC_PASSWORD

# CPU seconds (user + system) that the server has used so far.
server_cpu() { awk -v hz="$(getconf CLK_TCK)" '{ sub(/.*\) /, ""); printf "%.2f", ($12 + $13) / hz }' "/proc/$server_pid/stat"; }

# ------------------------------------------------------------- the input

# The imports each importer k (1..N) runs.
import_of() {
  if [[ "$layout" == databases ]]; then echo "$import"; else echo "4 1 3" | cut -d' ' -f"$1"; fi
}
input_name() { case "$1" in 1) echo subscribers.txt ;; 3) echo localities.txt ;; 4) echo blocked.txt ;; esac; }

echo "== Generating $lines lines of each import, and the databases they start from"
input="$work/input"
mkdir -p "$input"
for n in $( [[ "$layout" == databases ]] && echo "$import" || echo 4 1 3 ); do
  awk -v import="$n" -v lines="$lines" -v meta="$input/import$n.meta" -f "$root/bench/generate.awk" |
    iconv -f UTF-8 -t CP1251 > "$input/$(input_name "$n")"
done
# Each database's definitions read the input of its own directory, so that
# every importer reads a file of its own.
template="$work/template.fdb"
sed "s|@INPUT_DIR@|@DIR@|g" "$root/schema/demo.sql" > "$work/definitions.sql"
bash "$root/scripts/create_database.sh" "$template" "$work/definitions.sql" >/dev/null ||
  die "cannot make the template database"

meta() { awk -v key="$1" '$1 == key { print $2 }' "$2"; }

# Runs an isql script on a database of the server; prints its output.
isql_on() {
  printf 'SET SQL DIALECT 1;\nSET NAMES WIN1251;\n%s\n' "$2" > "$work/script.sql"
  isql-fb -q "127.0.0.1/$port:$1" -i "$work/script.sql" 2>&1 | iconv -f CP1251 -t UTF-8
}

# A database for the batch: the template, its definitions pointed at dir,
# forced writes as asked.
make_database() {
  local db="$1" dir="$2" fw="$3"
  cp "$template" "$db"
  if [[ "$fw" == on ]]; then gfix -user SYSDBA -write sync "$db"; fi
  chown firebird:firebird "$db"
  isql_on "$db" "UPDATE tbExport SET FileName = REPLACE(FileName, '@DIR@', '$dir'); COMMIT;" >/dev/null
}

# ------------------------------------------------------------------ runs

results="$work/results.tsv"
printf 'importers\tfw\trepeat\timporter\timport\tlines\twall_s\tbatch_s\tserver_cpu_s\tload\n' > "$results"

# One batch: N importers started together. Checks every run, then appends
# one row per importer to results.tsv.
batch() {
  local count="$1" fw="$2" repeat="$3" k n dir db
  local here="$work/batch"
  rm -rf "$here"
  mkdir -p "$here"
  chmod a+rx "$here"
  for ((k = 1; k <= count; k++)); do
    n="$(import_of "$k")"
    dir="$here/importer$k"
    mkdir -p "$dir"
    cp "$build/utimport" "$dir/utimport"
    cp "$input/$(input_name "$n")" "$dir/"
    if [[ "$layout" == databases || "$k" == 1 ]]; then
      db="$here/db$k.fdb"
      make_database "$db" "$dir" "$fw"
    elif [[ "$layout" == numbers ]]; then
      # One database; each import reads the file in its importer's directory.
      isql_on "$here/db1.fdb" "UPDATE tbExport SET FileName = '$dir/$(input_name "$n")' WHERE ExportID = $n; COMMIT;" >/dev/null
      db="$here/db1.fdb"
    fi
    ut_ini_text "127.0.0.1/$port:$db" "" > "$dir/import.ini"
    echo "$db" > "$dir/database"
  done
  local load cpu_before cpu_after started ended
  load="$(cut -d' ' -f1 /proc/loadavg)"
  cpu_before="$(server_cpu)"
  started="$(date +%s.%N)"
  for ((k = 1; k <= count; k++)); do
    n="$(import_of "$k")"
    dir="$here/importer$k"
    (
      cd "$dir"
      s="$(date +%s.%N)"
      code=0
      LC_ALL=C ./utimport "$n" > out.txt 2>&1 || code=$?
      echo "$code $s $(date +%s.%N)" > "$dir/times"
    ) &
  done
  wait
  ended="$(date +%s.%N)"
  cpu_after="$(server_cpu)"
  local batch_s
  batch_s="$(awk -v a="$started" -v b="$ended" 'BEGIN { printf "%.3f", b - a }')"
  for ((k = 1; k <= count; k++)); do
    n="$(import_of "$k")"
    dir="$here/importer$k"
    check_run "$dir" "$n" "$count importers, forced writes $fw, repeat $repeat, importer $k (import $n)"
    local code s e
    read -r code s e < "$dir/times"
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$count" "$fw" "$repeat" "$k" "$n" "$lines" \
      "$(awk -v a="$s" -v b="$e" 'BEGIN { printf "%.3f", b - a }')" "$batch_s" \
      "$(awk -v a="$cpu_before" -v b="$cpu_after" 'BEGIN { printf "%.2f", b - a }')" "$load" >> "$results"
  done
  awk -F '\t' -v c="$count" -v f="$fw" -v r="$repeat" '$1 == c && $2 == f && $3 == r {
      each = each sprintf(" %.0f", $6 / ($7 - 1)); total += $6; b = $8; cpu = $9; load = $10 }
    END { printf "   %d importer(s), forced writes %-3s repeat %d: lines/s%s; total %.0f; server CPU %.1f s (%.2f cores); load %s\n",
                 c, f, r, each, total / (b - 1), cpu, cpu / b, load }' "$results"
}

# The run in dir of import n: exit code 1 (the files hold rejected lines
# on purpose), the finish entry with the expected counts and no ERROR:, the
# rejected lines in import.log, and the rows of each table.
check_run() {
  local dir="$1" n="$2" what="$3" meta_file="$input/import$2.meta" code log
  read -r code _ < "$dir/times"
  [[ "$code" == 1 ]] || die "$what: exit code $code, expected 1"$'\n'"$(tail -n 5 "$dir/out.txt")"
  log="$(cat "$dir"/Logs/*/*.log | iconv -f CP1251 -t UTF-8)"
  ! grep -q 'ERROR:' <<<"$log" || die "$what: the run failed"$'\n'"$(grep -A2 'ERROR:' <<<"$log" | head -n 10)"
  grep -qF "завершен. Импортировано: $(meta lines "$meta_file"). Ошибок: $(meta errors "$meta_file")." <<<"$log" ||
    die "$what: no finish entry with the expected counts"$'\n'"$(tail -n 5 <<<"$log")"
  [[ "$(wc -l < "$dir/import.log")" == "$(meta errors "$meta_file")" ]] || die "$what: import.log holds other lines"
  local table want got
  while read -r _ table want; do
    got="$(isql_on "$(cat "$dir/database")" "SET HEADING OFF; SELECT COUNT(*) FROM $table;" | awk 'NF { print $1 }')"
    [[ "$got" == "$want" ]] || die "$what: $table holds $got rows, expected $want"
  done < <(awk '$1 == "rows"' "$meta_file")
}

echo "== $(date '+%Y-%m-%d %H:%M'), $(nproc) CPUs, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)"
echo "== $lines lines an importer, through a private server on 127.0.0.1/$port, layout $layout"
started=$SECONDS
for fw in "${fw_list[@]}"; do
  for count in "${counts[@]}"; do
    for ((repeat = 1; repeat <= repeats; repeat++)); do
      batch "$count" "$fw" "$repeat"
    done
  done
done
rm -rf "$work/batch"

# Per count and setting over the repeats: each importer's lines/s, by
# import (median, min-max); the sum of the importers' lines/s and all lines
# over the batch's wall time (medians); server CPU seconds a batch and cores
# busy on average (medians); the load average as the batches started.
report() {
  awk -F '\t' '
    function sorted(list, v,   n, i, j, t) {
      n = split(list, v, " ")
      for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
      return n
    }
    function median(list,   v, n) { n = sorted(list, v); return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2 }
    function low(list,   v) { sorted(list, v); return v[1] }
    function high(list,   v, n) { n = sorted(list, v); return v[n] }
    NR > 1 {
      key = $1 SUBSEP $2
      if (!(key in seen)) { order[++keys] = key; seen[key] = 1 }
      if (!((key, $5) in rates)) imports[key] = imports[key] " " $5
      rates[key, $5] = rates[key, $5] " " $6 / ($7 - 1)
      batch = key SUBSEP $3
      sum[batch] += $6 / ($7 - 1)
      if (!(batch in counted)) {
        counted[batch] = 1
        batches[key] = batches[key] " " batch
        total[key] = total[key] " " ($1 * $6) / ($8 - 1)
        cpu[key] = cpu[key] " " $9
        cores[key] = cores[key] " " $9 / $8
        loads[key] = loads[key] " " $10
      }
    }
    END {
      printf "%-9s %3s  %-34s %9s %9s %8s %6s %9s\n", "importers", "fw", "each importer, lines/s (min-max)",
             "sum", "all/wall", "srv CPU", "cores", "load"
      for (i = 1; i <= keys; i++) {
        k = order[i]
        split(k, part, SUBSEP)
        each = ""
        n = split(imports[k], imp, " ")
        for (j = 1; j <= n; j++) {
          r = rates[k, imp[j]]
          each = each (j > 1 ? "; " : "") (n > 1 ? "import " imp[j] " " : "") \
                 sprintf("%.0f (%.0f-%.0f)", median(r), low(r), high(r))
        }
        sums = ""
        m = split(batches[k], b, " ")
        for (j = 1; j <= m; j++) sums = sums " " sum[b[j]]
        printf "%-9s %3s  %-34s %9.0f %9.0f %8.1f %6.2f %9s\n", part[1], part[2], each, median(sums),
               median(total[k]), median(cpu[k]), median(cores[k]), sprintf("%.1f-%.1f", low(loads[k]), high(loads[k]))
      }
    }' "$results"
}

echo
echo "== $lines lines an importer, $repeats batch(es) each, layout $layout; took $((SECONDS - started)) s"
report | tee "$work/report.txt"
