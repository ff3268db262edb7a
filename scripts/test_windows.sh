#!/usr/bin/env bash
# Tests of the Windows build under Wine. Cross-builds both executables
# (scripts/build_windows.sh), installs Wine (64- and 32-bit), Xvfb and the
# 32-bit Firebird client when missing, and runs everything in a fresh Wine
# prefix under Russian regional settings (LC_ALL=ru_RU.UTF-8: code page
# 1251, decimal comma, dates as 31.05.2006).
#
# The Windows executables reach the real engine through tests/windows/
# fbclient.dll, a Winelib library that forwards the client API to the
# machine's own libfbclient.so.2 of the executable's bitness: the 64-bit one
# opens its databases embedded, the 32-bit one through a private server on
# loopback (the 32-bit client has no engine of its own here).
#
#   1. Both executables import only system libraries.
#   2. For each of win64 and win32: the six demo imports (scripts/
#      demo_inputs.sh) in the demo's order, on a fresh database, once by the
#      Linux build and once by the Windows build, each import compared:
#      exit code, every table and generator, import.log byte for byte, and
#      the event log entries (the time of day and the database path masked;
#      without a display the Windows run adds the icon's failure entry,
#      which is left out). One line per bitness:
#        win64 imports compared with the Linux build: 6 of 6 identical
#   3. import.log made by the Windows build is for its account only.
#   4. A run stopped from the icon's menu ("Остановить", played by
#      tests/windows/TrayProbe.cpp) stops after the line in hand and ends as
#      a run of the Linux build stopped by SIGUSR1.
#   5. Smoke checks without a client library (an import.ini whose database
#      cannot be reached): exit code 2 with and without an import number and
#      with and without a display; the icon is put in place where there is a
#      display; a right press opens the menu and "Выгрузить" in the first
#      second ends the program without connecting; without a display for the
#      X11 driver the window cannot be made, and the log says why.
#   6. --help tells what Windows has: the log file's name there and the
#      icon's menu, no signals; plain ASCII; nothing logged.
#   7. A database in a directory with Cyrillic letters and a Cyrillic user
#      name, written in import.ini in Windows-1251, in UTF-8 and in UTF-8
#      with a byte-order mark: each run connects (64-bit, embedded) and
#      imports its line as that user. A UTF-8 name with a character that
#      Windows-1251 lacks is refused with exit code 2, naming it.
#
# Ends with a line "wine: N passed, M failed" (", K skipped" when a part
# could not run here); exits 1 when a check failed. UTIMPORT_WINE_LEGS
# (default "win64 win32") chooses the comparisons to run.
#
#   bash scripts/test_windows.sh --prepare
# only installs what the tests need (and sets up qemu-i386 where needed),
# so that a later run installs nothing and can run beside other work.
#
# A kernel without 32-bit support (IA32 emulation off) runs no i386 program,
# Wine's 32-bit loader included: the 32-bit programs then run under
# qemu-i386, registered for them with binfmt_misc (left registered, as other
# runs may be using it). Every 32-bit process then takes about a minute and
# a half to start (Wine reserves its address space in some 50,000 mmap calls,
# slow under the emulator), and the prefix some four minutes to make.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
root="$PWD"

# The exit code of a run that a command stopped, and of Выгрузить in the
# first second.
exit_stopped_by_command=4
exit_run_failed=3
exit_connection_failed=2

prepare_only=0
case "${1:-}" in
  "") ;;
  --prepare) prepare_only=1 ;;
  *) echo "usage: $0 [--prepare]" >&2; exit 64 ;;
esac

started=$SECONDS
phase_started=$SECONDS
phase() {  # phase NAME: prints how long the phase before took
  echo "test_windows: $1 ($((SECONDS - phase_started)) s since the last step, $((SECONDS - started)) s in all)"
  phase_started=$SECONDS
}

source scripts/demo_inputs.sh

# --- Installs and builds -----------------------------------------------------

die() { echo "test_windows: $*" >&2; exit 1; }

bash scripts/install_missing.sh cmake make firebird-dev \
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix || die "cannot install the cross-build's tools"
bash scripts/install_firebird.sh >/dev/null || die "cannot install Firebird"
bash scripts/install_missing.sh wine wine64 wine64-tools libwine-dev xvfb xauth ||
  die "cannot install wine and xvfb"
# The 32-bit side: Wine's 32-bit loader, Winelib for -m32, and the 32-bit
# Firebird client that the 32-bit fbclient.dll forwards to.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "test_windows: adding the i386 architecture"
  sudo=()
  [[ "$(id -u)" == 0 ]] || sudo=(sudo)
  bash scripts/apt_wait.sh "${sudo[@]}" dpkg --add-architecture i386 || die "cannot add the i386 architecture"
fi
bash scripts/install_missing.sh wine32:i386 libwine-dev:i386 gcc-multilib libfbclient2:i386 ||
  die "cannot install the 32-bit Wine and Firebird client"

phase "installed"

