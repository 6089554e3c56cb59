#!/bin/bash
# Builds a Free Pascal compiler for 32-bit Windows programs, for the test
# host written in the host's own language:
#
#   fpc_win32.sh OUTDIR
#
# leaves OUTDIR/bin/ppc386 (an i386 compiler that links Windows programs
# with its own assembler and PE linker, no binutils) and
# OUTDIR/units/i386-win32 (the RTL units the test host uses). Compile with
#   OUTDIR/bin/ppc386 -n -Twin32 -FuOUTDIR/units/i386-win32 program.pas
#
# Made from Debian's fpc-source tree with the native fp-compiler and
# fpcmake: first the i386 cross compiler with ppcx64, then the i386-win32
# RTL units with that new compiler. Debian's tree lacks two files the build
# wants: rtl/i386/makefile.cpu (the CPU include files) and the compiler's
# message file, which fp-compiler ships instead. Everything is built in a
# copy under OUTDIR; nothing outside OUTDIR is written. A second run finds
# the result and does nothing.
set -eu
out=${1:?usage: fpc_win32.sh OUTDIR}
mkdir -p "$out"
out=$(cd "$out" && pwd)
version=3.2.2
source=${FPC_SOURCE:-/usr/share/fpcsrc/$version}
messages=/usr/lib/x86_64-linux-gnu/fpc/$version/msg/errore.msg
native=/usr/bin/ppcx64
# The RTL's own build unit pulls in every unit of the RTL; the test host
# needs only these (and what they use), which halves the RTL build.
# A Pascal program that wants another unit adds it here.
units="sysinitpas fpintres windows sysutils"

stamp=$out/built-$version
[ -f "$stamp" ] && [ -x "$out/bin/ppc386" ] && exit 0

for need in "$source/compiler/Makefile.fpc" "$source/rtl/win32/Makefile.fpc" "$messages" "$native" \
            "$(command -v fpcmake || echo fpcmake)"; do
    if [ ! -e "$need" ]; then
        echo "fpc_win32.sh: $need is missing (packages fpc-source-$version, fp-compiler-$version, fpcmake)" >&2
        exit 1
    fi
done

start=$(date +%s.%N)
src=$out/src
log=$out/build.log
rm -rf "$src" "$out/bin" "$out/units"
mkdir -p "$src" "$out/bin" "$out/units/i386-win32"
: >"$log"
cp -r "$source/compiler" "$source/rtl" "$src/"
chmod -R u+w "$src"
printf '%s\n' '# the processor-dependent include files of the system unit' \
    'CPUNAMES=i386 math set setjump strings' \
    'CPUINCNAMES=$(addsuffix .inc,$(CPUNAMES))' >"$src/rtl/i386/makefile.cpu"
mkdir -p "$src/compiler/msg"
cp "$messages" "$src/compiler/msg/"
printf 'unit buildrtl;\ninterface\nuses %s;\nimplementation\nend.\n' "$(echo $units | sed 's/ /, /g')" \
    >"$src/rtl/win32/buildrtl.pp"

failed() {
    echo "fpc_win32.sh: $1 failed; the last lines of $log:" >&2
    tail -20 "$log" >&2
    exit 1
}

(cd "$src/compiler" && fpcmake -Tlinux) >>"$log" 2>&1 || failed "fpcmake (compiler)"
(cd "$src/rtl/win32" && fpcmake -Twin32) >>"$log" 2>&1 || failed "fpcmake (rtl)"

make -C "$src/compiler" compiler PPC_TARGET=i386 FPC="$native" >>"$log" 2>&1 || failed "the i386 compiler"
compiler_done=$(date +%s.%N)

# -n: no fpc.cfg of the machine, whose unit paths are for its own programs
mkdir -p "$src/rtl/units/i386-win32"
make -C "$src/rtl/win32" buildrtl.ppu CPU_TARGET=i386 OS_TARGET=win32 FPC="$src/compiler/ppc386" OPT=-n \
    >>"$log" 2>&1 || failed "the i386-win32 units"

cp "$src/compiler/ppc386" "$out/bin/"
cp "$src"/rtl/units/i386-win32/* "$out/units/i386-win32/"
rm -rf "$src"
end=$(date +%s.%N)
awk -v a="$start" -v b="$compiler_done" -v c="$end" \
    'BEGIN { printf "fpc_win32.sh: i386 compiler %.1f s, i386-win32 units %.1f s\n", b - a, c - b }' | tee -a "$log"
touch "$stamp"
