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
void dmit(std::vector<Thing>& things, std::vector<Sector>& sectors, int version);

// Randomises the places of things with the seed (sorts THINGS by x, then y).
void rand_thing(std::vector<Thing>& things, long seed);

// Mirrors the level about the Y axis. False when a coordinate cannot be
// mirrored within 16 bits (x = -32768).
bool flip(std::vector<Thing>& things, std::vector<Vertex>& vertices, std::vector<LineDef>& lineDefs,
          std::vector<Node>& nodes, std::vector<Seg>& segs, std::string& error);

// Shifts the level. False when a coordinate or height would leave 16 bits.
bool shift(std::vector<Thing>& things, std::vector<Vertex>& vertices, std::vector<Node>& nodes,
           std::vector<Sector>& sectors, int dx, int dy, int dz, std::string& error);

// The sizes in bytes of the level's eleven entries, for the report.
struct LevelSizes {
    long things = 0, lineDefs = 0, sideDefs = 0, vertices = 0, segs = 0, subSectors = 0, nodes = 0,
         sectors = 0, reject = 0, blockmap = 0;
};
// The statistics report, as printed.
std::string emstat(const Level& level, const LevelSizes& sizes);

}  // namespace korvex
