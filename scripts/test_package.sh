#!/usr/bin/env bash
# Tests the installation of utimport, on this machine, for real:
#   scripts/test_package.sh
# - scripts/apt_wait.sh: an apt-get that meets another one's lock waits for
#   it, and gives up with a message after its limit;
# - `cmake --install` of build/: the layout, import.ini and the regional
#   settings made once and kept by a second install; then removed again;
# - the Debian package (scripts/package.sh): its contents and modes, its
#   control fields, its version against `utimport --version`; lintian finds
#   no error and no warning that the package does not override with a reason;
# - installing it: the account, the directory and the files it makes, the
#   manual page, the program's hardening (hardening-check), the units
#   (systemd-analyze verify, and security: the service's exposure at most
#   3.0), the locale of the regional settings;
# - real imports as the service's account, by the service's own command line
#   with the environment that the unit gives it (User=, UMask=, a clean
#   environment plus EnvironmentFile=), in as much of the unit's sandbox as
#   can be built without systemd, which does not run here as PID 1: the
#   file system read-only but for ReadWritePaths=, private devices, no new
#   privileges and no capabilities; every system call and socket family of
#   the run is checked against SystemCallFilter= and
#   RestrictAddressFamilies=. Import 4 on an embedded database, import 5
#   through the Firebird server on 127.0.0.1 (the rate 0,75 stored as 0.75),
#   a check of import 4 by the options of the environment file
#   (UTIMPORT_OPTIONS: --check, --metrics-file into node_exporter's
#   directory), import 6 by the cron line of the manual (15.01.2026 10:15:00
#   read);
# - upgrading to a later version, removing, installing again (with a locale
#   that is missing generated on the way) and purging, with what each keeps
#   or removes.
# Needs root. The machine must not have utimport installed by other means
# (/opt/utimport); a package left by an interrupted run of this test is
# purged first. Starts the Firebird server on 127.0.0.1:3050 when it does not
# answer (scripts/firebird_server.sh) and leaves it running. Ends with
# "test_package: N passed, M failed"; exits 1 when a check failed.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root" || exit 1
source scripts/lib.sh

readonly DIR=/opt/utimport
readonly ACCOUNT=utimport
readonly UNIT_DIR=/usr/lib/systemd/system
readonly WANTS=/etc/systemd/system/timers.target.wants
readonly SETTINGS=/etc/default/utimport
readonly DOC=/usr/share/doc/utimport
readonly APT=(bash scripts/apt_wait.sh apt-get -y -q)

if [[ "$(id -u)" != 0 ]]; then
  echo "test_package: run as root (it installs and removes a package)" >&2
  exit 1
fi

# check DESCRIPTION COMMAND...: one check, passed when COMMAND succeeds
# (ut_check in scripts/lib.sh).
check() { ut_check "$@"; }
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
ut_lock_or_wait /run/lock/utimport-test-package.lock test_package

work=""
manifest_installed=false
# A locale that the test has the package generate, removed again at the end.
generated_locale=""
# The metrics directory, when the test made it.
made_metrics_dir=""
cleanup() {
  if dpkg-query -W utimport >/dev/null 2>&1; then
    "${APT[@]}" purge utimport >/dev/null 2>&1 || dpkg --purge utimport >/dev/null 2>&1
  fi
  if $manifest_installed; then remove_cmake_install; fi
  if [[ -n "$generated_locale" ]]; then
    sed -i "/^${generated_locale//./\\.} /d" /etc/locale.gen
    localedef --delete-from-archive "${generated_locale%%.*}.utf8" 2>/dev/null
  fi
  [[ -n "$made_metrics_dir" ]] && rm -rf "$made_metrics_dir"
  [[ -n "$work" ]] && rm -rf "$work"
}
trap cleanup EXIT

if dpkg-query -W utimport >/dev/null 2>&1; then
  echo "test_package: purging the utimport package left by an earlier run"
  "${APT[@]}" purge utimport >/dev/null
fi
if [[ -e "$DIR" || -L /usr/local/bin/utimport || -e "$SETTINGS" ]] || getent passwd "$ACCOUNT" >/dev/null; then
  echo "test_package: $DIR, /usr/local/bin/utimport, $SETTINGS or the account $ACCOUNT exists" \
    "without the package; not touching it" >&2
  exit 1
fi

bash scripts/install_firebird.sh >/dev/null
# lintian, hardening-check (devscripts) and man check the package; bwrap and
# strace build and watch the service's sandbox; python3 holds apt's lock;
# setfacl (acl) grants the account the metrics directory, as an operator would.
bash scripts/install_missing.sh systemd lintian devscripts man-db bubblewrap strace python3 acl >/dev/null
work="$(mktemp -d /tmp/utimport-package-test.XXXXXX)"
# The account reads the input file and opens the database from here.
chmod 755 "$work"

section "apt's locks"
# Holds apt's lock on the package lists, as another apt-get update does,
# until its standard input closes.
coproc HOLDER {
  exec python3 -c '
import fcntl, os, sys
fd = os.open("/var/lib/apt/lists/lock", os.O_RDWR | os.O_CREAT, 0o640)
fcntl.lockf(fd, fcntl.LOCK_EX)
print("held", flush=True)
sys.stdin.read()'
}
read -r -t 60 held <&"${HOLDER[0]}"
check "the lists lock is held for the test" same "${held:-}" held
code=0
UTIMPORT_APT_WAIT=2 bash scripts/apt_wait.sh apt-get -q update >/dev/null 2>"$work/apt_wait.err" || code=$?
check "with the lock held past its limit, apt_wait gives up with apt-get's exit code" same "$code" 100
gave_up_naming_the_holder() {
  grep -q "^apt_wait: gave up after [0-9]* s: another apt-get or dpkg still holds" "$1" &&
    grep -q "^apt_wait: .*/var/lib/apt/lists/lock. It is held by process $HOLDER_PID " "$1"
}
check "and says why, naming the lock and its holder" gave_up_naming_the_holder "$work/apt_wait.err"
bash scripts/apt_wait.sh apt-get -q update >/dev/null 2>"$work/apt_wait.err" &
waiter=$!
for _ in $(seq 1 300); do
  grep -q '^apt_wait: waiting' "$work/apt_wait.err" && break
  sleep 0.2
