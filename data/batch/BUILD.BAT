# BUILD.BAT - builds the map the editor has just saved, then reports back.
#
# TARVO runs this file through the command processor when you press F9
# (Build & save map), Alt-F9 (Alternate build) or Ctrl-F9 (Play map, when the
# map needs building). The editor passes:
#   $1      the PWAD's name without its ".WAD"
#   $2      BUILD, or ALTBUILD for the faster build with a zero-filled REJECT
#   $3      the map number for DOOM II, 0 for DOOM and HERETIC
#   $4 $5   the shared block's address, for TARVOFLG
#   $6...   the build parameters of the configuration (passed to KORVEX)
# The result goes back to the editor through TARVOFLG: "BUILT" after a good
# build, "ERROR BUILDFAILED" after a failed one (and the game is not run).
# This is your file: change it as you like.

if [ $# -lt 5 ]; then
  echo "BUILD.BAT is run by the editor (F9): PWAD kind map segment offset [options]" >&2
  exit 1
fi
wad="$1.WAD"
kind=$2
segment=$4
offset=$5
shift 5

case "$kind" in
  ALTBUILD) how=-z ;;   # nodes, blockmap, zero-filled REJECT
  *) how= ;;            # nodes, blockmap and a full REJECT
esac

echo "Building $wad ($kind)"
if korvex $how "$@" "$wad" < /dev/null; then
  tarvoflg "$segment" "$offset" BUILT "$kind"
else
  echo "Build of $wad failed."
  tarvoflg "$segment" "$offset" ERROR BUILDFAILED
  tarvoflg "$segment" "$offset" PLAYMAP=FALSE
fi
