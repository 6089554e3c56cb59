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
# each in a prefix of its own, side by side
ctest --test-dir build/win -j"$(nproc)" --output-on-failure || status=1
exit $status
