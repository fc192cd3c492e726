#!/usr/bin/env bash
# Builds the suite, prepares the working directory work/ for Freedoom's
# DOOM II and starts TARVO there. Safe to run again: the build is brought up
# to date, the data files are refreshed, and a configuration the user has
# changed since is kept.
#
#   bash scripts/run.sh [tarvo parameters...]
#
# BUILD_DIR (default build) and WORK_DIR (default work) move the two
# directories; TARVO_RUN_NO_BUILD=1 skips installing and building;
# TARVO_RUN_NO_START=1 prepares work/ without starting TARVO.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${BUILD_DIR:-build}
work=${WORK_DIR:-work}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
case "$work" in /*) ;; *) work="$root/$work" ;; esac

if [ "${TARVO_RUN_NO_BUILD:-0}" != 1 ]; then
  bash scripts/install-deps.sh
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVO_SANITIZE=OFF
  cmake --build "$build" -j"$(nproc)"
fi
for prog in tarvo tarvosys cfgset; do
  [ -x "$build/bin/$prog" ] || { echo "ERROR: $build/bin/$prog was not built." >&2; exit 1; }
done

mkdir -p "$work/data" "$work/game" "$work/pwads"

# The editor's data files, under their DOS names (CMake's own files stay behind).
# The batch files are the user's to edit: copied only when missing.
find "$build/data" -maxdepth 1 -type f ! -name '*.cmake' ! -name 'CMakeCache.txt' ! -name '*.BAT' \
  -exec cp -f {} "$work/data/" \;
for bat in "$build/data"/*.BAT; do
  [ -f "$bat" ] || continue
  [ -f "$work/data/$(basename "$bat")" ] || cp "$bat" "$work/data/"
done

# The game directory: Freedoom under the names the suite and the engine look for.
freedoom=/usr/share/games/doom
for pair in freedoom2.wad:DOOM2.WAD freedoom1.wad:DOOM.WAD; do
  source_wad=${pair%%:*}
  game_wad=${pair##*:}
  if [ -f "$freedoom/$source_wad" ]; then
    ln -sfn "$freedoom/$source_wad" "$work/game/$game_wad"
    lower=$(printf '%s' "$game_wad" | tr 'A-Z' 'a-z')
    ln -sfn "$freedoom/$source_wad" "$work/game/$lower"
  else
    echo "Warning: $freedoom/$source_wad is missing (package freedoom)." >&2
  fi
done

# The configuration: TARVOCFG installs it from an installation file, finding
# the game by searching work/game for DOOM2.WAD. The game program is Chocolate
# Doom, which TARVO runs in the game directory, where it finds doom2.wad; Play
# map adds the PWADs, -warp and -skill (through the response file RUNPARAM.TXT).
game_exe=/usr/games/chocolate-doom
[ -x "$game_exe" ] || game_exe=$(command -v chocolate-doom || true)
for prog in tarvocfg tarvosys; do
  [ -x "$build/bin/$prog" ] || { echo "ERROR: $build/bin/$prog was not built." >&2; exit 1; }
done
if [ ! -f "$work/TARVO.CFG" ]; then
  {
    echo "SGAMEDIR=DOOM2.WAD"
    echo "GAMEVER=2"
    if [ -n "$game_exe" ] && [ ${#game_exe} -le 50 ]; then echo "GAMEEXE=$game_exe"; fi
    echo "IDATADIR=data"
    echo "PWADDIR=pwads"
  } > "$work/TARVO.INS"
  [ -n "$game_exe" ] || echo "Warning: chocolate-doom is not installed; Play map has no game to run." >&2
  (cd "$work" && TARVO_SEARCH_ROOT="$work/game" "$build/bin/tarvocfg" TARVO INSTALL < /dev/null)
fi

[ "${TARVO_RUN_NO_START:-0}" = 1 ] && exit 0
cd "$work"
exec "$build/bin/tarvo" "$@"
