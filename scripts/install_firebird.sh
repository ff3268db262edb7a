#!/usr/bin/env bash
# Installs what building and testing utimport needs on Debian 12: Firebird 3.0
# (embedded engine, client library and headers, tools, server) and the build
# tools. Does nothing when everything is there already. Needs root (or sudo).
#
# The server package tries to start its service while it installs; on
# containers and build machines that fails and would fail the install, so
# service starts are refused for the time of the install (policy-rc.d).
# scripts/firebird_server.sh starts the server itself when the tests need it.
set -euo pipefail
here="$(dirname "${BASH_SOURCE[0]}")"
source "$here/lib.sh"

packages=(
  firebird3.0-server-core
  firebird3.0-utils
  libfbclient2
  firebird-dev
  firebird3.0-server
  cmake
  g++
  make
  libgtest-dev
  locales
)

mapfile -t missing < <(ut_missing "${packages[@]}")
if [[ ${#missing[@]} -eq 0 ]]; then
  echo "install_firebird: everything is installed"
  exit 0
fi
ut_need_root install_firebird "install: ${missing[*]}"

policy=/usr/sbin/policy-rc.d
policy_backup=""
restore_policy() {
  if [[ -n "$policy_backup" ]]; then
    ut_as_root cp "$policy_backup" "$policy"
    rm -f "$policy_backup"
  else
    ut_as_root rm -f "$policy"
  fi
}
if [[ -e "$policy" ]]; then
  policy_backup="$(mktemp)"
  ut_as_root cp "$policy" "$policy_backup"
fi
trap restore_policy EXIT
printf '#!/bin/sh\n# No service starts while install_firebird.sh runs.\nexit 101\n' |
  ut_as_root tee "$policy" >/dev/null
ut_as_root chmod 755 "$policy"

bash "$here/install_missing.sh" "${packages[@]}"
