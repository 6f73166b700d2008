#!/bin/sh
# `make bench`: runs the benchmarks of a build and prints one table with the
# median of several runs of each measure. Nothing here checks a figure: the
# targets are read from the table.
set -e
BUILD=$(cd "${1:-build}" && pwd)
REPEATS=${BENCH_REPEATS:-5}

row() {
    printf '%-46s %12s %-9s %8s  %s\n' "$1" "$2" "$3" "$4" "$5"
}

row measure figure unit "/ UDP" target
row ---------------------------------------------- ------------ --------- -------- ------

# The codecs: Google Benchmark's medians, in nanoseconds per value of a
# ReadPropertyMultiple answer of 50 values.
"$BUILD/bin/bench_codec" --benchmark_min_time=0.2 --benchmark_repetitions="$REPEATS" \
    --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
    awk -F, '
        BEGIN {
            what["BM_TagCodecEncode"] = "tag codec: encode one value"
            what["BM_TagCodecDecode"] = "tag codec: decode one value"
            what["BM_DatatypeEncode"] = "datatype codec: encode one value"
            what["BM_DatatypeDecode"] = "datatype codec: decode one value (RPM answer)"
            what["BM_CheckerAnswer"]  = "checker: one value of an RPM answer"
        }
        $1 ~ /_median"$/ {
            name = $1; gsub(/"|_median/, "", name)
            printf "%-46s %12.1f %-9s %8s  %s\n", what[name], $NF * 1e9, "ns", "-", "well under 1000 ns"
        }'

# The round trips through the whole stack, against plain UDP of the same run,
# and the gateway sample's memory with 10, 100 and 1,000 rooms and the reads
# of one of its rooms.
PLX_BUILD_DIR="$BUILD" "$BUILD/bin/bench_stack"
