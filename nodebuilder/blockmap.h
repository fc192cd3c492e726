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
    std::int32_t mapX = 0, mapY = 0;  // the map point itself
};

// The grid of a BLOCKMAP and its fixed-point scale.
struct BlockGrid {
    std::int32_t originX = 0, originY = 0;
    std::int32_t columns = 0, rows = 0;
    std::int32_t scale = 0;  // 81920 / (rows + 100) scaled units per map unit
    double blockReciprocal = 0;  // 1 / (128 * scale)

    static BlockGrid make(std::int32_t originX, std::int32_t originY, std::int32_t columns,
                          std::int32_t rows);
    std::int32_t blockCount() const { return columns * rows; }
    ScaledPoint scaled(std::int32_t x, std::int32_t y) const;
    // v / (128 * scale) truncated toward zero, as the integer division, for
    // the scaled values of map points (far below 2^50): the product with the
    // reciprocal is off by less than one, which the remainder corrects.
    std::int64_t blockOf(std::int64_t v) const {
        const std::int64_t t = 128 * static_cast<std::int64_t>(scale);
        std::int64_t q = static_cast<std::int64_t>(static_cast<double>(v) * blockReciprocal);
        const std::int64_t r = v - q * t;
        if (v >= 0) {
            if (r >= t) ++q;
            else if (r < 0) --q;
        } else {
            if (r <= -t) --q;
            else if (r > 0) ++q;
        }
        return q;
    }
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
// The same walk by runs: run(first, step, n) for the n block indexes first,
// first + step, ... it passes in one row (or column), in walk order. The
// indexes may lie off the grid; the caller skips those. run returns false to
// stop the walk early.
template <class Run>
bool walkRuns(const BlockGrid& grid, const ScaledPoint& p, const ScaledPoint& q, Run&& run);

// Which blocks the walk from p to q passes, answered block by block without
// walking: for a walk whose ends lie on the grid, a block's row tells the
// step of the walk that could pass it. visits() is 1 or 0, or -1 when the
// ends lie off the grid (the caller walks instead).
class WalkPlan {
public:
    WalkPlan(const BlockGrid& grid, const ScaledPoint& p, const ScaledPoint& q);
    int visits(const BlockGrid& grid, std::int64_t column, std::int64_t row) const;

private:
    enum Kind { kUnknown, kStraight, kRows } kind = kUnknown;
    std::int64_t cP = 0, rP = 0, cQ = 0, rQ = 0, Qx = 0, sx = 0, sy = 0;
    std::int64_t K0 = 0, h = 0, lastRow = 0;
};

// Fills level.blockmap from level.lineDefs and level.vertices. Fails, with the
// message the user sees, when a LineDef names a missing vertex or the lump
// would pass 65535 words (its offsets would wrap).
bool buildBlockmap(Level& level, std::string& error);

}  // namespace korvex

#include "nodebuilder/blockmap_walk.inl"