work="$(mktemp -d /tmp/utimport-wine.XXXXXX)"
# The private server runs as the firebird user and opens databases in here.
chmod 755 "$work"
export WINEPREFIX="$work/prefix"
export WINEDEBUG=-all
# The embedded engine of every process of this leg (isql-fb, gfix, both
# builds) keeps its locks in a directory of the leg's own instead of
# /tmp/firebird, which the shared server and the legs beside this one use.
# No database of theirs is opened here, and an embedded CREATE DATABASE
# waits for an answer from every process registered in the engine's shared
# user-mapping table: one that stops answering there (seen: the shared
# server, after a run of the package test) would hold this leg for good.
export FIREBIRD_LOCK="$work/fblock"
mkdir -p "$FIREBIRD_LOCK"
# No Mono and no Gecko: their installers would ask, and nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
readonly WINE64=/usr/lib/wine/wine64   # the 64-bit loader; "wine" is the 32-bit one now
server_env=("UTIMPORT_FIREBIRD_STATE=$work/fbserver")
server_started=0
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  if [[ $server_started == 1 ]]; then
    env "${server_env[@]}" bash scripts/firebird_server.sh stop >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

passed=0
failed=0
skipped=0
check() {  # check DESCRIPTION COMMAND...
  local what="$1"
  shift
  if "$@"; then
    passed=$((passed + 1))
    echo "  ok    $what"
  else
    failed=$((failed + 1))
    echo "  FAIL  $what"
    return 1
  fi
}
skip() {  # skip DESCRIPTION
  skipped=$((skipped + 1))
  echo "  skip  $1"
}

# --- 32-bit programs ---------------------------------------------------------

# Whether this kernel starts an i386 program: a three-instruction one that
# exits with 0, made by binutils alone.
runs_i386_programs() {
  local dir="$work/i386"
  mkdir -p "$dir"
  printf '.globl _start\n_start:\n  movl $1, %%eax\n  xorl %%ebx, %%ebx\n  int $0x80\n' >"$dir/exit0.s"
  as --32 -o "$dir/exit0.o" "$dir/exit0.s" && ld -m elf_i386 -o "$dir/exit0" "$dir/exit0.o" &&
    "$dir/exit0" 2>/dev/null
}

# Lets i386 programs run under qemu-i386 where the kernel has no 32-bit
# support. The magic and mask are those of an i386 ELF executable or shared
# object; F opens the emulator once, so that it serves every mount namespace.
run_i386_under_qemu() {
  local binfmt=/proc/sys/fs/binfmt_misc
  bash scripts/install_missing.sh qemu-user-static || return 1
  mountpoint -q "$binfmt" || mount -t binfmt_misc binfmt_misc "$binfmt" || return 1
  if [[ ! -e "$binfmt/qemu-i386" ]]; then
    echo ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' \
      >"$binfmt/register" 2>/dev/null || [[ -e "$binfmt/qemu-i386" ]] || return 1
  fi
  echo 1 >"$binfmt/qemu-i386" 2>/dev/null || true
}

i386_ok=1
if ! runs_i386_programs; then
  echo "test_windows: this kernel runs no i386 program (IA32 emulation off): 32-bit programs run under qemu-i386"
  if ! run_i386_under_qemu || ! runs_i386_programs; then
    i386_ok=0
    echo "test_windows: qemu-i386 cannot be set up here: the 32-bit executable cannot run"
  fi
fi

if [[ $prepare_only == 1 ]]; then
  phase "prepared: nothing is left to install"
  exit 0
fi

{ bash scripts/build_windows.sh &&
  cmake --build build-win64 --target trayprobe aclprobe -j2; } || die "the cross-build failed"
# The Linux build that every comparison runs; scripts/test.sh has made it
# in CI, when it is up to date this builds nothing.
if [[ ! -f build/CMakeCache.txt ]]; then
  cmake -S . -B build >/dev/null || die "cannot configure the Linux build"
fi
cmake --build build --target utimport -j2 >/dev/null || die "the Linux build failed"
phase "built"

# --- The Wine prefix and the forwarding library ------------------------------

# A new prefix takes its longest start here; the runs below then start fast
# (the 32-bit ones as fast as the emulator lets them). Made after the
# installs: a prefix made before wine32 breaks once it is there.
echo "test_windows: making the Wine prefix"
if ! timeout 1200 "$WINE64" wineboot --init >"$work/wineboot.log" 2>&1 || ! timeout 600 wineserver -w; then
  cat "$work/wineboot.log"
  die "Wine did not start"
fi
# Drive D: is the directory the Windows side works in, so that its paths
# look like those of a Windows machine (D:\win64\app\utimport.exe).
mkdir -p "$work/d"
ln -sfn "$work/d" "$WINEPREFIX/dosdevices/d:"
phase "the Wine prefix is made"

# set_graphics null|x11: the null driver makes windows without a display
# but has no notification area. The change counts only for a new
# wineserver, so the running one is waited out.
set_graphics() {
  "$WINE64" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d "$1" /f >/dev/null 2>&1
  wineserver -w
}

# build_fbclient BITS DIR: DIR/fbclient.dll for the executables of BITS
# (32 or 64). Wine 8 finds a Winelib library only beside the executable or in
# the prefix's system32, and only under its Windows name.
build_fbclient() {
  local bits="$1" dir="$2" native
  case "$bits" in
    64) native=/usr/lib/x86_64-linux-gnu/libfbclient.so.2 ;;
    32) native=/usr/lib/i386-linux-gnu/libfbclient.so.2 ;;
  esac
  local obj="$work/fbclient$bits.o" out="$work/fbclient$bits.dll"
  gcc -m"$bits" -std=c11 -Wall -Wextra -Werror -O2 -fPIC -c tests/windows/FbClientForward.c -o "$obj" &&
    winegcc -m"$bits" -shared tests/windows/fbclient.spec "$obj" "$native" -o "$out" &&
    cp "$out.so" "$dir/fbclient.dll"
}

