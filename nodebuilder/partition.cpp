#include "nodebuilder/partition.h"

#include <algorithm>
#include <climits>
#include <utility>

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
        const int side = sa != 0 ? sa : sb;
        const bool straddle = sa * sb < 0;
        code[i] = static_cast<std::uint8_t>(straddle ? 3 : (side > 0 ? 1 : (side < 0 ? 0 : 2)));
    }
}

// Adds the sides of the chunk's segs to the tally.
inline void tallyChunk(const Partition& p, const SegArrays& s, std::size_t from, std::size_t n, Tally& t) {
    std::int64_t a[kChunk], b[kChunk];
    std::uint8_t code[kChunk];
    classifyChunk(p, s, from, n, a, b, code);
    for (std::size_t i = 0; i < n; ++i) {
        Side side;
        switch (code[i]) {
            case 0: side = kRight; break;
            case 1: side = kLeft; break;
            case 2: side = s.angle[from + i] == p.angle ? kRight : kLeft; break;
            default: {
                const std::size_t k = from + i;
                side = sideOfStraddler(p, a[i], b[i], s.x1[k], s.y1[k], s.x2[k], s.y2[k], s.angle[k]);
            }
        }
        t.right += side == kRight;
        t.left += side == kLeft;
        t.split += side == kSplit;
    }
}

}  // namespace

Tally tallyPartition(const Partition& p, const SegArrays& segs, std::int64_t abandonAt) {
    Tally t;
    const std::size_t n = segs.size();
    for (std::size_t from = 0; from < n; from += kChunk) {
        tallyChunk(p, segs, from, std::min(kChunk, n - from), t);
        if (abandonAt >= 0 &&
            reachableScore(static_cast<std::int64_t>(n), t.right, t.left, t.split) <= abandonAt) {
            t.abandoned = true;
            return t;
        }
    }
    return t;
}

namespace {

constexpr std::size_t kGroup = 16;

std::uint32_t spread(std::uint32_t v) {  // 16 bits to the even bit positions
    v &= 0xFFFF;
    v = (v | (v << 8)) & 0x00FF00FF;
    v = (v | (v << 4)) & 0x0F0F0F0F;
    v = (v | (v << 2)) & 0x33333333;
    v = (v | (v << 1)) & 0x55555555;
    return v;
}

SegGroups::Box boxOf(const SegGroups::Box* from, std::size_t n) {
    SegGroups::Box b{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, 0};
    for (std::size_t i = 0; i < n; ++i) {
        b.minX = std::min(b.minX, from[i].minX);
        b.maxX = std::max(b.maxX, from[i].maxX);
        b.minY = std::min(b.minY, from[i].minY);
        b.maxY = std::max(b.maxY, from[i].maxY);
        b.count += from[i].count;
    }
    return b;
}

// +1 when the whole box lies strictly left of p, -1 strictly right, else 0.
inline int boxSide(const Partition& p, const SegGroups::Box& b) {
    const std::int64_t ax1 = p.A * b.minX, ax2 = p.A * b.maxX;
    const std::int64_t by1 = p.B * b.minY, by2 = p.B * b.maxY;
    const std::int64_t lo = p.C + std::min(ax1, ax2) + std::min(by1, by2);
    const std::int64_t hi = p.C + std::max(ax1, ax2) + std::max(by1, by2);
    return lo > 0 ? 1 : (hi < 0 ? -1 : 0);
}

}  // namespace

