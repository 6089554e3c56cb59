#!/bin/sh
# One brief fuzz run for CTest:
#   run_short.sh fuzzer seeds work runs seconds [further libFuzzer options]
# The seed directory is only read; new inputs and any finding go below work,
# which starts empty each time. A finding makes the fuzzer, and so the test,
# fail; its file name is in the output.
set -eu
fuzzer=$1 seeds=$2 work=$3 runs=$4 seconds=$5
shift 5
rm -rf "$work"
mkdir -p "$work/corpus" "$work/findings"
exec "$fuzzer" -runs="$runs" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$work/findings/" "$@" "$work/corpus" "$seeds"
