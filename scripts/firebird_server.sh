#!/usr/bin/env bash
# Starts or stops a Firebird server on 127.0.0.1:3050 for the tests:
#   scripts/firebird_server.sh start|stop|status|kill
# (kill ends a private server with SIGKILL, the way a crash would, for the
# fault tests.)
#
# UTIMPORT_FIREBIRD_STATE names the directory of its state (default
# /tmp/utimport-firebird), UTIMPORT_FIREBIRD_PORT its port (default 3050).
# A server on another port is a private one that a test may kill and start
# again without disturbing the shared one. Every server, the shared one
# included, keeps its lock files and its own security database (SYSDBA with
# the same password) in its state directory: a server holds its security
# database exclusively while it runs, and a server that shared
# /tmp/firebird with the embedded engine took part in its user-mapping IPC,
# where an embedded CREATE DATABASE (which resets the mapping cache of every
# process registered there) and a login through the server at the same
# moment could deadlock both for good (seen with Firebird 3.0.11). Database
# files need no shared lock directory: an engine holds an exclusive lock on
# every database file it has open, so a second engine refuses to open it
# ("Database already opened with engine instance").
#
# The server package's own service does not start on our build machines, so
# the Debian SuperServer binary is started here, as the firebird user, and
# found and stopped again by its pid file (start-stop-daemon). It
# reads a private copy of Debian's configuration (FIREBIRD points at it) that
# binds it to the loopback address only; /etc/firebird stays untouched, so
# embedded use keeps Debian's defaults. Log in as SYSDBA with the password
# from /etc/firebird/3.0/SYSDBA.password. A database that the server opens
# must be readable and writable by the firebird user.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

readonly SERVER=/usr/sbin/firebird
# dpkg's, where it has always been; not on a user's PATH.
readonly START_STOP_DAEMON=/sbin/start-stop-daemon
readonly HOST=127.0.0.1
readonly SHARED_PORT=3050
readonly PORT="${UTIMPORT_FIREBIRD_PORT:-$SHARED_PORT}"
readonly STATE_DIR="${UTIMPORT_FIREBIRD_STATE:-/tmp/utimport-firebird}"
readonly ROOT_DIR="$STATE_DIR/root"
readonly LOCK_DIR="$STATE_DIR/lock"
readonly SECURITY_DB="$STATE_DIR/security3.fdb"
readonly PASSWORD_FILE=/etc/firebird/3.0/SYSDBA.password
readonly PID_FILE="$STATE_DIR/firebird.pid"
readonly OUT_FILE="$STATE_DIR/firebird.out"

log() { echo "firebird_server: $*"; }

private_server() { [[ "$PORT" != "$SHARED_PORT" ]]; }

# The environment of the server and of the embedded isql-fb that makes its
# security database: the private root and its own lock directory.
readonly ENGINE_ENV=("FIREBIRD=$ROOT_DIR" "FIREBIRD_LOCK=$LOCK_DIR")

port_answers() {
  (exec 3<>"/dev/tcp/$HOST/$PORT") 2>/dev/null
}

