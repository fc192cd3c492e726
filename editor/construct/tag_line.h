// Tag line to sector: a sector's tag copied into the current LineDef (or
// the selected ones), or into sectors that a clicked trigger sector shares.
#pragma once
#include "editor/map/map_queries.h"

namespace construct {

void tagLineCommand();
// The click of the tag placement: `mode` the edit mode it began in, `target`
// an object or 32767 for the multi-selection.
void tagClick(em_map::EditMode mode, int target, int x, int y);

}  // namespace construct