sysdba_password() { (. /etc/firebird/3.0/SYSDBA.password && echo "$ISC_PASSWORD"); }

# A private server on a free loopback port, for the 32-bit comparison.
server_port=""
start_private_server() {
  local port
  for port in $(shuf -i 30500-30999 -n 40); do
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && continue
    server_port=$port
    break
  done
  [[ -n "$server_port" ]] || return 1
  server_env+=("UTIMPORT_FIREBIRD_PORT=$server_port")
  server_started=1
  env "${server_env[@]}" bash scripts/firebird_server.sh start >"$work/fbserver.out" 2>&1 ||
    { cat "$work/fbserver.out"; return 1; }
}

# --- The comparison ----------------------------------------------------------

# isql_run DATABASE SCRIPT: runs the isql script (Windows-1251 bytes) against
# the database (a path, or host/port:path through the server).
isql_run() {
  local database="$1" script="$2"
  local credentials="USER 'SYSDBA'"
  [[ "$database" == *:* ]] && credentials+=" PASSWORD '$(sysdba_password)'"
  {
    echo "SET SQL DIALECT 1;"
    echo "SET NAMES WIN1251;"
    echo "CONNECT '$(demo_sql_text "$database")' $credentials;"
    cat "$script"
  } >"$script.run"
  isql-fb -q -i "$script.run" 2>&1
}

# Standard input to output with every MASKED text replaced by MASK (both
# from the environment, so that backslashes stay what they are).
mask_text() {
  awk 'ENVIRON["MASKED"] == "" { print; next }
  {
    line = ""
    while ((i = index($0, ENVIRON["MASKED"])) > 0) {
      line = line substr($0, 1, i - 1) ENVIRON["MASK"]
      $0 = substr($0, i + length(ENVIRON["MASKED"]))
    }
    print line $0
  }'
}

# dump_database DATABASE OUT INPUT_PREFIX: every table, rows in order of all
# columns, and every generator's value, in UTF-8. Timestamps of the day of
# the run (a blocked number's AddDate) and the definitions' input directory
# are masked.
dump_database() {
  local database="$1" out="$2" input_prefix="$3" script="$work/dump.sql"
  cat >"$script" <<'SQL'
SET HEADING OFF;
SELECT 'TABLE ' || TRIM(r.RDB$RELATION_NAME) || ' ' ||
       CAST((SELECT LIST(TRIM(f.RDB$FIELD_NAME), ',') FROM RDB$RELATION_FIELDS f
             WHERE f.RDB$RELATION_NAME = r.RDB$RELATION_NAME) AS VARCHAR(4000))
  FROM RDB$RELATIONS r
  WHERE COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0 AND r.RDB$VIEW_BLR IS NULL ORDER BY 1;
SELECT 'GENERATOR ' || TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS
  WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1;
SQL
  local listing
  listing="$(isql_run "$database" "$script")"
  # isql's form of a timestamp: 05-JAN-2026 10:15:00.0000.
  local today yesterday
  today="$(LC_ALL=C date +%d-%b-%Y | tr a-z A-Z)"
  yesterday="$(LC_ALL=C date -d yesterday +%d-%b-%Y | tr a-z A-Z)"
  {
    echo "SET TIME ON;"
    grep '^TABLE ' <<<"$listing" | while read -r _ table columns; do
      echo "SELECT '$table' AS TABLE_NAME FROM RDB\$DATABASE;"
      echo "SELECT * FROM $table ORDER BY ${columns//,/, };"
    done
    grep '^GENERATOR ' <<<"$listing" | while read -r _ generator; do
      echo "SELECT '$generator' AS GENERATOR_NAME, GEN_ID($generator, 0) AS CURRENT_VALUE FROM RDB\$DATABASE;"
    done
  } >"$script"
  isql_run "$database" "$script" | iconv -f CP1251 -t UTF-8 |
    sed -e "s/\\($today\\|$yesterday\\) [0-9:.]\\{13\\}/<time of the run>/g" |
    MASKED="$input_prefix" MASK="<input>" mask_text |
    sed 's/[[:space:]]*$//' >"$out"  # the masked text's padding goes with it
}

# events LOGS_DIR DATABASE OUT: the entries of the event log in UTF-8, with
# the time of day and the database path masked and the icon's failure entry
# (no notification area without a display) left out.
events() {
  local logs="$1" database="$2" out="$3"
  find "$logs" -type f -print0 2>/dev/null | sort -z | xargs -0 -r cat | iconv -f CP1251 -t UTF-8 |
    sed -e 's/^[0-9][0-9]:[0-9][0-9]:[0-9][0-9] /HH:NN:SS /' |
    grep -v '^HH:NN:SS TrayIcon Shell_NotifyIcon(Create): ' |
    MASKED="$database" MASK="<database>" mask_text >"$out"
}