done
check "a second apt-get update waits for the lock" grep -q '^apt_wait: waiting up to 600 s' "$work/apt_wait.err"
# Its standard input closed, the holder lets go of the lock and ends.
holder_input="${HOLDER[1]}"
exec {holder_input}>&-
wait "$HOLDER_PID"
code=0
wait "$waiter" || code=$?
check "and updates once the lock is free" same "$code" 0

package="$(bash scripts/package.sh | tail -n 1)"
version="$(build/utimport --version)"

section "cmake --install"
# What cmake --install wrote is listed in build/install_manifest.txt;
# import.ini is made beside it, and the directories were made for it.
dirs_made=()
for dir in /usr/local/lib/systemd /usr/local/lib/systemd/system /usr/local/share/doc/utimport \
  /usr/local/share/doc/utimport/docs /usr/local/share/man /usr/local/share/man/man1 \
  /usr/local/share/man/man8 /usr/local/sbin; do
  [[ -d "$dir" ]] || dirs_made=("$dir" "${dirs_made[@]}")
done
# Each install's list; an install that finds a link up to date leaves the
# link out of its list.
: > "$work/installed"
cmake_install() {
  cmake --install build >/dev/null && cat build/install_manifest.txt >> "$work/installed"
}
remove_cmake_install() {
  sort -u "$work/installed" | xargs -r -d '\n' rm -f
  rm -f "$DIR/import.ini" "$SETTINGS"
  rmdir "$DIR/schema" "$DIR" "${dirs_made[@]}" 2>/dev/null
  manifest_installed=false
}
manifest_installed=true
cmake_install
check "the program in $DIR, the command a link to it" \
  same "$(readlink /usr/local/bin/utimport) $(/usr/local/bin/utimport --version)" "$DIR/utimport $version"
check "import.ini made from the example" cmp -s "$DIR/import.ini" "$DIR/import.ini.example"
check "import.ini mode 600" same "$(stat -c %a "$DIR/import.ini")" 600
check "schema, units, manual page and README installed" \
  test -f "$DIR/schema/schema.sql" -a -f /usr/local/lib/systemd/system/utimport@.service \
  -a -f /usr/local/share/man/man1/utimport.1.gz -a -f /usr/local/share/doc/utimport/README.md
check "the regional settings made, ru_RU.UTF-8" cmp -s "$SETTINGS" packaging/utimport.default
echo "DBFile=edited" >> "$DIR/import.ini"
echo "LC_TIME=C.UTF-8" >> "$SETTINGS"
cmake_install
check "a second cmake --install keeps the edited import.ini" grep -qx 'DBFile=edited' "$DIR/import.ini"
check "and the edited regional settings" grep -qx 'LC_TIME=C.UTF-8' "$SETTINGS"
remove_cmake_install
check "cmake --install removed again" all_absent "$DIR" /usr/local/bin/utimport "$SETTINGS" \
  /usr/local/share/doc/utimport /usr/local/share/man/man1/utimport.1.gz /usr/local/sbin/utimport-trial-database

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
check "depends on locales (the locale of the regional settings)" depends_on 'locales|locales-all'
maintainer="$(sed -n 's/^UT_PACKAGE_MAINTAINER:STRING=//p' build/CMakeCache.txt)"
check "the maintainer: the build's setting (UT_PACKAGE_MAINTAINER)" \
  same "$(dpkg-deb -f "$package" Maintainer)" "${maintainer:-unset}"
check "the program, root's, 755" listed "-rwxr-xr-x root/root ./opt/utimport/utimport"
check "the command /usr/bin/utimport, a link" listed "lrwxrwxrwx root/root ./usr/bin/utimport -> /opt/utimport/utimport"
check "the example settings, 644" listed "-rw-r--r-- root/root ./opt/utimport/import.ini.example"
check "the service unit" listed "-rw-r--r-- root/root ./usr/lib/systemd/system/utimport@.service"
check "the timer unit" listed "-rw-r--r-- root/root ./usr/lib/systemd/system/utimport@.timer"
check "the schema" listed "-rw-r--r-- root/root ./opt/utimport/schema/schema.sql"
check "the manual page, README, copyright and changelog" \
  listed "-rw-r--r-- root/root ./usr/share/man/man1/utimport.1.gz" "-rw-r--r-- root/root .$DOC/README.md" \
  "-rw-r--r-- root/root .$DOC/copyright" "-rw-r--r-- root/root .$DOC/changelog.gz"
check "the regional settings, a conffile" \
  same "$(listed "-rw-r--r-- root/root .$SETTINGS" && dpkg-deb -I "$package" conffiles)" "$SETTINGS"
check "no import.ini, Logs or import.log in the package (the package would replace them)" \
  not_listed "import.ini \|Logs\|import.log"
check "maintainer scripts" same "$(dpkg-deb -I "$package" | grep -oE '(postinst|prerm|postrm)' | sort | paste -sd ' ')" "postinst postrm prerm"
dpkg-deb -x "$package" "$work/contents"
zcat "$work/contents$DOC/changelog.gz" > "$work/changelog"
check "the changelog's latest entry is the package's version" \
  same "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" "${version#utimport }"
