// An independent check of a built BSP tree: the lumps refer only to records
// that exist, every seg lies on its LineDef, every subsector is convex, the
// tree reaches every node and subsector once, and a point just inside each
// wall is located by the tree in that wall's sector.
#pragma once
#include <string>
#include <vector>

#include "nodebuilder/level.h"

namespace korvex {

// Returns the problems found, at most `limit` of them; empty when sound.
std::vector<std::string> checkStructure(const Level& level, std::size_t limit = 20);

// The subsector of the tree that holds the map point (x, y), on the
// game's rule (a point on a partition line belongs to its left side); -1
// when the tree is empty or damaged.
int locateSubSector(const Level& level, double x, double y);

}  // namespace korvex
