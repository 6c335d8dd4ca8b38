#!/usr/bin/env bash
# Installs the Debian packages one purpose needs, those that are missing (as
# root, or through sudo):
#
#   tools/install-deps.sh PURPOSE
#
#   demo      build/vidi and its render (make demo)
#   build     the same with the live window, SDL2 (make)
#   dos       the DOS image, VIDI.EXE, REPLAY.COM, the host kit and SKETCH.EXE (make dos)
#   install   build and dos (make install)
#   dosbox    build and dos, and the tools tools/dosbox/build.sh runs (make dosbox;
#             the script itself installs the build dependencies DOSBox's .dsc names)
#   test      dosbox, GoogleTest, and the programs the tests start (make test)
#   bench, coverage, mutate, fuzz   test or demo, and what only they need
#
# Without a purpose, `test`: everything the README's two commands need.
set -euo pipefail

need=()
command_from() { command -v "$1" >/dev/null || need+=("$2"); }  # command, package
file_from() { [ -e "$1" ] || need+=("$2"); }                    # file, package

for_demo() {
  command_from make make
  command_from cmake cmake
  command_from ninja ninja-build
  command_from g++ g++
  file_from /usr/include/png.h libpng-dev
  file_from /usr/include/x86emu.h libx86emu-dev  # the x86 CPU that runs a DOS image (--image)
}
for_build() { for_demo; file_from /usr/include/SDL2/SDL.h libsdl2-dev; }
for_dos() {
  # The DOS image and the host kit's programs: clang (C++ and C), lld, nasm,
  # objcopy, and the 32-bit headers clang's -m16 needs.
  for_demo
  command_from clang++ clang
  command_from clang clang
  command_from ld.lld lld
  command_from nasm nasm
  command_from objcopy binutils
  file_from /usr/include/x86_64-linux-gnu/c++/12/32/bits/c++config.h g++-multilib
}
for_install() { for_build; for_dos; }
for_dosbox() {
  # tools/dosbox/build.sh: Debian's source package checked, unpacked, patched
  # and its autotools files remade.
  for_build; for_dos
  command_from sha256sum coreutils
  command_from tar tar
  command_from gzip gzip
  command_from patch patch
  command_from autoconf autoconf
  command_from automake automake
}
for_test() {
  for_dosbox
  file_from /usr/include/gtest libgtest-dev
  file_from /usr/include/gmock libgmock-dev
  command_from nm binutils       # the board library's exports
  command_from awk mawk
  command_from Xvfb xvfb         # the window's tests: a virtual X server,
  command_from xdotool xdotool   # mouse and keys,
  command_from xwd x11-apps      # and window dumps
}
for_bench() {
  # Google Benchmark and the peers it measures against.
  for_demo
  file_from /usr/include/benchmark/benchmark.h libbenchmark-dev
  file_from /usr/include/pixman-1/pixman.h libpixman-1-dev
  file_from /usr/include/cairo/cairo.h libcairo2-dev
  command_from pkg-config pkg-config
}
for_coverage() { for_test; command_from gcovr gcovr; }
for_mutate() { for_test; command_from python3 python3; command_from git git; }
for_fuzz() {
  for_dos
  ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || need+=(libclang-rt-14-dev)
}

purpose=${1:-test}
case $purpose in
  demo|build|dos|install|dosbox|test|bench|coverage|mutate|fuzz) "for_$purpose" ;;
  *) echo "install-deps.sh: unknown purpose '$purpose' (demo, build, dos, install, dosbox, test, bench, coverage, mutate, fuzz)" >&2
     exit 2 ;;
esac

[ ${#need[@]} -eq 0 ] && exit 0
# Each package once, in the order first needed.
declare -A seen=()
packages=()
for p in "${need[@]}"; do [ -n "${seen[$p]:-}" ] || { seen[$p]=1; packages+=("$p"); }; done
echo "installing for $purpose: ${packages[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${packages[@]}"
