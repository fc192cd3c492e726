#!/usr/bin/env bash
# The long random-input (monkey) run of the editor, under AddressSanitizer
# and UBSan: seeded headless scripts (editing keys, Insert and Delete in every
# edit mode, menu letters, function keys, clicks, drags, saves) run through the
# real launcher and editor on Freedoom II's MAP01 and on small damaged maps.
#
#   bash scripts/monkey.sh [RUNS] [STEPS] [FIRST_SEED]     (default 500 300 1000)
#
# Variables: BUILD_DIR (default build, configured with TARVO_SANITIZE=ON),
# MONKEY_DIR (default monkey-run: the workspace and the findings).
# Prints a dot per run that found nothing; a run that finds a fault (a
# sanitizer report, a fatal exit, a crash or a hang) is shrunk to the lines
# that still find it and written to $MONKEY_DIR/found/found-SEED.txt. Keep it
# as a regression test by copying it to tests/monkey/regressions/ (with a
# name saying what it found) once the fault is mended. Ends with the figures:
# runs, steps, findings and each distinct fault. Exit status 2 when a fault
# was found.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
MONKEY_DIR="${MONKEY_DIR:-monkey-run}"
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTARVO_SANITIZE=ON
fi
cmake --build "$BUILD_DIR" -j"$(nproc)" --target monkey
mkdir -p "$MONKEY_DIR"
exec "$BUILD_DIR/bin/monkey" --runs "${1:-500}" --steps "${2:-300}" --seed "${3:-1000}" \
  --work "$MONKEY_DIR/work" --keep "$MONKEY_DIR/found"
