// Helpers shared by the edit operations' source files.
#pragma once
#include <string>
#include <vector>

#include "editor/document/document.h"
#include "editor/map/em_map.h"
#include "editor/map/map_host.h"
#include "editor/map/map_queries.h"
#include "editor/view/edit_ops.h"

namespace edit::detail {

using em_map::lineDefLive;
using em_map::sectorLive;
using em_map::vertexLive;

// The sector of a LineDef's first or second side; 32767 when the side is
// missing or names no sector of the map.
int sector1(em_map::Store& st, const em_map::LineDef& l);
int sector2(em_map::Store& st, const em_map::LineDef& l);
inline bool oneSided(const em_map::LineDef& l) { return l.side2 < 0; }
// Whether a LineDef still in the map (not marked for deletion) uses v.
bool usedByLive(const em_map::Store& st, int v);
// Frees every live vertex that no LineDef uses.
void freeUnusedVertices(em_map::Store& st);
// A coordinate a vertex may take (inside 16 bits, not the deletion marker).
inline bool vertexCoord(long c) { return c > -32768 && c <= 32767; }
// The map changed: modified mark, redraw request, the changed hook.
void changed(doc::Document& d);
// A refused edit: a notice, map unchanged.
void refuse(const std::string& titleAndText);

}  // namespace edit::detail
