#!/usr/bin/env bash
# Tests of the Windows build under Wine. Cross-builds both executables
# (scripts/build_windows.sh) and their packages (scripts/build_msi.sh),
# installs Wine (64- and 32-bit), Xvfb, msitools and the 32-bit Firebird
# client when missing, and runs everything in a fresh Wine prefix under
# Russian regional settings (LC_ALL=ru_RU.UTF-8: code page 1251, decimal
# comma, dates as 31.05.2006).
#
# The Windows executables reach the real engine through tests/windows/
# fbclient.dll, a Winelib library that forwards the client API to the
# machine's own libfbclient.so.2 of the executable's bitness: the 64-bit one
# opens its databases embedded, the 32-bit one through a private server on
# loopback (the 32-bit client has no engine of its own here).
#
#   1. Both executables import only system libraries.
#   2. For each of win64 and win32: the six demo imports (scripts/
#      demo_inputs.sh) in the demo's order, on a fresh database, once by the
#      Linux build and once by the Windows build, each import compared:
#      exit code, every table and generator, import.log byte for byte, and
#      the event log entries (the time of day and the database path masked;
#      without a display the Windows run adds the icon's failure entry,
#      which is left out). One line per bitness:
#        win64 imports compared with the Linux build: 6 of 6 identical
#   3. import.log made by the Windows build is for its account only.
#   4. A run stopped from the icon's menu ("Остановить", played by
#      tests/windows/TrayProbe.cpp) stops after the line in hand and ends as
#      a run of the Linux build stopped by SIGUSR1.
#   5. Smoke checks without a client library (an import.ini whose database
#      cannot be reached): exit code 2 with and without an import number and
#      with and without a display; the icon is put in place where there is a
#      display; a right press opens the menu and "Выгрузить" in the first
#      second ends the program without connecting; without a display for the
#      X11 driver the window cannot be made, and the log says why.
#   6. --help tells what Windows has: the log file's name there and the
#      icon's menu, no signals; plain ASCII; nothing logged.
#   7. A database in a directory with Cyrillic letters and a Cyrillic user
#      name, written in import.ini in Windows-1251, in UTF-8 and in UTF-8
#      with a byte-order mark: each run connects (64-bit, embedded) and
#      imports its line as that user. A UTF-8 name with a character that
#      Windows-1251 lacks is refused with exit code 2, naming it.
#   8. The packages of scripts/build_msi.sh (and a later version of each,
#      to upgrade to): their tables (msiinfo) and the task template (its
#      schema and action); under Wine, in a copy of the fresh prefix, each
#      installed with msiexec /i ... /qn INSTALLDIR=... IMPORTACCOUNT=...,
#      its executable's version resource, the template registered with
#      schtasks /Create /XML, import.ini changed, the later package over
#      it (import.ini kept), the installed program importing the demo's
#      blocked numbers as the Linux build, and msiexec /x (the program's
#      files gone, import.ini, import.log and Logs\ kept).
#
# Ends with a line "wine: N passed, M failed" (", K skipped" when a part
# could not run here); exits 1 when a check failed. UTIMPORT_WINE_LEGS
# (default "win64 win32") chooses the comparisons to run.
#
#   bash scripts/test_windows.sh --prepare
# only installs what the tests need (and sets up qemu-i386 where needed),
# so that a later run installs nothing and can run beside other work.
#
# A kernel without 32-bit support (IA32 emulation off) runs no i386 program,
# Wine's 32-bit loader included: the 32-bit programs then run under
# qemu-i386, registered for them with binfmt_misc (left registered, as other
# runs may be using it). Every 32-bit process then takes about a minute and
# a half to start (Wine reserves its address space in some 50,000 mmap calls,
# slow under the emulator), and the prefix some four minutes to make.
#
# The parts, each in a file of scripts/windows/ of its own (this file
# sources them and runs them in this order):
#   checks.sh    how a check is counted and printed, and what it looks at
#   setup.sh     the installs, the leg's directory, 32-bit programs, the
#                builds and the packages, the Wine prefix and fbclient.dll
#   compare.sh   2. and 3.: the demo imports against the Linux build
#   msi.sh       8.: the packages
#   tray.sh      4., 1. and 5.: the icon's menu, the executables' libraries
#                and the smoke checks
#   settings.sh  6. and 7.: --help and the Cyrillic settings
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 1
root="$PWD"

prepare_only=0
case "${1:-}" in
  "") ;;
  --prepare) prepare_only=1 ;;
  *) echo "usage: $0 [--prepare]" >&2; exit 64 ;;
esac

source scripts/lib.sh
source scripts/demo_inputs.sh
source scripts/windows/checks.sh
source scripts/windows/setup.sh
source scripts/windows/compare.sh
source scripts/windows/tray.sh
source scripts/windows/settings.sh
source scripts/windows/msi.sh

install_tools
make_work_dir
check_i386
if [[ $prepare_only == 1 ]]; then
  phase "prepared: nothing is left to install"
  exit 0
fi
build_all
make_prefix

compare_legs
msi_checks
stop_from_the_menu
smoke_checks
help_checks
cyrillic_checks

phase "done"
echo "test_windows: took $((SECONDS - started)) s"
ut_summary wine
