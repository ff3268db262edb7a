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

# A package installed for two architectures (libfbclient2 beside
# libfbclient2:i386 for Wine's 32-bit tests) answers once for each: a name
# without an architecture means the machine's own one, or "all".
installed() {
  local arch="($(dpkg --print-architecture)|all)"
  [[ "$1" == *:* ]] && arch='[^ ]+'
  dpkg-query -W -f='${Status} ${Architecture}\n' "$1" 2>/dev/null | grep -qE "^install ok installed $arch\$"
}

missing=()
for package in "${packages[@]}"; do
  installed "$package" || missing+=("$package")
done

if [[ ${#missing[@]} -eq 0 ]]; then
  echo "install_firebird: everything is installed"
  exit 0
fi

sudo=()
if [[ "$(id -u)" != 0 ]]; then
  command -v sudo >/dev/null || { echo "install_firebird: run as root to install: ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi

echo "install_firebird: installing ${missing[*]}"

policy=/usr/sbin/policy-rc.d
policy_backup=""
restore_policy() {
  if [[ -n "$policy_backup" ]]; then
    "${sudo[@]}" cp "$policy_backup" "$policy"
    rm -f "$policy_backup"
  else
    "${sudo[@]}" rm -f "$policy"
  fi
}
if [[ -e "$policy" ]]; then
  policy_backup="$(mktemp)"
  "${sudo[@]}" cp "$policy" "$policy_backup"
fi
trap restore_policy EXIT
printf '#!/bin/sh\n# No service starts while install_firebird.sh runs.\nexit 101\n' |
  "${sudo[@]}" tee "$policy" >/dev/null
"${sudo[@]}" chmod 755 "$policy"

export DEBIAN_FRONTEND=noninteractive
# Another install in progress (a second script, unattended upgrades) holds
# apt's locks: wait for it rather than fail (apt_wait.sh).
apt_wait=(bash "$(dirname "${BASH_SOURCE[0]}")/apt_wait.sh" "${sudo[@]}")
"${apt_wait[@]}" apt-get update
"${apt_wait[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
