# shellcheck shell=bash
# What several scripts here do alike, in one place. Sourced, not run:
#   source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
# Defines functions and variables named ut_* and UT_*, and nothing else:
# sourcing it runs nothing and sets no shell option, so each script keeps
# its own (set -e or not).

# Debian's SYSDBA password file of the machine's Firebird 3.0, in the form
# ISC_USER=... ISC_PASSWORD=... (the Firebird 4 chroot keeps one of the same
# form: scripts/firebird4_chroot.sh password-file).
UT_SYSDBA_PASSWORD_FILE=/etc/firebird/3.0/SYSDBA.password

# ut_sysdba_password_in FILE: prints ISC_PASSWORD from FILE. The file is
# shell assignments; it is read in a subshell, so nothing of it stays in the
# caller's environment. Fails when it cannot be read.
ut_sysdba_password_in() {
  # shellcheck source=/dev/null # a password file, named at run time
  (. "$1" && echo "$ISC_PASSWORD")
}

# ut_sysdba_password: prints the SYSDBA password of the server under test:
# from the file that UTIMPORT_FIREBIRD_PASSWORD_FILE names (as for the
# tests), else from Debian's.
ut_sysdba_password() {
  ut_sysdba_password_in "${UTIMPORT_FIREBIRD_PASSWORD_FILE:-$UT_SYSDBA_PASSWORD_FILE}"
}

