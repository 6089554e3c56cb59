#!/bin/bash
# Installs what building and testing the drivers needs on a Debian 12
# machine: the mingw-w64 i686 cross compiler, Wine with its 32-bit and its
# 64-bit part (a 64-bit Windows prefix, where our 32-bit programs run under
# WoW64), CMake, GoogleTest (as sources for the Windows build, as a library
# for the native one), Google Benchmark, clang with its sanitizer and fuzzer
# runtime, and Free Pascal with its sources and fpcmake (from them
# scripts/fpc_win32.sh builds the compiler of the Pascal test host). Run as
# root it installs what is missing; it does nothing when everything is
# there. Not root: it only says what is missing.
set -eu

packages="cmake make g++ g++-mingw-w64-i686 binutils-mingw-w64-i686 wine wine32:i386 wine64
          googletest libgtest-dev libbenchmark-dev clang libclang-rt-14-dev procps
          fp-compiler-3.2.2 fp-utils-3.2.2 fpc-source-3.2.2"
# the docs' pictures (scripts/screenshot_practice_box.sh, scripts/screenshots.sh):
# a virtual X server (xvfb-run needs xauth), screen grabs, and xwininfo to
# wait for a window
packages="$packages xvfb xauth x11-apps imagemagick x11-utils"

missing=
for p in $packages; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" != 0 ]; then
    echo "missing packages:$missing (run this script as root to install them)" >&2
    exit 1
fi
echo "installing:$missing"
dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
apt-get update -q
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
