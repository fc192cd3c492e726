// Whole-level transforms that need no geometry building: deathmatch
// conversion, thing randomisation, mirroring, shifting and the statistics
// report.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "nodebuilder/level.h"

namespace korvex {

// The 4.3BSD random()/srandom() generator in its default state: additive
// feedback, degree 31, separation 3.
class BsdRandom {
public:
    explicit BsdRandom(std::uint32_t s = 1) { seed(s); }
    void seed(std::uint32_t seed);
    std::int32_t next();  // 0 .. 2147483647

private:
    std::uint32_t state_[31];
    int front_ = 3;
    int rear_ = 0;
};

// Deathmatch conversion for version 1 or another version.
void dmit(Level& level, int version);  // THINGS and SECTORS

// Randomises the places of things with the seed (sorts THINGS by x, then y).
void rand_thing(Level& level, long seed);

// Mirrors the level about the Y axis. False when a coordinate cannot be
// mirrored within 16 bits (x = -32768).
// THINGS, VERTEXES, LINEDEFS, NODES and SEGS change; nothing when it fails.
bool flip(Level& level, std::string& error);

// Shifts the level. False when a coordinate or height would leave 16 bits.
// THINGS, VERTEXES, NODES and SECTORS change; nothing when it fails.
bool shift(Level& level, int dx, int dy, int dz, std::string& error);

// The sizes in bytes of the level's eleven entries, for the report.
struct LevelSizes {
    long things = 0, lineDefs = 0, sideDefs = 0, vertices = 0, segs = 0, subSectors = 0, nodes = 0,
         sectors = 0, reject = 0, blockmap = 0;
};
// The statistics report, as printed.
std::string emstat(const Level& level, const LevelSizes& sizes);

}  // namespace korvex
