// The grid walk REJECT building asks most: whether the walk from P to Q
// visits a given block, answered without walking.
#pragma once
#include <cstdint>

#include "nodebuilder/blockmap.h"

namespace korvex {

// The walk from P to Q in a form that says whether it visits a block: on the
// grid, a walk that changes both row and column passes in its m-th row the
// columns from where the row before ended to K_m / t, K_m = K0 + m·h (the
// last clamped to Q's x). Planned at most once per sight line.
class RowWalk {
public:
    // False when an end lies off the grid or the first row's end past its
    // side (the walk's indexes would run into other rows): walk instead.
    bool plan(const BlockGrid& grid, const ScaledPoint& P, const ScaledPoint& Q) {
        if (!onGrid(grid, P) || !onGrid(grid, Q)) return false;
        cP_ = P.column;
        rP_ = P.row;
        cQ_ = Q.column;
        rQ_ = Q.row;
        straight_ = cP_ == cQ_ || rP_ == rQ_;
        if (straight_) return true;
        // With both ends on the grid every product and quotient fits 32 bits.
        const std::int32_t o = grid.scale, t = 128 * o;
        const auto row = static_cast<std::int32_t>(rP_), y = static_cast<std::int32_t>(P.y);
        t_ = t;
        sx_ = Q.x > P.x ? 1 : -1;
        sy_ = Q.y > P.y ? 1 : -1;
        std::int32_t J = o * (Q.mapY - P.mapY) / (Q.mapX - P.mapX);
        if (J == 0) J = static_cast<std::int32_t>(sx_ * sy_);
        // e: from P to its row's upper edge walking up, to just below its
        // lower edge walking down.
        const std::int32_t e = sy_ > 0 ? t + row * t - y : row * t - y - 1;
        K0_ = o * e / J + P.x;
        h_ = (sy_ > 0 ? 128 * o * o : -128 * o * o) / J;
        Qx_ = Q.x;
        lastRow_ = grid.rows + 1;
        // K0's block, truncated toward zero, within the grid's columns.
        return K0_ > -t && K0_ < static_cast<std::int64_t>(grid.columns) * t;
    }
    // A block's column is passed when the run of the row the walk has then
    // reached covers it; the run's ends K are compared with the block's sides
    // rather than divided. Those compared with a left side lie between P's
    // and Q's x, so are never negative, and truncation agrees with floor.
    bool visits(std::int64_t column, std::int64_t row) const {
        if (straight_) return (row - rP_) * (row - rQ_) <= 0 && (column - cP_) * (column - cQ_) <= 0;
        const std::int64_t m = (row - rP_) * sy_;
        if (m < 0 || m > lastRow_) return false;
        const std::int64_t left = column * t_, right = left + t_;
        if (m == 0) {  // from P's column to K0's
            return sx_ > 0 ? column >= cP_ && K0_ >= left : column <= cP_ && K0_ < right;
        }
        const std::int64_t before = K0_ + (m - 1) * h_;
        if (sx_ * before >= sx_ * Qx_) return false;  // ended in an earlier row
        const std::int64_t next = before + h_;
        const std::int64_t end = sx_ * next > sx_ * Qx_ ? Qx_ : next;
        return sx_ > 0 ? before < right && end >= left : before >= left && end < right;
    }

private:
    static bool onGrid(const BlockGrid& grid, const ScaledPoint& p) {
        return p.x >= 0 && p.y >= 0 && p.column < grid.columns && p.row < grid.rows;
    }

    // Set by plan, read only after it returned true; left unset before, as
    // one is made for every sight line.
    bool straight_;
    std::int64_t cP_, rP_, cQ_, rQ_, sx_, sy_;
    std::int64_t K0_, h_, Qx_, lastRow_, t_;
};

}  // namespace korvex
