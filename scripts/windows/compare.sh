# shellcheck shell=bash
# Sourced by scripts/test_windows.sh: the six demo imports in the demo's
# order, on a fresh database, once by the Linux build and once by the
# Windows build under Wine, each import compared (exit code, every table and
# generator, import.log byte for byte, the event log's entries), and the
# access list of import.log that the Windows build made. The 64-bit build
# opens its database embedded, the 32-bit one through a private server.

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

# isql_run DATABASE SCRIPT: runs the isql script (Windows-1251 bytes) against
# the database (a path, or host/port:path through the server).
isql_run() {
  local database="$1" script="$2"
  local credentials="USER 'SYSDBA'"
  [[ "$database" == *:* ]] && credentials+=" PASSWORD '$(ut_sysdba_password)'"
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
  # isql's form of a timestamp: 05-JAN-2026 10:15:00.0000, and before ten
  # in the morning 05-JAN-2026 9:15:00.0000.
  local today yesterday
  today="$(LC_ALL=C date +%d-%b-%Y | tr '[:lower:]' '[:upper:]')"
  yesterday="$(LC_ALL=C date -d yesterday +%d-%b-%Y | tr '[:lower:]' '[:upper:]')"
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
    sed -e "s/\\($today\\|$yesterday\\) [0-9]\\{1,2\\}:[0-9]\\{2\\}:[0-9]\\{2\\}\\.[0-9]\\{4\\}/<time of the run>/g" |
    MASKED="$input_prefix" MASK="<input>" mask_text |
    sed 's/[[:space:]]*$//' >"$out"  # the masked text's padding goes with it
}

# events LOGS_DIR DATABASE OUT: the entries of the event log in UTF-8, with
# the time of day, the database path and the program's name in the command
# that continues a run (utimport.exe on Windows) masked, and the icon's
# failure entry (no notification area without a display) left out.
events() {
  local logs="$1" database="$2" out="$3"
  find "$logs" -type f -print0 2>/dev/null | sort -z | xargs -0 -r cat | iconv -f CP1251 -t UTF-8 |
    sed -e 's/^[0-9][0-9]:[0-9][0-9]:[0-9][0-9] /HH:NN:SS /' \
      -e 's/; продолжить: utimport\(\.exe\)\? /; продолжить: <program> /' |
    grep -v '^HH:NN:SS TrayIcon Shell_NotifyIcon(Create): ' |
    MASKED="$database" MASK="<database>" mask_text >"$out"
}

# write_ini DIR DATABASE: import.ini for the database, CR LF as on Windows.
write_ini() {
  local password=""
  [[ "$2" == *:* ]] && password="$(ut_sysdba_password)"
  ut_ini_text --crlf "$2" SYSDBA "$password" >"$1/import.ini"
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

# The imports that run_side runs: the demo's six, or those that a caller
# sets in a local side_imports of its own.
side_imports=("${DEMO_IMPORTS[@]}")

# run_side SIDE_DIR DATABASE INPUT_PREFIX LAUNCH...: the imports of
# side_imports, each after its input file is written, with Logs and
# import.log removed before it; its results go to SIDE_DIR/results/N.*.
run_side() {
  local dir="$1" database="$2" input_prefix="$3"
  shift 3
  local n code
  for n in "${side_imports[@]}"; do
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

# compare_legs: the legs of UTIMPORT_WINE_LEGS (default "win64 win32"); the
# 32-bit one needs 32-bit programs and its private server.
compare_legs() {
  local leg
  if [[ " ${UTIMPORT_WINE_LEGS:-win64 win32} " == *" win32 "* ]]; then
    if [[ $i386_ok == 0 ]]; then
      ut_skip "win32: the 32-bit executable cannot run on this machine"
    elif ! start_private_server; then
      check "win32: a private Firebird server starts" false
    fi
  fi
  for leg in ${UTIMPORT_WINE_LEGS:-win64 win32}; do
    [[ $leg == win32 && ( $i386_ok == 0 || -z "$server_port" ) ]] && continue
    compare_leg "$leg"
  done
}
