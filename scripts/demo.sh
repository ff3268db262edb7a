#!/usr/bin/env bash
# Shows utimport at work on an embedded demo database:
#   scripts/demo.sh
# Installs what is missing, builds the executable, makes demo-run/ with a
# fresh database (schema plus demo definitions), a small blocked-numbers file
# and a copy of utimport with its import.ini, runs import 4 and prints the
# exit code, the event log, the rejected lines and the table afterwards.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
demo="$root/demo-run"
cd "$root"

bash scripts/install_firebird.sh
cmake -S . -B build
cmake --build build -j2 --target utimport

rm -rf "$demo"
mkdir -p "$demo"

# Text for a single-quoted SQL string: its single quotes doubled.
sql_text() { printf '%s' "$1" | sed "s/'/''/g"; }

# The definitions read their files from the demo directory; sed's own special
# characters in the path are escaped.
input_dir="$(sql_text "$demo" | sed 's/[\\&|]/\\&/g')"
sed "s|@INPUT_DIR@|$input_dir|g" schema/demo.sql > "$demo/demo.sql"

# One number is blocked already, so that the file can unblock it.
cat > "$demo/blocked-before.sql" <<'SQL'
INSERT INTO tbBadPhones (NumberA, Status, AddDate) VALUES ('4950001111', 1, '2024-01-01 09:00:00');
SQL

bash scripts/create_database.sh "$demo/demo.fdb" "$demo/demo.sql" "$demo/blocked-before.sql"

# Import 4: number;status. Status 1 blocks a number, any other status
# unblocks it. Lines end in CR LF, as files from Windows do.
printf '%s\r\n' \
  '4951234567;1' \
  '4951234568;1' \
  '4951234567;1' \
  '4950001111;0' \
  '' \
  ';1' \
  '  ;0' \
  '"4957654321";"1"' \
  > "$demo/blocked.txt"
cat <<'TEXT'
Input file blocked.txt:
  4951234567;1       blocked
  4951234568;1       blocked
  4951234567;1       the same number again: nothing changes
  4950001111;0       blocked before the run: unblocked
  (empty line)       skipped
  ;1                 no number: rejected, goes to import.log
    ;0               no number: rejected, goes to import.log
  "4957654321";"1"   quoted values: blocked
TEXT

cp build/utimport "$demo/utimport"
# Embedded mode: a plain path, no server, so the password is not checked.
cat > "$demo/import.ini" <<INI
[DB]
DBFile=$demo/demo.fdb
DBUser=SYSDBA
DBPass=
DBLang=WIN1251
Protocol=1
INI

echo
echo "Running: ./utimport 4 (in $demo)"
status=0
(cd "$demo" && timeout 300 ./utimport 4) || status=$?
echo "Exit code: $status"

echo
echo "Event log:"
if [[ -d "$demo/Logs" ]]; then
  find "$demo/Logs" -type f | sort | while read -r file; do
    echo "--- ${file#"$demo"/}"
    iconv -f CP1251 -t UTF-8 "$file"
  done
else
  echo "(no Logs directory)"
fi

echo
echo "Rejected lines (import.log):"
if [[ -f "$demo/import.log" ]]; then
  iconv -f CP1251 -t UTF-8 "$demo/import.log"
else
  echo "(none)"
fi

echo
echo "Table tbBadPhones:"
cat > "$demo/show.sql" <<SQL
SET NAMES WIN1251;
SET SQL DIALECT 1;
CONNECT '$(sql_text "$demo/demo.fdb")' USER 'SYSDBA';
SELECT NumberA, Status, CAST(AddDate AS VARCHAR(24)) AS AddDate FROM tbBadPhones ORDER BY NumberA;
SQL
# isql-fb drops non-ASCII bytes from standard input: scripts go in with -i.
isql-fb -q -i "$demo/show.sql" 2>/dev/null | iconv -f CP1251 -t UTF-8
exit "$status"
