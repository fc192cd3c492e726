// The fixed-point grid walk of a line through the BLOCKMAP (included by
// blockmap.h). All products are taken in 64 bits; on the grids a BLOCKMAP
// can describe they never leave 32 bits, so the walk is the 32-bit one.
#pragma once
#include <algorithm>
#include <climits>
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
    g.blockReciprocal = 1.0 / (128.0 * g.scale);
    return g;
}

// a / b truncated toward zero; in 32 bits when both fit, as they do for
// every walk between map points.
inline std::int64_t truncDiv(std::int64_t a, std::int64_t b) {
    if (a == static_cast<std::int32_t>(a) && b == static_cast<std::int32_t>(b) && !(a == INT32_MIN && b == -1))
        return static_cast<std::int32_t>(a) / static_cast<std::int32_t>(b);
    return a / b;
}

inline ScaledPoint BlockGrid::scaled(std::int32_t x, std::int32_t y) const {
    ScaledPoint p;
    const std::int64_t o = scale;
    const std::int64_t t = 128 * o;
    p.x = (static_cast<std::int64_t>(x) - originX) * o;
    p.y = (static_cast<std::int64_t>(y) - originY) * o;
    p.column = p.x / t;
    p.row = p.y / t;
    p.mapX = x;
    p.mapY = y;
    return p;
}

template <class Run>
bool walkRuns(const BlockGrid& grid, const ScaledPoint& P, const ScaledPoint& Q, Run&& run) {
    const std::int64_t o = grid.scale;
    const std::int64_t t = 128 * o;
    const std::int64_t cols = grid.columns;
    const std::int64_t Px = P.x, Py = P.y, Qx = Q.x, Qy = Q.y;
    const std::int64_t cP = P.column, rP = P.row, cQ = Q.column, rQ = Q.row;
    const std::int64_t sx = Qx > Px ? 1 : (Qx < Px ? -1 : 0);
    const std::int64_t sy = Qy > Py ? 1 : (Qy < Py ? -1 : 0);
    std::int64_t index = cP + cols * rP;

    if (cP == cQ && rP == rQ) return run(index, std::int64_t{1}, std::int64_t{1});
    if (rP == rQ) return run(index, sx, (cQ - cP) * sx + 1);
    if (cP == cQ) return run(index, cols * sy, (rQ - rP) * sy + 1);

    // o · (Qy - Py) / (Qx - Px): both differences carry the factor o, so the
    // quotient is that of the map differences, o · dy / dx.
    std::int64_t J = truncDiv(o * (static_cast<std::int64_t>(Q.mapY) - P.mapY),
                              static_cast<std::int64_t>(Q.mapX) - P.mapX);
    if (J == 0) J = sx * sy;
    const std::int64_t e = sy < 0 ? rP * t - Py - 1 : t + rP * t - Py;
    std::int64_t K = truncDiv(o * e, J) + Px;
    const std::int64_t L = sx * Qx;
    const std::int64_t h = truncDiv(sy * o * t, J);
    std::int64_t c = cP;  // X / t with X = Px
    // A sound walk crosses at most every row once; the bound only stops a
    // walk on a grid that does not describe the line (a foreign BLOCKMAP).
    for (std::int64_t guard = grid.rows + 2; guard > 0; --guard) {
        const std::int64_t cEnd = grid.blockOf(K);
        // From the current column to cEnd, and at least the current block.
        const std::int64_t count = std::max<std::int64_t>(0, (cEnd - c) * sx) + 1;
        if (!run(index, sx, count)) return false;
        index += sx * count;
        if (sx * K >= L) return true;
        c = cEnd;  // the next row starts where this one ended: X = K
        K = L < sx * (K + h) ? Qx : K + h;
        index += cols * sy - sx;
    }
    return true;
}

