// The object edit panels: the rows of the status panel that change the
// object under the pointer (or the whole multi-selection it belongs to),
// the SideDef panel and the Pro-Mode record editor.
#pragma once

#include "editor/map/map_records.h"

namespace panels {

// The edit operation of panel row 1..20 for object `object` of the current
// edit mode; the whole selection when the object is one of it.
void editRow(int object, int row);

// Offsets and sector of side 1 or 2 of a LineDef; Enter keeps the changes.
void sideDefPanel(int lineDef, int side);
// The wall-texture chooser for the upper (1), main (2) or lower (3) texture
// of a side of a LineDef; `withOffsets` keeps the offsets it hands back too.
void setSideDefTexture(int lineDef, int side, int part, bool withOffsets);

// The record editor's kinds.
enum class Kind { Vertex, LineDef, Sector, Thing, SideDef };
// Shows record `object` byte by byte; with Pro-Mode on its bytes can be
// changed. False when there is no such object.
bool proModePanel(Kind kind, int object);
// The record editor for the current object of the edit mode.
void proModeForCurrent();

}  // namespace panels
