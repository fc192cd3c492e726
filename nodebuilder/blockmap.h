// The BLOCKMAP: a grid of 128 x 128 blocks listing the LineDefs that cross
// each block, and the fixed-point grid walk REJECT building shares.
#pragma once
#include <cstdint>
#include <string>

#include "nodebuilder/level.h"

namespace korvex {

// A map point in the walk's scaled units, with its block column and row.
struct ScaledPoint {
    std::int64_t x = 0, y = 0;
    std::int64_t column = 0, row = 0;
};

// The grid of a BLOCKMAP and its fixed-point scale.
struct BlockGrid {
    std::int32_t originX = 0, originY = 0;
    std::int32_t columns = 0, rows = 0;
    std::int32_t scale = 0;  // 81920 / (rows + 100) scaled units per map unit

    static BlockGrid make(std::int32_t originX, std::int32_t originY, std::int32_t columns,
                          std::int32_t rows);
    std::int32_t blockCount() const { return columns * rows; }
    ScaledPoint scaled(std::int32_t x, std::int32_t y) const;
};

// Walks the blocks a line from (px, py) to (qx, qy) (map coordinates) passes,
// calling visit(block index) for each in walk order. Indexes outside the grid
// are never passed on. visit returns false to stop the walk early; walkBlocks
// then returns false, otherwise true.
template <class Visit>
bool walkBlocks(const BlockGrid& grid, std::int32_t px, std::int32_t py, std::int32_t qx,
                std::int32_t qy, Visit&& visit);
// The same walk between points already scaled (grid.scaled), for callers that
// walk from one point many times.
template <class Visit>
bool walkScaled(const BlockGrid& grid, const ScaledPoint& p, const ScaledPoint& q, Visit&& visit);

// Fills level.blockmap from level.lineDefs and level.vertices. Fails, with the
// message the user sees, when a LineDef names a missing vertex or the lump
// would pass 65535 words (its offsets would wrap).
bool buildBlockmap(Level& level, std::string& error);

}  // namespace korvex

#include "nodebuilder/blockmap_walk.inl"
