#!/usr/bin/env bash
# Cross-builds utimport.exe for Windows with Debian's MinGW-w64 toolchain
# (installed when missing):
#   build-win32/utimport.exe  32-bit, for the 32-bit client libraries
#                             (fbclient.dll, gds32.dll) that installations have
#   build-win64/utimport.exe  64-bit, for 64-bit client libraries
# Both are linked statically and need nothing beside them but the system's
# own libraries (and, to connect, the client library). The tests are not
# cross-built; scripts/test_windows.sh runs the 64-bit build under Wine.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

# firebird-dev for ibase.h, which the build copies for the cross compiler.
bash scripts/install_missing.sh cmake make firebird-dev \
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix

for target in i686:build-win32 x86_64:build-win64; do
  arch="${target%%:*}"
  dir="${target#*:}"
  cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-w64-$arch.cmake" -DCMAKE_BUILD_TYPE=Release
  cmake --build "$dir" --target utimport -j2
done

echo "build_windows: build-win32/utimport.exe and build-win64/utimport.exe"
