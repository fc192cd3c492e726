// Questions about the loaded map that every editing module asks: whether an
// object of an edit mode is live, and which LineDefs meet at a vertex. The
// edit modes are numbered as the configuration stores them.
#pragma once
#include <vector>

#include "editor/map/em_map.h"

namespace em_map {

enum class EditMode : int { Vertices = 1, LineDefs = 2, Sectors = 3, Things = 4 };

// Live: inside the count and not marked deleted (a LineDef marked for the
// next compaction is not live).
bool vertexLive(const Store& s, int v);
bool lineDefLive(const Store& s, int l);
bool sectorLive(const Store& s, int sector);
bool thingLive(const Store& s, int t);
// Object n of an edit mode (1 to 4); false for any other mode.
bool objectLive(const Store& s, int mode, int n);
// The live LineDefs that start or end at vertex v, in ascending order.
std::vector<int> lineDefsAt(const Store& s, int v);

}  // namespace em_map
