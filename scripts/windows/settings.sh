# shellcheck shell=bash
# Sourced by scripts/test_windows.sh: what the settings and the help say on
# Windows. --help tells what Windows has (the log file's name there and the
# icon's menu, no signals), in plain ASCII, and logs nothing. A database in
# a directory with Cyrillic letters and a Cyrillic user name, written in
# import.ini in Windows-1251, in UTF-8 and in UTF-8 with a byte-order mark:
# each run connects (64-bit, embedded) and imports its line as that user; a
# UTF-8 name with a character that Windows-1251 lacks is refused with exit
# code 2, naming it.

# help_checks: in the smoke directory that smoke_checks made ($app).
help_checks() {
  echo "test_windows: --help"
  rm -rf "$app/Logs"
  (cd "$work" && timeout 180 "$WINE64" 'D:\smoke\utimport.exe' --help >"$work/help.out" 2>"$work/run.out")
  status=$?
  log=""
  check "exit code 0" exit_code_is 0
  check "the usage is there" help_says 'Usage: utimport [OPTIONS] IMPORT_NUMBER'
  check "the event log as Windows names it" help_says 'Logs\YYYY_MM_DD\HH_utimport.exe.log'
  check "the icon's menu gives the commands" help_says 'icon in the notification area'
  check "the menu's first item stops" help_says "first item, \"Ostanovit'\" (stop)"
  check "the menu's second item unloads" help_says "second item, \"Vygruzit'\" (unload)"
  check "no signals" help_lacks 'SIG'
  check "plain ASCII" test "$(tr -d '\r\n -~' <"$work/help.out" | wc -c)" = 0
  check "nothing was logged" test ! -e "$app/Logs"
}

help_says() {
  grep -qF -- "$1" "$work/help.out" && return 0
  echo "        no \"$1\" in:"
  ut_explain "$(tr -d '\r' <"$work/help.out")"
  return 1
}
help_lacks() { ! grep -qiF -- "$1" "$work/help.out" || { echo "        \"$1\" in the help"; return 1; }; }

# --- A database path with Cyrillic letters ------------------------------------

# write_cyrillic_ini ENCODING FILE DATABASE USER: import.ini in
# windows-1251, utf-8, or utf-8-bom (UTF-8 opening with a byte-order mark).
write_cyrillic_ini() {
  local bom=""
  [[ $1 == utf-8-bom ]] && bom=$'\xEF\xBB\xBF'
  { printf '%s' "$bom"; ut_ini_text --crlf "$3" "$4"; } |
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
  [[ -z "$out" ]] || { ut_explain "$out" "isql: "; return 1; }
}

# run_cyrillic APP_DIR: import 4 by the 64-bit build in APP_DIR, with its
# Logs cleared first; sets $status and $log.
run_cyrillic() {
  rm -rf "$1/Logs"
  (cd "$work" && LC_ALL=ru_RU.UTF-8 timeout 300 "$WINE64" 'D:\cyrillic\app\utimport.exe' 4 >"$work/run.out" 2>&1)
  status=$?
  wineserver -w
  read_log "$1"
}

# The database in a directory with Cyrillic letters and a Cyrillic user
# name, written in import.ini in each encoding that an editor may save it
# in. The directory has an И, whose UTF-8 form holds the one byte that
# Windows-1251 leaves unused. Both reach fbclient.dll in the ANSI code
# page, and the forwarding library reads them so, as the Windows client
# library does; embedded, the user needs no account.
cyrillic_checks() {
  [[ " ${UTIMPORT_WINE_LEGS:-win64 win32} " == *" win64 "* ]] || return 0
  local cyr="$work/d/cyrillic"
  local cyr_db="$work/Архив И/биллинг.fdb"
  local number numbers encoding rows
  echo "test_windows: a database path and a user name with Cyrillic letters in import.ini"
  # shellcheck disable=SC1003 # a Windows directory, with its closing backslash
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
      run_cyrillic "$cyr/app"
      check "import.ini in $encoding: exit code 0" exit_code_is 0
      check "import.ini in $encoding: the connection entry names the database" \
        log_has "Подключение к БД \"$cyr_db\" успешно"
    done
    # A name that the ANSI code page cannot hold is refused, saying why.
    write_cyrillic_ini utf-8 "$cyr/app/import.ini" "$work/Café/биллинг.fdb" SYSDBA
    run_cyrillic "$cyr/app"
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
}
