#!/usr/bin/env bash
# Lints the project's shell with shellcheck, and checks that the C++ is
# formatted as .clang-format says (both installed when missing):
#   bash scripts/lint.sh
# What is linted: every script of scripts/, scripts/windows/ and bench/,
# .ci/run, and the package's maintainer scripts and its command
# utimport-trial-database as the package carries them (packaging/debian/*.in
# and packaging/utimport-trial-database.in with each @NAME@ replaced by the
# value that packaging/CMakeLists.txt gives it). A script that is run (it opens with #!)
# is checked as the whole program it is, with every file it sources
# (.shellcheckrc says where to find them); a file that is only sourced
# (scripts/lib.sh, scripts/demo_inputs.sh, scripts/windows/*.sh) is checked
# that way too, and once more on its own for what shellcheck reports only
# about the files it is given (their syntax), there without the two checks
# that need the sourcing script (SC2034 unused, SC2154 unassigned).
#
# Every check is on, the style ones included. Where a line is right as it
# stands, it says so on the line before:
#   # shellcheck disable=SCxxxx # why
# The C++ and C files that git tracks are checked with
# clang-format --dry-run -Werror: a file that formatting would change fails,
# with the lines that it would change. `git ls-files '*.cpp' '*.h' '*.c' |
# xargs clang-format -i` formats them.
#
# Prints the findings and exits 1 when there are any; a clean run prints two
# lines. Takes a few seconds.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/lib.sh

ut_install_missing shellcheck clang-format >&2

programs=() parts=()
for file in scripts/*.sh scripts/windows/*.sh bench/*.sh .ci/run; do
  if [[ "$(head -c 2 "$file")" == '#!' ]]; then programs+=("$file"); else parts+=("$file"); fi
done

work="$(mktemp -d /tmp/utimport-lint.XXXXXX)"
trap 'rm -rf "$work"' EXIT

# Values that packaging/CMakeLists.txt computes rather than sets, as the
# package's layout gives them.
declare -A computed=(
  [UT_SBIN_TO_DOC]=../share/doc/utimport  # file(RELATIVE_PATH ...) from sbin to the documentation
)

# configure TEMPLATE OUT: the template with each @NAME@ replaced by the
# value of `set(NAME value` in packaging/CMakeLists.txt, as configure_file
# fills it in, or the computed one above; fails on a name that has neither.
configure() {
  local template="$1" out="$2" text name value
  text="$(<"$template")"
  while read -r name; do
    value="$(sed -nE "s/^set\($name (\"([^\"]*)\"|([^ )]+)).*/\2\3/p" packaging/CMakeLists.txt | head -n 1)"
    [[ -n "$value" ]] || value="${computed[$name]:-}"
    if [[ -z "$value" ]]; then
      echo "lint: $template: no value for @$name@ in packaging/CMakeLists.txt" >&2
      return 1
    fi
    text="${text//"@$name@"/"$value"}"
  done < <(grep -oE '@[A-Za-z_][A-Za-z0-9_]*@' "$template" | tr -d @ | sort -u)
  printf '%s\n' "$text" >"$out"
}

# The maintainer scripts keep their names, so that shellcheck's findings
# name them; their lines are the template's.
maintainer=()
mkdir -p "$work/debian"
for script in postinst prerm postrm; do
  configure "packaging/debian/$script.in" "$work/debian/$script"
  maintainer+=("$work/debian/$script")
done
configure packaging/utimport-trial-database.in "$work/debian/utimport-trial-database"
maintainer+=("$work/debian/utimport-trial-database")

status=0
shellcheck --external-sources --check-sourced "${programs[@]}" "${maintainer[@]}" || status=1
shellcheck --external-sources --exclude=SC2034,SC2154 "${parts[@]}" || status=1
if [[ $status -ne 0 ]]; then
  echo "lint: shellcheck found the above (the maintainer scripts as configured from packaging/debian/*.in," \
    "line for line)" >&2
fi
if [[ $status -eq 0 ]]; then
  echo "lint: shellcheck $(shellcheck --version | sed -n 's/^version: //p'): ${#programs[@]} scripts with what" \
    "they source, ${#parts[@]} sourced files and ${#maintainer[@]} scripts of the package, clean"
fi

mapfile -t sources < <(git ls-files '*.cpp' '*.h' '*.c')
if [[ ${#sources[@]} -eq 0 ]]; then
  echo "lint: git lists no C++ file here (not a clone?)" >&2
  exit 1
fi
if clang-format --dry-run -Werror "${sources[@]}"; then
  echo "lint: $(clang-format --version | sed 's/ *(.*//'): ${#sources[@]} C++ files formatted as .clang-format says"
else
  echo "lint: clang-format would change the above; git ls-files '*.cpp' '*.h' '*.c' | xargs clang-format -i" >&2
  status=1
fi
exit "$status"
