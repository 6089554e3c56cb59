#!/bin/bash
# The one formatter of the figure tables, for scripts/bench.sh
# (docs/benchmark.md) and scripts/reliability.sh (docs/reliability.md).
# A program prints each figure it measured as one row,
#   @row<TAB>figure<TAB>value<TAB>goal<TAB>met
# (tests/win/support/figure_rows.h); a script adds rows of its own in the
# same form without "@row". "-" stands for no goal and for nothing to meet.
# Every row is formatted alike, so a new row needs no change here.
#
#   table.sh rows <OUTPUT >>ROWS    the rows in a program's output, "@row" cut
#   table.sh show ROWS NOTE [DOC]   NOTE, then the table of ROWS; with DOC,
#                                   also put both into DOC between its lines
#                                   "<!-- ... table start -->" and
#                                   "<!-- ... table end -->"
set -eu

case ${1:-} in
rows)
    # Wine's console ends lines with CR LF
    tr -d '\r' | sed -n 's/^@row\t//p'
    ;;
show)
    [ $# -ge 3 ] || { echo "usage: table.sh show ROWS NOTE [DOC]" >&2; exit 2; }
    rows=$2 note=$3 doc=${4:-}
    table=$(mktemp)
    trap 'rm -f "$table"' EXIT
    # ASCII from the programs, made readable here; a malformed row is
    # left out and named, and the status tells of it at the end
    status=0
    {
        echo "$note"
        echo
        echo "| figure | value | goal | met? |"
        echo "|---|---|---|---|"
        sed -e 's/<=/≤/g' -e 's/>=/≥/g' -e 's/\([0-9]\) us\b/\1 µs/g' "$rows" |
            awk -F'\t' '
                NF != 4 { printf "table.sh: row %d has %d fields, not 4: %s\n", NR, NF, $0 > "/dev/stderr"
                          bad = 1; next }
                {
                    for (i = 1; i <= 4; ++i) {
                        gsub(/\|/, "\\|", $i)
                        if ($i == "-") $i = "—"
                    }
                    printf "| %s | %s | %s | %s |\n", $1, $2, $3, $4
                }
                END { exit bad }'
    } >"$table" || status=1
    cat "$table"
    if [ -n "$doc" ]; then
        if ! grep -q '^<!-- .*table start -->$' "$doc" || ! grep -q '^<!-- .*table end -->$' "$doc"; then
            echo "table.sh: $doc has no lines <!-- ... table start --> and <!-- ... table end -->" >&2
            exit 1
        fi
        awk -v table="$table" '
            /^<!-- .*table start -->$/ { print; print ""
                                         while ((getline line < table) > 0) print line
                                         print ""; skip = 1; next }
            /^<!-- .*table end -->$/ { skip = 0 }
            !skip { print }' "$doc" >"$doc.new"
        mv "$doc.new" "$doc"
        echo
        echo "table written to $doc"
    fi
    exit $status
    ;;
*)
    sed -n '2,/^set -eu/p' "$0" | sed '$d; s/^# \{0,1\}//' >&2
    exit 2
    ;;
esac