# Tags that the package overrides (lintian-overrides, each with its reason)
# count neither as errors nor as warnings.
lintian_clean() {
  local out code=0
  out="$(lintian --fail-on error,warning --pedantic --info "$1" 2>&1)" || code=$?
  out="$(grep -v '^running with root privileges' <<<"$out")"
  ut_explain "$out"
  return "$code"
}
check "lintian: no error, no warning that the package does not override" lintian_clean "$package"

section "installing it"
apt_get install "$package"
check "installed" same "$(installed_version)" "install ok installed ${version#utimport }"
check "utimport --version through the command on PATH" same "$(utimport --version)" "$version"
check "man utimport finds the manual page" same "$(man -w utimport)" /usr/share/man/man1/utimport.1.gz
# Position-independent, stack protector, fortified functions, read-only
# relocations bound at start. Not control flow protection: Debian 12's C
# library and compiler start files are built without it, so no program linked
# on Debian 12 carries its mark (apt itself fails that check).
hardened() {
  local out
  out="$(hardening-check --nocfprotection "$1" 2>&1)" && return 0
  ut_explain "$out"
  return 1
}
check "the program built with Debian's hardening (hardening-check)" hardened "$DIR/utimport"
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
check "State/ the account's" stat_is "$DIR/State" "$ACCOUNT:$ACCOUNT 750"
check "import.log the account's, 600" stat_is "$DIR/import.log" "$ACCOUNT:$ACCOUNT 600"
check "a lock file per import, the account's" \
  same "$(stat -c '%n %U %a' "$DIR"/import-*.lock | paste -sd ' ')" \
  "$(for n in 1 2 3 4 5 6; do printf '%s ' "$DIR/import-$n.lock $ACCOUNT 644"; done | sed 's/ $//')"
as_account() { setpriv --reuid="$ACCOUNT" --regid="$ACCOUNT" --init-groups "$@"; }
refused_to_account() { ! as_account "$@" 2>/dev/null; }
check "the account cannot make files in the directory" refused_to_account touch "$DIR/planted"
check "the account cannot change import.ini" refused_to_account sh -c ": >> '$DIR/import.ini'"
check "the regional settings: ru_RU.UTF-8 for rates and dates, and lines committed in groups of 100" \
  same "$(grep -v -e '^#' -e '^$' "$SETTINGS" | paste -sd ' ')" \
  'LC_NUMERIC=ru_RU.UTF-8 LC_TIME=ru_RU.UTF-8 UTIMPORT_OPTIONS="--commit-every 100"'
locale_exists() { PERL_BADLANG=0 perl -MPOSIX -e 'exit(setlocale(LC_ALL, $ARGV[0]) ? 0 : 1)' "$1"; }
# locale_generated NAME.CHARSET: registered in /etc/locale.gen and made.
locale_generated() {
  [[ -n "$1" ]] && grep -qx "$1 ${1#*.}" /etc/locale.gen && locale_exists "$1"
}
check "their locale registered in /etc/locale.gen and generated" locale_generated ru_RU.UTF-8
# verify ends with 0 for an unknown key or value too: it only says so.
verify_clean() {
  local out
  if out="$(systemd-analyze verify "$@" 2>&1)" && [[ -z "$out" ]]; then return 0; fi
  ut_explain "$out"
  return 1
}
check "the units pass systemd-analyze verify, without a word" verify_clean utimport@4.service utimport@4.timer
# The exposure that systemd-analyze rates from 0 (closed) to 10 (open).
exposure() {
  systemd-analyze security --offline=yes "$UNIT_DIR/utimport@.service" 2>&1 |
    sed -n 's/^→ Overall exposure level for .*: \([0-9.]*\) .*/\1/p'
}
at_most_3() {
  local score
  score="$(exposure)"
  echo "      exposure ${score:-unknown}"
  [[ -n "$score" ]] && awk -v s="$score" 'BEGIN { exit !(s <= 3.0) }'
}
check "the service's exposure (systemd-analyze security) at most 3.0" at_most_3
check "no timer enabled by the package" same "$(find /etc/systemd/system -name 'utimport@*')" ""
# Offline (--root): systemd is not PID 1 here.
systemctl --root=/ enable utimport@4.timer >/dev/null 2>&1
check "the timer can be enabled per import" test -L "$WANTS/utimport@4.timer"

