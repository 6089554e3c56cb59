#!/bin/bash
# Builds both halves of the project: the native tree (box simulator, pure
# core tests, fuzzers) in build/native and the Windows tree (the two DLLs,
# the stand-ins for the vendor library, the host console, the Windows test
# programs) in build/win.
#
# The compilers' output goes to build/build.log; on the screen each stage
# is one line, with how long it took. When a stage fails, the log's last
# lines follow.
set -eu
cd "$(dirname "$0")/.."
jobs=$(nproc)
mkdir -p build
log=build/build.log
: >"$log"

# stage WHAT COMMAND...: one line for it, its output into the log
stage() {
    local what=$1 start=$SECONDS
    shift
    printf 'build: %s ... ' "$what"
    echo "== $what" >>"$log"
    if "$@" >>"$log" 2>&1 </dev/null; then
        echo "$((SECONDS - start)) s"
    else
        echo "failed after $((SECONDS - start)) s; the last lines of $log:"
        tail -n 30 "$log" | sed 's/^/    /'
        exit 1
    fi
}

echo "build: the compilers write to $log"
stage "configuring the native tree (build/native)" cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Release
stage "building the box simulator, the native tests and the fuzzers" cmake --build build/native -j"$jobs"
# CMake reads a toolchain file only when it first configures a tree; given
# again, it goes unused and CMake warns about it
toolchain=
grep -qs '^CMAKE_TOOLCHAIN_FILE:' build/win/CMakeCache.txt || toolchain=-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
stage "configuring the Windows tree (build/win)" cmake -S . -B build/win $toolchain -DCMAKE_BUILD_TYPE=Release \
      -DBOX_SIM="$PWD/build/native/sim/box/box_sim"
stage "building the DLLs, the tools, the setup and the Windows tests" cmake --build build/win -j"$jobs"