# A process that has ended but is not reaped yet (state Z) counts as gone.
alive() {
  [[ -d "/proc/$1" ]] && [[ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" != Z ]]
}

# Our server is the process of the pid file while it runs the server binary:
# start-stop-daemon's --pidfile and --exec together. A stale pid file whose
# number now belongs to another program does not count, nor does a server
# that has ended but is not reaped yet.
readonly OURS=(--pidfile "$PID_FILE" --exec "$SERVER")

# The pid of our server when it runs, else nothing.
running_pid() {
  if "$START_STOP_DAEMON" --status "${OURS[@]}"; then
    cat "$PID_FILE"
  fi
}

# stop_within SCHEDULE: start-stop-daemon's --retry (SIGNAL/SECONDS...) for
# our server; fails when it still runs at the end of the schedule.
stop_within() {
  "$START_STOP_DAEMON" --stop --quiet --oknodo "${OURS[@]}" --retry "$1"
}

# Debian keeps the engine's files (plugins, messages, charsets) in one
# directory whose name depends on the architecture. The machine's own
# architecture comes first: a client library of another one (libfbclient2:i386
# for Wine's 32-bit tests) brings a directory of its own, without intl.
firebird_home() {
  local dir
  for dir in "/usr/lib/$(uname -m)-linux-gnu/firebird/3.0" /usr/lib/*/firebird/3.0 \
             /usr/lib/firebird/3.0; do
    if [[ -e "$dir/firebird.msg" ]]; then
      echo "$dir"
      return
    fi
  done
  log "Firebird 3.0 is not installed (run scripts/install_firebird.sh)" >&2
  exit 1
}

# A root directory like Debian's, links but for firebird.conf and intl. The
# server ignores RemoteBindAddress when the port comes from its command line,
# so the port is set here as well. The server still writes its own log to
# /var/log/firebird/firebird3.0.log.
prepare_root() {
  local home entry
  home="$(firebird_home)"
  rm -rf "$ROOT_DIR"
  mkdir -p "$ROOT_DIR"
  for entry in "$home"/*; do
    case "$(basename "$entry")" in
      firebird.conf | intl) continue ;;
    esac
    ln -s "$(readlink -f "$entry")" "$ROOT_DIR/$(basename "$entry")"
  done
  # The engine loads the charset module from $(root)/intl and refuses it when
  # that path is a link, after which WIN1251 counts as "not installed"; so
  # the module is a real file here.
  mkdir -p "$ROOT_DIR/intl"
  cp "$home/intl/libfbintl.so" "$ROOT_DIR/intl/"
  cp "$home/intl/fbintl.conf" "$ROOT_DIR/intl/"
  {
    grep -v -i -E '^[[:space:]]*(RemoteBindAddress|RemoteServicePort)[[:space:]]*=' \
      "$home/firebird.conf" || true
    echo "RemoteBindAddress = $HOST"
    echo "RemoteServicePort = $PORT"
    echo "SecurityDatabase = $SECURITY_DB"
  } > "$ROOT_DIR/firebird.conf"
  chmod 755 "$STATE_DIR" "$ROOT_DIR" "$ROOT_DIR/intl"
  chmod 644 "$ROOT_DIR/firebird.conf" "$ROOT_DIR/intl/"*
}

# Once per state directory: an empty security database with SYSDBA, made in
# embedded mode under the server's configuration, which names it.
prepare_security_db() {
  mkdir -p "$LOCK_DIR"
  if [[ ! -s "$SECURITY_DB" ]]; then
    local password script="$STATE_DIR/security.sql"
    password="$(ut_sysdba_password_in "$PASSWORD_FILE")"
    rm -f "$SECURITY_DB"
    # The script holds the password for a moment: readable by us only.
    (umask 077 && printf "CREATE DATABASE '%s';\nCREATE USER SYSDBA PASSWORD '%s';\nCOMMIT;\n" \
      "$SECURITY_DB" "$password" > "$script")
    if ! env "${ENGINE_ENV[@]}" isql-fb -q -user SYSDBA -i "$script" >>"$OUT_FILE" 2>&1; then
      rm -f "$script" "$SECURITY_DB"
      log "cannot make the security database $SECURITY_DB; see $OUT_FILE" >&2
      exit 1
    fi
    rm -f "$script"
  fi
  if [[ "$(id -u)" == 0 ]]; then
    chown -R firebird:firebird "$LOCK_DIR" "$SECURITY_DB"
  fi
  chmod 770 "$LOCK_DIR"
  chmod 660 "$SECURITY_DB"
}

# The server in the background, in a session of its own, from /, as the
# firebird user when this is root; the pid file holds its pid, written
# before start-stop-daemon returns. Its output goes to a file and its
# standard input is /dev/null: a server holding the caller's stdout open
# would keep a pipe reader (CI, ctest) waiting until the server ends. No
# other descriptor of the caller's reaches it.
launch() {
  local -a as_firebird=()
  if [[ "$(id -u)" == 0 ]]; then
    as_firebird=(--chuid firebird:firebird)
  fi
  env "${ENGINE_ENV[@]}" "$START_STOP_DAEMON" --start --quiet --background --make-pidfile "${OURS[@]}" \
    --chdir / --output "$OUT_FILE" "${as_firebird[@]}"
}

# Until start-stop-daemon's child has become the server binary, the pid runs
# another program, so only its being alive is tested here.
wait_until_listening() {
  local pid="$1"
  for _ in $(seq 1 150); do
    if port_answers; then
      return 0
    fi
    if ! alive "$pid"; then
      log "the server ended at start-up; its output:" >&2
      cat "$OUT_FILE" >&2 || true
      rm -f "$PID_FILE"
      return 1
    fi
    sleep 0.2
  done
  log "the server (pid $pid) does not answer on $HOST:$PORT" >&2
  return 1
}

start() {
  local pid
  pid="$(running_pid)"
  if [[ -n "$pid" ]]; then
    log "already running (pid $pid)"
    wait_until_listening "$pid"
    return
  fi
  if port_answers; then
    log "$HOST:$PORT is already served by another process; using it"
    return 0
  fi
  [[ -x "$SERVER" ]] || { log "$SERVER is missing (run scripts/install_firebird.sh)" >&2; exit 1; }
  mkdir -p "$STATE_DIR"
  prepare_root
  : > "$OUT_FILE"
  prepare_security_db
  launch
  pid="$(cat "$PID_FILE")"
  wait_until_listening "$pid"
  log "started (pid $pid) on $HOST:$PORT"
}

# SIGTERM, and 15 seconds to end; then SIGKILL, and 5 seconds more.
stop() {
  local pid
  pid="$(running_pid)"
  if [[ -z "$pid" ]]; then
    rm -f "$PID_FILE"
    log "not running"
    return 0
  fi
  if ! stop_within TERM/15; then
    log "pid $pid ignored SIGTERM; killing it"
    stop_within KILL/5 || true
  fi
  rm -f "$PID_FILE"
  log "stopped (pid $pid)"
}

# SIGKILL, as a crash would end it: no clean-up of its own. A test starts it
# again with start. Only a private server: others' tests use the shared one.
kill_server() {
  local pid
  if ! private_server; then
    log "kill is for a private server (UTIMPORT_FIREBIRD_PORT other than $SHARED_PORT)" >&2
    return 64
  fi
  pid="$(running_pid)"
  if [[ -z "$pid" ]]; then
    log "not running" >&2
    return 1
  fi
  if ! stop_within KILL/15; then
    log "pid $pid outlived SIGKILL" >&2
    return 1
  fi
  rm -f "$PID_FILE"
  log "killed (pid $pid)"
}

status() {
  local pid
  pid="$(running_pid)"
  if [[ -n "$pid" ]]; then
    log "running (pid $pid)"
  else
    log "not running"
    return 3
  fi
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  status) status ;;
  kill) kill_server ;;
  *) echo "usage: $0 start|stop|status|kill" >&2; exit 64 ;;
esac
