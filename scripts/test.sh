#!/bin/bash
# The whole test suite from a fresh machine: set-up, build, the native
# tests and short fuzz runs, then the Windows test programs under Wine in a
# fresh prefix.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh

prefix=$PWD/build/win/wineprefix
cleanup() {
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
}
trap cleanup EXIT
cleanup
rm -rf "$prefix" "$prefix.lock" "$prefix.log"

status=0
ctest --test-dir build/native -j"$(nproc)" --output-on-failure || status=1
# the Windows tests share one prefix and one simulated port: RUN_SERIAL
# keeps those one at a time; the rest run beside them
ctest --test-dir build/win -j"$(nproc)" --output-on-failure || status=1
exit $status
