# The demo's database contents and input files, in one place for the demo
# (scripts/demo.sh) and the comparison of the Windows build with the Linux
# one (scripts/test_windows.sh) and the tests' demo runs
# (tests/support/DemoRun.cpp). Sourced, not run:
#   source scripts/demo_inputs.sh
#   write_demo_scripts DIR INPUT_PREFIX   DIR/demo.sql and DIR/before.sql
#   write_demo_input DIR NUMBER          the input file of import NUMBER in DIR
#
# The imports run in the order of DEMO_IMPORTS, each on what the ones before
# it left: 1 and 2 file accounts, 3 the localities that 5 then finds, and 6
# activates the prepaid cards of before.sql.
# shellcheck shell=bash

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# shellcheck disable=SC2034 # for those who source this file (scripts/windows/compare.sh, DemoRun.cpp)
DEMO_IMPORTS=(4 1 2 3 5 6)

# The file each definition of schema/demo.sql reads, by import number.
declare -A DEMO_INPUT_FILE=(
  [1]=subscribers.txt [2]=organisations.txt [3]=localities.txt
  [4]=blocked.txt [5]=tariffs.txt [6]=activation.txt
)

# One line per element; '' is an empty line of the file.
DEMO_LINES_4=(
  '4951234567;1'
  '4951234568;1'
  '4951234567;1'
  '4950001111;0'
  ''
  ';1'
  '  ;0'
  '"4957654321";"1"'
)
DEMO_LINES_1=(
  '1001;Льготный;4951110001;Москва;Тверская;1;10;;Иванов И.И.;Тверская 1-10'
  '1002;Обычный;4951110002;Москва;Арбат;5;2;;Петров П.П.;Арбат 5-2'
  '1003;ОБЫЧНЫЙ;4951110003;Москва;Арбат;7;;;Сидорова А.А.;Арбат 7'
  '1003;Обычный;4951110002;Москва;Арбат;7;;перенесен;Сидорова А.А.;Арбат 7'
  '1004;Обычный;;;;;;;Кузнецов К.К.;Ленина 3'
  '12a;Обычный;4951110009;Москва;Ленина;9;;;Ошибкин О.О.;Ленина 9'
)
DEMO_LINES_2=(
  'Организации;ORG-001;"ООО ""Ромашка""";Москва, Лесная 1;secret1;'
  'Организации;ORG-002;АО Вектор;Москва, Садовая 2;secret2;'
  'Организации;ORG-001;"ООО ""Ромашка и К""";Москва, Лесная 1а;secret3;переехали'
  ';ORG-003;ЗАО Без группы;Москва;secret4;'
)
DEMO_LINES_3=(
  '7;Россия;;;;'
  '7495;Москва;09;100;8-495-000-00-01;Иванов'
  '7495;МОСКВА;09;100;8-495-000-00-02;Петров'
  '74951;Зеленоград;09;100;;'
  '7496;Подольск;;;;'
  '7496;Климовск;;;;Сидоров'
  ';Без кода;;;;'
)
# Rates with a decimal comma: imports 5 and 6 run under Russian regional
# settings.
DEMO_LINES_5=(
  '74951;Зеленоград;3;;;;;;;;'
  '4012;Калининград;4;1;1;;1,5;2,25;;;'
  ';;;1;2;;0,75;0,75;;5;'
  ';;;1;2;;0,8;0,9;2;5;7'
  '74951;Зеленоград;5;;;;;;;;'
  '7496;Щербинка;3;;;;;;;;'
  ';;;;;;;;;;'
  '7495;Москва;3;abc;1;;1,0;1,0;;;'
)
DEMO_LINES_6=(
  '5001;15.01.2026 10:15:00;15.01.2026;365'
  '5002;;;'
  '5003;01.02.2026;32.02.2026;30'
  '9999;01.02.2026;;'
  'abc;;;'
)

# The locale a Linux run of the import needs: Russian regional settings for
# the rates and dates of imports 5 and 6, nothing in particular otherwise.
demo_locale() {
  case "$1" in
    5 | 6) echo ru_RU.UTF-8 ;;
    *) echo "" ;;
  esac
}

# Text for a single-quoted SQL string: its single quotes doubled.
demo_sql_text() { printf '%s' "$1" | sed "s/'/''/g"; }

# DIR/demo.sql: schema/demo.sql with its definitions reading from the
# directory INPUT_PREFIX, given with its trailing separator as the program
# under test will open it: /srv/in/ for the Linux build, D:\in\ for the
# Windows one. DIR/before.sql: what the database holds before
# the first import: one number is blocked already, so that the file can
# unblock it; three prepaid cards exist, not yet active (status -10).
write_demo_scripts() {
  local dir="$1" input_prefix="$2" root
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  # The directory as SQL text, then sed's own special characters escaped.
  local replacement
  replacement="$(ut_sed_replacement "$(demo_sql_text "$input_prefix")")" || return 1
  sed "s|@INPUT_DIR@/|$replacement|g" "$root/schema/demo.sql" > "$dir/demo.sql"
  cat > "$dir/before.sql" <<'SQL'
INSERT INTO tbBadPhones (NumberA, Status, AddDate) VALUES ('4950001111', 1, '2024-01-01 09:00:00');
INSERT INTO tbAccounts (EmitterKCID, AccountID, FIO) VALUES (3, 5001, 'Карта 5001');
INSERT INTO tbAccounts (EmitterKCID, AccountID, FIO) VALUES (3, 5002, 'Карта 5002');
INSERT INTO tbAccounts (EmitterKCID, AccountID, FIO) VALUES (3, 5003, 'Карта 5003');
SQL
}

# The input file of import NUMBER in DIR, in Windows-1251 with CR LF line
# ends, as files from Windows come.
write_demo_input() {
  local dir="$1" number="$2" lines
  case "$number" in
    1) lines=("${DEMO_LINES_1[@]}") ;;
    2) lines=("${DEMO_LINES_2[@]}") ;;
    3) lines=("${DEMO_LINES_3[@]}") ;;
    4) lines=("${DEMO_LINES_4[@]}") ;;
    5) lines=("${DEMO_LINES_5[@]}") ;;
    6) lines=("${DEMO_LINES_6[@]}") ;;
    *) echo "write_demo_input: the demo has no import $number" >&2; return 1 ;;
  esac
  printf '%s\r\n' "${lines[@]}" | iconv -f UTF-8 -t CP1251 > "$dir/${DEMO_INPUT_FILE[$number]}"
}
