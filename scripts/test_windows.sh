#!/usr/bin/env bash
# Smoke test of the Windows build: cross-builds both executables
# (scripts/build_windows.sh), checks that they need no library beside them
# but the system's, and runs the 64-bit one under Wine (installed, with
# Xvfb, when missing) in a fresh Wine prefix. The program is installed in a
# temporary directory with an import.ini whose database cannot be reached:
# Wine has no Firebird client library. Runs, each with a clean Logs tree:
#
#   1. no display, import number 4: exit code 2; the event log, in the hourly
#      file of Logs\YYYY_MM_DD\ beside the executable, has the connection
#      failure naming fbclient.dll and gds32.dll, and the icon's failure
#      entry (without a display there is no notification area)
#   2. no display, no argument: exit code 2 as on Linux (the connection comes
#      before the import number is looked at)
#   3. under xvfb-run, import number 4: exit code 2, and no icon failure
#      entry: the icon was put in place
#   4. under xvfb-run, import number 4, with tests/windows/TrayProbe.cpp
#      playing the mouse on the icon in the program's first second: other
#      events open nothing, a right press opens the menu, and choosing
#      "Выгрузить" ends the program without connecting: exit code 0
#
# Ends with a line "wine: N passed, M failed"; exits 1 when a check failed.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

started=$SECONDS
{ bash scripts/build_windows.sh && cmake --build build-win64 --target trayprobe -j2; } ||
  { echo "test_windows: the cross-build failed" >&2; exit 1; }
bash scripts/install_missing.sh wine wine64 xvfb xauth ||
  { echo "test_windows: cannot install wine and xvfb" >&2; exit 1; }

work="$(mktemp -d /tmp/utimport-wine.XXXXXX)"
export WINEPREFIX="$work/prefix"
export WINEDEBUG=-all
# No Mono and no Gecko: their installers would ask, and nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

passed=0
failed=0
check() {  # check DESCRIPTION COMMAND...
  local what="$1"
  shift
  if "$@"; then
    passed=$((passed + 1))
    echo "  ok    $what"
  else
    failed=$((failed + 1))
    echo "  FAIL  $what"
  fi
}

# Only the system's own libraries: the runtime is linked in.
only_system_dlls() {  # only_system_dlls OBJDUMP EXE
  local dlls
  dlls="$("$1" -p "$2" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'a-z' 'A-Z' | sort | tr '\n' ' ')"
  [[ "$dlls" == "KERNEL32.DLL MSVCRT.DLL SHELL32.DLL USER32.DLL " ]] ||
    { echo "        $2 imports: $dlls"; return 1; }
}

echo "test_windows: the executables"
check "build-win32/utimport.exe needs only the system's libraries" \
  only_system_dlls i686-w64-mingw32-objdump build-win32/utimport.exe
check "build-win64/utimport.exe needs only the system's libraries" \
  only_system_dlls x86_64-w64-mingw32-objdump build-win64/utimport.exe

# A new prefix takes its longest start here; the runs below then start fast.
echo "test_windows: making the Wine prefix"
if ! timeout 300 wineboot --init >"$work/wineboot.log" 2>&1 || ! timeout 120 wineserver -w; then
  cat "$work/wineboot.log"
  echo "test_windows: Wine did not start" >&2
  exit 1
fi
app="$work/app"
mkdir -p "$app"
cp build-win64/utimport.exe build-win64/trayprobe.exe "$app/"
printf '[DB]\r\nDBFile=127.0.0.1:C:\\Billing\\billing.fdb\r\nDBUser=SYSDBA\r\nDBPass=masterkey\r\nDBLang=WIN1251\r\nProtocol=1\r\n' \
  >"$app/import.ini"

# run MODE ARGS...: runs the installed program with ARGS from another
# directory, so that "beside the executable" is tested too. MODE: headless
# (no display), display (under xvfb-run), or probe (under xvfb-run, with
# trayprobe.exe playing the mouse on the icon; its report goes to the
# output). Sets $status, $probe_status and $log (the Logs tree in UTF-8).
status=0
probe_status=0
log=""
run() {
  local mode="$1"
  shift
  rm -rf "$app/Logs" "$app/import.log"
  # Without a display Wine's X11 driver cannot make windows; its null driver
  # can, and has no notification area.
  local driver=x11
  [[ "$mode" == headless ]] && driver=null
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d "$driver" /f >/dev/null 2>&1
  wineserver -w
  case "$mode" in
    headless)
      (cd "$work" && timeout 180 wine "$app/utimport.exe" "$@" >"$work/run.out" 2>&1)
      status=$?
      ;;
    display)
      (cd "$work" && timeout 180 xvfb-run -a wine "$app/utimport.exe" "$@" >"$work/run.out" 2>&1)
      status=$?
      ;;
    probe)
      # The program starts once the probe waits for its window; the exit
      # codes come back through a file, as xvfb-run gives only its own.
      (cd "$work" && timeout 180 xvfb-run -a bash -c '
        wine "$1" >"$2" 2>&1 &
        probe=$!
        for _ in $(seq 600); do grep -q waiting "$2" && break; sleep 0.1; done
        shift 2
        wine "$@"
        status=$?
        wait "$probe"
        echo "$status $?" >"$0"' "$work/status" "$app/trayprobe.exe" "$work/probe.out" \
        "$app/utimport.exe" "$@" >"$work/run.out" 2>&1)
      read -r status probe_status <"$work/status" 2>/dev/null || status=124
      sed 's/\r$//' "$work/probe.out"
      ;;
  esac
  wineserver -w
  log="$(find "$app/Logs" -type f -print0 2>/dev/null | sort -z | xargs -0 -r cat | iconv -f CP1251 -t UTF-8)"
  [[ $status -ne 124 ]] || echo "        the program ran past 180 s and was ended"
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

connect_failure='ERROR:Ошибка подкдючения к БД "Cannot load the Firebird client library: fbclient.dll: '
tray_failure='TrayIcon Shell_NotifyIcon(Create): '

echo "test_windows: 1. no display, import 4"
run headless 4
check "exit code 2" exit_code_is 2
check "the log is the hourly file beside the executable" hourly_file
check "the connection failure is logged" log_has "$connect_failure"
check "both client libraries were tried" log_has '; gds32.dll: '
check "entries carry the time of day" time_prefixed
check "without a display the icon's failure is logged" log_has "$tray_failure"

echo "test_windows: 2. no display, no argument"
run headless
check "exit code 2" exit_code_is 2
check "the connection failure is logged" log_has "$connect_failure"

echo "test_windows: 3. display (xvfb), import 4"
run display 4
check "exit code 2" exit_code_is 2
check "the connection failure is logged" log_has "$connect_failure"
check "the icon was put in place (no failure entry)" log_lacks "$tray_failure"

echo "test_windows: 4. display (xvfb), import 4, the icon's menu played by trayprobe.exe"
run probe 4
check "every check of the probe held" test "$probe_status" = 0
check "exit code 0: Выгрузить in the first second ends the program" exit_code_is 0
check "nothing was logged: no connection was tried" log_empty

echo "test_windows: took $((SECONDS - started)) s"
echo "wine: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
