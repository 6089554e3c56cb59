#!/bin/bash
# Builds both halves of the project: the native tree (box simulator, pure
# core tests, fuzzers) in build/native and the Windows tree (the two DLLs,
# the stand-ins for the vendor library, the host console, the Windows test
# programs) in build/win.
set -eu
cd "$(dirname "$0")/.."
jobs=$(nproc)
cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/native -j"$jobs"
cmake -S . -B build/win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release \
      -DBOX_SIM="$PWD/build/native/sim/box/box_sim" >/dev/null
cmake --build build/win -j"$jobs"