void SegGroups::build(const SegArrays& set) {
    const std::size_t n = set.size();
    std::vector<std::pair<std::uint32_t, std::uint32_t>> order(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t cx = static_cast<std::uint32_t>((set.x1[i] + set.x2[i]) / 2 + 32768);
        const std::uint32_t cy = static_cast<std::uint32_t>((set.y1[i] + set.y2[i]) / 2 + 32768);
        order[i] = {spread(cx) | (spread(cy) << 1), static_cast<std::uint32_t>(i)};
    }
    std::sort(order.begin(), order.end());
    segs.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        const std::uint32_t i = order[k].second;
        segs.x1[k] = set.x1[i];
        segs.y1[k] = set.y1[i];
        segs.x2[k] = set.x2[i];
        segs.y2[k] = set.y2[i];
        segs.angle[k] = set.angle[i];
    }
    small.clear();
    for (std::size_t from = 0; from < n; from += kGroup) {
        const std::size_t to = std::min(n, from + kGroup);
        Box b{INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN, static_cast<std::int32_t>(to - from)};
        for (std::size_t k = from; k < to; ++k) {
            b.minX = std::min({b.minX, segs.x1[k], segs.x2[k]});
            b.maxX = std::max({b.maxX, segs.x1[k], segs.x2[k]});
            b.minY = std::min({b.minY, segs.y1[k], segs.y2[k]});
            b.maxY = std::max({b.maxY, segs.y1[k], segs.y2[k]});
        }
        small.push_back(b);
    }
    large.clear();
    for (std::size_t from = 0; from < small.size(); from += kGroup)
        large.push_back(boxOf(small.data() + from, std::min(kGroup, small.size() - from)));
}

// Groups wholly on one side are counted first, from their boxes alone; the
// segs of groups the line passes through are classified after, where the
// splits are. What is known early (the balance, then the splits) lets a
// hopeless candidate be abandoned before most of its segs are looked at.
Tally tallyGroups(const Partition& p, const SegGroups& g, std::int64_t abandonAt) {
    Tally t;
    const std::int64_t n = static_cast<std::int64_t>(g.segs.size());
    const SegArrays& s = g.segs;
    auto hopeless = [&] {
        return abandonAt >= 0 && reachableScore(n, t.right, t.left, t.split) <= abandonAt;
    };
    std::uint32_t crossedLarge[256];
    std::size_t largeCount = 0;
    std::vector<std::uint32_t> moreLarge;
    for (std::size_t big = 0; big < g.large.size(); ++big) {
        const int side = boxSide(p, g.large[big]);
        if (side > 0) {
            t.left += g.large[big].count;
        } else if (side < 0) {
            t.right += g.large[big].count;
        } else if (largeCount < 256) {
            crossedLarge[largeCount++] = static_cast<std::uint32_t>(big);
        } else {
            moreLarge.push_back(static_cast<std::uint32_t>(big));
        }
    }
    if (hopeless()) {
        t.abandoned = true;
        return t;
    }
    auto visit = [&](std::size_t big) {
        const std::size_t firstSmall = big * kGroup;
        const std::size_t lastSmall = std::min(g.small.size(), firstSmall + kGroup);
        std::uint32_t crossed[kGroup];
        std::size_t crossedCount = 0;
        for (std::size_t sm = firstSmall; sm < lastSmall; ++sm) {
            const int inner = boxSide(p, g.small[sm]);
            if (inner > 0)
                t.left += g.small[sm].count;
            else if (inner < 0)
                t.right += g.small[sm].count;
            else
                crossed[crossedCount++] = static_cast<std::uint32_t>(sm);
        }
        for (std::size_t c = 0; c < crossedCount; ++c) {
            const std::size_t from = crossed[c] * kGroup;
            const std::size_t to = from + static_cast<std::size_t>(g.small[crossed[c]].count);
            for (std::size_t k = from; k < to; ++k) {
                const Side d = sideOf(p, s.x1[k], s.y1[k], s.x2[k], s.y2[k], s.angle[k]);
                t.right += d == kRight;
                t.left += d == kLeft;
                t.split += d == kSplit;
            }
            if (hopeless()) return false;
        }
        return true;
    };
    for (std::size_t i = 0; i < largeCount + moreLarge.size(); ++i) {
        if (!visit(i < largeCount ? crossedLarge[i] : moreLarge[i - largeCount])) {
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
