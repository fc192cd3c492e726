// BSP node building: cuts the level's walls into segs, divides them by
// partition lines until every part is convex, and fills SEGS, SSECTORS,
// NODES and the split vertices of a level.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "nodebuilder/level.h"

namespace korvex {

// Receives the builder's progress marks ("%d sides ==>  ", the turning bar,
// "L", "R", "*\b\b", the REJECT countdown) exactly as they are to be printed.
using ProgressFn = std::function<void(std::string_view)>;

struct NodeOptions {
    ProgressFn progress;  // may be empty
    int threads = 2;      // worker threads for the partition search (1 = none)
};

// Builds the tree from level.lineDefs and level.vertices. On success
// level.segs, level.subSectors and level.nodes hold the new lumps and
// level.vertices the vertices the LineDefs use followed by the split
// vertices. On failure (a LineDef naming a missing vertex, or a result that
// does not fit the 16-bit fields of the lumps) the level is left unchanged
// and error holds the message.
bool buildNodes(Level& level, const NodeOptions& options, std::string& error);

// The angle of a seg running from (x1, y1) to (x2, y2), in 16-bit angle units.
std::int16_t segAngle(int x1, int y1, int x2, int y2);

}  // namespace korvex
