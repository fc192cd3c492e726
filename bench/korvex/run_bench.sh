#!/bin/sh
# Times KORVEX against Debian's zdbsp and glbsp on copies of both Freedoom
# IWADs in one run: each tool's nodes-and-blockmap job (zdbsp with a
# zero-filled REJECT, glbsp rebuilding normal nodes), KORVEX with -z (the
# input rewritten in place, and to a new file) and with the full REJECT.
# Every job runs REPEAT times, alternating with the others; the table shows
# the fastest wall time of each, its smallest CPU time (user + system) and
# its largest peak memory (from /usr/bin/time), and their ratios to zdbsp's
# (/z) and glbsp's (/g). On a machine shared with other work the CPU times
# are the fair comparison; the load is printed before and after. The full
# REJECT runs once, for the whole IWAD and for Freedoom II MAP12 alone. Then
# KORVEX's per-level times.
#   bench/korvex/run_bench.sh            (builds a Release tree in build-bench)
#   BUILD=/path/to/release/build THREADS=2 REPEAT=3 bench/korvex/run_bench.sh
#   FULL=0 skips the full REJECT runs and the per-level table.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$root/build-bench}
threads=${THREADS:-2}
repeat=${REPEAT:-3}
full=${FULL:-1}
iwads=${IWADS:-/usr/share/games/doom}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVO_BENCH=ON >/dev/null
cmake --build "$build" --target korvex korvex_levels_bench -j2 >/dev/null
korvex=$build/bin/korvex
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# run NAME COMMAND...: one timed run; appends "NAME wall user sys kilobytes".
run() {
    name=$1
    shift
    /usr/bin/time -o "$work/time.txt" -f "%e %U %S %M" "$@" >"$work/out.txt" 2>&1 </dev/null || {
        echo "$name failed:" >&2
        tail -5 "$work/out.txt" >&2
        return 1
    }
    echo "$name $(cat "$work/time.txt")" >>"$work/results.txt"
}

echo "load before: $(cat /proc/loadavg)"
for wad in freedoom1 freedoom2; do
    src=$iwads/$wad.wad
    [ -f "$src" ] || { echo "$src not found; skipped"; continue; }
    echo "== $wad.wad"
    cp "$src" "$work/in.wad"
    : >"$work/results.txt"
    i=0
    while [ "$i" -lt "$repeat" ]; do
        run zdbsp zdbsp -R -o "$work/zdbsp.wad" "$work/in.wad"
        run glbsp glbsp -n -q "$work/in.wad" -o "$work/glbsp.wad"
        cp "$src" "$work/inplace.wad"
        run korvex-z-inplace "$korvex" -z "$work/inplace.wad"
        run korvex-z-newfile "$korvex" -z "$work/in.wad" "$work/korvex-z.wad"
        i=$((i + 1))
    done
    if [ "$full" = 1 ]; then
        run korvex-full "$korvex" "$work/in.wad" "$work/korvex-full.wad"
        if [ "$wad" = freedoom2 ]; then
            run korvex-full-map12 "$korvex" -map12 "$work/in.wad" "$work/korvex-map12.wad"
        fi
    fi
    # Per job: the fastest wall time, the smallest CPU time (user + sys),
    # and the largest peak memory; each as a ratio to zdbsp's and glbsp's.
    awk '!($1 in wall) || $2 < wall[$1] { wall[$1] = $2 }
         !($1 in cpu) || $3 + $4 < cpu[$1] { cpu[$1] = $3 + $4 }
         $5 > mem[$1] { mem[$1] = $5 }
         !($1 in seen) { seen[$1] = 1; order[++n] = $1 }
         function ratio(a, b) { return b > 0 ? a / b : 0 }
         END {
             printf "%-17s %7s %7s %8s %7s %7s %7s %7s %7s %7s\n", "job", "wall s", "cpu s", "peak KB",
                    "wall/z", "cpu/z", "mem/z", "wall/g", "cpu/g", "mem/g"
             for (i = 1; i <= n; i++) {
                 j = order[i]
                 printf "%-17s %7.2f %7.2f %8d %7.2f %7.2f %7.2f %7.2f %7.2f %7.2f\n", j, wall[j], cpu[j], mem[j],
                        ratio(wall[j], wall["zdbsp"]), ratio(cpu[j], cpu["zdbsp"]), ratio(mem[j], mem["zdbsp"]),
                        ratio(wall[j], wall["glbsp"]), ratio(cpu[j], cpu["glbsp"]), ratio(mem[j], mem["glbsp"])
             }
         }' "$work/results.txt"
    if [ "$full" = 1 ]; then
        echo "-- KORVEX per level ($threads threads)"
        "$build/bin/korvex_levels_bench" "$work/in.wad" "$threads"
    fi
done
echo "load after: $(cat /proc/loadavg)"
