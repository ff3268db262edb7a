#!/usr/bin/env bash
# Builds the Windows Installer packages of utimport on Debian, one for each
# bitness, with wixl and msibuild (msitools, installed when missing) from
# the executables of scripts/build_windows.sh (built first):
#   build-msi/utimport-<version>-win64.msi
#   build-msi/utimport-<version>-win32.msi
# <version> is the project's (CMake's project VERSION), as the Debian
# package's and `utimport --version`'s. Each installs, into INSTALLDIR
# (by default "utimport" under Program Files):
#   utimport.exe       the program, with its version resource
#   import.ini         the settings, only where there is none; an upgrade or
#                      a removal never replaces or removes it
#   utimport.txt       the manual page, as text
#   utimport-task.xml  the template of a Task Scheduler task that runs an
#                      import every night
# packaging/windows/utimport.wxs says what the packages hold and why.
#
#   bash scripts/build_msi.sh [--product-version X.Y.Z] [--out DIR]
# --product-version gives the packages another version than the project's
# (the Windows leg makes a later one to test an upgrade); the executable
# keeps its own. --out writes them to DIR instead of build-msi/. Prints the
# paths of the packages as its last two lines.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
source scripts/lib.sh

out=build-msi
product_version=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --product-version) product_version="${2:?--product-version needs a value}"; shift 2 ;;
    --out) out="${2:?--out needs a value}"; shift 2 ;;
    *) echo "usage: $0 [--product-version X.Y.Z] [--out DIR]" >&2; exit 64 ;;
  esac
done

# groff-base turns the manual page into text.
bash scripts/install_missing.sh wixl msitools groff-base
mkdir -p "$out"
if ! bash scripts/build_windows.sh >"$out/build_windows.log" 2>&1; then
  cat "$out/build_windows.log" >&2
  echo "build_msi: the Windows build failed" >&2
  exit 1
fi

# The version that the executables carry (their resource, --version).
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-win64/CMakeCache.txt)"
[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "build_msi: no version in build-win64/CMakeCache.txt" >&2; exit 1; }
product_version="${product_version:-$version}"
[[ "$product_version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] ||
  { echo "build_msi: --product-version must read X.Y.Z: $product_version" >&2; exit 64; }

# Text for Notepad: CR LF line ends.
crlf() { sed 's/\r*$/\r/'; }

# import.ini: the example of the Debian package from its [DB] section on,
# with a Windows path and a header that tells what the installer does.
windows_ini() {
  printf '%s\n' \
    "; Settings of utimport. The program reads them from this file beside" \
    "; utimport.exe. The installer writes it only where there is none; an" \
    "; upgrade or a removal keeps it as it is. Set DBFile, DBUser and DBPass."
  sed -n '/^\[DB\]/,$p' packaging/import.ini.example |
    sed 's|^DBFile=.*|DBFile=127.0.0.1:C:\\Billing\\billing.fdb|'
}

# The task template for a program in DIR, in UTF-16 with its byte-order
# mark, as the Task Scheduler writes its own.
task_template() {
  local dir="$1"
  printf '\xff\xfe'
  sed "s|@INSTALLDIR@|$(ut_sed_replacement "$dir")|g" packaging/windows/utimport-task.xml.in |
    crlf | iconv -f UTF-8 -t UTF-16LE
}

# build_package ARCH BITS DEFAULT_DIR: one package.
build_package() {
  local arch="$1" bits="$2" default_dir="$3"
  local files="$out/win$bits"
  local msi="$out/utimport-$product_version-win$bits.msi"
  rm -rf "$files"
  mkdir -p "$files"
  cp "build-win$bits/utimport.exe" "$files/"
  windows_ini | crlf >"$files/import.ini"
  # The manual in UTF-8 with a byte-order mark, so that Notepad shows its
  # Cyrillic messages; groff's own formatting codes left out.
  { printf '\xef\xbb\xbf'; groff -K utf8 -man -Tutf8 -P-cbou utimport.1 | crlf; } >"$files/utimport.txt"
  task_template "$default_dir" >"$files/utimport-task.xml"

  rm -f "$msi"
  # wixl takes a file's Source only relative to the working directory.
  wixl -a "$arch" -D Arch="$arch" -D Version="$product_version" -D Files="$(realpath --relative-to=. "$files")" \
    -o "$msi" packaging/windows/utimport.wxs
  # What wixl cannot say. import.ini's component is permanent (16) and
  # never overwritten (128), besides its bitness (256 for 64-bit): a
  # removal leaves the file, and an install finds the one that is there and
  # keeps it. The executable's version, so that the installer compares
  # versions and not dates. And the order of the actions: the earlier
  # package is removed right after the installation is validated (before
  # anything of the new one is laid down), the rights given after the files.
  local attributes=144
  [[ $arch == x64 ]] && attributes=400
  msibuild "$msi" \
    -q "UPDATE Component SET Attributes = $attributes WHERE Component = 'Settings'" \
    -q "UPDATE File SET Version = '$version.0', Language = '1033' WHERE File = 'utimport.exe'" \
    -q "UPDATE InstallExecuteSequence SET Sequence = 51 WHERE Action = 'RestoreInstallDir'" \
    -q "UPDATE InstallExecuteSequence SET Sequence = 1001 WHERE Action = 'FindIcacls64'" \
    -q "UPDATE InstallExecuteSequence SET Sequence = 1002 WHERE Action = 'FindIcacls32'" \
    -q "UPDATE InstallExecuteSequence SET Sequence = 1401 WHERE Action = 'RemoveExistingProducts'" \
    -q "UPDATE InstallExecuteSequence SET Sequence = 4001 WHERE Action = 'GrantImportAccount'" \
    -q "UPDATE InstallExecuteSequence SET Sequence = 4002 WHERE Action = 'CloseSettings'"
}

build_package x64 64 'C:\Program Files\utimport'
build_package x86 32 'C:\Program Files (x86)\utimport'
echo "$out/utimport-$product_version-win64.msi"
echo "$out/utimport-$product_version-win32.msi"
