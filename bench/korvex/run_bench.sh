#!/bin/sh
# Times KORVEX against Debian's zdbsp and glbsp on copies of both Freedoom
# IWADs in one run: each tool's nodes-and-blockmap job (zdbsp with a
# zero-filled REJECT, glbsp rebuilding normal nodes), KORVEX with -z and with
# the full REJECT; wall time and peak memory from /usr/bin/time -v, and the
# ratios to zdbsp. Then KORVEX's per-level times.
#   bench/korvex/run_bench.sh            (builds a Release tree in build-bench)
#   BUILD=/path/to/release/build THREADS=2 bench/korvex/run_bench.sh
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build-bench}
threads=${THREADS:-2}
iwads=${IWADS:-/usr/share/games/doom}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVO_BENCH=ON >/dev/null
cmake --build "$build" --target korvex korvex_levels_bench -j2 >/dev/null
korvex=$build/bin/korvex
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run NAME COMMAND...: one timed run; prints "NAME seconds kilobytes".
run() {
    name=$1
    shift
    /usr/bin/time -v "$@" >"$work/out.txt" 2>"$work/time.txt" </dev/null || {
        echo "$name failed:" >&2
        tail -5 "$work/out.txt" "$work/time.txt" >&2
        return 1
    }
    wall=$(sed -n 's/.*Elapsed (wall clock) time.*: //p' "$work/time.txt" |
        awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; printf "%.2f", s }')
    rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
    echo "$name $wall $rss"
}

for wad in freedoom1 freedoom2; do
    src=$iwads/$wad.wad
    [ -f "$src" ] || { echo "$src not found; skipped"; continue; }
    echo "== $wad.wad"
    cp "$src" "$work/in.wad"
    {
        run zdbsp zdbsp -R -o "$work/zdbsp.wad" "$work/in.wad"
        run glbsp glbsp -n -q "$work/in.wad" -o "$work/glbsp.wad"
        run korvex-z "$korvex" -z "$work/in.wad" "$work/korvex-z.wad"
        run korvex-full "$korvex" "$work/in.wad" "$work/korvex-full.wad"
    } >"$work/results.txt"
    awk 'NR == 1 { zw = $2; zm = $3 }
         { printf "%-12s %8.2f s %9d KB   time x%.2f  memory x%.2f of zdbsp\n", $1, $2, $3,
                  (zw > 0 ? $2 / zw : 0), (zm > 0 ? $3 / zm : 0) }' "$work/results.txt"
    echo "-- KORVEX per level ($threads threads)"
    "$build/bin/korvex_levels_bench" "$work/in.wad" "$threads"
done
