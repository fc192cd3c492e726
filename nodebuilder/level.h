// The records of one level as KORVEX holds them in memory. The map records
// have the layout of the WAD lumps; the node lumps are the ones KORVEX makes.
#pragma once
#include <cstdint>
#include <vector>

#include "common/map_records.h"

namespace korvex {

// The map records are the suite's own (common/map_records.h).
using map_records::LineDef;
using map_records::Sector;
using map_records::SideDef;
using map_records::Thing;
using map_records::Vertex;

#pragma pack(push, 1)
struct Seg {
    std::int16_t start, end, angle, lineDef, side, offset;
};
struct SubSector {
    std::int16_t segCount, firstSeg;
};
struct BoundingBox {
    std::int16_t top, bottom, left, right;
};
struct Node {
    std::int16_t x, y, dx, dy;
    BoundingBox rightBox, leftBox;
    std::uint16_t rightChild, leftChild;  // bit 15: a subsector index
};
#pragma pack(pop)

static_assert(sizeof(Seg) == 12);
static_assert(sizeof(SubSector) == 4);
static_assert(sizeof(Node) == 28);

constexpr std::uint16_t kSubSectorFlag = 0x8000;

// One level's records, checked on the way in: every index a LineDef or
// SideDef holds refers to a record that exists (or is -1 for "no SideDef").
struct Level {
    std::vector<Thing> things;
    std::vector<LineDef> lineDefs;
    std::vector<SideDef> sideDefs;
    std::vector<Vertex> vertices;
    std::vector<Sector> sectors;
    // Produced by the node builder.
    std::vector<Seg> segs;
    std::vector<SubSector> subSectors;
    std::vector<Node> nodes;
    std::vector<std::uint8_t> reject;
    std::vector<std::int16_t> blockmap;
};

}  // namespace korvex
