#!/usr/bin/env bash
# Installs what is missing, builds, starts the Firebird server on loopback for
# the tests that go through it, and runs every test. Exits with CTest's code;
# the output ends with CTest's summary.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/install_firebird.sh
bash scripts/ensure_locale.sh
cmake -S . -B build
cmake --build build -j2

# Quiet, so that nothing follows CTest's summary.
trap 'bash scripts/firebird_server.sh stop >/dev/null 2>&1 || true' EXIT
bash scripts/firebird_server.sh start

status=0
# The tests build databases of their own and choose free ports: they run
# side by side, one per CPU.
ctest --test-dir build --output-on-failure --parallel "$(nproc)" || status=$?
exit "$status"
