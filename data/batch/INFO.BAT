# INFO.BAT - shows the statistics of the map being edited.
#
# TARVO runs this file through the command processor when you press the
# "run INFO" button of the editor's map information. The editor passes:
#   $1      the map's WAD without its ".WAD"
#   $2      INFO
#   $3      the map's label (MAP01, E1M1, ...)
#   $4 $5   the shared block's address, for TARVOFLG
# This is your file: change it as you like.

if [ $# -lt 3 ]; then
  echo "INFO.BAT is run by the editor (map information, run INFO): WAD INFO label" >&2
  exit 1
fi
level=$(printf '%s' "$3" | tr 'A-Z' 'a-z')
korvex -emstat "-$level" "$1.WAD" < /dev/null
echo
printf 'Press Enter to return to the editor...'
read -r answer || true
echo
