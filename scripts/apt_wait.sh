#!/usr/bin/env bash
# Runs an apt-get or dpkg command that installs or removes, waiting while
# another apt-get or dpkg holds one of their locks instead of failing:
#   bash scripts/apt_wait.sh apt-get install -y PACKAGE...
#   bash scripts/apt_wait.sh dpkg --add-architecture i386
# The scripts that install call apt-get and dpkg through it.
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
set -uo pipefail

readonly LIMIT="${UTIMPORT_APT_WAIT:-600}"
readonly PAUSE=3

if [[ $# -eq 0 ]]; then
  echo "apt_wait: no command given" >&2
  exit 2
fi

errors="$(mktemp)"
trap 'rm -f "$errors"' EXIT

# apt's and dpkg's words for a lock that someone else holds; their messages
# are read in English, whatever the caller's locale.
lock_held() {
  grep -qE 'Could not get lock|Unable to lock|Unable to acquire the dpkg frontend lock|dpkg (frontend lock|status database) is locked' "$errors"
}

started=$SECONDS
waiting=false
while true; do
  code=0
  LC_ALL=C.UTF-8 LANGUAGE= "$@" 2>"$errors" || code=$?
  if [[ $code -eq 0 ]] || ! lock_held; then
    cat "$errors" >&2
    exit "$code"
  fi
  holder="$(grep -m 1 -E 'lock' "$errors")"
  if (( SECONDS - started >= LIMIT )); then
    echo "apt_wait: gave up after $((SECONDS - started)) s: another apt-get or dpkg still holds" \
      "a lock that '$*' needs; try again when it has finished." >&2
    echo "apt_wait: ${holder}" >&2
    exit "$code"
  fi
  if ! $waiting; then
    echo "apt_wait: waiting up to ${LIMIT} s for another apt-get or dpkg to finish (${holder#E: })" >&2
    waiting=true
  fi
  sleep "$PAUSE"
done