# write_ini DIR DATABASE: import.ini for the database, CR LF as on Windows.
write_ini() {
  local password=""
  [[ "$2" == *:* ]] && password="$(sysdba_password)"
  printf '[DB]\r\nDBFile=%s\r\nDBUser=SYSDBA\r\nDBPass=%s\r\nDBLang=WIN1251\r\nProtocol=1\r\n' "$2" "$password" \
    >"$1/import.ini"
}

# side_setup SIDE_DIR INPUT_PREFIX DATABASE: a fresh database with the demo
# definitions reading from INPUT_PREFIX, and the input and app directories.
side_setup() {
  local dir="$1" input_prefix="$2" database_file="$3"
  mkdir -p "$dir/in" "$dir/app" "$dir/results"
  write_demo_scripts "$dir" "$input_prefix"
  bash scripts/create_database.sh "$database_file" "$dir/demo.sql" "$dir/before.sql" >"$dir/create.out" 2>&1 ||
    { cat "$dir/create.out"; return 1; }
  # The private server runs as firebird: the database must be its to open.
  [[ "$(id -u)" == 0 ]] && chown firebird:firebird "$database_file"
  chmod 666 "$database_file"
  return 0
}

# run_side SIDE_DIR DATABASE INPUT_PREFIX LAUNCH...: the six imports, each
# after its input file is written, with Logs and import.log removed before
# it; its results go to SIDE_DIR/results/N.*.
run_side() {
  local dir="$1" database="$2" input_prefix="$3"
  shift 3
  local n code
  for n in "${DEMO_IMPORTS[@]}"; do
    write_demo_input "$dir/in" "$n"
    rm -rf "$dir/app/Logs" "$dir/app/import.log"
    code=0
    (cd "$work" && LC_ALL=ru_RU.UTF-8 "$@" "$n" >"$dir/results/$n.out" 2>&1) || code=$?
    echo "$code" >"$dir/results/$n.exit"
    events "$dir/app/Logs" "$database" "$dir/results/$n.events"
    if [[ -f "$dir/app/import.log" ]]; then
      cp "$dir/app/import.log" "$dir/results/$n.import.log"
    fi
    dump_database "$database" "$dir/results/$n.tables" "$input_prefix"
  done
}

# same_results N LINUX_DIR WINDOWS_DIR: whether import N came out the same,
# with the differences shown.
same_results() {
  local n="$1" lin="$2/results" win="$3/results" ok=0
  if [[ "$(cat "$lin/$n.exit")" != "$(cat "$win/$n.exit")" ]]; then
    echo "        exit code: Linux $(cat "$lin/$n.exit"), Windows $(cat "$win/$n.exit")"
    ok=1
  fi
  if ! diff -u "$lin/$n.tables" "$win/$n.tables" >"$work/diff" 2>&1; then
    echo "        tables and generators differ (- Linux, + Windows):"
    sed -n '3,40p' "$work/diff" | sed 's/^/          /'
    ok=1
  fi
  if [[ -f "$lin/$n.import.log" || -f "$win/$n.import.log" ]] &&
     ! cmp -s "$lin/$n.import.log" "$win/$n.import.log"; then
    echo "        import.log differs:"
    for side in lin win; do
      local file="${!side}/$n.import.log"
      echo "          $side: $(if [[ -f "$file" ]]; then od -c "$file" | head -5 | tr -s ' '; else echo none; fi)"
    done
    ok=1
  fi
  if ! diff -u "$lin/$n.events" "$win/$n.events" >"$work/diff" 2>&1; then
    echo "        event log differs (- Linux, + Windows):"
    sed -n '3,40p' "$work/diff" | sed 's/^/          /'
    ok=1
  fi
  # A run that did nothing on both sides would compare equal.
  if [[ ! -s "$lin/$n.events" ]]; then
    echo "        the Linux run wrote no entry"
    ok=1
  fi
  return $ok
}

# compare_leg LEG: LEG is win64 (embedded database) or win32 (through the
# private server).
compare_leg() {
  local leg="$1" bits loader exe
  case "$leg" in
    win64) bits=64 loader="$WINE64" exe=build-win64/utimport.exe ;;
    win32) bits=32 loader=wine exe=build-win32/utimport.exe ;;
  esac
  echo "test_windows: $leg: the six demo imports, the Linux build against the Windows build under Wine"
  local lin="$work/$leg-linux" win="$work/d/$leg"
  local lin_db="$lin/demo.fdb" win_db="$work/$leg-windows.fdb"
  local lin_database="$lin_db" win_database="$win_db"
  if [[ $bits == 32 ]]; then
    lin_database="127.0.0.1/$server_port:$lin_db"
    win_database="127.0.0.1/$server_port:$win_db"
  fi
  local win_prefix="D:\\$leg\\in\\"
  if ! side_setup "$lin" "$lin/in/" "$lin_db" || ! side_setup "$win" "$win_prefix" "$win_db" ||
     ! build_fbclient "$bits" "$win/app"; then
    check "$leg: the databases and fbclient.dll are made" false
    return
  fi
  cp build/utimport "$lin/app/"
  cp "$exe" "$win/app/utimport.exe"
  write_ini "$lin/app" "$lin_database"
  write_ini "$win/app" "$win_database"

  bash scripts/ensure_locale.sh || die "ru_RU.UTF-8 is missing"
  run_side "$lin" "$lin_database" "$lin/in/" timeout 300 "$lin/app/utimport"
  phase "$leg: the Linux build ran the six imports"
  set_graphics null
  run_side "$win" "$win_database" "$win_prefix" timeout 900 "$loader" "D:\\$leg\\app\\utimport.exe"
  wineserver -w
  phase "$leg: the Windows build ran the six imports"

  local n identical=0
  for n in "${DEMO_IMPORTS[@]}"; do
    if check "$leg: import $n, exit code $(cat "$win/results/$n.exit"): the same as the Linux build's" \
         same_results "$n" "$lin" "$win"; then
      identical=$((identical + 1))
    fi
  done
  echo "$leg imports compared with the Linux build: $identical of ${#DEMO_IMPORTS[@]} identical"

  if [[ $bits == 64 ]]; then
    private_import_log "$win"
  fi
}

