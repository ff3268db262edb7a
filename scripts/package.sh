#!/usr/bin/env bash
# Builds the Debian package of utimport with CPack:
#   scripts/package.sh [cpack option...]
# Installs what is missing, builds the program in build/ (the same build
# directory as scripts/test.sh and the demo, so a tree already built is only
# checked) and writes build/utimport_<version>_<arch>.deb, the version being
# the project's, which `utimport --version` prints. Options go to cpack (the
# package test makes a later version with -D CPACK_PACKAGE_VERSION=...).
# Prints the path of the package as its last line.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/install_firebird.sh >/dev/null
# dpkg-shlibdeps (dpkg-dev) finds the C and C++ runtime the program needs.
bash scripts/install_missing.sh dpkg-dev
cmake -S . -B build >/dev/null
cmake --build build -j2 --target utimport

rm -f build/utimport_*.deb
if ! (cd build && cpack --config CPackConfig.cmake "$@") > build/cpack.out 2>&1; then
  cat build/cpack.out >&2
  echo "package: cpack failed" >&2
  exit 1
fi
packages=(build/utimport_*.deb)
[[ ${#packages[@]} -eq 1 && -f "${packages[0]}" ]] ||
  { echo "package: no package or more than one in build/: ${packages[*]}" >&2; exit 1; }
realpath "${packages[0]}"
