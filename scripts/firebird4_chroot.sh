#!/usr/bin/env bash
# A Firebird 4.0 engine beside the machine's Firebird 3.0, for testing the
# importer with both: a Debian trixie chroot with firebird4.0-server and
# firebird4.0-utils, and its server on a loopback port of its own.
#   scripts/firebird4_chroot.sh setup            make the chroot when it is missing
#   scripts/firebird4_chroot.sh start DIR...     setup, mount, share DIRs, start the server
#   scripts/firebird4_chroot.sh stop             stop the server and unmount everything
#   scripts/firebird4_chroot.sh status
#   scripts/firebird4_chroot.sh root             print the chroot's path
#   scripts/firebird4_chroot.sh password-file    print the path of SYSDBA's password
#                                                file inside the chroot
#
# Debian 12 has no Firebird 4, and installing trixie's packages on the
# machine itself would replace Firebird 3 (and mix two releases in its apt
# sources); a chroot keeps them apart. It is made with debootstrap from the
# Debian mirror the machine's own apt sources name, once, and kept in
# UTIMPORT_FIREBIRD4_DIR (default /var/tmp/utimport-firebird4) for later
# runs; remove that directory to make it anew. Needs root.
#
# The chroot's firebird user has the uid and gid of the machine's, so a
# database file handed to one is the other's too. Each DIR given to start
# is bind-mounted at the same path inside the chroot, so that a path means
# the same file to a program inside and outside: the source and build tree,
# the directory where tests make their databases. The server listens on
# 127.0.0.1:UTIMPORT_FIREBIRD4_PORT (default 3070) with a SYSDBA password of
# its own, made at setup and kept where Debian keeps it, in Debian's form
# (ISC_PASSWORD=...): /etc/firebird/4.0/SYSDBA.password in the chroot. Its
# output goes to $UTIMPORT_FIREBIRD4_DIR/firebird.out.
set -euo pipefail

readonly BASE="${UTIMPORT_FIREBIRD4_DIR:-/var/tmp/utimport-firebird4}"
readonly ROOT="$BASE/trixie"
readonly READY="$ROOT/.utimport-ready"
readonly PORT="${UTIMPORT_FIREBIRD4_PORT:-3070}"
readonly HOST=127.0.0.1
# Where Debian keeps it, inside the chroot.
readonly PASSWORD_FILE=/etc/firebird/4.0/SYSDBA.password
readonly PID_FILE="$BASE/firebird.pid"
readonly OUT_FILE="$BASE/firebird.out"
readonly SUITE=trixie
readonly SERVER=/usr/sbin/firebird
readonly CONF=/etc/firebird/4.0/firebird.conf
readonly PORT_CONF=/etc/firebird/4.0/service-port.conf

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

log() { echo "firebird4_chroot: $*"; }
fail() { log "$*" >&2; exit 1; }

[[ "$(id -u)" == 0 ]] || fail "needs root (debootstrap, chroot, mount)"