# import.log of the last Windows import (rejected lines, and with them the
# passwords of import 2, go there):
# Wine turns the access list the program gave it into the Unix mode bits,
# and cannot show the list itself (tests/windows/AclProbe.cpp).
private_import_log() {
  local win="$1"
  local log="$win/app/import.log"
  if [[ ! -f "$log" ]]; then
    check "import.log is there to look at" false
    return
  fi
  cp build-win64/aclprobe.exe "$win/app/"
  local report
  report="$(cd "$work" && "$WINE64" "D:\\win64\\app\\aclprobe.exe" "D:\\win64\\app\\import.log" 2>&1)"
  local status=$?
  sed 's/\r$//; s/^/      /' <<<"$report"
  check "aclprobe: nobody but the running account may open import.log" test "$status" = 0
  local mode event_mode
  mode="$(stat -c %a "$log")"
  event_mode="$(find "$win/app/Logs" -type f -exec stat -c %a {} + | head -1)"
  check "import.log has no rights for other users (mode $mode; the event log's $event_mode)" \
    test "$(( 8#$mode & 8#007 ))" = 0 -a "$(( 8#$event_mode & 8#004 ))" != 0
}

if [[ " ${UTIMPORT_WINE_LEGS:-win64 win32} " == *" win32 "* ]]; then
  if [[ $i386_ok == 0 ]]; then
    skip "win32: the 32-bit executable cannot run on this machine"
  elif ! start_private_server; then
    check "win32: a private Firebird server starts" false
  fi
fi
for leg in ${UTIMPORT_WINE_LEGS:-win64 win32}; do
  [[ $leg == win32 && ( $i386_ok == 0 || -z "$server_port" ) ]] && continue
  compare_leg "$leg"
done

# --- A run stopped from the icon's menu ---------------------------------------

# Import 4 with a pause of 300 ms after each of 40 lines: stopped some
# seconds in, the run has imported some lines and not all.
readonly stop_lines=40
stop_setup() {  # stop_setup DIR INPUT_PREFIX DATABASE
  local dir="$1"
  side_setup "$dir" "$2" "$3" || return 1
  echo "UPDATE tbExport SET SleepPause = 300 WHERE ExportID = 4;" >"$dir/pause.sql"
  isql_run "$3" "$dir/pause.sql" >/dev/null
  local i
  for ((i = 1; i <= stop_lines; i++)); do printf '496%07d;1\r\n' "$i"; done >"$dir/in/blocked.txt"
}

# stopped_after_line_in_hand DIR DATABASE: the finish entry counts N lines,
# 0 < N < all, and tbBadPhones holds exactly the first N numbers.
stopped_after_line_in_hand() {
  local dir="$1" database="$2" counted rows expected
  counted="$(sed -n 's/.*завершен\. Импортировано: \([0-9]*\)\..*/\1/p' "$dir/stop.events")"
  # The demo's starting data has a blocked number of its own.
  echo "SELECT NumberA FROM tbBadPhones WHERE NumberA STARTING WITH '496' ORDER BY NumberA;" >"$dir/rows.sql"
  rows="$(isql_run "$database" "$dir/rows.sql" | grep -o '496[0-9]*' | tr '\n' ',')"
  expected="$(for ((i = 1; i <= ${counted:-0}; i++)); do printf '496%07d,' "$i"; done)"
  if [[ -z "$counted" || "$counted" -le 0 || "$counted" -ge $stop_lines || "$rows" != "$expected" ]]; then
    echo "        counted ${counted:-nothing}; the table holds: ${rows:-nothing}"
    sed 's/^/        log: /' "$dir/stop.events"
    return 1
  fi
}

