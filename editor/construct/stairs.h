// A staircase of step sectors, built at a clicked point along a direction.
#pragma once
#include <string>

namespace construct {

struct StairOptions {
    std::string top = "FLAT5_4", side = "GRAY5";
    int rise = 16, depth = 32, width = 128, steps = 8;
    int direction = 0;  // 0 North, 1 East, 2 South, 3 West
    bool fast = false, rising = true;
    int headroom = 128;  // ceiling above the top step, for stairs outside any sector
    int length = 256;
};

// The options of the configuration (the headroom from the current style).
StairOptions stairOptions();
void storeOptions(const StairOptions& o);
// The dialog's rules after every key: clamps, the rising rise, the length.
void normalise(StairOptions& o, bool doom2);
// The footprint: width (x) and height (y) in map units.
void stairFootprint(const StairOptions& o, long& w, long& h);
bool stairsFit(long x, long y, const StairOptions& o);
// Builds it at (x, y); false (message set, map unchanged) when a corner or
// a height is outside 16 bits or the store has no room.
bool buildStairs(long x, long y, const StairOptions& o);

void stairsCommand();
// The placement's click: true when the staircase was built.
bool stairsClick(int x, int y);

}  // namespace construct
