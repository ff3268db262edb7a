#!/usr/bin/env bash
# Tests the installation of utimport, on this machine, for real:
#   scripts/test_package.sh
# - `cmake --install` of build/: the layout, import.ini made from the
#   example (mode 600) and kept by a second install; then removed again;
# - the Debian package (scripts/package.sh): its contents and modes, its
#   control fields, its version against `utimport --version`;
# - installing it: the account, the directory and the files it makes, the
#   units (systemd-analyze verify; systemd does not run here as PID 1, so no
#   unit is started: the test runs the service's command line itself, as the
#   service's account with its umask);
# - one real import (import 4 of the demo definitions, on an embedded
#   database) through the installed command as that account, its exit code,
#   event log, import.log and rows;
# - upgrading to a later version, removing, installing again and purging,
#   with what each keeps or removes.
# Needs root. The machine must not have utimport installed by other means
# (/opt/utimport); a package left by an interrupted run of this test is
# purged first. Ends with "N passed, M failed"; exits 1 when a check failed.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root" || exit 1

readonly DIR=/opt/utimport
readonly ACCOUNT=utimport
readonly UNIT_DIR=/usr/lib/systemd/system
readonly WANTS=/etc/systemd/system/timers.target.wants
readonly APT=(apt-get -o DPkg::Lock::Timeout=600 -y -q)

if [[ "$(id -u)" != 0 ]]; then
  echo "test_package: run as root (it installs and removes a package)" >&2
  exit 1
fi

passed=0
failed=0
# check DESCRIPTION COMMAND...: one check, passed when COMMAND succeeds.
check() {
  local description="$1"
  shift
  if "$@"; then
    passed=$((passed + 1))
    echo "ok    $description"
  else
    failed=$((failed + 1))
    echo "FAIL  $description"
  fi
}
# A heading with the seconds since the start, for the time of each part.
section() { echo "== $1 (${SECONDS}s)"; }
same() { [[ "$1" == "$2" ]] || { echo "      got '$1', expected '$2'"; return 1; }; }
stat_is() { same "$(stat -c '%U:%G %a' "$1" 2>&1)" "$2"; }
absent() { [[ ! -e "$1" && ! -L "$1" ]] || { echo "      $1 is there"; return 1; }; }
# apt-get with its output kept for when it fails.
apt_get() {
  "${APT[@]}" "$@" >"$work/apt.out" 2>&1 || { cat "$work/apt.out" >&2; return 1; }
}
all_absent() { local path; for path; do absent "$path" || return 1; done; }
installed_version() { dpkg-query -W -f='${Status} ${Version}' utimport 2>/dev/null; }

# One run at a time on the machine: the package is system-wide.
exec 9>/run/lock/utimport-test-package.lock
flock 9

work=""
manifest_installed=false
cleanup() {
  if dpkg-query -W utimport >/dev/null 2>&1; then
    "${APT[@]}" purge utimport >/dev/null 2>&1 || dpkg --purge utimport >/dev/null 2>&1
  fi
  if $manifest_installed; then remove_cmake_install; fi
  [[ -n "$work" ]] && rm -rf "$work"
}
trap cleanup EXIT

if dpkg-query -W utimport >/dev/null 2>&1; then
  echo "test_package: purging the utimport package left by an earlier run"
  "${APT[@]}" purge utimport >/dev/null
fi
if [[ -e "$DIR" || -L /usr/local/bin/utimport ]] || getent passwd "$ACCOUNT" >/dev/null; then
  echo "test_package: $DIR, /usr/local/bin/utimport or the account $ACCOUNT exists" \
    "without the package; not touching it" >&2
  exit 1
fi

bash scripts/install_firebird.sh >/dev/null
bash scripts/install_missing.sh systemd >/dev/null
package="$(bash scripts/package.sh | tail -n 1)"
version="$(build/utimport --version)"
work="$(mktemp -d /tmp/utimport-package-test.XXXXXX)"
# The account reads the input file and opens the database from here.
chmod 755 "$work"

section "cmake --install"
# What cmake --install wrote is listed in build/install_manifest.txt;
# import.ini is made beside it, and the directories were made for it.
unit_dirs_made=()
for dir in /usr/local/lib/systemd /usr/local/lib/systemd/system; do
  [[ -d "$dir" ]] || unit_dirs_made=("$dir" "${unit_dirs_made[@]}")
done
# Each install's list; an install that finds a link up to date leaves the
# link out of its list.
: > "$work/installed"
cmake_install() {
  cmake --install build >/dev/null && cat build/install_manifest.txt >> "$work/installed"
}
remove_cmake_install() {
  sort -u "$work/installed" | xargs -r -d '\n' rm -f
  rm -f "$DIR/import.ini"
  rmdir "$DIR/schema" "$DIR" "${unit_dirs_made[@]}" 2>/dev/null
  manifest_installed=false
}
manifest_installed=true
cmake_install
check "the program in $DIR, the command a link to it" \
  same "$(readlink /usr/local/bin/utimport) $(/usr/local/bin/utimport --version)" "$DIR/utimport $version"
