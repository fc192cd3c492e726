// The BLOCKMAP: a grid of 128 x 128 blocks listing the LineDefs that cross
// each block, and the fixed-point grid walk REJECT building shares.
#pragma once
#include <cstdint>
#include <string>

#include "nodebuilder/level.h"

namespace korvex {

// The grid of a BLOCKMAP and its fixed-point scale.
struct BlockGrid {
    std::int32_t originX = 0, originY = 0;
    std::int32_t columns = 0, rows = 0;
    std::int32_t scale = 0;  // 81920 / (rows + 100) scaled units per map unit

    static BlockGrid make(std::int32_t originX, std::int32_t originY, std::int32_t columns,
                          std::int32_t rows);
    std::int32_t blockCount() const { return columns * rows; }
};

// Walks the blocks a line from (px, py) to (qx, qy) (map coordinates) passes,
// calling visit(block index) for each in walk order. Indexes outside the grid
// are never passed on. visit returns false to stop the walk early; walkBlocks
// then returns false, otherwise true.
template <class Visit>
bool walkBlocks(const BlockGrid& grid, std::int32_t px, std::int32_t py, std::int32_t qx,
                std::int32_t qy, Visit&& visit);

// Fills level.blockmap from level.lineDefs and level.vertices. Fails, with the
// message the user sees, when a LineDef names a missing vertex or the lump
// would pass 65535 words (its offsets would wrap).
bool buildBlockmap(Level& level, std::string& error);

}  // namespace korvex

#include "nodebuilder/blockmap_walk.inl"
