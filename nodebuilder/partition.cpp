#include "nodebuilder/partition.h"

#include <algorithm>

namespace korvex {

namespace {

constexpr std::size_t kChunk = 64;

// The plain classification of a chunk, without the tolerance: 0 right,
// 1 left, 2 colinear (decided by angle), 3 straddling (needs a closer look).
// Written without branches so the compiler can vectorise it.
inline void classifyChunk(const Partition& p, const SegArrays& s, std::size_t from, std::size_t n,
                          std::int64_t* a, std::int64_t* b, std::uint8_t* code) {
    const std::int64_t A = p.A, B = p.B, C = p.C;
    const std::int32_t* x1 = s.x1.data() + from;
    const std::int32_t* y1 = s.y1.data() + from;
    const std::int32_t* x2 = s.x2.data() + from;
    const std::int32_t* y2 = s.y2.data() + from;
    for (std::size_t i = 0; i < n; ++i) {
        a[i] = A * x1[i] + B * y1[i] + C;
        b[i] = A * x2[i] + B * y2[i] + C;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::int64_t va = a[i], vb = b[i];
        const int sa = (va > 0) - (va < 0);
        const int sb = (vb > 0) - (vb < 0);
        const int s = sa != 0 ? sa : sb;
        const bool straddle = sa * sb < 0;
        code[i] = static_cast<std::uint8_t>(straddle ? 3 : (s > 0 ? 1 : (s < 0 ? 0 : 2)));
    }
}

}  // namespace

Tally tallyPartition(const Partition& p, const SegArrays& segs, std::int64_t abandonAt) {
    Tally t;
    const std::size_t n = segs.size();
    std::int64_t a[kChunk], b[kChunk];
    std::uint8_t code[kChunk];
    for (std::size_t from = 0; from < n; from += kChunk) {
        const std::size_t m = std::min(kChunk, n - from);
        classifyChunk(p, segs, from, m, a, b, code);
        for (std::size_t i = 0; i < m; ++i) {
            Side side;
            switch (code[i]) {
                case 0: side = kRight; break;
                case 1: side = kLeft; break;
                case 2: side = segs.angle[from + i] == p.angle ? kRight : kLeft; break;
                default: {
                    const std::size_t k = from + i;
                    side = sideOfStraddler(p, a[i], b[i], segs.x1[k], segs.y1[k], segs.x2[k],
                                           segs.y2[k], segs.angle[k]);
                }
            }
            if (side == kRight)
                ++t.right;
            else if (side == kLeft)
                ++t.left;
            else
                ++t.split;
        }
        if (abandonAt >= 0 &&
            reachableScore(static_cast<std::int64_t>(n), t.right, t.left, t.split) <= abandonAt) {
            t.abandoned = true;
            return t;
        }
    }
    return t;
}

bool allRight(const Partition& p, const SegArrays& segs, std::size_t skip) {
    const std::size_t n = segs.size();
    std::int64_t a[kChunk], b[kChunk];
    std::uint8_t code[kChunk];
    for (std::size_t from = 0; from < n; from += kChunk) {
        const std::size_t m = std::min(kChunk, n - from);
        classifyChunk(p, segs, from, m, a, b, code);
        for (std::size_t i = 0; i < m; ++i) {
            const std::size_t k = from + i;
            if (k == skip || code[i] == 0) continue;
            if (code[i] == 1) return false;
            if (code[i] == 2) {
                if (segs.angle[k] != p.angle) return false;
                continue;
            }
            if (sideOfStraddler(p, a[i], b[i], segs.x1[k], segs.y1[k], segs.x2[k], segs.y2[k],
                                segs.angle[k]) != kRight)
                return false;
        }
    }
    return true;
}

}  // namespace korvex