# A Windows run under Xvfb with trayprobe.exe beside it; the program starts
# once the probe waits for its window. The exit codes come back through a
# file, as xvfb-run gives only its own. Sets status and probe_status.
status=0
probe_status=0
run_with_probe() {  # run_with_probe APP_DIR_UNIX APP_DIR_WINDOWS PROBE_ARGS... -- PROGRAM_ARGS...
  local app="$1" app_win="$2"
  shift 2
  local probe_args=()
  while [[ $# -gt 0 && "$1" != -- ]]; do probe_args+=("$1"); shift; done
  shift
  (cd "$work" && LC_ALL=ru_RU.UTF-8 timeout 300 xvfb-run -a bash -c '
    status_file="$1" loader="$2" probe="$3" probe_out="$4" program="$5" nargs="$6"
    shift 6
    probe_args=("${@:1:$nargs}")
    shift "$nargs"
    "$loader" "$probe" "${probe_args[@]}" >"$probe_out" 2>&1 &
    probe=$!
    for _ in $(seq 600); do grep -q waiting "$probe_out" && break; sleep 0.1; done
    "$loader" "$program" "$@"
    status=$?
    wait "$probe"
    echo "$status $?" >"$status_file"' _ "$work/status" "$WINE64" "$app_win\\trayprobe.exe" "$work/probe.out" \
      "$app_win\\utimport.exe" "${#probe_args[@]}" "${probe_args[@]}" "$@" >"$work/run.out" 2>&1)
  read -r status probe_status <"$work/status" 2>/dev/null || { status=124; probe_status=124; }
  rm -f "$work/status"
  sed 's/\r$//' "$work/probe.out"
}

if [[ " ${UTIMPORT_WINE_LEGS:-win64 win32} " == *" win64 "* ]]; then
  echo "test_windows: a run stopped from the icon's menu, and one stopped by SIGUSR1 on Linux"
  lin="$work/stop-linux" win="$work/d/stop"
  lin_db="$lin/stop.fdb" win_db="$work/stop-windows.fdb"
  if stop_setup "$lin" "$lin/in/" "$lin_db" && stop_setup "$win" 'D:\stop\in\' "$win_db" &&
     build_fbclient 64 "$win/app"; then
    cp build/utimport "$lin/app/"
    cp build-win64/utimport.exe build-win64/trayprobe.exe "$win/app/"
    write_ini "$lin/app" "$lin_db"
    write_ini "$win/app" "$win_db"

    (cd "$lin/app" && exec ./utimport 4 >/dev/null 2>&1) &
    pid=$!
    sleep 4
    kill -USR1 "$pid"
    wait "$pid"
    lin_status=$?
    events "$lin/app/Logs" "$lin_db" "$lin/stop.events"
    check "Linux: SIGUSR1 stops the run after the line in hand" stopped_after_line_in_hand "$lin" "$lin_db"

    set_graphics x11
    run_with_probe "$win/app" 'D:\stop\app' stop 4000 -- 4
    events "$win/app/Logs" "$win_db" "$win/stop.events"
    check "every check of the probe held" test "$probe_status" = 0
    check "Windows: Остановить stops the run after the line in hand" stopped_after_line_in_hand "$win" "$win_db"
    check "exit code $exit_stopped_by_command, as on Linux ($lin_status)" \
      test "$status" = "$exit_stopped_by_command" -a "$lin_status" = "$exit_stopped_by_command"
    # The same entries once the counts are masked.
    check "the event log says what the Linux one says" \
      diff <(sed 's/[0-9]\+/N/g' "$lin/stop.events") <(sed 's/[0-9]\+/N/g' "$win/stop.events")
  else
    check "the stop test's databases are made" false
  fi
fi

# --- Smoke checks without a client library -------------------------------------

app="$work/d/smoke"
mkdir -p "$app"
cp build-win64/utimport.exe build-win64/trayprobe.exe "$app/"
printf '[DB]\r\nDBFile=127.0.0.1:C:\\Billing\\billing.fdb\r\nDBUser=SYSDBA\r\nDBPass=masterkey\r\nDBLang=WIN1251\r\nProtocol=1\r\n' \
  >"$app/import.ini"

# smoke MODE ARGS...: runs the program with ARGS from another directory, so
# that "beside the executable" is tested too. MODE: headless (null driver),
# nodisplay (the X11 driver without a display), display (under xvfb-run), or
# probe (under xvfb-run, with trayprobe.exe playing the mouse on the icon in
# the first second). Sets $status, $probe_status and $log (UTF-8).
log=""
smoke() {
  local mode="$1"
  shift
  rm -rf "$app/Logs" "$app/import.log"
  case "$mode" in
    headless) set_graphics null ;;
    *) set_graphics x11 ;;
  esac
  case "$mode" in
    headless | nodisplay)
      (cd "$work" && LC_ALL=ru_RU.UTF-8 timeout 180 "$WINE64" 'D:\smoke\utimport.exe' "$@" >"$work/run.out" 2>&1)
      status=$?
      ;;
    display)
      (cd "$work" && LC_ALL=ru_RU.UTF-8 timeout 180 xvfb-run -a "$WINE64" 'D:\smoke\utimport.exe' "$@" \
        >"$work/run.out" 2>&1)
      status=$?
      ;;
    probe) run_with_probe "$app" 'D:\smoke' -- "$@" ;;
  esac
  wineserver -w
  log="$(find "$app/Logs" -type f -print0 2>/dev/null | sort -z | xargs -0 -r cat | iconv -f CP1251 -t UTF-8)"
  [[ $status -ne 124 ]] || echo "        the program ran past its time and was ended"
}

