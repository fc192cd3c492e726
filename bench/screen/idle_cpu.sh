#!/bin/sh
# How much processor time the editor takes while nobody touches it: the real
# launcher and editor in a window on a virtual X display, on Freedoom's MAP01,
# left alone for a while; the editor's CPU time over that span is reported as
# a share of one core.
#   bench/screen/idle_cpu.sh [seconds]      (BUILD_DIR, WORK_DIR as for run.sh)
set -eu
cd "$(dirname "$0")/../.."
seconds=${1:-10}
build=${BUILD_DIR:-build}
work=${WORK_DIR:-/tmp/tarvo-idle-bench}
command -v xvfb-run >/dev/null || { echo "xvfb-run is needed (package xvfb)." >&2; exit 1; }
BUILD_DIR=$build WORK_DIR=$work TARVO_RUN_NO_BUILD=1 TARVO_RUN_NO_START=1 bash scripts/run.sh >/dev/null
case "$build" in /*) ;; *) build="$(pwd)/$build" ;; esac
cd "$work"
# A first run without a window makes the data set when it is missing.
: > idle-empty.txt
TARVO_VIDEO=headless TARVO_SCRIPT=idle-empty.txt "$build/bin/tarvo" >/dev/null 2>&1 || true
ticks=$(getconf CLK_TCK)
xvfb-run -a -s "-screen 0 1024x768x24" sh -c '
  TARVO_VIDEO=sdl "$1/bin/tarvo" >/dev/null 2>&1 &
  for i in $(seq 1 60); do
    pid=$(pgrep -n -x tarvosys || true)
    [ -n "$pid" ] && break
    sleep 0.5
  done
  sleep 3
  [ -n "$pid" ] || { echo "the editor did not start" >&2; exit 1; }
  t0=$(awk "{print \$14+\$15}" /proc/$pid/stat)
  sleep "$2"
  t1=$(awk "{print \$14+\$15}" /proc/$pid/stat)
  kill "$pid" 2>/dev/null || true
  awk -v a="$t0" -v b="$t1" -v s="$2" -v hz="$3" \
    "BEGIN { printf \"idle editor: %.2f s of CPU in %d s = %.2f%% of one core\\n\", (b-a)/hz, s, 100*(b-a)/hz/s }"
' sh "$build" "$seconds" "$ticks"
