#!/usr/bin/env bash
# Shows utimport at work on an embedded demo database:
#   scripts/demo.sh
# Installs what is missing, builds the executable, makes demo-run/ with a
# fresh database (schema plus demo definitions), small input files and a copy
# of utimport with its import.ini, and runs all six imports one after the
# other: 4 (blocked numbers), 1 (subscribers), 2 (organisation accounts),
# 3 (localities), 5 (zones and tariffs) and 6 (account activation). For each
# it prints the input file, the exit code, the counts from the event log, the
# rejected lines and the rows it wrote. Imports 5 and 6 run under Russian
# regional settings (ru_RU.UTF-8): rates with a decimal comma, dates as
# day.month.year.
#
# The same demo on other engines and clients (scripts/test_firebird4.sh
# compares them), through the environment:
#   UTIMPORT_DEMO_DIR           the directory to work in (default demo-run/)
#   UTIMPORT_DEMO_SERVER        go through this server ("127.0.0.1/3070")
#                               instead of opening the file embedded; SYSDBA's
#                               password comes from UTIMPORT_FIREBIRD_PASSWORD_FILE
#                               (default /etc/firebird/3.0/SYSDBA.password)
#   UTIMPORT_FIREBIRD4_CHROOT   make and show the database with Firebird 4's
#                               isql-fb in this chroot (see create_database.sh)
#   UTIMPORT_DEMO_RUN_IN        run utimport inside this chroot, with the
#                               client library (and embedded engine) found there
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
demo="${UTIMPORT_DEMO_DIR:-$root/demo-run}"
server="${UTIMPORT_DEMO_SERVER:-}"
# The machine's own Firebird variables name its directories, not a chroot's.
host_only=(env -u FIREBIRD -u FIREBIRD_LOCK -u FIREBIRD_TMP)
engine=()
[[ -n "${UTIMPORT_FIREBIRD4_CHROOT:-}" ]] && engine=("${host_only[@]}" chroot "$UTIMPORT_FIREBIRD4_CHROOT")
runner=()
[[ -n "${UTIMPORT_DEMO_RUN_IN:-}" ]] && runner=("${host_only[@]}" chroot "$UTIMPORT_DEMO_RUN_IN")
cd "$root"
source scripts/lib.sh

bash scripts/install_firebird.sh
cmake -S . -B build
cmake --build build -j2 --target utimport

rm -rf "$demo"
mkdir -p "$demo"

source scripts/demo_inputs.sh

# The definitions read their files from the demo directory.
write_demo_scripts "$demo" "$demo/"
bash scripts/create_database.sh "$demo/demo.fdb" "$demo/demo.sql" "$demo/before.sql"

cp build/utimport "$demo/utimport"
# Embedded mode: a plain path, no server, so the password is not checked.
db_file="$demo/demo.fdb"
password=""
if [[ -n "$server" ]]; then
  # The server runs as the firebird user, which must be able to open the file.
  chown firebird:firebird "$demo/demo.fdb"
  db_file="$server:$demo/demo.fdb"
  password="$(ut_sysdba_password)"
fi
(umask 077 && ut_ini_text "$db_file" SYSDBA "$password" > "$demo/import.ini")

# Right before the imports that need it: an install since the last check
# (any :i386 package upgrades locales) may have taken it away.
bash scripts/ensure_locale.sh

# Runs an isql script (UTF-8) against the demo database and prints the result.
show() {
  {
    echo "SET NAMES WIN1251;"
    echo "SET SQL DIALECT 1;"
    echo "CONNECT '$(demo_sql_text "$demo/demo.fdb")' USER 'SYSDBA';"
    cat
  } | iconv -f UTF-8 -t CP1251 > "$demo/show.sql"
  # isql-fb drops non-ASCII bytes from standard input: scripts go in with -i.
  "${engine[@]}" isql-fb -q -i "$demo/show.sql" 2>/dev/null | iconv -f CP1251 -t UTF-8
}