# The main archive of the machine's own apt sources (deb822 .sources files or
# one-line lists), never the security archive; Debian's own mirror when
# neither names one.
debian_mirror() {
  local file uri
  for file in /etc/apt/sources.list.d/*.sources; do
    [[ -r "$file" ]] || continue
    uri="$(awk 'tolower($1) == "uris:" { for (i = 2; i <= NF; i++) print $i }' "$file" |
      grep -v -- '-security' | grep -E '/debian/?$' | head -n 1 || true)"
    [[ -n "$uri" ]] && { echo "${uri%/}"; return; }
  done
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -r "$file" ]] || continue
    uri="$(awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; break } }' "$file" |
      grep -v -- '-security' | grep -E '/debian/?$' | head -n 1 || true)"
    [[ -n "$uri" ]] && { echo "${uri%/}"; return; }
  done
  echo "http://deb.debian.org/debian"
}

# The machine's own Firebird variables name its directories, not the
# chroot's: they never reach a program inside.
unset FIREBIRD FIREBIRD_LOCK FIREBIRD_TMP

is_mounted() { mountpoint -q "$1"; }

# Mounts; a bind mount is made private, so that nothing mounted beneath it
# may reach the machine's own tree.
mount_once() {
  local target="$1"
  shift
  mkdir -p "$target"
  is_mounted "$target" && return 0
  mount "$@" "$target"
  if [[ " $* " == *" --bind "* ]]; then
    mount --make-private "$target"
  fi
}

# Every mount point under $BASE, the deepest first.
mounts_under_base() {
  findmnt -rn -o TARGET | awk -v base="$BASE/" 'index($0, base) == 1' | sort -r
}

# Unmounts whatever is mounted under $BASE: this run's mounts and those a
# killed run left. Nothing may stay mounted there, above all before a
# directory is removed: a bind-mounted source tree or /dev would go with it.
unmount_all() {
  local target
  while read -r target; do
    [[ -n "$target" ]] || continue
    umount "$target" 2>/dev/null || umount -l "$target" || log "cannot unmount $target" >&2
  done < <(mounts_under_base)
  [[ -z "$(mounts_under_base)" ]] || fail "still mounted under $BASE: $(mounts_under_base | tr '\n' ' ')"
}

mount_system() {
  local root="$1"
  mount_once "$root/proc" -t proc proc
  mount_once "$root/dev" --bind /dev
  mount_once "$root/dev/pts" --bind /dev/pts
  # A shared-memory directory of its own: the engines of both versions name
  # their shared memory alike.
  mount_once "$root/dev/shm" -t tmpfs -o mode=1777 shm
}

# The firebird user and group with the machine's ids, made before the package
# would make its own with others.
same_firebird_user() {
  local root="$1" uid gid
  uid="$(id -u firebird 2>/dev/null)" || fail "the machine has no firebird user (run scripts/install_firebird.sh)"
  gid="$(id -g firebird)"
  if ! chroot "$root" getent group firebird >/dev/null; then
    chroot "$root" getent group "$gid" >/dev/null && fail "gid $gid is taken in the chroot"
    chroot "$root" groupadd --system --gid "$gid" firebird
  fi
  if ! chroot "$root" getent passwd firebird >/dev/null; then
    chroot "$root" getent passwd "$uid" >/dev/null && fail "uid $uid is taken in the chroot"
    chroot "$root" useradd --system --uid "$uid" --gid "$gid" --home-dir /var/lib/firebird \
      --no-create-home --shell /usr/sbin/nologin firebird
  fi
}

# The Russian locales, as scripts/ensure_locale.sh makes them on the
# machine: the imports of rates and dates are tested under ru_RU.UTF-8, what
# goes to standard error under ru_RU.CP1251 as well. A chroot made before a
# locale was added gets it when it is next started.
russian_locales() {
  local root="$1" entry missing=0
  for entry in "ru_RU.UTF-8 UTF-8" "ru_RU.CP1251 CP1251"; do
    grep -qxF "$entry" "$root/etc/locale.gen" 2>/dev/null && continue
    echo "$entry" >> "$root/etc/locale.gen"
    missing=1
  done
  [[ $missing == 0 ]] || chroot "$root" locale-gen >> "$BASE/install.log" 2>&1 ||
    fail "locale-gen failed in the chroot; see $BASE/install.log"
}

# SYSDBA's password in the chroot's security database: one of our own,
# made once, in the form of Debian's SYSDBA.password.
set_sysdba_password() {
  local root="$1" password script
  password="$(head -c 32 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 16)"
  script="$root/tmp/sysdba.sql"
  (umask 077 && printf "CONNECT 'security.db' USER SYSDBA;\nCREATE OR ALTER USER SYSDBA PASSWORD '%s' USING PLUGIN Srp;\nCOMMIT;\n" \
    "$password" > "$script")
  if ! chroot "$root" isql-fb -q -i /tmp/sysdba.sql; then
    rm -f "$script"
    fail "cannot set SYSDBA's password in the chroot"
  fi
  rm -f "$script"
  (umask 077 && printf '# SYSDBA of the test server (scripts/firebird4_chroot.sh)\nISC_USER=SYSDBA\nISC_PASSWORD="%s"\n' \
    "$password" > "$root$PASSWORD_FILE")
}

setup() {
  [[ -e "$READY" ]] && return 0
  bash "$here/install_missing.sh" debootstrap
  local new="$ROOT.new" mirror started
  mirror="$(debian_mirror)"
  started=$SECONDS
  log "making the $SUITE chroot in $ROOT from $mirror"
  mkdir -p "$BASE"
  unmount_all
  rm -rf "$new" "$ROOT"
  # minbase: what apt needs, nothing more; Firebird's packages bring the rest.
  if ! debootstrap --variant=minbase "$SUITE" "$new" "$mirror" > "$BASE/debootstrap.log" 2>&1; then
    tail -n 20 "$BASE/debootstrap.log" >&2
    fail "debootstrap failed; see $BASE/debootstrap.log"
  fi
  log "debootstrap took $((SECONDS - started)) s"
  # No service starts inside the chroot: the server is started by start.
  printf '#!/bin/sh\nexit 101\n' > "$new/usr/sbin/policy-rc.d"
  chmod 755 "$new/usr/sbin/policy-rc.d"
  cp /etc/hosts "$new/etc/hosts"
  cp /etc/resolv.conf "$new/etc/resolv.conf" 2>/dev/null || true
  trap unmount_all EXIT
  mount_system "$new"
  same_firebird_user "$new"
  started=$SECONDS
  chroot "$new" apt-get -q update > "$BASE/install.log" 2>&1 ||
    { tail -n 20 "$BASE/install.log" >&2; fail "apt-get update failed in the chroot"; }
  chroot "$new" env DEBIAN_FRONTEND=noninteractive apt-get -q install -y --no-install-recommends \
    firebird4.0-server firebird4.0-utils locales >> "$BASE/install.log" 2>&1 ||
    { tail -n 20 "$BASE/install.log" >&2; fail "installing Firebird 4.0 failed; see $BASE/install.log"; }
  russian_locales "$new"
  log "installing Firebird 4.0 took $((SECONDS - started)) s"
  set_sysdba_password "$new"
  chroot "$new" apt-get -q clean >> "$BASE/install.log" 2>&1
  unmount_all
  trap - EXIT
  mv "$new" "$ROOT"
  touch "$READY"
}

port_answers() { (exec 3<>"/dev/tcp/$HOST/$PORT") 2>/dev/null; }

running_pid() {
  [[ -r "$PID_FILE" ]] || return 0
  local pid
  pid="$(cat "$PID_FILE")"
  [[ "$pid" =~ ^[0-9]+$ && -d "/proc/$pid" ]] || return 0
  [[ "$(readlink "/proc/$pid/root" 2>/dev/null)" == "$ROOT" ]] || return 0
  echo "$pid"
}

start_server() {
  local pid
  [[ -n "$(running_pid)" ]] && { log "server already running (pid $(running_pid))"; return 0; }
  port_answers && fail "$HOST:$PORT is taken by another program (set UTIMPORT_FIREBIRD4_PORT)"
  # Loopback only, on our port; the rest stays Debian's configuration, whose
  # firebird.conf takes the port from the file it includes.
  sed -i -E 's/^[[:space:]]*RemoteBindAddress[[:space:]]*=.*/RemoteBindAddress = '"$HOST"'/' "$ROOT$CONF"
  grep -q "^RemoteBindAddress = $HOST\$" "$ROOT$CONF" || echo "RemoteBindAddress = $HOST" >> "$ROOT$CONF"
  echo "RemoteServicePort = $PORT" > "$ROOT$PORT_CONF"
  : > "$OUT_FILE"
  (cd / && exec chroot --userspec=firebird:firebird "$ROOT" "$SERVER" </dev/null >>"$OUT_FILE" 2>&1) &
  pid=$!
  echo "$pid" > "$PID_FILE"
  for _ in $(seq 1 150); do
    port_answers && { log "server started (pid $pid) on $HOST:$PORT"; return 0; }
    [[ -d "/proc/$pid" ]] || { cat "$OUT_FILE" >&2; fail "the server ended at start-up"; }
    sleep 0.2
  done
  fail "the server (pid $pid) does not answer on $HOST:$PORT"
}

