#!/usr/bin/env bash
# Installs those of the Debian packages named as arguments that are missing;
# does nothing when all are there. Needs root (or sudo) only to install.
#   bash scripts/install_missing.sh PACKAGE...
# Another install in progress holds apt's locks: it waits for it rather than
# fail (ut_install_missing in scripts/lib.sh).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

ut_install_missing "$@"
