#!/bin/bash
# The whole test suite from a fresh machine: set-up, build, the native
# tests and short fuzz runs, then the Windows test programs under Wine in
# fresh 32-bit and 64-bit Windows prefixes.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh

# the Windows tests' Wine templates are made afresh, in a 32-bit and a
# 64-bit kind; each test program copies one and cleans up after itself
rm -rf build/win/wineprefix

status=0
ctest --test-dir build/native -j"$(nproc)" --output-on-failure || status=1
# every Windows test runs once in each kind of Windows (win32.*, win64.*),
# each in a prefix of its own, side by side. Each one is three busy
# processes (the program, its wineserver, its box simulator), and the
# driver's read time-out is 34 ms: with a test on every core, Wine's side
# of the line now and then misses it, so half as many run at once (at
# least two)
win_jobs=$(( $(nproc) / 2 ))
[ "$win_jobs" -ge 2 ] || win_jobs=2
ctest --test-dir build/win -j"$win_jobs" --output-on-failure || status=1
exit $status