status=0
# Runs one import (optionally under a locale) and prints its exit code, the
# counts and failed lines from the event log, and the lines it rejected.
# Usage: run_import NUMBER [LC_ALL value]
run_import() {
  local import="$1" locale="${2:-}"
  local code=0
  rm -rf "$demo/Logs" "$demo/import.log"
  echo
  if [[ -n "$locale" ]]; then
    echo "Running: LC_ALL=$locale ./utimport $import"
    (cd "$demo" && LC_ALL="$locale" timeout 300 "${runner[@]}" "$demo/utimport" "$import") || code=$?
  else
    echo "Running: ./utimport $import"
    (cd "$demo" && timeout 300 "${runner[@]}" "$demo/utimport" "$import") || code=$?
  fi
  # The sample files hold bad lines on purpose: 1 (the run went to the end,
  # some lines rejected) is as good an outcome here as 0.
  case "$code" in
    0) echo "Exit code: 0 (every line imported)" ;;
    1) echo "Exit code: 1 (to the end of the file; the rejected lines are in import.log)" ;;
    *) echo "Exit code: $code"; status=$code ;;
  esac
  echo "Event log:"
  if [[ -d "$demo/Logs" ]]; then
    find "$demo/Logs" -type f | sort | xargs cat | iconv -f CP1251 -t UTF-8 | sed 's/^/  /'
  fi
  echo "Rejected lines (import.log):"
  if [[ -f "$demo/import.log" ]]; then
    iconv -f CP1251 -t UTF-8 "$demo/import.log" | sed 's/^/  /'
  else
    echo "  (none)"
  fi
}

echo "=== Import 4: blocked numbers (number;status)"
write_demo_input "$demo" 4
cat <<'TEXT'
  4951234567;1       blocked
  4951234568;1       blocked
  4951234567;1       the same number again: nothing changes
  4950001111;0       blocked before the run: unblocked
  (empty line)       skipped
  ;1                 no number: rejected, goes to import.log
    ;0               no number: rejected, goes to import.log
  "4957654321";"1"   quoted values: blocked
TEXT
run_import 4
show <<'SQL'
SELECT CAST(NumberA AS VARCHAR(12)) AS NumberA, Status, CAST(AddDate AS VARCHAR(25)) AS AddDate FROM tbBadPhones ORDER BY NumberA;
SQL

echo
echo "=== Import 1: subscribers (account;group;number;locality;street;house;flat;note;FIO;address)"
write_demo_input "$demo" 1
cat <<'TEXT'
  1001;Льготный;4951110001;...   new account 1001, new group and value, number filed
  1002;Обычный;4951110002;...    new account 1002
  1003;ОБЫЧНЫЙ;4951110003;...    new account 1003; the group "Обычный" is found whatever its case
  1003;Обычный;4951110002;...    a stored number: it moves from account 1002 to account 1003
  1004;Обычный;;...              a line without a number: account 1004 without telephone rows
  12a;Обычный;4951110009;...     not a whole account number: rejected, goes to import.log
TEXT
run_import 1
show <<'SQL'
SELECT AccountGroupID, CAST(AccountGroupName AS VARCHAR(20)) AS AccountGroupName, AuthorizationTypeID FROM tbAccountGroups ORDER BY AccountGroupID;
SELECT AccountValueID, CAST(AccountValueName AS VARCHAR(24)) AS AccountValueName FROM tbAccountValues ORDER BY AccountValueID;
SELECT AccountID, AccountGts, CAST(FIO AS VARCHAR(20)) AS FIO, CAST(ADDRESS AS VARCHAR(20)) AS ADDRESS FROM tbGts ORDER BY AccountGts;
SELECT AccountID, CAST(NumberA AS VARCHAR(12)) AS NumberA, CAST(Street AS VARCHAR(16)) AS Street, House, CAST(AdditionalInfo AS VARCHAR(16)) AS AdditionalInfo FROM tbPhones ORDER BY NumberA;
SQL

echo
echo "=== Import 2: organisation accounts (group;personal account;organisation;address;password;note)"
write_demo_input "$demo" 2
cat <<'TEXT'
  Организации;ORG-001;...   new organisation account
  Организации;ORG-002;...   new organisation account
  Организации;ORG-001;...   the personal account again: its columns are updated
  ;ORG-003;...              no group: rejected (the logged statement shows the password masked)
TEXT
run_import 2
show <<'SQL'
SELECT AccountID, EmitterKCID, AccountGroupID, AccountValueID, CAST(FIO AS VARCHAR(20)) AS FIO FROM tbAccounts WHERE AccountID < 0 ORDER BY AccountID DESC;
SELECT AccountID, CAST(PersonalAccount AS VARCHAR(10)) AS PersonalAccount, CAST(ORGFIO AS VARCHAR(20)) AS ORGFIO, CAST(ORGADDRESS AS VARCHAR(20)) AS ORGADDRESS, CAST(ADDITIONALINFO AS VARCHAR(12)) AS ADDITIONALINFO FROM tbPersonalAccounts ORDER BY PersonalAccount;
SQL

