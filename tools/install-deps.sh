#!/usr/bin/env bash
# Installs what the build needs when it is missing (Debian packages, as root).
set -euo pipefail

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v g++ >/dev/null || need+=(g++)
[ -f /usr/include/png.h ] || need+=(libpng-dev)
[ -d /usr/include/gtest ] || need+=(libgtest-dev)
[ -d /usr/include/gmock ] || need+=(libgmock-dev)
# The DOS image (clang, lld, nasm, and the 32-bit headers clang's -m16 needs)
# and the x86 CPU that runs it.
command -v clang++ >/dev/null || need+=(clang)
command -v ld.lld >/dev/null || need+=(lld)
command -v nasm >/dev/null || need+=(nasm)
[ -f /usr/include/x86_64-linux-gnu/c++/12/32/bits/c++config.h ] || need+=(g++-multilib)
[ -f /usr/include/x86emu.h ] || need+=(libx86emu-dev)
command -v dosbox >/dev/null || need+=(dosbox)  # a real DOS for the image's test
[ -f /usr/include/SDL2/SDL.h ] || need+=(libsdl2-dev)
# The view's test: a virtual X server, mouse and keys, and window screenshots.
command -v Xvfb >/dev/null || need+=(xvfb)
command -v xdotool >/dev/null || need+=(xdotool)
command -v xwd >/dev/null || need+=(x11-apps)
if [ "${1:-}" = coverage ]; then
  command -v gcovr >/dev/null || need+=(gcovr)
fi
if [ "${1:-}" = mutate ]; then
  command -v python3 >/dev/null || need+=(python3)
  command -v git >/dev/null || need+=(git)
fi
if [ "${1:-}" = bench ]; then
  # Only the benchmark needs these: Google Benchmark and the peers it measures against.
  [ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
  [ -f /usr/include/pixman-1/pixman.h ] || need+=(libpixman-1-dev)
  [ -f /usr/include/cairo/cairo.h ] || need+=(libcairo2-dev)
  command -v pkg-config >/dev/null || need+=(pkg-config)
fi
if [ "${1:-}" = fuzz ]; then
  ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 || need+=(libclang-rt-14-dev)
fi

[ ${#need[@]} -eq 0 ] && exit 0
echo "installing: ${need[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}"