exit_code_is() { [[ "$status" == "$1" ]] || { echo "        exit code $status, expected $1"; show_log; return 1; }; }
show_log() { echo "$log" | sed 's/^/        log: /'; sed 's/^/        out: /' "$work/run.out"; }
log_has() { grep -qF -- "$1" <<<"$log" || { echo "        no \"$1\" in the log"; show_log; return 1; }; }
log_empty() { [[ -z "$log" ]] || { show_log; return 1; }; }
log_lacks() { ! grep -qF -- "$1" <<<"$log" || { echo "        \"$1\" in the log"; show_log; return 1; }; }
# Logs\YYYY_MM_DD\HH_utimport.exe.log beside the executable, and nothing else.
hourly_file() {
  local files
  files="$(cd "$app" && find Logs -type f)"
  [[ "$files" =~ ^Logs/[0-9]{4}_[0-9]{2}_[0-9]{2}/[0-9]{2}_utimport\.exe\.log$ ]] ||
    { echo "        log files: $files"; return 1; }
}
# Every entry starts with the time of day, HH:NN:SS and a blank.
time_prefixed() { ! grep -qvE '^[0-9]{2}:[0-9]{2}:[0-9]{2} ' <<<"$log" || { show_log; return 1; }; }

# Only the system's own libraries: the runtime is linked in.
only_system_dlls() {  # only_system_dlls OBJDUMP EXE
  local dlls
  dlls="$("$1" -p "$2" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'a-z' 'A-Z' | sort | tr '\n' ' ')"
  [[ "$dlls" == "ADVAPI32.DLL KERNEL32.DLL MSVCRT.DLL SHELL32.DLL USER32.DLL " ]] ||
    { echo "        $2 imports: $dlls"; return 1; }
}

connect_failure='ERROR:Ошибка подкдючения к БД "Cannot load the Firebird client library: fbclient.dll: '
tray_failure='TrayIcon Shell_NotifyIcon(Create): '

echo "test_windows: the executables"
check "build-win32/utimport.exe needs only the system's libraries" \
  only_system_dlls i686-w64-mingw32-objdump build-win32/utimport.exe
check "build-win64/utimport.exe needs only the system's libraries" \
  only_system_dlls x86_64-w64-mingw32-objdump build-win64/utimport.exe

echo "test_windows: smoke 1. no display, import 4, no client library"
smoke headless 4
check "exit code $exit_connection_failed" exit_code_is "$exit_connection_failed"
check "the log is the hourly file beside the executable" hourly_file
check "the connection failure is logged" log_has "$connect_failure"
check "both client libraries were tried" log_has '; gds32.dll: '
check "entries carry the time of day" time_prefixed
check "without a display the icon's failure is logged" log_has "$tray_failure"

echo "test_windows: smoke 2. no display, no argument"
smoke headless
check "exit code $exit_connection_failed" exit_code_is "$exit_connection_failed"
check "the connection failure is logged" log_has "$connect_failure"

echo "test_windows: smoke 3. the X11 driver without a display"
smoke nodisplay 4
check "exit code $exit_run_failed: the program cannot be set up" exit_code_is "$exit_run_failed"
check "the log says why the window cannot be made, not \"success\"" \
  log_has 'ERROR:"Cannot create the application window: no reason given by the system (error code 0)'

echo "test_windows: smoke 4. display (xvfb), import 4"
smoke display 4
check "exit code $exit_connection_failed" exit_code_is "$exit_connection_failed"
check "the connection failure is logged" log_has "$connect_failure"
check "the icon was put in place (no failure entry)" log_lacks "$tray_failure"

echo "test_windows: smoke 5. display (xvfb), import 4, the icon's menu played by trayprobe.exe"
smoke probe 4
check "every check of the probe held" test "$probe_status" = 0
check "exit code $exit_stopped_by_command: Выгрузить in the first second ends the program" \
  exit_code_is "$exit_stopped_by_command"
check "nothing was logged: no connection was tried" log_empty

echo "test_windows: --help"
rm -rf "$app/Logs"
(cd "$work" && timeout 180 "$WINE64" 'D:\smoke\utimport.exe' --help >"$work/help.out" 2>"$work/run.out")
status=$?
log=""
help_says() {
  grep -qF -- "$1" "$work/help.out" && return 0
  echo "        no \"$1\" in:"
  sed 's/\r$//; s/^/        /' "$work/help.out"
  return 1
}
help_lacks() { ! grep -qiF -- "$1" "$work/help.out" || { echo "        \"$1\" in the help"; return 1; }; }
check "exit code 0" exit_code_is 0
check "the usage is there" help_says 'Usage: utimport [OPTIONS] IMPORT_NUMBER'
check "the event log as Windows names it" help_says 'Logs\YYYY_MM_DD\HH_utimport.exe.log'
check "the icon's menu gives the commands" help_says 'icon in the notification area'
check "the menu's first item stops" help_says "first item, \"Ostanovit'\" (stop)"
check "the menu's second item unloads" help_says "second item, \"Vygruzit'\" (unload)"
check "no signals" help_lacks 'SIG'
check "plain ASCII" test "$(tr -d '\r\n -~' <"$work/help.out" | wc -c)" = 0
check "nothing was logged" test ! -e "$app/Logs"

# --- A database path with Cyrillic letters ------------------------------------

# write_cyrillic_ini ENCODING FILE DATABASE USER: import.ini in
# windows-1251, utf-8, or utf-8-bom (UTF-8 opening with a byte-order mark).
write_cyrillic_ini() {
  local bom=""
  [[ $1 == utf-8-bom ]] && bom=$'\xEF\xBB\xBF'
  { printf '%s' "$bom"; printf '[DB]\r\nDBFile=%s\r\nDBUser=%s\r\nDBLang=WIN1251\r\nProtocol=1\r\n' "$3" "$4"; } |
    if [[ $1 == windows-1251 ]]; then iconv -f UTF-8 -t CP1251; else cat; fi >"$2"
}

