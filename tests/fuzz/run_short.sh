#!/bin/sh
# One brief fuzz run for CTest:
#   run_short.sh fuzzer seeds work runs seconds seed [further libFuzzer options]
# The seed directory is only read; new inputs and any finding go below work,
# which starts empty each time. A finding makes the fuzzer, and so the test,
# fail; its file name is in the output. The random seed is fixed and
# printed with the whole command, so a failure seen on another machine runs
# again the same way (as far as the time limit lets it get).
set -eu
fuzzer=$1 seeds=$2 work=$3 runs=$4 seconds=$5 seed=$6
shift 6
echo "fuzz seed $seed; the same run again: $0 $fuzzer $seeds $work $runs $seconds $seed $*"
rm -rf "$work"
mkdir -p "$work/corpus" "$work/findings"
exec "$fuzzer" -seed="$seed" -runs="$runs" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$work/findings/" "$@" "$work/corpus" "$seeds"