check "import.ini made from the example" cmp -s "$DIR/import.ini" "$DIR/import.ini.example"
check "import.ini mode 600" same "$(stat -c %a "$DIR/import.ini")" 600
check "README, schema and units installed" \
  test -f "$DIR/README.md" -a -f "$DIR/schema/schema.sql" -a -f /usr/local/lib/systemd/system/utimport@.service
echo "DBFile=edited" >> "$DIR/import.ini"
cmake_install
check "a second cmake --install keeps the edited import.ini" grep -qx 'DBFile=edited' "$DIR/import.ini"
remove_cmake_install
check "cmake --install removed again" all_absent "$DIR" /usr/local/bin/utimport

section "the package"
# Mode, owner and name (with a link's target) of each entry.
contents="$(dpkg-deb -c "$package" | awk '{ entry = $1 " " $2; for (i = 6; i <= NF; i++) entry = entry " " $i; print entry }')"
listed() {
  local entry
  for entry; do grep -qxF -- "$entry" <<<"$contents" || { echo "      not listed: $entry"; return 1; }; done
}
not_listed() { ! grep -q -- "$1" <<<"$contents" || { echo "      listed: $1"; return 1; }; }
check "file name utimport_<version>_<arch>.deb" \
  same "$(basename "$package")" "utimport_${version#utimport }_$(dpkg --print-architecture).deb"
check "version: the one that utimport --version prints" \
  same "utimport $(dpkg-deb -f "$package" Version)" "$version"
depends_on() { tr -d ' ' <<<"$(dpkg-deb -f "$package" Depends)" | tr ',' '\n' | grep -qx "$1"; }
check "depends on libfbclient2" depends_on libfbclient2
check "depends on adduser (the account)" depends_on adduser
check "the program, root's, 755" listed "-rwxr-xr-x root/root ./opt/utimport/utimport"
check "the command /usr/bin/utimport, a link" listed "lrwxrwxrwx root/root ./usr/bin/utimport -> /opt/utimport/utimport"
check "the example settings, 644" listed "-rw-r--r-- root/root ./opt/utimport/import.ini.example"
check "the service unit" listed "-rw-r--r-- root/root ./usr/lib/systemd/system/utimport@.service"
check "the timer unit" listed "-rw-r--r-- root/root ./usr/lib/systemd/system/utimport@.timer"
check "README and schema" \
  listed "-rw-r--r-- root/root ./opt/utimport/README.md" "-rw-r--r-- root/root ./opt/utimport/schema/schema.sql"
check "no import.ini, Logs or import.log in the package (the package would replace them)" \
  not_listed "import.ini \|Logs\|import.log"
check "maintainer scripts" same "$(dpkg-deb -I "$package" | grep -oE '(postinst|prerm|postrm)' | sort | paste -sd ' ')" "postinst postrm prerm"

section "installing it"
apt_get install "$package"
check "installed" same "$(installed_version)" "install ok installed ${version#utimport }"
check "utimport --version through the command on PATH" same "$(utimport --version)" "$version"
system_account() {
  local uid shell
  uid="$(id -u "$ACCOUNT")" && shell="$(getent passwd "$ACCOUNT" | cut -d: -f7)" || return 1
  (( uid > 0 && uid < 1000 )) && [[ "$shell" == */nologin ]]
}
check "a system account with no login" system_account
check "the directory root's, not the account's to write" stat_is "$DIR" "root:root 755"
check "import.ini: root edits it, the account reads it" stat_is "$DIR/import.ini" "root:$ACCOUNT 640"
check "import.ini made from the example" cmp -s "$DIR/import.ini" "$DIR/import.ini.example"
check "Logs/ the account's" stat_is "$DIR/Logs" "$ACCOUNT:$ACCOUNT 750"
check "import.log the account's, 600" stat_is "$DIR/import.log" "$ACCOUNT:$ACCOUNT 600"
check "a lock file per import, the account's" \
  same "$(stat -c '%n %U %a' "$DIR"/import-*.lock | paste -sd ' ')" \
  "$(for n in 1 2 3 4 5 6; do printf '%s ' "$DIR/import-$n.lock $ACCOUNT 644"; done | sed 's/ $//')"
