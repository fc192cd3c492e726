#!/usr/bin/env bash
# Builds the suite's programs and data files, prepares the working directory
# work/ for Freedoom's DOOM II and starts TARVO there. Safe to run again: the
# build is brought up to date, only data files that changed in the build are
# copied, and a configuration the user has changed since is kept. Started
# again without parameters, the editor opens the newest PWAD of work/pwads
# (the configuration's "Auto-load latest PWAD"), the map last saved.
#
#   bash scripts/run.sh [tarvo parameters...]
#
# BUILD_DIR (default build-run, a release build of its own, apart from the
# test command's build/) and WORK_DIR (default work) move the two
# directories; TARVO_RUN_NO_BUILD=1 skips installing and building;
# TARVO_RUN_NO_START=1 prepares work/ without starting TARVO.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${BUILD_DIR:-build-run}
work=${WORK_DIR:-work}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
case "$work" in /*) ;; *) work="$root/$work" ;; esac

if [ "${TARVO_RUN_NO_BUILD:-0}" != 1 ]; then
  bash scripts/install-deps.sh
  launcher=()
  command -v ccache > /dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVO_SANITIZE=OFF "${launcher[@]}"
  # The programs and the data files only: the test programs are the test
  # command's business.
  cmake --build "$build" -j"$(nproc)" --target \
    tarvo tarvosys tarvocfg korvex mapconv tarvoflg keypush vidreset cfgset tarvo_fonts tarvo_styles
fi
for prog in tarvo tarvosys tarvocfg cfgset; do
  [ -x "$build/bin/$prog" ] || { echo "ERROR: $build/bin/$prog was not built." >&2; exit 1; }
done

mkdir -p "$work/data" "$work/game" "$work/pwads"

# The editor's data files, under their DOS names (CMake's own files stay behind).
# A file is copied only when it is missing or the build's copy is newer and
# different: a copy with a new time would make the compiled data set look
# outdated and send every start through TARVOCFG REBUILD, and a catalogue the
# user edited in work/data (newer than the build's) stays as it is.
# The batch files are the user's to edit: copied only when missing.
find "$build/data/" -maxdepth 1 -type f ! -name '*.cmake' ! -name 'CMakeCache.txt' ! -name '*.BAT' -print0 |
  while IFS= read -r -d '' source_file; do
    target="$work/data/$(basename "$source_file")"
    if [ ! -f "$target" ] || { [ "$source_file" -nt "$target" ] && ! cmp -s "$source_file" "$target"; }; then
      cp -f "$source_file" "$target"
    fi
  done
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
cfg="$work/TARVO.CFG"
new_cfg=0
[ -f "$cfg" ] || new_cfg=1
if [ ! -f "$cfg" ]; then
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

# Coming back to work: a new configuration has "Auto-load latest PWAD" on, so
# that a start without parameters opens the newest PWAD in work/pwads (the
# editor's own start-up rule). TARVOCFG can turn it off; that is kept.
if [ "$new_cfg" = 1 ] && [ -f "$cfg" ]; then
  "$build/bin/cfgset" "$cfg" autoLoadLatestPwad=1 > /dev/null
fi

[ "${TARVO_RUN_NO_START:-0}" = 1 ] && exit 0
cd "$work"
exec "$build/bin/tarvo" "$@"
