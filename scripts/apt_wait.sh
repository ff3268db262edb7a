#!/usr/bin/env bash
# Runs an apt-get or dpkg command that installs or removes, waiting while
# another apt-get or dpkg holds one of their locks instead of failing:
#   bash scripts/apt_wait.sh apt-get install -y PACKAGE...
#   bash scripts/apt_wait.sh dpkg --add-architecture i386
# Every lock is waited for, up to UTIMPORT_APT_WAIT seconds in all (default
# 600), and then it gives up with a message that names the lock and its
# holder; a command that fails for any other reason fails at once, with its
# own output and exit code (ut_apt_wait in scripts/lib.sh, which the scripts
# that install use).
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

ut_apt_wait "$@"
