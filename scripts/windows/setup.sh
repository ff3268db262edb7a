# shellcheck shell=bash
# Sourced by scripts/test_windows.sh: what every part of the Windows leg
# stands on. The installs, the leg's own directory and environment, 32-bit
# programs (under qemu-i386 where the kernel runs none), the cross-build
# and the Linux build, the Wine prefix, and fbclient.dll, the Winelib
# library that forwards the client API to the machine's libfbclient.so.2.

readonly WINE64=/usr/lib/wine/wine64   # the 64-bit loader; "wine" is the 32-bit one now

install_tools() {
  bash scripts/install_missing.sh cmake make firebird-dev \
    g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix || die "cannot install the cross-build's tools"
  bash scripts/install_firebird.sh >/dev/null || die "cannot install Firebird"
  bash scripts/install_missing.sh wine wine64 wine64-tools libwine-dev xvfb xauth ||
    die "cannot install wine and xvfb"
  # The packages: wixl and msibuild, msiinfo, groff for the manual's text,
  # xmllint for the task template.
  bash scripts/install_missing.sh wixl msitools groff-base libxml2-utils ||
    die "cannot install msitools, groff and xmllint"
  # The 32-bit side: Wine's 32-bit loader, Winelib for -m32, and the 32-bit
  # Firebird client that the 32-bit fbclient.dll forwards to.
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "test_windows: adding the i386 architecture"
    { ut_need_root test_windows "add the i386 architecture" &&
      ut_as_root bash scripts/apt_wait.sh dpkg --add-architecture i386; } || die "cannot add the i386 architecture"
  fi
  bash scripts/install_missing.sh wine32:i386 libwine-dev:i386 gcc-multilib libfbclient2:i386 ||
    die "cannot install the 32-bit Wine and Firebird client"
  phase "installed"
}

# The leg's directory ($work), removed at the end with the Wine prefix and
# the private server's state, and the environment of every process here.
make_work_dir() {
  work="$(mktemp -d /tmp/utimport-wine.XXXXXX)"
  # The private server runs as the firebird user and opens databases in here.
  chmod 755 "$work"
  export WINEPREFIX="$work/prefix"
  export WINEDEBUG=-all
  # The embedded engine of every process of this leg (isql-fb, gfix, both
  # builds) keeps its locks in a directory of the leg's own instead of
  # /tmp/firebird, which the shared server and the legs beside this one use.
  # No database of theirs is opened here, and an embedded CREATE DATABASE
  # waits for an answer from every process registered in the engine's shared
  # user-mapping table: one that stops answering there (seen: the shared
  # server, after a run of the package test) would hold this leg for good.
  export FIREBIRD_LOCK="$work/fblock"
  mkdir -p "$FIREBIRD_LOCK"
  # No Mono and no Gecko: their installers would ask, and nothing here needs them.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY WAYLAND_DISPLAY
  server_env=("UTIMPORT_FIREBIRD_STATE=$work/fbserver")
  server_started=0
  trap cleanup EXIT
}

cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  if [[ -n "$msi_prefix" ]]; then
    WINEPREFIX="$msi_prefix" wineserver -k >/dev/null 2>&1 || true
  fi
  if [[ $server_started == 1 ]]; then
    env "${server_env[@]}" bash scripts/firebird_server.sh stop >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}

# --- 32-bit programs ---------------------------------------------------------

# Whether this kernel starts an i386 program: a three-instruction one that
# exits with 0, made by binutils alone.
runs_i386_programs() {
  local dir="$work/i386"
  mkdir -p "$dir"
  cat >"$dir/exit0.s" <<'ASM'
.globl _start
_start:
  movl $1, %eax
  xorl %ebx, %ebx
  int $0x80
ASM
  as --32 -o "$dir/exit0.o" "$dir/exit0.s" && ld -m elf_i386 -o "$dir/exit0" "$dir/exit0.o" &&
    "$dir/exit0" 2>/dev/null
}