stop_server() {
  local pid
  pid="$(running_pid)"
  [[ -z "$pid" ]] && { rm -f "$PID_FILE"; return 0; }
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 1 75); do
    [[ -d "/proc/$pid" ]] || break
    sleep 0.2
  done
  if [[ -d "/proc/$pid" ]]; then
    log "pid $pid ignored SIGTERM; killing it"
    kill -KILL "$pid" 2>/dev/null || true
  fi
  rm -f "$PID_FILE"
  log "server stopped (pid $pid)"
}

start() {
  setup
  russian_locales "$ROOT"
  mount_system "$ROOT"
  local dir
  for dir in "$@"; do
    dir="$(realpath -- "$dir")"
    [[ -d "$dir" ]] || fail "$dir is not a directory"
    mount_once "$ROOT$dir" --bind "$dir"
  done
  start_server
}

stop() {
  stop_server
  unmount_all
}

status() {
  local pid
  pid="$(running_pid)"
  if [[ -n "$pid" ]]; then
    log "server running (pid $pid) on $HOST:$PORT"
  else
    log "server not running"
    return 3
  fi
}

case "${1:-}" in
  setup) setup ;;
  start) shift; start "$@" ;;
  stop) stop ;;
  status) status ;;
  root) echo "$ROOT" ;;
  password-file) echo "$PASSWORD_FILE" ;;
  *) echo "usage: $0 setup | start [DIR...] | stop | status | root | password-file" >&2; exit 64 ;;
esac
