#!/bin/bash
# Installs what building and testing the drivers needs on a Debian 12
# machine: the mingw-w64 i686 cross compiler, Wine with its 32-bit and its
# 64-bit part (a 64-bit Windows prefix, where our 32-bit programs run under
# WoW64), CMake, GoogleTest (as sources for the Windows build, as a library
# for the native one), Google Benchmark, clang with its sanitizer and fuzzer
# runtime, and Free Pascal with its sources and fpcmake (from them
# scripts/fpc_win32.sh builds the compiler of the Pascal test host), NSIS
# for the setup program, 7-Zip to check its contents, and wixl and
# msitools for the MSI. Run as root it
# installs what is missing; when everything is there it says so in one
# line. Not root: it only says what is missing.
#
# The package manager's output goes to build/setup.log; on the screen each
# step is one line, with how long it took. When a step fails, the log's
# last lines follow.
set -eu
cd "$(dirname "$0")/.."

packages="cmake make g++ g++-mingw-w64-i686 binutils-mingw-w64-i686 wine wine32:i386 wine64
          googletest libgtest-dev libbenchmark-dev clang libclang-rt-14-dev procps
          fp-compiler-3.2.2 fp-utils-3.2.2 fpc-source-3.2.2"
# the docs' pictures (scripts/screenshot_practice_box.sh, scripts/screenshots.sh):
# a virtual X server (xvfb-run needs xauth), screen grabs, and xwininfo to
# wait for a window
packages="$packages xvfb xauth x11-apps imagemagick x11-utils"
# the setup program (tools/setup) and the check of what it holds (dist/check_setup.sh)
packages="$packages nsis p7zip-full"
# the MSI (tools/msi): wixl builds it, msibuild completes it, msiinfo checks it
packages="$packages wixl msitools"

missing=
for p in $packages; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -z "$missing" ]; then
    echo "setup: checking the $(echo $packages | wc -w) packages ... all installed, 0 s"
    exit 0
fi

if [ "$(id -u)" != 0 ]; then
    echo "missing packages:$missing (run this script as root to install them)" >&2
    exit 1
fi
mkdir -p build
log=build/setup.log
: >"$log"
# step WHAT COMMAND...: one line for it, its output into the log
step() {
    local what=$1 start=$SECONDS
    shift
    printf 'setup: %s ... ' "$what"
    if "$@" >>"$log" 2>&1 </dev/null; then
        echo "$((SECONDS - start)) s"
    else
        echo "failed after $((SECONDS - start)) s; the last lines of $log:"
        tail -n 25 "$log" | sed 's/^/    /'
        exit 1
    fi
}
echo "setup: $(echo $missing | wc -w) packages are missing; the package manager writes to $log"
dpkg --print-foreign-architectures | grep -qx i386 || step "adding the i386 architecture (for Wine's 32-bit part)" dpkg --add-architecture i386
step "reading the package lists (apt-get update)" apt-get update -q
export DEBIAN_FRONTEND=noninteractive
step "installing$missing" apt-get install -y -q --no-install-recommends $missing
