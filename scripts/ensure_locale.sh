#!/usr/bin/env bash
# Makes sure that the Russian locale (ru_RU.UTF-8) exists: the tests and the
# demo run the zone-and-tariff and activation imports under it, where rates
# are written with a decimal comma and dates as 31.05.2006. Generates it with
# localedef (package locales, which install_firebird.sh installs) when it is
# missing. Needs root (or sudo) only then.
set -euo pipefail

if locale -a 2>/dev/null | grep -qix 'ru_RU.utf8'; then
  exit 0
fi

sudo=()
if [[ "$(id -u)" != 0 ]]; then
  command -v sudo >/dev/null || { echo "ensure_locale: run as root to generate ru_RU.UTF-8" >&2; exit 1; }
  sudo=(sudo)
fi

echo "ensure_locale: generating ru_RU.UTF-8"
"${sudo[@]}" localedef -i ru_RU -c -f UTF-8 ru_RU.UTF-8