echo
echo "=== Import 3: localities (full code;name;directory service;time service;technical service;head)"
write_demo_input "$demo" 3
cat <<'TEXT'
  7;Россия;...          new locality at the top (no stored full code is a prefix of 7)
  7495;Москва;...       new locality under 7, Code 495
  7495;МОСКВА;...       stored, name already there (letter case aside): only the services change
  74951;Зеленоград;...  new locality under 7495, Code 1
  7496;Подольск;...     new locality under 7, Code 496
  7496;Климовск;...     stored under another name: the name is appended after a comma
  ;Без кода;...         no full code: rejected, goes to import.log
TEXT
run_import 3
show <<'SQL'
SELECT GeographyID, ParentID, CAST(Code AS VARCHAR(8)) AS Code, CAST(FullCode AS VARCHAR(8)) AS FullCode, CAST(GeographyName AS VARCHAR(30)) AS GeographyName, CAST(INFSERVICE AS VARCHAR(10)) AS INFSERVICE, CAST(TECHSERVICE AS VARCHAR(16)) AS TECHSERVICE, CAST(CHIEFSERVICE AS VARCHAR(12)) AS CHIEFSERVICE FROM tbGeography ORDER BY FullCode;
SQL

echo
echo "=== Import 5: zones and tariffs (full code;name;output zone;tariff policy;service;input zone;rate 1;rate 2;currency;graph;parameter)"
write_demo_input "$demo" 5
cat <<'TEXT'
  74951;Зеленоград;3;...   stored locality bound to output zone 3 (zone 3 created as "зона3")
  4012;Калининград;4;1;1;;1,5;2,25;...
                           new locality at the top, zone 4, and a tariff of policy 1, service 1
  ;;;1;2;;0,75;0,75;;5;    tariff only: output zone -1 (created as "зона-1"), graph 5
  ;;;1;2;;0,8;0,9;2;5;7    the same tariff again: rates, currency and parameter updated
  74951;Зеленоград;5;...   the locality moves to zone 5
  7496;Щербинка;3;...      name not yet there (case counts here): appended, bound to zone 3
  ;;;;;;;;;;               neither tariff policy nor full code: rejected
  7495;Москва;3;abc;...    bad tariff policy: rejected, and its locality part is rolled back
TEXT
run_import 5 ru_RU.UTF-8
show <<'SQL'
SELECT GeographyID, ParentID, CAST(Code AS VARCHAR(8)) AS Code, CAST(FullCode AS VARCHAR(8)) AS FullCode, CAST(GeographyName AS VARCHAR(30)) AS GeographyName FROM tbGeography ORDER BY FullCode;
SELECT OutputZoneID, CAST(OutputZoneName AS VARCHAR(12)) AS OutputZoneName FROM tbOutputZones ORDER BY OutputZoneID;
SELECT LinesGroupID, GeographyID, OutputZoneID FROM tbOutput ORDER BY GeographyID;
SELECT TermID, TarifPoliticID, ServiceID, InputZoneID, OutputZoneID, CAST(Tarif1 AS NUMERIC(9,4)) AS Tarif1, CAST(Tarif2 AS NUMERIC(9,4)) AS Tarif2, CurrencyID, GraphID, ParamID FROM tbMtrParams ORDER BY TarifPoliticID, ServiceID;
SQL

echo
echo "=== Import 6: account activation (account;first use;activation date;days of validity)"
write_demo_input "$demo" 6
cat <<'TEXT'
  5001;15.01.2026 10:15:00;15.01.2026;365
                             first use, activation and validity written; status -10 becomes 0
  5002;;;                    nothing to write: status -10 becomes 0
  5003;01.02.2026;32.02.2026;30
                             no 32nd of February: rejected, first use not written, status stays -10
  9999;01.02.2026;;          no such account: rejected
  abc;;;                     not an account number: rejected
TEXT
run_import 6 ru_RU.UTF-8
show <<'SQL'
SELECT a.AccountID, CAST(a.FirstAccess AS VARCHAR(25)) AS FirstAccess, CAST(a.StartTime AS VARCHAR(25)) AS StartTime, a.DaysLimit, u.Status FROM tbAccounts a JOIN tbAccountsUpdate u ON u.EmitterKCID = a.EmitterKCID AND u.AccountID = a.AccountID WHERE a.AccountID > 5000 ORDER BY a.AccountID;
SQL

exit "$status"
