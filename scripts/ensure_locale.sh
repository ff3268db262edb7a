#!/usr/bin/env bash
# Makes sure that the Russian locale (ru_RU.UTF-8) exists: the tests and the
# demo run the zone-and-tariff and activation imports under it, where rates
# are written with a decimal comma and dates as 31.05.2006.
#
# The locale is registered in /etc/locale.gen and made with locale-gen, not
# with localedef alone: every upgrade of the package locales (installing any
# :i386 package brings one) regenerates exactly what /etc/locale.gen lists
# and deletes anything else. Scripts that need the locale call this right
# before they use it. Needs root (or sudo) only when something is missing.
#   bash scripts/ensure_locale.sh [--check]
# --check only tells: exit 0 when the locale is there, 1 when it is not.
set -euo pipefail

readonly LOCALE_GEN=/etc/locale.gen
readonly ENTRY="ru_RU.UTF-8 UTF-8"

present() { locale -a 2>/dev/null | grep -qix 'ru_RU.utf8'; }
registered() { [[ -r "$LOCALE_GEN" ]] && grep -qE '^[[:space:]]*ru_RU\.UTF-8[[:space:]]+UTF-8' "$LOCALE_GEN"; }

if [[ "${1:-}" == "--check" ]]; then
  present
  exit
fi

if present && registered; then
  exit 0
fi

sudo=()
if [[ "$(id -u)" != 0 ]]; then
  command -v sudo >/dev/null || { echo "ensure_locale: run as root to generate ru_RU.UTF-8" >&2; exit 1; }
  sudo=(sudo)
fi

if ! command -v locale-gen >/dev/null; then
  bash "$(dirname "${BASH_SOURCE[0]}")/install_missing.sh" locales
fi

if ! registered; then
  echo "ensure_locale: registering ru_RU.UTF-8 in $LOCALE_GEN"
  echo "$ENTRY" | "${sudo[@]}" tee -a "$LOCALE_GEN" >/dev/null
fi
if ! present; then
  echo "ensure_locale: generating ru_RU.UTF-8"
  "${sudo[@]}" locale-gen >/dev/null
fi
present || { echo "ensure_locale: ru_RU.UTF-8 is still missing after locale-gen" >&2; exit 1; }
