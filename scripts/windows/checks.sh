# shellcheck shell=bash
# Sourced by scripts/test_windows.sh: how the Windows leg reports. Each
# check prints one line ("  ok    ...", "  FAIL  ...", "  skip  ...") and is
# counted for the last line, "wine: N passed, M failed" (ut_check and
# ut_summary in scripts/lib.sh); a step's line says how long the step
# before took. And what the checks of a run look at: its exit code
# ($status) and its event log in UTF-8 ($log).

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

# check DESCRIPTION COMMAND...: one check, under the step's line
# (ut_check in scripts/lib.sh).
UT_CHECK_INDENT="  "
check() { ut_check "$@"; }

status=0
log=""
# read_log APP_DIR: sets $log to the event log under APP_DIR/Logs, in UTF-8.
read_log() {
  log="$(find "$1/Logs" -type f -print0 2>/dev/null | sort -z | xargs -0 -r cat | iconv -f CP1251 -t UTF-8)"
}
exit_code_is() { [[ "$status" == "$1" ]] || { echo "        exit code $status, expected $1"; show_log; return 1; }; }
show_log() { ut_explain "$log" "log: "; ut_explain "$(cat "$work/run.out")" "out: "; }
log_has() { grep -qF -- "$1" <<<"$log" || { echo "        no \"$1\" in the log"; show_log; return 1; }; }
log_empty() { [[ -z "$log" ]] || { show_log; return 1; }; }
log_lacks() { ! grep -qF -- "$1" <<<"$log" || { echo "        \"$1\" in the log"; show_log; return 1; }; }