as_account() { setpriv --reuid="$ACCOUNT" --regid="$ACCOUNT" --init-groups "$@"; }
refused_to_account() { ! as_account "$@" 2>/dev/null; }
check "the account cannot make files in the directory" refused_to_account touch "$DIR/planted"
check "the account cannot change import.ini" refused_to_account sh -c ": >> '$DIR/import.ini'"
# verify ends with 0 for an unknown key or value too: it only says so.
verify_clean() {
  local out
  if out="$(systemd-analyze verify "$@" 2>&1)" && [[ -z "$out" ]]; then return 0; fi
  sed 's/^/      /' <<<"$out"
  return 1
}
check "the units pass systemd-analyze verify, without a word" verify_clean utimport@4.service utimport@4.timer
check "no timer enabled by the package" same "$(find /etc/systemd/system -name 'utimport@*')" ""
# Offline (--root): systemd is not PID 1 here.
systemctl --root=/ enable utimport@4.timer >/dev/null 2>&1
check "the timer can be enabled per import" test -L "$WANTS/utimport@4.timer"

section "a real import as the service's account"
unit="$UNIT_DIR/utimport@.service"
unit_value() { sed -n "s/^$1=//p" "$unit"; }
# The demo's definitions, reading their input files from $work.
sed "s|@INPUT_DIR@|$work|g" schema/demo.sql > "$work/demo.sql"
bash scripts/create_database.sh "$work/demo.fdb" "$work/demo.sql" >/dev/null
# As with a database of the server's: the firebird group's, which also gives
# the embedded engine's lock files in /tmp/firebird.
chown firebird:firebird "$work/demo.fdb"
chmod 660 "$work/demo.fdb"
adduser --quiet "$ACCOUNT" firebird
printf '%s\r\n' '4951234567;1' ';1' '4951234568;1' '  ;0' '"4957654321";"1"' |
  iconv -f UTF-8 -t CP1251 > "$work/blocked.txt"
chmod 644 "$work/blocked.txt"
# Written in place: import.ini keeps its owner and mode.
cat > "$DIR/import.ini" <<INI
[DB]
DBFile=$work/demo.fdb
DBUser=SYSDBA
DBLang=WIN1251
Protocol=1
INI
ini_sum="$(sha256sum < "$DIR/import.ini")"

# The service's command line for instance 4, run the way systemd would:
# as User=, with UMask=, from /, with a clean environment. The program is
# the one the command on PATH leads to.
exec_start="$(unit_value ExecStart | sed 's/%i/4/g')"
read -ra exec_argv <<<"$exec_start"
check "the service runs the program that the command on PATH leads to" \
  same "$exec_start" "$(readlink -f /usr/bin/utimport) 4"
check "the service runs as the account" same "$(unit_value User)" "$ACCOUNT"
code=0
(
  cd / && umask "$(unit_value UMask)" &&
    exec timeout 300 setpriv --reuid="$(unit_value User)" --regid="$(unit_value Group)" --init-groups \
      env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "${exec_argv[@]}"
) 2>"$work/stderr" || code=$?
check "exit code 1: to the end of the file, two lines rejected" same "$code" 1
check "stderr: the run's summary line alone (no ERROR: entry)" \
  grep -qx 'Итог: взято строк 5, импортировано 3, отклонено 2; .*' "$work/stderr"
