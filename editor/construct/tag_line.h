// Tag line to sector: a sector's tag copied into the current LineDef (or
// the selected ones), or into sectors that a clicked trigger sector shares.
#pragma once

namespace construct {

void tagLineCommand();
// The click of the tag placement: `mode` the edit mode it began in, `target`
// an object or 32767 for the multi-selection.
void tagClick(int mode, int target, int x, int y);

}  // namespace construct