# Lets i386 programs run under qemu-i386 where the kernel has no 32-bit
# support. The magic and mask are those of an i386 ELF executable or shared
# object, written as the text \x.. that binfmt_misc reads; F opens the
# emulator once, so that it serves every mount namespace.
run_i386_under_qemu() {
  local binfmt=/proc/sys/fs/binfmt_misc
  bash scripts/install_missing.sh qemu-user-static || return 1
  mountpoint -q "$binfmt" || mount -t binfmt_misc binfmt_misc "$binfmt" || return 1
  if [[ ! -e "$binfmt/qemu-i386" ]]; then
    printf '%s\n' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' \
      >"$binfmt/register" 2>/dev/null || [[ -e "$binfmt/qemu-i386" ]] || return 1
  fi
  echo 1 >"$binfmt/qemu-i386" 2>/dev/null || true
}

# Sets i386_ok: 1 when 32-bit programs run here, natively or emulated.
check_i386() {
  i386_ok=1
  if ! runs_i386_programs; then
    echo "test_windows: this kernel runs no i386 program (IA32 emulation off): 32-bit programs run under qemu-i386"
    if ! run_i386_under_qemu || ! runs_i386_programs; then
      i386_ok=0
      echo "test_windows: qemu-i386 cannot be set up here: the 32-bit executable cannot run"
    fi
  fi
}

# --- The builds ----------------------------------------------------------------

build_all() {
  { bash scripts/build_windows.sh &&
    cmake --build build-win64 --target trayprobe aclprobe versionprobe -j2; } || die "the cross-build failed"
  build_packages || die "the packages cannot be built"
  # The Linux build that every comparison runs; scripts/test.sh has made it
  # in CI, when it is up to date this builds nothing.
  if [[ ! -f build/CMakeCache.txt ]]; then
    cmake -S . -B build >/dev/null || die "cannot configure the Linux build"
  fi
  cmake --build build --target utimport -j2 >/dev/null || die "the Linux build failed"
  phase "built"
}

# --- The Wine prefix and the forwarding library ------------------------------

# A new prefix takes its longest start here; the runs below then start fast
# (the 32-bit ones as fast as the emulator lets them). Made after the
# installs: a prefix made before wine32 breaks once it is there.
make_prefix() {
  echo "test_windows: making the Wine prefix"
  if ! timeout 1200 "$WINE64" wineboot --init >"$work/wineboot.log" 2>&1 || ! timeout 600 wineserver -w; then
    cat "$work/wineboot.log"
    die "Wine did not start"
  fi
  # Drive D: is the directory the Windows side works in, so that its paths
  # look like those of a Windows machine (D:\win64\app\utimport.exe).
  mkdir -p "$work/d"
  ln -sfn "$work/d" "$WINEPREFIX/dosdevices/d:"
  keep_fresh_prefix
  phase "the Wine prefix is made"
}

# set_graphics null|x11: the null driver makes windows without a display
# but has no notification area. The change counts only for a new
# wineserver, so the running one is waited out.
set_graphics() {
  "$WINE64" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d "$1" /f >/dev/null 2>&1
  wineserver -w
}

# build_fbclient BITS DIR: DIR/fbclient.dll for the executables of BITS
# (32 or 64). Wine 8 finds a Winelib library only beside the executable or in
# the prefix's system32, and only under its Windows name.
build_fbclient() {
  local bits="$1" dir="$2" native
  case "$bits" in
    64) native=/usr/lib/x86_64-linux-gnu/libfbclient.so.2 ;;
    32) native=/usr/lib/i386-linux-gnu/libfbclient.so.2 ;;
  esac
  local obj="$work/fbclient$bits.o" out="$work/fbclient$bits.dll"
  gcc -m"$bits" -std=c11 -Wall -Wextra -Werror -O2 -fPIC -c tests/windows/FbClientForward.c -o "$obj" &&
    winegcc -m"$bits" -shared tests/windows/fbclient.spec "$obj" "$native" -o "$out" &&
    cp "$out.so" "$dir/fbclient.dll"
}
