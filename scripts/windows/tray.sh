# shellcheck shell=bash
# Sourced by scripts/test_windows.sh: the notification-area icon and runs
# without a client library. A run stopped from the icon's menu
# ("Остановить", played by tests/windows/TrayProbe.cpp) stops after the
# line in hand and ends as a run of the Linux build stopped by SIGUSR1;
# both executables import only the system's libraries; and the smoke
# checks: an import.ini whose database cannot be reached gives exit code 2
# with and without an import number and with and without a display, the
# icon is put in place where there is a display, "Выгрузить" in the first
# second ends the program without connecting, and without a display for
# the X11 driver the window cannot be made and the log says why.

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
    ut_explain "$(cat "$dir/stop.events")" "log: "
    return 1
  fi
}

# A Windows run under Xvfb with trayprobe.exe beside it; the program starts
# once the probe waits for its window. The exit codes come back through a
# file, as xvfb-run gives only its own. Sets status and probe_status.
probe_status=0
run_with_probe() {  # run_with_probe APP_DIR_UNIX APP_DIR_WINDOWS PROBE_ARGS... -- PROGRAM_ARGS...
  local app="$1" app_win="$2"
  shift 2
  local probe_args=()
  while [[ $# -gt 0 && "$1" != -- ]]; do probe_args+=("$1"); shift; done
  shift
  # shellcheck disable=SC2016 # the inner script's own variables, for the bash that runs it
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

stop_from_the_menu() {
  [[ " ${UTIMPORT_WINE_LEGS:-win64 win32} " == *" win64 "* ]] || return 0
  local lin="$work/stop-linux" win="$work/d/stop"
  local lin_db="$lin/stop.fdb" win_db="$work/stop-windows.fdb"
  local pid lin_status
  echo "test_windows: a run stopped from the icon's menu, and one stopped by SIGUSR1 on Linux"
  # shellcheck disable=SC1003 # a Windows directory, with its closing backslash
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
}

# --- Smoke checks without a client library -------------------------------------

# smoke MODE ARGS...: runs the program with ARGS from another directory, so
# that "beside the executable" is tested too. MODE: headless (null driver),
# nodisplay (the X11 driver without a display), display (under xvfb-run), or
# probe (under xvfb-run, with trayprobe.exe playing the mouse on the icon in
# the first second). Sets $status, $probe_status and $log (UTF-8).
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
  read_log "$app"
  [[ $status -ne 124 ]] || echo "        the program ran past its time and was ended"
}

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
  dlls="$("$1" -p "$2" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr '[:lower:]' '[:upper:]' | sort | tr '\n' ' ')"
  [[ "$dlls" == "ADVAPI32.DLL KERNEL32.DLL MSVCRT.DLL SHELL32.DLL USER32.DLL " ]] ||
    { echo "        $2 imports: $dlls"; return 1; }
}

connect_failure='ERROR:Ошибка подкдючения к БД "Cannot load the Firebird client library: fbclient.dll: '
tray_failure='TrayIcon Shell_NotifyIcon(Create): '

# smoke_checks: the executables' libraries, then the runs in the smoke
# directory ($app, which the --help checks use too).
smoke_checks() {
  app="$work/d/smoke"
  mkdir -p "$app"
  cp build-win64/utimport.exe build-win64/trayprobe.exe "$app/"
  ut_ini_text --crlf '127.0.0.1:C:\Billing\billing.fdb' SYSDBA masterkey >"$app/import.ini"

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
}