section "real imports as the service's account, in its sandbox"
unit="$UNIT_DIR/utimport@.service"
# Every value of KEY in the unit, for instance INSTANCE, one a line.
unit_values() { sed -n "s/^$1=//p" "$unit" | sed "s/%i/${2:-4}/g"; }
unit_value() { unit_values "$@" | tail -n 1; }
# The environment that the unit gives the service: its EnvironmentFile=, as
# systemd reads it (NAME=value lines; blank lines and lines that start with
# # or ; skipped; blanks around the line and one pair of quotes dropped),
# one NAME=value a line.
unit_environment() {
  local file line name value
  for file in $(unit_values EnvironmentFile); do
    [[ -r "${file#-}" ]] || { [[ "$file" == -* ]] && continue; echo "missing:$file"; return 1; }
    while IFS= read -r line || [[ -n "$line" ]]; do
      line="$(sed 's/^[[:space:]]*//; s/[[:space:]]*$//' <<<"$line")"
      [[ -z "$line" || "$line" == [\#\;]* ]] && continue
      name="${line%%=*}" value="${line#*=}"
      [[ "$value" =~ ^\"(.*)\"$ || "$value" =~ ^\'(.*)\'$ ]] && value="${BASH_REMATCH[1]}"
      printf '%s=%s\n' "$name" "$value"
    done < "${file#-}"
  done
}
readonly SAFE_PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
# RestrictAddressFamilies= as systemd builds it: a seccomp filter (classic
# BPF, as bwrap --seccomp takes it) under which socket() and socketpair() of
# any other family fail with EAFNOSUPPORT. x86-64 only; elsewhere it lets
# everything through, and the trace still shows what was asked for.
address_family_filter() {
  python3 - "$@" <<'PY'
import socket, struct, sys
families = [getattr(socket, name) for name in sys.argv[1:]]
n = len(families)
LD_ABS, JEQ, RET = 0x20, 0x15, 0x06
program = [
    (LD_ABS, 0, 0, 4),               # 0: the architecture
    (JEQ, 0, 5 + n, 0xC000003E),     # 1: x86-64, or allow
    (LD_ABS, 0, 0, 0),               # 2: the system call
    (JEQ, 1, 0, 41),                 # 3: socket
    (JEQ, 0, 2 + n, 53),             # 4: socketpair, or allow
    (LD_ABS, 0, 0, 16),              # 5: its first argument, the family
]
program += [(JEQ, n - i, 0, family) for i, family in enumerate(families)]
program += [(RET, 0, 0, 0x00050000 | 97),  # SECCOMP_RET_ERRNO | EAFNOSUPPORT
            (RET, 0, 0, 0x7FFF0000)]       # SECCOMP_RET_ALLOW
sys.stdout.buffer.write(b"".join(struct.pack("<HBBI", *op) for op in program))
PY
}
# The words of ExecStart= for INSTANCE, one a line, as systemd makes them
# with the environment NAME=value...: a word that is $NAME alone becomes
# the variable's value split at blanks (none for an empty one), ${NAME} its
# value as one word.
exec_start_words() {
  local instance="$1" word name value entry
  shift
  declare -A values=()
  for entry; do values[${entry%%=*}]="${entry#*=}"; done
  for word in $(unit_value ExecStart "$instance"); do
    if [[ "$word" =~ ^\$([A-Za-z_][A-Za-z0-9_]*)$ ]]; then
      value="${values[${BASH_REMATCH[1]}]:-}"
      for name in $value; do echo "$name"; done
    elif [[ "$word" =~ ^\$\{([A-Za-z_][A-Za-z0-9_]*)\}$ ]]; then
      echo "${values[${BASH_REMATCH[1]}]:-}"
    else
      echo "$word"
    fi
  done
}
# run_as_service INSTANCE TRACE: the service's command line for INSTANCE, run
# the way systemd would run it: as User= and Group=, with UMask=, from /,
# with a clean environment and EnvironmentFile=; in the sandbox of the unit
# as far as it can be built here: the file system read-only but for
# ReadWritePaths= (ProtectSystem=strict, ProtectHome=read-only), a /dev of
# its own with the shared /dev/shm (PrivateDevices=), no new privileges, an
# empty capability bounding set and RestrictAddressFamilies=. strace writes
# the system calls of each process and thread to TRACE.<pid>; the rest of the
# sandbox is a filter that would kill the program at the first system call
# outside it, inside a database call perhaps, so it is checked against the
# trace instead of being applied.
run_as_service() {
  local instance="$1" trace="$2" path optional binds=() argv environment
  for path in $(unit_values ReadWritePaths "$instance"); do
    optional=false
    [[ "$path" == -* ]] && optional=true path="${path#-}"
    if [[ -e "$path" ]]; then
      binds+=(--bind "$path" "$path")
    elif ! $optional; then
      echo "      $path (ReadWritePaths=) is missing"
      return 125
    fi
  done
  mapfile -t environment < <(unit_environment)
  mapfile -t argv < <(exec_start_words "$instance" "${environment[@]}")
  # shellcheck disable=SC2046 # one family a word
  address_family_filter $(unit_value RestrictAddressFamilies) > "$trace-families.bpf" || return 125
  (
    cd / && umask "$(unit_value UMask)" &&
      exec bwrap --ro-bind / / "${binds[@]}" --dev /dev --bind /dev/shm /dev/shm --cap-add ALL \
        --seccomp 10 -- \
        strace -ff -qq -o "$trace" \
        setpriv --reuid="$(unit_value User)" --regid="$(unit_value Group)" --init-groups \
        --no-new-privs --bounding-set=-all --inh-caps=-all \
        env -i PATH="$SAFE_PATH" "${environment[@]}" timeout 300 "${argv[@]}" 10<"$trace-families.bpf"
  )
}
# The system calls that a unit's SystemCallFilter=GROUP allows, one a line.
declare -A syscall_groups=()
while read -r group member; do
  syscall_groups[$group]+="$member "
done < <(systemd-analyze syscall-filter 2>/dev/null |
  awk '/^@/ { group = $1; next } /^[[:space:]]+[@a-z]/ && group != "" { print group, $1 }')
allowed_syscalls() {
  local item
  for item in ${syscall_groups[$1]:-}; do
    if [[ "$item" == @* ]]; then allowed_syscalls "$item"; else echo "$item"; fi
  done
}
# The system calls of the service in TRACE.<pid>: those of the program
# PROGRAM from its execve on (timeout, setpriv and env before it are not the
# service) and of every thread and process that it started.
program_trace() {
  local trace="$1" program="$2" file pid queue=()
  file="$(grep -l "^execve(\"$program\"" "$trace".* 2>/dev/null | head -n 1)"
  [[ -n "$file" ]] || return 1
  sed -n "/^execve(\"${program//\//\\/}\"/,\$p" "$file"
  queue=("$file")
  while [[ ${#queue[@]} -gt 0 ]]; do
    file="${queue[0]}"
    queue=("${queue[@]:1}")
    while read -r pid; do
      [[ -f "$trace.$pid" ]] || continue
      cat "$trace.$pid"
      queue+=("$trace.$pid")
    done < <(sed -nE 's/^(clone|clone3|fork|vfork)\(.*\) = ([0-9]+)$/\2/p' "$file")
  done
}
# Every system call of the run in the unit's SystemCallFilter=, and on the
# unit's SystemCallArchitectures=native.
syscalls_allowed() {
  local used allowed filter outside
  filter="$(unit_value SystemCallFilter)"
  used="$(program_trace "$1" "$DIR/utimport" | sed -nE 's/^([a-z0-9_]+)\(.*/\1/p' | sort -u)"
  allowed="$(for group in $filter; do
    if [[ "$group" == @* ]]; then allowed_syscalls "$group"; else echo "$group"; fi
  done | sort -u)"
  [[ -n "$used" && -n "$allowed" ]] || { echo "      no system calls traced, or none allowed"; return 1; }
  outside="$(comm -23 <(echo "$used") <(echo "$allowed") | paste -sd ' ')"
  [[ -z "$outside" ]] || { echo "      outside $filter: $outside"; return 1; }
  ! cat "$1".* | grep -q 'runs in 32 bit mode' || { echo "      a process switched to 32-bit system calls"; return 1; }
}
# A socket of a family outside RestrictAddressFamilies= refused, as systemd
# refuses it; no namespace, personality or real-time scheduling of its own
# (RestrictNamespaces=, LockPersonality=, RestrictRealtime=).
families_allowed() {
  local allowed line family calls found=0
  allowed=" $(unit_value RestrictAddressFamilies) "
  while read -r line; do
    family="$(grep -oE '^socket(pair)?\(AF_[A-Z0-9]+' <<<"$line")"
    family="${family#*(}"
    [[ "$allowed" == *" $family "* || "$line" == *"= -1 EAFNOSUPPORT"* ]] && continue
    echo "      $family, outside RestrictAddressFamilies=, opened: $line"
    found=1
  done < <(program_trace "$1" "$DIR/utimport" | grep -E '^socket(pair)?\(AF_')
  calls="$(program_trace "$1" "$DIR/utimport" | grep -E '^(unshare|setns|personality)\(|CLONE_NEW|SCHED_(FIFO|RR)')"
  [[ -z "$calls" ]] || { ut_explain "$calls"; found=1; }
  return "$found"
}
# Queries SQL (a script) on DATABASE as SYSDBA and prints isql-fb's output.
query() {
  printf "CONNECT '%s' USER 'SYSDBA' PASSWORD '%s';\n%s\n" "$1" "$sysdba_password" "$2" > "$work/query.sql"
  isql-fb -q -i "$work/query.sql" 2>&1
}

# The demo's definitions, reading their input files from $work; account
# 5001 for import 6.
sed "s|@INPUT_DIR@|$work|g" schema/demo.sql > "$work/demo.sql"
echo "INSERT INTO tbAccounts (EmitterKCID, AccountID, FIO) VALUES (3, 5001, 'card 5001');" >> "$work/demo.sql"
bash scripts/create_database.sh "$work/demo.fdb" "$work/demo.sql" >/dev/null
bash scripts/create_database.sh "$work/server.fdb" "$work/demo.sql" >/dev/null
# As with a database of the server's: the firebird group's, which also gives
# the embedded engine's lock files in /tmp/firebird.
chown firebird:firebird "$work/demo.fdb" "$work/server.fdb"
chmod 660 "$work/demo.fdb" "$work/server.fdb"
adduser --quiet "$ACCOUNT" firebird
# Not with this script's lock (descriptor 9): a server that this starts
# outlives the test.
bash scripts/firebird_server.sh start >/dev/null 9>&-
sysdba_password="$(ut_sysdba_password)"
to_input() { printf '%s\r\n' "$@" | iconv -f UTF-8 -t CP1251; }
to_input '4951234567;1' ';1' '4951234568;1' '  ;0' '"4957654321";"1"' > "$work/blocked.txt"
to_input ';;;1;2;;0,75;1,25;;5;' > "$work/tariffs.txt"
to_input '5001;15.01.2026 10:15:00;15.01.2026;365' > "$work/activation.txt"
chmod 644 "$work"/*.txt
# Written in place: import.ini keeps its owner and mode.
use_database() {
  ut_ini_text "$1" SYSDBA "${2:-}" > "$DIR/import.ini"
}

check "the service runs the program that the command on PATH leads to, resuming, with the options of its environment" \
  same "$(unit_value ExecStart)" "$(readlink -f /usr/bin/utimport) --resume \$UTIMPORT_OPTIONS 4"
check "the service runs as the account" same "$(unit_value User)" "$ACCOUNT"
check "the service's environment: the regional settings, lines committed in groups of 100" \
  same "$(unit_environment | paste -sd ' ')" "LC_NUMERIC=ru_RU.UTF-8 LC_TIME=ru_RU.UTF-8 UTIMPORT_OPTIONS=--commit-every 100"
mapfile -t service_environment < <(unit_environment)
check "the service's command line: the program, --resume, the options and the import number" \
  same "$(exec_start_words 4 "${service_environment[@]}" | paste -sd ' ')" "$DIR/utimport --resume --commit-every 100 4"

# Import 4 on an embedded database.
use_database "$work/demo.fdb"
code=0
run_as_service 4 "$work/trace-4" 2>"$work/stderr" || code=$?
check "import 4, embedded: exit code 1, to the end of the file, two lines rejected" same "$code" 1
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
check "the run's place in State/, the account's, readable as the program makes it" \
  stat_is "$DIR/State/import-4.state" "$ACCOUNT:$ACCOUNT 644"
check "the state: import 4's file imported to its end" \
  same "$(grep -E '^(import|line|end) ' "$DIR/State/import-4.state" | paste -sd ' ')" "import 4 line 5 end 1"
code=0
run_as_service 4 "$work/trace-again" 2>"$work/stderr" || code=$?
check "the same file again by the service: exit code 0, nothing imported twice" \
  same "$code $(cat "$work/stderr")" "0 "
check "the event log says that the file was imported to its end" \
  grep -qF 'уже импортирован до конца' <<<"$(cat "$DIR"/Logs/*/*_utimport.log | iconv -f CP1251 -t UTF-8)"
rows="$(query "$work/demo.fdb" 'SELECT COUNT(*) FROM tbBadPhones WHERE Status = 1;' | grep -o '[0-9]\+' | tail -n 1)"
check "three numbers blocked in the database" same "$rows" 3
check "import 4, embedded: every system call within the unit's filter" syscalls_allowed "$work/trace-4"
check "import 4, embedded: socket families, namespaces, personality, scheduling as the unit allows" \
  families_allowed "$work/trace-4"

# Import 5 through the server: the rate 0,75 read by the regional settings
# of the environment file.
use_database "127.0.0.1:$work/server.fdb" "$sysdba_password"
code=0
run_as_service 5 "$work/trace-5" 2>"$work/stderr" || code=$?
check "import 5, through the server: exit code 0" same "$code" 0
check "nothing on stderr" same "$(cat "$work/stderr")" ""
tariffs="$(query "127.0.0.1:$work/server.fdb" \
  'SELECT Tarif1, Tarif2 FROM tbMtrParams WHERE TarifPoliticID = 1 AND ServiceID = 2;' |
  awk 'NF == 2 && $1 ~ /^[0-9.]+$/ { printf "%.2f %.2f\n", $1, $2 }')"
check "import 5 stored the rates 0,75 and 1,25 as 0.75 and 1.25" same "$tariffs" "0.75 1.25"
check "import 5, through the server: every system call within the unit's filter" syscalls_allowed "$work/trace-5"
check "import 5, through the server: socket families, namespaces, personality, scheduling as the unit allows" \
  families_allowed "$work/trace-5"

# A check of import 4 that also leaves its figures for node_exporter, by the
# options that the environment file gives every scheduled run: the account
# writes import.check.log and the metrics file, and nothing else changes.
metrics_dir=/var/lib/prometheus/node-exporter
if [[ ! -e "$metrics_dir" ]]; then
  made_metrics_dir="$(d="$metrics_dir"; while [[ ! -e "$(dirname "$d")" ]]; do d="$(dirname "$d")"; done; echo "$d")"
  mkdir -p "$metrics_dir"
fi
# As an operator grants the account the collector's directory.
setfacl -m "u:$ACCOUNT:rwx" "$metrics_dir"
settings_before="$(cat "$SETTINGS")"
sed -i "s|^UTIMPORT_OPTIONS=.*|UTIMPORT_OPTIONS=\"--check --metrics-file $metrics_dir\"|" "$SETTINGS"
# Tomorrow's file under today's name: a resumed check begins at its first line.
touch -d tomorrow "$work/blocked.txt"
use_database "$work/demo.fdb"
rows_before="$(query "$work/demo.fdb" 'SELECT NumberA, Status, AddDate FROM tbBadPhones ORDER BY 1;')"
import_log_before="$(cat "$DIR/import.log")"
code=0
run_as_service 4 "$work/trace-check" 2>"$work/stderr" || code=$?
check "a check by the service's options: exit code 1, two lines rejected" same "$code" 1
check "its rejected lines in import.check.log, the account's, 600" \
  same "$(tr -d '\r' < "$DIR/import.check.log" | paste -sd '|') $(stat -c '%U %a' "$DIR/import.check.log")" ";1|;0 $ACCOUNT 600"
check "import.log as it was" same "$(cat "$DIR/import.log")" "$import_log_before"
check "the database as it was" same "$(query "$work/demo.fdb" 'SELECT NumberA, Status, AddDate FROM tbBadPhones ORDER BY 1;')" "$rows_before"
check "the summary names import.check.log" grep -q 'отклоненные строки в "/opt/utimport/import.check.log"' "$work/stderr"
metrics_file="$metrics_dir/utimport_4_check.prom"
check "the check's figures for the collector, the account's, 644" \
  same "$(grep -c '^utimport_run_exit_code{import="4",mode="check"} 1$' "$metrics_file") $(stat -c '%U %a' "$metrics_file")" "1 $ACCOUNT 644"
check "a check: every system call within the unit's filter" syscalls_allowed "$work/trace-check"
printf '%s\n' "$settings_before" > "$SETTINGS"
rm -f "$metrics_file"
setfacl -x "u:$ACCOUNT" "$metrics_dir"
if [[ -n "$made_metrics_dir" ]]; then rm -rf "$made_metrics_dir" && made_metrics_dir=""; fi

# Import 6 by the cron line of the manual page, run by cron's shell as the
# account with cron's bare environment.
use_database "$work/demo.fdb"
cron_line="$(zcat /usr/share/man/man1/utimport.1.gz | grep -E '^30 2 \* \* \*' | sed 's/\\-/-/g')"
# shellcheck disable=SC2016 # $UTIMPORT_OPTIONS is text of the cron line here
cron_command="$(awk '{ $1 = $2 = $3 = $4 = $5 = $6 = ""; sub(/^ +/, ""); print }' <<<"$cron_line" |
  sed -E 's/(utimport( --resume)?( \$UTIMPORT_OPTIONS)?) 4/\1 6/g')"
check "the manual's cron line runs utimport as the account, with the regional settings" \
  same "$(awk '{ print $6 }' <<<"$cron_line") $(grep -c "\. $SETTINGS" <<<"$cron_line")" "$ACCOUNT 1"
code=0
(cd / && exec timeout 300 setpriv --reuid="$ACCOUNT" --regid="$ACCOUNT" --init-groups \
  env -i PATH=/usr/bin:/bin SHELL=/bin/sh /bin/sh -c "$cron_command") >"$work/cron.out" 2>&1 || code=$?
check "import 6 by the cron line: exit code 0 and nothing to mail" same "$code $(cat "$work/cron.out")" "0 "
activated="$(query "$work/demo.fdb" "SELECT COUNT(*) FROM tbAccounts WHERE AccountID = 5001
  AND FirstAccess = '2026-01-15 10:15:00' AND StartTime = '2026-01-15 00:00:00' AND DaysLimit = 365;" |
  grep -o '[0-9]\+' | tail -n 1)"
check "import 6 read 15.01.2026 10:15:00 and 15.01.2026" same "$activated" 1

# ExecStopPost with the exit status that systemd gives it ($$ is its $).
stop_post="$(unit_value ExecStopPost | sed 's/\$\$/$/g')"
stop_post_says() { EXIT_STATUS="$1" eval "$stop_post"; }
check "exit code 1 puts a warning into the journal" \
  same "$(stop_post_says 1)" "<4>utimport 4: completed with rejected lines; they are in $DIR/import.log"
check "exit code 0 puts nothing there" same "$(stop_post_says 0)" ""

# The command an operator types: utimport from PATH, as the account.
code=0
(cd / && exec timeout 300 runuser -u "$ACCOUNT" -- utimport 4) 2>"$work/stderr" || code=$?
check "utimport 4 from PATH as the account: exit code 1 again" same "$code" 1
check "import.log holds the rejected lines of both runs" same "$(wc -l < "$DIR/import.log")" 4
ini_sum="$(sha256sum < "$DIR/import.ini")"

section "upgrading"
echo "LC_ALL=ru_RU.UTF-8" >> "$SETTINGS"
settings_sum="$(sha256sum < "$SETTINGS")"
later="${version#utimport }+test1"
(cd build && cpack --config CPackConfig.cmake -B "$work/later" -D CPACK_PACKAGE_VERSION="$later" >/dev/null 2>&1)
apt_get install "$work/later/utimport_${later}_$(dpkg --print-architecture).deb"
check "upgraded" same "$(installed_version)" "install ok installed $later"
check "import.ini kept: the same text" same "$(sha256sum < "$DIR/import.ini")" "$ini_sum"
check "import.ini kept: owner and mode" stat_is "$DIR/import.ini" "root:$ACCOUNT 640"
check "import.log and the event log kept" test "$(wc -l < "$DIR/import.log")" = 4 -a -s "${log_files[0]}"
check "the edited regional settings kept" same "$(sha256sum < "$SETTINGS")" "$settings_sum"

section "removing"
apt_get remove utimport
check "removed, its settings left" same "$(installed_version)" "deinstall ok config-files $later"
check "the program, the command, the units and the manual page gone" \
  all_absent "$DIR/utimport" /usr/bin/utimport "$UNIT_DIR/utimport@.service" "$UNIT_DIR/utimport@.timer" \
  /usr/share/man/man1/utimport.1.gz
check "import.ini kept" same "$(sha256sum < "$DIR/import.ini")" "$ini_sum"
check "the regional settings kept" same "$(sha256sum < "$SETTINGS")" "$settings_sum"
check "Logs/, State/, import.log and the lock files kept" \
  test -s "${log_files[0]}" -a -s "$DIR/State/import-4.state" -a -s "$DIR/import.log" -a -e "$DIR/import-1.lock"
account_exists() { getent passwd "$ACCOUNT" >/dev/null; }
check "the account kept" account_exists
check "the enabled timer kept for a new install" test -L "$WANTS/utimport@4.timer"

# A locale that the regional settings name and the machine lacks is
# generated when the package is configured, and registered in
# /etc/locale.gen.
for candidate in uk_UA.UTF-8 be_BY.UTF-8 kk_KZ.UTF-8 hy_AM.UTF-8; do
  if ! locale_exists "$candidate" && ! grep -q "^$candidate " /etc/locale.gen; then
    generated_locale="$candidate"
    break
  fi
done
if [[ -n "$generated_locale" ]]; then
  sed -i "s/^LC_TIME=.*/LC_TIME=$generated_locale/" "$SETTINGS"
fi
apt_get install "$package"
check "installed again: import.ini as it was" same "$(sha256sum < "$DIR/import.ini")" "$ini_sum"
check "a missing locale of the regional settings generated on install" locale_generated "$generated_locale"

section "a trial database"
# utimport-trial-database, as an operator runs it for a first import: as
# root, for the account, in directories whose names need quoting (a blank,
# an apostrophe); then import 4 on the database by the service's command
# line in its sandbox.
trial="$work/trial base"
trial_input="$work/it's input"
install -d -m 755 "$trial" "$trial_input"
check "utimport-trial-database on PATH, with its manual page" \
  same "$(command -v utimport-trial-database) $(man -w utimport-trial-database)" \
  "/usr/sbin/utimport-trial-database /usr/share/man/man8/utimport-trial-database.8.gz"
check "the pages of docs/ beside the README" test -f "$DOC/docs/trial-database.md" -a -f "$DOC/README.md"
# The files in the trial directory, one line.
trial_files() { find "$trial" -mindepth 1 -printf '%f\n' | sort | paste -sd ' '; }
# An account not yet in the group of the server's files, as on a new machine.
deluser --quiet "$ACCOUNT" firebird
code=0
utimport-trial-database "$trial/trial.fdb" "$trial_input" >"$work/trial.out" 2>&1 || code=$?
check "made as root: exit code 0" same "$code" 0
check "the database the account's, of the server's group, mode 660" stat_is "$trial/trial.fdb" "$ACCOUNT:firebird 660"
# Its steps: the account added to the group first, then import.ini.
says_next_steps() {
  grep -qx "  1\. adduser $ACCOUNT firebird" "$work/trial.out" &&
    grep -qxF "  2. In $DIR/import.ini, [DB]: DBFile=$trial/trial.fdb" "$work/trial.out" &&
    return 0
  sed 's/^/      /' "$work/trial.out"
  return 1
}
check "it says to add the account to the group, and what DBFile to set" says_next_steps
adduser --quiet "$ACCOUNT" firebird
code=0
utimport-trial-database "$trial/again.fdb" "$trial_input" >"$work/trial.out" 2>&1 || code=$?
check "for an account in the group, no word of adding it" \
  same "$code $(grep -c adduser "$work/trial.out")" "0 0"
file_name="$(query "$trial/trial.fdb" 'SELECT FileName FROM tbExport WHERE ExportID = 4;' | sed 's/ *$//' |
  grep -xF "$trial_input/blocked.txt")"
check "import 4 reads its file in the directory given, quoted as it must be" same "$file_name" "$trial_input/blocked.txt"
to_input '4951230001;1' ';1' '4951230002;1' > "$trial_input/blocked.txt"
chmod 644 "$trial_input/blocked.txt"
use_database "$trial/trial.fdb"
code=0
run_as_service 4 "$work/trace-trial" 2>"$work/stderr" || code=$?
check "import 4 on it by the service: exit code 1, the line without a number rejected" \
  same "$code $(grep -c '^Итог: взято строк 3, импортировано 2, отклонено 1; ' "$work/stderr")" "1 1"
rows="$(query "$trial/trial.fdb" 'SELECT COUNT(*) FROM tbBadPhones WHERE Status = 1;' | grep -o '[0-9]\+' | tail -n 1)"
check "two numbers blocked in the trial database" same "$rows" 2
trial_sum="$(sha256sum < "$trial/trial.fdb")"
code=0
utimport-trial-database "$trial/trial.fdb" "$trial_input" >"$work/trial.out" 2>&1 || code=$?
check "a database that is there already refused (exit code 1) and left as it was" \
  same "$code $(sha256sum < "$trial/trial.fdb")" "1 $trial_sum"
code=0
runuser -u "$ACCOUNT" -- utimport-trial-database "$trial/other.fdb" "$trial_input" >"$work/trial.out" 2>&1 || code=$?
check "refused to the account (exit code 1), nothing made" \
  same "$code $(grep -c 'run as root' "$work/trial.out") $(trial_files)" "1 1 again.fdb trial.fdb"
mkdir "$work/☃"
code=0
utimport-trial-database "$trial/snowman.fdb" "$work/☃" >"$work/trial.out" 2>&1 || code=$?
check "an input directory that Windows-1251 cannot write refused (exit code 1), nothing made" \
  same "$code $(grep -c 'Windows-1251 lacks' "$work/trial.out") $(trial_files)" "1 1 again.fdb trial.fdb"

section "purging"
apt_get purge utimport
check "purged" same "$(installed_version)" ""
check "$DIR gone" absent "$DIR"
check "the regional settings gone" absent "$SETTINGS"
check "the account and its group gone" same "$(getent passwd "$ACCOUNT"; getent group "$ACCOUNT")" ""
check "the enabled timer gone" absent "$WANTS/utimport@4.timer"

section "a run as root, then the service's run"
# Self-contained: installs the package afresh (Logs/ empty, as on a new
# day) and purges it again. An operator's run as root must leave the
# account everything it makes, so that the service's next run writes its
# log and import.log as before.
apt_get install "$package"
adduser --quiet "$ACCOUNT" firebird
use_database "$work/demo.fdb"
code=0
(cd / && umask 022 && exec timeout 300 utimport 4) 2>"$work/stderr" || code=$?
check "as root: exit code 1" same "$code" 1
check "as root: the summary line alone on stderr" same "$(grep -c '^Итог: ' "$work/stderr") $(wc -l < "$work/stderr")" "1 1"
check "as root: what it made in Logs/ (the day, the hour) is the account's" \
  same "$(find "$DIR/Logs" -mindepth 1 -printf '%u:%g\n' | sort -u)" "$ACCOUNT:$ACCOUNT"
check "import.log still the account's, 600" stat_is "$DIR/import.log" "$ACCOUNT:$ACCOUNT 600"
code=0
run_as_service 4 "$work/trace-after-root" 2>"$work/stderr" || code=$?
check "then the service: exit code 1" same "$code" 1
check "then the service: no entry fell back to stderr" same "$(grep -c . "$work/stderr")" 1
log_text="$(cat "$DIR"/Logs/*/*_utimport.log 2>/dev/null | iconv -f CP1251 -t UTF-8)"
check "both runs logged to the end" same "$(grep -c 'Импортировано: 5. Ошибок: 2.' <<<"$log_text")" 2
check "import.log holds the rejected lines of both runs" same "$(wc -l < "$DIR/import.log")" 4
apt_get purge utimport
check "purged again" same "$(installed_version)" ""

echo "time: ${SECONDS}s"
ut_summary test_package
