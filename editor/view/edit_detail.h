// Helpers shared by the edit operations' source files.
#pragma once
#include <string>
#include <vector>

#include "editor/map/em_map.h"
#include "editor/map/map_host.h"
#include "editor/view/edit_ops.h"

namespace edit::detail {

inline em_map::Store& st() { return em_map::store(); }

bool lineLive(int l);
bool vertexLive(int v);
bool sectorLive(int s);
// The sector of a LineDef's first or second side; 32767 when the side is
// missing or names no sector of the map.
int sector1(const em_map::LineDef& l);
int sector2(const em_map::LineDef& l);
inline bool oneSided(const em_map::LineDef& l) { return l.side2 < 0; }
// Whether a LineDef still in the map (not marked for deletion) uses v.
bool usedByLive(int v);
// The LineDefs in the map that use v, in index order.
std::vector<int> pickUp(int v);
// Refreshes the display records of the LineDefs that use v.
void refreshLinesUsing(int v);
// Frees every live vertex that no LineDef uses.
void freeUnusedVertices();
// A coordinate a vertex may take (inside 16 bits, not the deletion marker).
inline bool vertexCoord(long c) { return c > -32768 && c <= 32767; }
// The map changed: modified mark, redraw request, the changed hook.
void changed();
// A refused edit: a notice, map unchanged.
void refuse(const std::string& titleAndText);

}  // namespace edit::detail
