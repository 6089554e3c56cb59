#!/bin/bash
# Writes a small 64-bit (x64) Windows DLL that does nothing: a vendor
# library of the wrong kind for a 32-bit host. Only its header matters to
# the loader, which refuses it in a 32-bit process, and to the console,
# which names it then.
#   make_pe64.sh OUT
set -eu
out=$1
hex() { for b in "$@"; do printf "\\x$b"; done; }
zeros() { head -c "$1" /dev/zero; }
{
    hex 4d 5a; zeros 58; hex 40 00 00 00                      # DOS header, PE header at 0x40
    hex 50 45 00 00                                           # "PE\0\0"
    hex 64 86 01 00; zeros 12; hex f0 00 22 20                # x64, one section, DLL
    hex 0b 02 0e 00 00 02 00 00; zeros 12                     # PE32+, code size
    hex 00 10 00 00 00 00 00 80 01 00 00 00                   # base of code, image base
    hex 00 10 00 00 00 02 00 00 06 00 00 00; zeros 4          # alignments, OS version
    hex 06 00 00 00; zeros 4                                  # subsystem version
    hex 00 20 00 00 00 02 00 00; zeros 4; hex 02 00 60 01     # image and header size, GUI
    hex 00 00 10 00 00 00 00 00 00 10 00 00 00 00 00 00       # stack
    hex 00 00 10 00 00 00 00 00 00 10 00 00 00 00 00 00       # heap
    zeros 4; hex 10 00 00 00; zeros 128                       # 16 empty data directories
    hex 2e 74 65 78 74 00 00 00 00 10 00 00 00 10 00 00       # .text
    hex 00 02 00 00 00 02 00 00; zeros 12; hex 20 00 00 60
} >"$out"
size=$(stat -c %s "$out")
zeros $((512 - size)) >>"$out"
printf '\xc3' >>"$out"
zeros 511 >>"$out"