check "stderr: one line" same "$(wc -l < "$work/stderr")" 1
log_files=("$DIR"/Logs/*/*_utimport.log)
log_text="$(cat "${log_files[@]}" 2>/dev/null | iconv -f CP1251 -t UTF-8)"
check "the event log: started" grep -qF 'Импорт "Блокированные номера" стартовал' <<<"$log_text"
check "the event log: finished, 5 lines, 2 errors" \
  grep -qF 'Импорт "Блокированные номера" завершен. Импортировано: 5. Ошибок: 2.' <<<"$log_text"
check "the hour's log file the account's, with the service's umask" stat_is "${log_files[0]}" "$ACCOUNT:$ACCOUNT 640"
check "import.log holds the two rejected lines" same "$(tr -d '\r' < "$DIR/import.log" | paste -sd '|')" ";1|;0"
check "import.log still the account's, 600" stat_is "$DIR/import.log" "$ACCOUNT:$ACCOUNT 600"
check "the lock file names the run's process" grep -qx '[0-9]\+' "$DIR/import-4.lock"
rows="$(printf "CONNECT '%s' USER 'SYSDBA';\nSELECT COUNT(*) FROM tbBadPhones WHERE Status = 1;\n" "$work/demo.fdb" > "$work/count.sql" &&
  isql-fb -q -i "$work/count.sql" 2>&1 | grep -o '[0-9]\+' | tail -n 1)"
check "three numbers blocked in the database" same "$rows" 3
# ExecStopPost with the exit status that systemd gives it ($$ is its $).
stop_post="$(unit_value ExecStopPost | sed 's/%i/4/g; s/\$\$/$/g')"
stop_post_says() { EXIT_STATUS="$1" eval "$stop_post"; }
check "exit code 1 puts a warning into the journal" \
  same "$(stop_post_says 1)" "<4>utimport 4: completed with rejected lines; they are in $DIR/import.log"
check "exit code 0 puts nothing there" same "$(stop_post_says 0)" ""

# The command an operator types: utimport from PATH, as the account.
code=0
(cd / && exec timeout 300 runuser -u "$ACCOUNT" -- utimport 4) 2>"$work/stderr" || code=$?
check "utimport 4 from PATH as the account: exit code 1 again" same "$code" 1
check "import.log holds the rejected lines of both runs" same "$(wc -l < "$DIR/import.log")" 4

section "upgrading"
later="${version#utimport }+test1"
(cd build && cpack --config CPackConfig.cmake -B "$work/later" -D CPACK_PACKAGE_VERSION="$later" >/dev/null 2>&1)
apt_get install "$work/later/utimport_${later}_$(dpkg --print-architecture).deb"
check "upgraded" same "$(installed_version)" "install ok installed $later"
check "import.ini kept: the same text" same "$(sha256sum < "$DIR/import.ini")" "$ini_sum"
check "import.ini kept: owner and mode" stat_is "$DIR/import.ini" "root:$ACCOUNT 640"
check "import.log and the event log kept" test "$(wc -l < "$DIR/import.log")" = 4 -a -s "${log_files[0]}"

section "removing"
apt_get remove utimport
check "removed, its settings left" same "$(installed_version)" "deinstall ok config-files $later"
check "the program, the command and the units gone" \
  all_absent "$DIR/utimport" /usr/bin/utimport "$UNIT_DIR/utimport@.service" "$UNIT_DIR/utimport@.timer"
check "import.ini kept" same "$(sha256sum < "$DIR/import.ini")" "$ini_sum"
check "Logs/, import.log and the lock files kept" \
  test -s "${log_files[0]}" -a -s "$DIR/import.log" -a -e "$DIR/import-1.lock"
account_exists() { getent passwd "$ACCOUNT" >/dev/null; }
check "the account kept" account_exists
check "the enabled timer kept for a new install" test -L "$WANTS/utimport@4.timer"

apt_get install "$package"
check "installed again: import.ini as it was" same "$(sha256sum < "$DIR/import.ini")" "$ini_sum"

section "purging"
apt_get purge utimport
check "purged" same "$(installed_version)" ""
check "$DIR gone" absent "$DIR"
check "the account and its group gone" same "$(getent passwd "$ACCOUNT"; getent group "$ACCOUNT")" ""
check "the enabled timer gone" absent "$WANTS/utimport@4.timer"

section "a run as root, then the service's run"
# Self-contained: installs the package afresh (Logs/ empty, as on a new
# day) and purges it again. An operator's run as root must leave the
# account everything it makes, so that the service's next run writes its
# log and import.log as before.
apt_get install "$package"
adduser --quiet "$ACCOUNT" firebird
cat > "$DIR/import.ini" <<INI
[DB]
DBFile=$work/demo.fdb
DBUser=SYSDBA
DBLang=WIN1251
Protocol=1
INI
code=0
(cd / && umask 022 && exec timeout 300 utimport 4) 2>"$work/stderr" || code=$?
check "as root: exit code 1" same "$code" 1
check "as root: the summary line alone on stderr" same "$(grep -c '^Итог: ' "$work/stderr") $(wc -l < "$work/stderr")" "1 1"
check "as root: what it made in Logs/ (the day, the hour) is the account's" \
  same "$(find "$DIR/Logs" -mindepth 1 -printf '%u:%g\n' | sort -u)" "$ACCOUNT:$ACCOUNT"
check "import.log still the account's, 600" stat_is "$DIR/import.log" "$ACCOUNT:$ACCOUNT 600"
code=0
(
  cd / && umask "$(unit_value UMask)" &&
    exec timeout 300 setpriv --reuid="$(unit_value User)" --regid="$(unit_value Group)" --init-groups \
      env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "${exec_argv[@]}"
) 2>"$work/stderr" || code=$?
check "then the service: exit code 1" same "$code" 1
check "then the service: no entry fell back to stderr" same "$(grep -c . "$work/stderr")" 1
log_text="$(cat "$DIR"/Logs/*/*_utimport.log 2>/dev/null | iconv -f CP1251 -t UTF-8)"
check "both runs logged to the end" same "$(grep -c 'Импортировано: 5. Ошибок: 2.' <<<"$log_text")" 2
check "import.log holds the rejected lines of both runs" same "$(wc -l < "$DIR/import.log")" 4
apt_get purge utimport
check "purged again" same "$(installed_version)" ""

echo "time: ${SECONDS}s"
echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
