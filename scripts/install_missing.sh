#!/usr/bin/env bash
# Installs those of the Debian packages named as arguments that are missing;
# does nothing when all are there. Needs root (or sudo) only to install.
#   bash scripts/install_missing.sh PACKAGE...
set -euo pipefail

# A package installed for two architectures (libfbclient2 beside
# libfbclient2:i386 for Wine's 32-bit tests) answers once for each: a name
# without an architecture means the machine's own one, or "all".
installed() {
  local arch="($(dpkg --print-architecture)|all)"
  [[ "$1" == *:* ]] && arch='[^ ]+'
  dpkg-query -W -f='${Status} ${Architecture}\n' "$1" 2>/dev/null | grep -qE "^install ok installed $arch\$"
}

missing=()
for package in "$@"; do
  installed "$package" || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
if [[ "$(id -u)" != 0 ]]; then
  command -v sudo >/dev/null || { echo "install_missing: run as root to install: ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi

echo "install_missing: installing ${missing[*]}"
# Another install in progress holds apt's locks: wait for it rather than
# fail (apt_wait.sh).
apt_wait=(bash "$(dirname "${BASH_SOURCE[0]}")/apt_wait.sh" "${sudo[@]}")
"${apt_wait[@]}" apt-get update -q
"${apt_wait[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
