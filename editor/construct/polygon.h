// A regular polygon sector around a clicked centre, from the current style.
#pragma once
#include <utility>
#include <vector>

namespace construct {

int polygonSides();   // from the configuration, 3..64
int polygonRadius();  // 4..8192

// Corner k at (cx + r cos(2 pi k / n), cy + r sin(2 pi k / n)), rounded; in
// 32 bits, so a corner past the map's range can be refused.
std::vector<std::pair<long, long>> polygonCorners(long cx, long cy, int sides, int radius);
// Every corner from the second on lies in the centre's sector.
bool polygonFits(long cx, long cy, int sides, int radius);
// Builds it; false (notice set, map unchanged) when a corner is out of
// range or the store has no room.
bool buildPolygon(long cx, long cy, int sides, int radius);

void polygonCommand();
void polygonClick(int x, int y);

}  // namespace construct
