# Sourced by scripts/test_windows.sh: how the Windows leg reports. Each
# check prints one line ("  ok    ...", "  FAIL  ...", "  skip  ...") and is
# counted for the last line, "wine: N passed, M failed"; a step's line says
# how long the step before took. And what the checks of a run look at: its
# exit code ($status) and its event log in UTF-8 ($log).

# The exit code of a run that a command stopped, and of Выгрузить in the
# first second.
exit_stopped_by_command=4
exit_run_failed=3
exit_connection_failed=2

started=$SECONDS
phase_started=$SECONDS
phase() {  # phase NAME: prints how long the phase before took
  echo "test_windows: $1 ($((SECONDS - phase_started)) s since the last step, $((SECONDS - started)) s in all)"
  phase_started=$SECONDS
}

die() { echo "test_windows: $*" >&2; exit 1; }

passed=0
failed=0
skipped=0
check() {  # check DESCRIPTION COMMAND...
  local what="$1"
  shift
  if "$@"; then
    passed=$((passed + 1))
    echo "  ok    $what"
  else
    failed=$((failed + 1))
    echo "  FAIL  $what"
    return 1
  fi
}
skip() {  # skip DESCRIPTION
  skipped=$((skipped + 1))
  echo "  skip  $1"
}

# The last line: "wine: N passed, M failed", with ", K skipped" when a part
# could not run here.
summary() {
  local line="wine: $passed passed, $failed failed"
  [[ $skipped -eq 0 ]] || line+=", $skipped skipped"
  echo "$line"
}

status=0
log=""
# read_log APP_DIR: sets $log to the event log under APP_DIR/Logs, in UTF-8.
read_log() {
  log="$(find "$1/Logs" -type f -print0 2>/dev/null | sort -z | xargs -0 -r cat | iconv -f CP1251 -t UTF-8)"
}
exit_code_is() { [[ "$status" == "$1" ]] || { echo "        exit code $status, expected $1"; show_log; return 1; }; }
show_log() { echo "$log" | sed 's/^/        log: /'; sed 's/^/        out: /' "$work/run.out"; }
log_has() { grep -qF -- "$1" <<<"$log" || { echo "        no \"$1\" in the log"; show_log; return 1; }; }
log_empty() { [[ -z "$log" ]] || { show_log; return 1; }; }
log_lacks() { ! grep -qF -- "$1" <<<"$log" || { echo "        \"$1\" in the log"; show_log; return 1; }; }
