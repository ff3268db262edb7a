#!/usr/bin/env bash
# Shows utimport at work on an embedded demo database:
#   scripts/demo.sh
# Installs what is missing, builds the executable, makes demo-run/ with a
# fresh database (schema plus demo definitions), small input files and a copy
# of utimport with its import.ini, runs import 4 (blocked numbers), import 1
# (subscribers) and import 2 (organisation accounts), and prints the exit
# codes, the event log, the rejected lines and the tables afterwards.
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

# Input files are Windows-1251, as the importer reads them.
# Import 1: account number;group;number;locality;street;house;flat;note;FIO;address
printf '%s\r\n' \
  '1001;Льготный;4951110001;Москва;Тверская;1;10;;Иванов И.И.;Тверская 1-10' \
  '1002;Обычный;4951110002;Москва;Арбат;5;2;;Петров П.П.;Арбат 5-2' \
  '1003;ОБЫЧНЫЙ;4951110003;Москва;Арбат;7;;;Сидорова А.А.;Арбат 7' \
  '1003;Обычный;4951110002;Москва;Арбат;7;;перенесен;Сидорова А.А.;Арбат 7' \
  '1004;Обычный;;;;;;;Кузнецов К.К.;Ленина 3' \
  '12a;Обычный;4951110009;Москва;Ленина;9;;;Ошибкин О.О.;Ленина 9' \
  | iconv -f UTF-8 -t CP1251 > "$demo/subscribers.txt"
cat <<'TEXT'

Input file subscribers.txt (account;group;number;...;FIO;address):
  1001;Льготный;4951110001;...   new account 1001, new group and value, number filed
  1002;Обычный;4951110002;...    new account 1002
  1003;ОБЫЧНЫЙ;4951110003;...    new account 1003; the group "Обычный" is found whatever its case
  1003;Обычный;4951110002;...    a stored number: it moves from account 1002 to account 1003
  1004;Обычный;;...              a line without a number: account 1004 without telephone rows
  12a;Обычный;4951110009;...     not a whole account number: rejected, goes to import.log
TEXT

# Import 2: group;personal account;organisation;address;password;note
printf '%s\r\n' \
  'Организации;ORG-001;"ООО ""Ромашка""";Москва, Лесная 1;secret1;' \
  'Организации;ORG-002;АО Вектор;Москва, Садовая 2;secret2;' \
  'Организации;ORG-001;"ООО ""Ромашка и К""";Москва, Лесная 1а;secret3;переехали' \
  ';ORG-003;ЗАО Без группы;Москва;secret4;' \
  | iconv -f UTF-8 -t CP1251 > "$demo/organisations.txt"
cat <<'TEXT'

Input file organisations.txt (group;personal account;organisation;address;password;note):
  Организации;ORG-001;...   new organisation account
  Организации;ORG-002;...   new organisation account
  Организации;ORG-001;...   the personal account again: its columns are updated
  ;ORG-003;...              no group: rejected (the logged statement shows the password masked)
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

status=0
for import in 4 1 2; do
  echo
  echo "Running: ./utimport $import (in $demo)"
  code=0
  (cd "$demo" && timeout 300 ./utimport "$import") || code=$?
  echo "Exit code: $code"
  [[ $code -eq 0 ]] || status=$code
done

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
echo "Tables afterwards:"
cat > "$demo/show.sql" <<SQL
SET NAMES WIN1251;
SET SQL DIALECT 1;
CONNECT '$(sql_text "$demo/demo.fdb")' USER 'SYSDBA';
SELECT NumberA, Status, CAST(AddDate AS VARCHAR(24)) AS AddDate FROM tbBadPhones ORDER BY NumberA;
SELECT AccountGroupID, AccountGroupName, AuthorizationTypeID FROM tbAccountGroups ORDER BY AccountGroupID;
SELECT AccountValueID, AccountValueName FROM tbAccountValues ORDER BY AccountValueID;
SELECT AccountID, EmitterKCID, AccountGroupID, AccountValueID, FIO FROM tbAccounts ORDER BY AccountID DESC;
SELECT AccountID, AccountGts, FIO, ADDRESS FROM tbGts ORDER BY AccountGts;
SELECT AccountID, NumberA, Street, House, AdditionalInfo FROM tbPhones ORDER BY NumberA;
SELECT AccountID, PersonalAccount, ORGFIO, ORGADDRESS, ADDITIONALINFO FROM tbPersonalAccounts ORDER BY PersonalAccount;
SQL
# isql-fb drops non-ASCII bytes from standard input: scripts go in with -i.
isql-fb -q -i "$demo/show.sql" 2>/dev/null | iconv -f CP1251 -t UTF-8
exit "$status"