# ut_ini_text [--crlf] DBFILE [USER [PASSWORD]]: prints an import.ini for the
# database: DBUser USER (SYSDBA when not given; empty leaves the login to the
# client library's ISC_USER and ISC_PASSWORD), DBPass PASSWORD (empty when
# not given), DBLang WIN1251, Protocol 1. Lines end in LF, or with --crlf in
# CR LF, as Windows writes them. Redirect it into the file; a file written
# over keeps its owner and mode.
ut_ini_text() {
  local eol=$'\n'
  if [[ "${1:-}" == --crlf ]]; then
    eol=$'\r\n'
    shift
  fi
  local user=SYSDBA
  [[ $# -ge 2 ]] && user="$2"
  printf "%s$eol" "[DB]" "DBFile=$1" "DBUser=$user" "DBPass=${3:-}" "DBLang=WIN1251" "Protocol=1"
}

# ut_sed_replacement TEXT: prints TEXT as the replacement of a sed command
# s|...|...|: its backslashes, ampersands and bars escaped.
ut_sed_replacement() {
  printf '%s' "$1" | sed 's/[\\&|]/\\&/g'
}

# ut_need_root WHO WHAT: succeeds when this is root or sudo is there; else
# says "WHO: run as root to WHAT" and fails. Ask it before the first
# ut_as_root, so that nothing is left half done.
ut_need_root() {
  if [[ "$(id -u)" == 0 ]] || command -v sudo >/dev/null; then
    return 0
  fi
  echo "$1: run as root to $2" >&2
  return 1
}

# ut_as_root COMMAND...: runs the command as root: as it is when this is
# root, else through sudo.
ut_as_root() {
  if [[ "$(id -u)" == 0 ]]; then
    "$@"
  else
    sudo "$@"
  fi
}

# ut_apt_wait COMMAND...: runs an apt-get or dpkg command that installs or
# removes, waiting while another apt-get or dpkg holds one of their locks
# instead of failing; the exit code is the command's.
#
# apt-get's own option DPkg::Lock::Timeout waits only for dpkg's locks: a
# lock on the package lists (held by another apt-get update) or on the
# download cache fails at once, with exit code 100. So every lock is waited
# for here: the command runs again every few seconds while it fails on a
# lock, up to UTIMPORT_APT_WAIT seconds in all (default 600), and then gives
# up with a message that names the lock and its holder. A command that fails
# for any other reason fails at once, with its own output. A command that
# fails on a lock has done nothing: apt-get and dpkg take their locks before
# they change anything.
ut_apt_wait() {
  if [[ $# -eq 0 ]]; then
    echo "apt_wait: no command given" >&2
    return 2
  fi
  local limit="${UTIMPORT_APT_WAIT:-600}" pause=3
  local errors started=$SECONDS waiting=false code holder
  errors="$(mktemp)" || return 1
  while true; do
    code=0
    LC_ALL=C.UTF-8 LANGUAGE='' "$@" 2>"$errors" || code=$?
    # apt's and dpkg's words for a lock that someone else holds; their
    # messages are read in English, whatever the caller's locale.
    if [[ $code -eq 0 ]] ||
       ! grep -qE 'Could not get lock|Unable to lock|Unable to acquire the dpkg frontend lock|dpkg (frontend lock|status database) is locked' "$errors"; then
      cat "$errors" >&2
      rm -f "$errors"
      return "$code"
    fi
    holder="$(grep -m 1 -E 'lock' "$errors")"
    if (( SECONDS - started >= limit )); then
      echo "apt_wait: gave up after $((SECONDS - started)) s: another apt-get or dpkg still holds" \
        "a lock that '$*' needs; try again when it has finished." >&2
      echo "apt_wait: ${holder}" >&2
      rm -f "$errors"
      return "$code"
    fi
    if ! $waiting; then
      echo "apt_wait: waiting up to ${limit} s for another apt-get or dpkg to finish (${holder#E: })" >&2
      waiting=true
    fi
    sleep "$pause"
  done
}

# ut_installed PACKAGE: whether the Debian package is installed. A package
# installed for two architectures (libfbclient2 beside libfbclient2:i386 for
# Wine's 32-bit tests) answers once for each: a name without an architecture
# means the machine's own one, or "all".
ut_installed() {
  local arch
  arch="($(dpkg --print-architecture)|all)"
  [[ "$1" == *:* ]] && arch='[^ ]+'
  dpkg-query -W -f='${Status} ${Architecture}\n' "$1" 2>/dev/null | grep -qE "^install ok installed $arch\$"
}

# ut_missing PACKAGE...: prints those of the packages that are not
# installed, one a line.
ut_missing() {
  local package
  for package in "$@"; do
    ut_installed "$package" || echo "$package"
  done
}

# ut_install_missing PACKAGE...: installs those of the packages that are
# missing, waiting for apt's locks (ut_apt_wait); does nothing when all are
# there. Needs root (or sudo) only to install.
ut_install_missing() {
  local missing
  mapfile -t missing < <(ut_missing "$@")
  [[ ${#missing[@]} -eq 0 ]] && return 0
  ut_need_root install_missing "install: ${missing[*]}" || return 1
  echo "install_missing: installing ${missing[*]}"
  local sudo=()
  [[ "$(id -u)" == 0 ]] || sudo=(sudo)
  ut_apt_wait "${sudo[@]}" apt-get update -q &&
    ut_apt_wait "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
      "${missing[@]}"
}

# ut_lock_or_wait FILE WHO: takes an exclusive lock on FILE (made when
# missing) on descriptor 9 for the rest of the script; when another run
# holds it, says so ("WHO: another run holds FILE; waiting for it") and
# waits. Programs that outlive the script must not inherit the descriptor
# (start them with 9>&-), or the lock outlives it too.
ut_lock_or_wait() {
  exec 9>"$1" || return 1
  if ! flock -n 9; then
    echo "$2: another run holds $1; waiting for it"
    flock 9
  fi
}

# --- The checks of a script test ---------------------------------------------
# A script that tests something for real (scripts/test_package.sh,
# scripts/test_windows.sh, scripts/test_firebird4.sh) runs each check with
# ut_check, which prints one line a check and counts it, and ends with
# ut_summary, whose line "NAME: N passed, M failed" closes its output and
# whose exit code fails the test when a check failed. UT_CHECK_INDENT (none
# by default) goes before each check's line, for a test that shows its
# checks under headings of its own. The counts are ut_passed, ut_failed and
# ut_skipped, made by the first check.

# ut_check DESCRIPTION COMMAND...: one check, passed when COMMAND succeeds.
# Prints what COMMAND printed (a command that fails says why: see
# ut_explain), then "ok    DESCRIPTION" or "FAIL  DESCRIPTION". Returns
# COMMAND's exit code: under set -e, call it where a failure goes on (in an
# if, or with || true).
ut_check() {
  local description="$1" code=0
  shift
  "$@" || code=$?
  if [[ $code -eq 0 ]]; then
    ut_passed=$((${ut_passed:-0} + 1))
    echo "${UT_CHECK_INDENT:-}ok    $description"
  else
    ut_failed=$((${ut_failed:-0} + 1))
    echo "${UT_CHECK_INDENT:-}FAIL  $description"
  fi
  return "$code"
}

# ut_skip DESCRIPTION: a check that cannot run here: "skip  DESCRIPTION".
ut_skip() {
  ut_skipped=$((${ut_skipped:-0} + 1))
  echo "${UT_CHECK_INDENT:-}skip  $1"
}

# ut_counted PASSED FAILED [SKIPPED]: adds checks that another program ran
# and reported itself (a test program's own summary).
ut_counted() {
  ut_passed=$((${ut_passed:-0} + $1))
  ut_failed=$((${ut_failed:-0} + $2))
  ut_skipped=$((${ut_skipped:-0} + ${3:-0}))
}

# ut_explain TEXT [LABEL]: each line of TEXT, opened by LABEL and indented
# under the description of the check in hand: what a failing check saw.
# Nothing when TEXT is empty.
ut_explain() {
  [[ -n "$1" ]] || return 0
  awk -v prefix="${UT_CHECK_INDENT:-}      ${2:-}" '{ print prefix $0 }' <<<"$1"
}

# ut_summary NAME: the closing line, "NAME: N passed, M failed", with
# ", K skipped" when a check could not run. Fails when a check failed, or
# when none ran at all.
ut_summary() {
  local passed="${ut_passed:-0}" failed="${ut_failed:-0}" skipped="${ut_skipped:-0}" line
  [[ $((passed + failed)) -gt 0 ]] || echo "$1: no check ran"
  line="$1: $passed passed, $failed failed"
  [[ $skipped -eq 0 ]] || line+=", $skipped skipped"
  echo "$line"
  [[ $failed -eq 0 && $((passed + failed)) -gt 0 ]]
}
