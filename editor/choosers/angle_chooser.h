// The angle chooser's geometry and the names of the eight directions, which
// the status panel shows too.
#pragma once
#include <string>

namespace choosers {

// The direction of an angle: (angle + 22) div 45, or -1 outside 0..7.
int directionOf(int angle);
// "east", "northeast", ... "southeast"; empty for an angle without a name.
std::string directionName(int angle);
// The target point nearest to (dx, dy) from the centre, screen pixels with y
// down; the earlier direction wins a tie.
int nearestDirection(int dx, int dy);

}  // namespace choosers