inline WalkPlan::WalkPlan(const BlockGrid& grid, const ScaledPoint& P, const ScaledPoint& Q) {
    const std::int64_t o = grid.scale;
    const std::int64_t t = 128 * o;
    cP = P.column;
    rP = P.row;
    cQ = Q.column;
    rQ = Q.row;
    Qx = Q.x;
    sx = Q.x > P.x ? 1 : (Q.x < P.x ? -1 : 0);
    sy = Q.y > P.y ? 1 : (Q.y < P.y ? -1 : 0);
    lastRow = grid.rows + 1;
    // On the grid, a block's index and its column and row say the same.
    const bool inside = P.x >= 0 && P.y >= 0 && Q.x >= 0 && Q.y >= 0 && cP < grid.columns &&
                        cQ < grid.columns && rP < grid.rows && rQ < grid.rows;
    if (!inside) {
        kind = kUnknown;
        return;
    }
    if (cP == cQ || rP == rQ) {
        kind = kStraight;
        return;
    }
    kind = kRows;
    std::int64_t J = truncDiv(o * (static_cast<std::int64_t>(Q.mapY) - P.mapY),
                              static_cast<std::int64_t>(Q.mapX) - P.mapX);
    if (J == 0) J = sx * sy;
    const std::int64_t e = sy < 0 ? rP * t - P.y - 1 : t + rP * t - P.y;
    K0 = truncDiv(o * e, J) + P.x;
    h = truncDiv(sy * o * t, J);
    // Only the first row's end can lie past Q (later ones stop at Q's x);
    // past the grid's side the walk's indexes run into the next row.
    const std::int64_t end0 = grid.blockOf(K0);
    if (end0 < 0 || end0 >= grid.columns) kind = kUnknown;
}

inline int WalkPlan::visits(const BlockGrid& grid, std::int64_t column, std::int64_t row) const {
    switch (kind) {
        case kUnknown:
            return -1;
        case kStraight:
            // One row or one column (or one block): the blocks between the two.
            return (row - rP) * (row - rQ) <= 0 && (column - cP) * (column - cQ) <= 0;
        default:
            break;
    }
    // Row by row, the walk passes in row rP + m·sy (m >= 0) the columns from
    // where the previous row ended to K_m / t; K_m = K0 + m·h, until the
    // step would reach Q's x, where K is Q's x and the walk ends with that
    // row; it ends early, too, when K0 already lies at or beyond Q's x, and
    // after rows + 2 rows at most.
    const std::int64_t m = (row - rP) * sy;
    if (m < 0 || m > lastRow) return false;
    const std::int64_t L = sx * Qx;
    if (m > 0 && sx * (K0 + (m - 1) * h) >= L) return false;  // ended before this row
    const std::int64_t from = m == 0 ? cP : grid.blockOf(K0 + (m - 1) * h);
    const std::int64_t Km = m == 0 ? K0 : (L < sx * (K0 + m * h) ? Qx : K0 + m * h);
    const std::int64_t to = grid.blockOf(Km);
    const std::int64_t count = std::max<std::int64_t>(0, (to - from) * sx) + 1;
    const std::int64_t d = (column - from) * sx;
    return d >= 0 && d < count;
}

template <class Visit>
bool walkScaled(const BlockGrid& grid, const ScaledPoint& P, const ScaledPoint& Q, Visit&& visit) {
    const std::int64_t count = static_cast<std::int64_t>(grid.columns) * grid.rows;
    return walkRuns(grid, P, Q, [&](std::int64_t first, std::int64_t step, std::int64_t n) {
        for (std::int64_t m = 0, k = first; m < n; ++m, k += step) {
            if (k < 0 || k >= count) continue;  // off the grid: nothing listed there
            if (!visit(static_cast<std::int32_t>(k))) return false;
        }
        return true;
    });
}

template <class Visit>
bool walkBlocks(const BlockGrid& grid, std::int32_t px, std::int32_t py, std::int32_t qx,
                std::int32_t qy, Visit&& visit) {
    return walkScaled(grid, grid.scaled(px, py), grid.scaled(qx, qy), visit);
}

}  // namespace korvex
