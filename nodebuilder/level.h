// The records of one level as KORVEX holds them in memory. The map records
// have the layout of the WAD lumps; the node lumps are the ones KORVEX makes.
#pragma once
#include <cstdint>
#include <vector>

namespace korvex {

#pragma pack(push, 1)
struct Thing {
    std::int16_t x, y, angle, type, flags;
};
struct LineDef {
    std::int16_t start, end, flags, special, tag, right, left;  // -1: no SideDef
};
struct SideDef {
    std::int16_t xOffset, yOffset;
    char upper[8], lower[8], middle[8];
    std::int16_t sector;
};
struct Vertex {
    std::int16_t x, y;
};
struct Sector {
    std::int16_t floorHeight, ceilingHeight;
    char floorFlat[8], ceilingFlat[8];
    std::int16_t light, special, tag;
};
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

static_assert(sizeof(Thing) == 10);
static_assert(sizeof(LineDef) == 14);
static_assert(sizeof(SideDef) == 30);
static_assert(sizeof(Vertex) == 4);
static_assert(sizeof(Sector) == 26);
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
