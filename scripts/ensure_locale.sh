#!/usr/bin/env bash
# Makes sure that the Russian locales exist: the tests and the demo run the
# zone-and-tariff and activation imports under ru_RU.UTF-8, where rates are
# written with a decimal comma and dates as 31.05.2006, and the tests check
# what the program writes to standard error under ru_RU.CP1251.
#
# The locale is registered in /etc/locale.gen and made with locale-gen, not
# with localedef alone: every upgrade of the package locales (installing any
# :i386 package brings one) regenerates exactly what /etc/locale.gen lists
# and deletes anything else. Scripts that need the locale call this right
# before they use it. Needs root (or sudo) only when something is missing.
#   bash scripts/ensure_locale.sh [--check]
# --check only tells: exit 0 when the locales are there, 1 when they are not.
set -euo pipefail
here="$(dirname "${BASH_SOURCE[0]}")"
source "$here/lib.sh"

readonly LOCALE_GEN=/etc/locale.gen
# locale.gen's line of each locale, and the name locale -a gives it.
readonly ENTRIES=("ru_RU.UTF-8 UTF-8" "ru_RU.CP1251 CP1251")
readonly NAMES=("ru_RU.utf8" "ru_RU.cp1251")

present() {
  local all name
  all="$(locale -a 2>/dev/null)"
  for name in "${NAMES[@]}"; do
    grep -qix "$name" <<<"$all" || return 1
  done
}
registered_entry() { [[ -r "$LOCALE_GEN" ]] && grep -qxE "[[:space:]]*${1//./\\.}[[:space:]]*" "$LOCALE_GEN"; }
registered() {
  local entry
  for entry in "${ENTRIES[@]}"; do
    registered_entry "$entry" || return 1
  done
}

if [[ "${1:-}" == "--check" ]]; then
  present
  exit
fi

if present && registered; then
  exit 0
fi

ut_need_root ensure_locale "generate ru_RU.UTF-8"

if ! command -v locale-gen >/dev/null; then
  bash "$here/install_missing.sh" locales
fi

for entry in "${ENTRIES[@]}"; do
  if ! registered_entry "$entry"; then
    echo "ensure_locale: registering ${entry%% *} in $LOCALE_GEN"
    echo "$entry" | ut_as_root tee -a "$LOCALE_GEN" >/dev/null
  fi
done
if ! present; then
  echo "ensure_locale: generating the Russian locales"
  ut_as_root locale-gen >/dev/null
fi
present || { echo "ensure_locale: the Russian locales are still missing after locale-gen" >&2; exit 1; }
