// The fixed-point grid walk of a line through the BLOCKMAP (included by
// blockmap.h). All products are taken in 64 bits; on the grids a BLOCKMAP
// can describe they never leave 32 bits, so the walk is the 32-bit one.
#pragma once
#include <cstdint>

namespace korvex {

inline BlockGrid BlockGrid::make(std::int32_t originX, std::int32_t originY,
                                 std::int32_t columns, std::int32_t rows) {
    BlockGrid g;
    g.originX = originX;
    g.originY = originY;
    g.columns = columns;
    g.rows = rows;
    g.scale = rows + 100 > 0 ? 81920 / (rows + 100) : 1;
    if (g.scale < 1) g.scale = 1;
    return g;
}

inline ScaledPoint BlockGrid::scaled(std::int32_t x, std::int32_t y) const {
    ScaledPoint p;
    const std::int64_t o = scale;
    const std::int64_t t = 128 * o;
    p.x = (static_cast<std::int64_t>(x) - originX) * o;
    p.y = (static_cast<std::int64_t>(y) - originY) * o;
    p.column = p.x / t;
    p.row = p.y / t;
    return p;
}

template <class Visit>
bool walkScaled(const BlockGrid& grid, const ScaledPoint& P, const ScaledPoint& Q, Visit&& visit) {
    const std::int64_t o = grid.scale;
    const std::int64_t t = 128 * o;
    const std::int64_t cols = grid.columns;
    const std::int64_t count = static_cast<std::int64_t>(grid.columns) * grid.rows;
    const std::int64_t Px = P.x, Py = P.y, Qx = Q.x, Qy = Q.y;
    const std::int64_t cP = P.column, rP = P.row, cQ = Q.column, rQ = Q.row;
    const std::int64_t sx = Qx > Px ? 1 : (Qx < Px ? -1 : 0);
    const std::int64_t sy = Qy > Py ? 1 : (Qy < Py ? -1 : 0);
    std::int64_t index = cP + cols * rP;
    auto emit = [&](std::int64_t k) -> bool {
        if (k < 0 || k >= count) return true;  // off the grid: nothing listed there
        return visit(static_cast<std::int32_t>(k));
    };

    if (cP == cQ && rP == rQ) return emit(index);
    if (rP == rQ) {
        for (std::int64_t c = cP;; c += sx, index += sx) {
            if (!emit(index)) return false;
            if (c == cQ) return true;
        }
    }
    if (cP == cQ) {
        for (std::int64_t r = rP;; r += sy, index += cols * sy) {
            if (!emit(index)) return false;
            if (r == rQ) return true;
        }
    }

    std::int64_t J = o * (Qy - Py) / (Qx - Px);
    if (J == 0) J = sx * sy;
    const std::int64_t e = sy < 0 ? rP * t - Py - 1 : t + rP * t - Py;
    std::int64_t K = o * e / J + Px;
    const std::int64_t L = sx * Qx;
    const std::int64_t h = sy * o * t / J;
    std::int64_t c = cP;  // X / t with X = Px
    // A sound walk crosses at most every row once; the bound only stops a
    // walk on a grid that does not describe the line (a foreign BLOCKMAP).
    for (std::int64_t guard = grid.rows + 2; guard > 0; --guard) {
        const std::int64_t cEnd = K / t;
        for (std::int64_t n = (cEnd - c) * sx; ; --n) {
            if (!emit(index)) return false;
            index += sx;
            if (n <= 0) break;
        }
        if (sx * K >= L) return true;
        c = cEnd;  // the next row starts where this one ended: X = K
        K = L < sx * (K + h) ? Qx : K + h;
        index += cols * sy - sx;
    }
    return true;
}

template <class Visit>
bool walkBlocks(const BlockGrid& grid, std::int32_t px, std::int32_t py, std::int32_t qx,
                std::int32_t qy, Visit&& visit) {
    return walkScaled(grid, grid.scaled(px, py), grid.scaled(qx, qy), visit);
}

}  // namespace korvex