# record_users DATABASE: a trigger records the user that inserts each
# blocked number into SeenUser; everyone may do all.
record_users() {
  cat >"$work/users.sql" <<'SQL'
CREATE TABLE SeenUser (NumberA VARCHAR(32), UserName VARCHAR(63) CHARACTER SET UTF8);
SET TERM ^;
CREATE TRIGGER SeenUserRecord FOR tbBadPhones AFTER INSERT AS
BEGIN INSERT INTO SeenUser (NumberA, UserName) VALUES (NEW.NumberA, CURRENT_USER); END^
EXECUTE BLOCK AS DECLARE name VARCHAR(63); BEGIN
  FOR SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0
    INTO :name DO EXECUTE STATEMENT 'GRANT ALL ON ' || name || ' TO PUBLIC';
  FOR SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0
    INTO :name DO EXECUTE STATEMENT 'GRANT USAGE ON GENERATOR ' || name || ' TO PUBLIC';
END^
SET TERM ;^
GRANT INSERT ON SeenUser TO TRIGGER SeenUserRecord;
COMMIT;
SQL
  local out
  out="$(isql_run "$1" "$work/users.sql")"
  [[ -z "$out" ]] || { sed 's/^/        isql: /' <<<"$out"; return 1; }
}

# The database in a directory with Cyrillic letters and a Cyrillic user
# name, written in import.ini in each encoding that an editor may save it
# in. The directory has an И, whose UTF-8 form holds the one byte that
# Windows-1251 leaves unused. Both reach fbclient.dll in the ANSI code
# page, and the forwarding library reads them so, as the Windows client
# library does; embedded, the user needs no account.
if [[ " ${UTIMPORT_WINE_LEGS:-win64 win32} " == *" win64 "* ]]; then
  echo "test_windows: a database path and a user name with Cyrillic letters in import.ini"
  cyr="$work/d/cyrillic"
  cyr_db="$work/Архив И/биллинг.fdb"
  if side_setup "$cyr" 'D:\cyrillic\in\' "$cyr/made.fdb" && record_users "$cyr/made.fdb" &&
     mkdir -p "$(dirname "$cyr_db")" && mv "$cyr/made.fdb" "$cyr_db" && build_fbclient 64 "$cyr/app"; then
    cp build-win64/utimport.exe "$cyr/app/"
    set_graphics null
    number=4990000000
    numbers=""
    for encoding in windows-1251 utf-8 utf-8-bom; do
      number=$((number + 1))
      numbers+="$number|Оператор,"
      printf '%s;1\r\n' "$number" >"$cyr/in/blocked.txt"
      write_cyrillic_ini "$encoding" "$cyr/app/import.ini" "$cyr_db" Оператор
      rm -rf "$cyr/app/Logs"
      (cd "$work" && LC_ALL=ru_RU.UTF-8 timeout 300 "$WINE64" 'D:\cyrillic\app\utimport.exe' 4 >"$work/run.out" 2>&1)
      status=$?
      wineserver -w
      log="$(find "$cyr/app/Logs" -type f -print0 2>/dev/null | sort -z | xargs -0 -r cat | iconv -f CP1251 -t UTF-8)"
      check "import.ini in $encoding: exit code 0" exit_code_is 0
      check "import.ini in $encoding: the connection entry names the database" \
        log_has "Подключение к БД \"$cyr_db\" успешно"
    done
    # A name that the ANSI code page cannot hold is refused, saying why.
    write_cyrillic_ini utf-8 "$cyr/app/import.ini" "$work/Café/биллинг.fdb" SYSDBA
    rm -rf "$cyr/app/Logs"
    (cd "$work" && LC_ALL=ru_RU.UTF-8 timeout 300 "$WINE64" 'D:\cyrillic\app\utimport.exe' 4 >"$work/run.out" 2>&1)
    status=$?
    wineserver -w
    log="$(find "$cyr/app/Logs" -type f -print0 2>/dev/null | sort -z | xargs -0 -r cat | iconv -f CP1251 -t UTF-8)"
    check "a UTF-8 name with a character that Windows-1251 lacks: exit code $exit_connection_failed" \
      exit_code_is "$exit_connection_failed"
    check "the entry names the character" log_has \
      'ERROR:Ошибка подкдючения к БД "The database name in UTF-8 holds U+00E9 that Windows-1251 lacks; '
    # isql opens the database where its path has no Cyrillic letters.
    mv "$cyr_db" "$cyr/made.fdb"
    echo "SELECT 'row ' || NumberA || '|' || UserName FROM SeenUser ORDER BY NumberA;" >"$cyr/rows.sql"
    rows="$(isql_run "$cyr/made.fdb" "$cyr/rows.sql" | iconv -f CP1251 -t UTF-8 | sed -n 's/^row \([^ ]*\).*/\1/p' |
      tr '\n' ',')"
    check "each run imported its line as the user written (${rows:-nothing})" test "$rows" = "$numbers"
  else
    check "the database in a Cyrillic directory is made" false
  fi
fi

phase "done"
echo "test_windows: took $((SECONDS - started)) s"
summary="wine: $passed passed, $failed failed"
[[ $skipped -eq 0 ]] || summary+=", $skipped skipped"
echo "$summary"
[[ $failed -eq 0 ]]
