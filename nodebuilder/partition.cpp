/*
 * Counts how many segs of a set fall right of, left of or across a candidate partition line. Segs
 * are classified up to 64 at a time into bit masks of line value signs; popcounts settle the plain
 * cases, and only colinear and straddling segs are visited singly. tallyPartition runs this over a
 * flat list, while tallyGroups first tries the bounding boxes made by buildBoxes and passes on
 * only the segs of boxes the line meets. Both can stop early against a score to beat. The boxes
 * describe the segs as they stood when buildBoxes ran, so it must run again after the segs change.
 */
#include "nodebuilder/partition.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <numeric>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvex {

namespace {

// One bit of a 64-bit mask stands for one seg, so this cannot be raised without widening the
// masks.
constexpr std::size_t kChunk = 64;
constexpr std::size_t kLeaf = 16;  // segs per small group
// A large group thus spans 256 segs. This must stay below 64, because tallyGroups shifts a 64-bit
// one by the number of small groups in a large one; kLeaf may not exceed 64, the limit of
// tallySpan.
constexpr std::size_t kFan = 16;   // small groups per large group

// Without a popcount instruction in the base instruction set the builtin
// becomes a library call; this is the inline equivalent.
inline std::int64_t popcount(std::uint64_t v) {
    // Each pair of bits now holds its own count: 1011 becomes 01 10, that is 1 + 2 = 3. The next
    // lines add pairs into nibbles and nibbles into bytes.
    v = v - ((v >> 1) & 0x5555555555555555ull);
    v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
    v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    // The multiplication sums all eight byte counts into the top byte; the largest total, 64, fits
    // there.
    return static_cast<std::int64_t>((v * 0x0101010101010101ull) >> 56);
}

// The signs of the line values of up to 64 segs' end points, one bit per
// seg: a is the start's value, b the end's.
struct SignMasks {
    // A value of zero sets neither its positive nor its negative bit.
    std::uint64_t aPos = 0, aNeg = 0, bPos = 0, bNeg = 0, valid = 0;
    // Ends strictly on both sides: the segs that need a closer look.
    std::uint64_t straddle() const { return (aPos & bNeg) | (aNeg & bPos); }
    // The complement also sets the bits past the last seg, so valid has to cut them off.
    std::uint64_t colinear() const { return ~(aPos | aNeg | bPos | bNeg) & valid; }
    // The start decides unless it is on the line, and then the end does: values 0 and -5 give
    // right. This matches sideOf, and colinear segs appear in neither right nor left.
    std::uint64_t right() const { return (aNeg | (~aPos & bNeg)) & ~straddle() & valid; }
    std::uint64_t left() const { return (aPos | (~aNeg & bPos)) & ~straddle() & valid; }
};

// Needs from < to and at most 64 segs, since bit i belongs to seg from + i.
inline SignMasks signMasks(const Partition& p, const SegArrays& s, std::size_t from, std::size_t to) {
    SignMasks m;
    const std::size_t n = to - from;
    // Shifting a 64-bit value by 64 is undefined, so a full chunk gets its mask separately.
    m.valid = n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
#if defined(__SSE2__)
    const __m128d A = _mm_set1_pd(static_cast<double>(p.A));
    const __m128d B = _mm_set1_pd(static_cast<double>(p.B));
    const __m128d C = _mm_set1_pd(static_cast<double>(p.C));
    const __m128d zero = _mm_setzero_pd();
    // With an odd n the last load reads one entry past the span. At the end of the set that is a
    // spare entry of SegArrays, which keeps the read inside the array.
    for (std::size_t i = 0; i < n; i += 2) {
        const std::size_t k = from + i;
        const __m128d a = _mm_add_pd(_mm_add_pd(_mm_mul_pd(A, _mm_loadu_pd(&s.fx1[k])),
                                                _mm_mul_pd(B, _mm_loadu_pd(&s.fy1[k]))), C);
        const __m128d b = _mm_add_pd(_mm_add_pd(_mm_mul_pd(A, _mm_loadu_pd(&s.fx2[k])),
                                                _mm_mul_pd(B, _mm_loadu_pd(&s.fy2[k]))), C);
        // movemask yields two bits, the lower for seg k and the upper for k + 1, so shifting by i
        // puts both in place.
        m.aPos |= static_cast<std::uint64_t>(_mm_movemask_pd(_mm_cmpgt_pd(a, zero))) << i;
        m.aNeg |= static_cast<std::uint64_t>(_mm_movemask_pd(_mm_cmplt_pd(a, zero))) << i;
        m.bPos |= static_cast<std::uint64_t>(_mm_movemask_pd(_mm_cmpgt_pd(b, zero))) << i;
        m.bNeg |= static_cast<std::uint64_t>(_mm_movemask_pd(_mm_cmplt_pd(b, zero))) << i;
    }
    // The extra lane of an odd span can carry any sign (a spare entry at 0, 0 yields C), so its
    // bits are dropped here.
    m.aPos &= m.valid;
    m.aNeg &= m.valid;
    m.bPos &= m.valid;
    m.bNeg &= m.valid;
#else
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t k = from + i;
        const std::int64_t a = p.value(s.x1(k), s.y1(k)), b = p.value(s.x2(k), s.y2(k));
        m.aPos |= static_cast<std::uint64_t>(a > 0) << i;
        m.aNeg |= static_cast<std::uint64_t>(a < 0) << i;
        m.bPos |= static_cast<std::uint64_t>(b > 0) << i;
        m.bNeg |= static_cast<std::uint64_t>(b < 0) << i;
    }
#endif
    return m;
}

// Opposite signs alone do not make a split. For the line (0,0)-(3,1), T is 2; the seg (1,0)-(0,5)
// has values -1 and 15, its start counts as on the line, and the seg is left.
inline Side straddlerSide(const Partition& p, const SegArrays& s, std::size_t k) {
    return sideOfStraddler(p, p.value(s.x1(k), s.y1(k)), p.value(s.x2(k), s.y2(k)), s.x1(k), s.y1(k),
                           s.x2(k), s.y2(k), s.angle[k]);
}

// Adds the sides of the segs from..to (at most 64) to the tally.
inline void tallySpan(const Partition& p, const SegArrays& s, std::size_t from, std::size_t to, Tally& t) {
    const SignMasks m = signMasks(p, s, from, to);
    t.right += popcount(m.right());
    t.left += popcount(m.left());
    // Clearing the lowest set bit each round visits just the colinear segs. Those with the
    // partition's own angle go right, the others left.
    for (std::uint64_t col = m.colinear(); col; col &= col - 1) {
        const std::size_t k = from + static_cast<std::size_t>(__builtin_ctzll(col));
        if (s.angle[k] == p.angle)
            ++t.right;
        else
            ++t.left;
    }
    for (std::uint64_t st = m.straddle(); st; st &= st - 1) {
        const Side side = straddlerSide(p, s, from + static_cast<std::size_t>(__builtin_ctzll(st)));
        // Exactly one of the three conditions holds, so each seg adds one to a single counter.
        t.right += side == kRight;
        t.left += side == kLeft;
        t.split += side == kSplit;
    }
}

}  // namespace

// Lines along the x axis of length 4 and 5 both reduce to a = 0, b = 1, onLine = 1, near = 2 and
// share a key if their angles agree; length 6 gives near = 1 and a different key.
LineKey LineKey::of(const Partition& p) {
    std::int64_t g = p.A == 0 ? std::abs(p.B) : p.B == 0 ? std::abs(p.A) : std::gcd(p.A, p.B);
    // Coinciding end points give A = B = 0; dividing by 1 avoids a division by zero.
    if (g == 0) g = 1;
    LineKey k;
    k.a = p.A / g;
    k.b = p.B / g;
    // This division is exact: C equals -(A·x1 + B·y1), so g divides it too. As g is positive,
    // lines of opposite direction keep different keys.
    k.c = p.C / g;
    // Rounds up where the next line rounds down: a lower bound on |m| and an upper bound on |m|.
    k.onLine = (p.T + g - 1) / g;
    k.near = (2 * p.T + 2) / g;
    k.angle = p.angle;
    return k;
}

Tally tallyPartition(const Partition& p, const SegArrays& segs, std::int64_t abandonAt) {
    Tally t;
    const std::size_t n = segs.size();
    for (std::size_t from = 0; from < n; from += kChunk) {
        tallySpan(p, segs, from, std::min(n, from + kChunk), t);
        // Tested after each chunk, so an abandoned tally usually holds partial counts and should
        // not be scored. A negative abandonAt turns the test off.
        if (abandonAt >= 0 && cannotBeat(static_cast<std::int64_t>(n), t.right, t.left, t.split, abandonAt)) {
            t.abandoned = true;
            return t;
        }
    }
    return t;
}

namespace {

// Each step moves the upper half of every bit group away by half the remaining distance. For
// example 1011 becomes 1000101.
std::uint32_t spread(std::uint32_t v) {  // 16 bits to the even bit positions
    v &= 0xFFFF;
    v = (v | (v << 8)) & 0x00FF00FF;
    v = (v | (v << 4)) & 0x0F0F0F0F;
    v = (v | (v << 2)) & 0x33333333;
    v = (v | (v << 1)) & 0x55555555;
    return v;
}

// The boxes from..to (at most 64) wholly left of p (their lowest line value
// is positive) and wholly right of it (the highest is negative), one bit each.
struct BoxMasks {
    // A box whose extreme value is exactly zero gets neither bit. It may hold colinear segs, whose
    // side depends on their angle, so its segs must be examined.
    std::uint64_t left = 0, right = 0;
};

inline BoxMasks boxMasks(const Partition& p, const BoxArrays& b, std::size_t from, std::size_t to) {
    // The corner of lowest value takes the smaller x where A >= 0, the larger
    // otherwise, and likewise for y with B; the corner of highest value the
    // others.
    const double* xLow = (p.A >= 0 ? b.minX : b.maxX).data();
    // A line value is linear in x and y, so its extremes over a box lie at corners, and the signs
    // of A and B pick the same corners for all boxes.
    const double* xHigh = (p.A >= 0 ? b.maxX : b.minX).data();
    const double* yLow = (p.B >= 0 ? b.minY : b.maxY).data();
    const double* yHigh = (p.B >= 0 ? b.maxY : b.minY).data();
    BoxMasks m;
    const std::size_t n = to - from;
#if defined(__SSE2__)
    const __m128d A = _mm_set1_pd(static_cast<double>(p.A));
    const __m128d B = _mm_set1_pd(static_cast<double>(p.B));
    const __m128d C = _mm_set1_pd(static_cast<double>(p.C));
    const __m128d zero = _mm_setzero_pd();
    for (std::size_t i = 0; i < n; i += 2) {
        const std::size_t k = from + i;
        const __m128d lo = _mm_add_pd(_mm_add_pd(_mm_mul_pd(A, _mm_loadu_pd(xLow + k)),
                                                 _mm_mul_pd(B, _mm_loadu_pd(yLow + k))), C);
        const __m128d hi = _mm_add_pd(_mm_add_pd(_mm_mul_pd(A, _mm_loadu_pd(xHigh + k)),
                                                 _mm_mul_pd(B, _mm_loadu_pd(yHigh + k))), C);
        m.left |= static_cast<std::uint64_t>(_mm_movemask_pd(_mm_cmpgt_pd(lo, zero))) << i;
        m.right |= static_cast<std::uint64_t>(_mm_movemask_pd(_mm_cmplt_pd(hi, zero))) << i;
    }
    // As in signMasks, an odd count makes the last load cover an entry past the range, whose bits
    // must go.
    const std::uint64_t valid = n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
    m.left &= valid;
    m.right &= valid;
#else
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t k = from + i;
        const std::int64_t lo = p.value(static_cast<std::int64_t>(xLow[k]), static_cast<std::int64_t>(yLow[k]));
        const std::int64_t hi = p.value(static_cast<std::int64_t>(xHigh[k]), static_cast<std::int64_t>(yHigh[k]));
        m.left |= static_cast<std::uint64_t>(lo > 0) << i;
        m.right |= static_cast<std::uint64_t>(hi < 0) << i;
    }
#endif
    return m;
}

// The segs held by the boxes of `mask` (bit i: box from + i). Every box
// holds `full` segs but the last, which may hold fewer.
inline std::int64_t segsIn(const BoxArrays& b, std::uint64_t mask, std::size_t from, std::int64_t full) {
    // With boxes of 16, 16 and 5 segs and mask 101, this gives 32; the correction for the last box
    // takes off 16 - 5 = 11, leaving 21.
    std::int64_t n = popcount(mask) * full;
    // Needs at least one box, or the subtraction would wrap. tallyGroups makes no call for an
    // empty set.
    const std::size_t last = b.size() - 1;
    if (last >= from && last - from < 64 && ((mask >> (last - from)) & 1)) n -= full - b.count[last];
    return n;
}

}  // namespace

std::uint32_t curveKey(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    // For 16-bit coordinates the midpoint lies in -32768..32767, and the offset moves it to
    // 0..65535, the 16 bits that spread keeps. The key affects only how compact the groups are,
    // not the counts of a finished tally.
    const std::uint32_t cx = static_cast<std::uint32_t>((x1 + x2) / 2 + 32768);
    const std::uint32_t cy = static_cast<std::uint32_t>((y1 + y2) / 2 + 32768);
    return spread(cx) | (spread(cy) << 1);
}

// Small box i covers the segs from 16·i and large box j the small boxes from 16·j; tallyGroups
// finds members by this arithmetic alone. 300 segs give 19 small boxes, the last with 12 segs, and
// 2 large ones with 256 and 44.
void SegGroups::buildBoxes() {
    const std::size_t n = segs.size();
    small.clear();
    large.clear();
    std::int32_t lx0 = INT32_MAX, lx1 = INT32_MIN, ly0 = INT32_MAX, ly1 = INT32_MIN, ln = 0;
    for (std::size_t from = 0; from < n; from += kLeaf) {
        const std::size_t to = std::min(n, from + kLeaf);
        std::int32_t x0 = INT32_MAX, x1 = INT32_MIN, y0 = INT32_MAX, y1 = INT32_MIN;
        for (std::size_t k = from; k < to; ++k) {
            x0 = std::min({x0, segs.x1(k), segs.x2(k)});
            x1 = std::max({x1, segs.x1(k), segs.x2(k)});
            y0 = std::min({y0, segs.y1(k), segs.y2(k)});
            y1 = std::max({y1, segs.y1(k), segs.y2(k)});
        }
        small.add(x0, x1, y0, y1, static_cast<std::int32_t>(to - from));
        lx0 = std::min(lx0, x0);
        lx1 = std::max(lx1, x1);
        ly0 = std::min(ly0, y0);
        ly1 = std::max(ly1, y1);
        ln += static_cast<std::int32_t>(to - from);
        // Closes a large box after 16 small ones or at the end of the set, so just the last can be
        // short, as segsIn assumes.
        if (small.size() % kFan == 0 || to == n) {
            large.add(lx0, lx1, ly0, ly1, ln);
            lx0 = ly0 = INT32_MAX;
            lx1 = ly1 = INT32_MIN;
            ln = 0;
        }
    }
    // Padding comes last because it lengthens the coordinate arrays but not count; a box added
    // afterwards would land behind the spare entries, out of step with its count.
    small.pad();
    large.pad();
}

// Groups wholly on one side are counted first, from their boxes alone; the
// segs of groups the line passes through are classified after, where the
// splits are. What is known early (the balance, then the splits) lets a
// hopeless candidate be abandoned before most of its segs are looked at.
Tally tallyGroups(const Partition& p, const SegGroups& g, std::int64_t abandonAt) {
    Tally t;
    const std::int64_t n = static_cast<std::int64_t>(g.segs.size());
    auto hopeless = [&] {
        return abandonAt >= 0 && cannotBeat(n, t.right, t.left, t.split, abandonAt);
    };
    constexpr std::int64_t kLarge = static_cast<std::int64_t>(kLeaf * kFan);
    const std::size_t largeCount = g.large.size();
    const std::size_t words = (largeCount + 63) / 64;
    // Four words cover 256 large groups, or 65536 segs, without a heap allocation; larger sets use
    // the vector.
    std::uint64_t few[4];
    std::vector<std::uint64_t> many(words > 4 ? words : 0);
    std::uint64_t* crossedLarge = words > 4 ? many.data() : few;
    for (std::size_t w = 0; w < words; ++w) {
        const std::size_t from = w * 64;
        const BoxMasks m = boxMasks(p, g.large, from, std::min(largeCount, from + 64));
        t.left += segsIn(g.large, m.left, from, kLarge);
        t.right += segsIn(g.large, m.right, from, kLarge);
        const std::size_t to = std::min(largeCount, from + 64);
        const std::uint64_t valid = to - from >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << (to - from)) - 1;
        crossedLarge[w] = valid & ~(m.left | m.right);
    }
    // No splits are known yet, so balance alone decides. With 300 segs and 256 already left, the
    // best score is 256 · 44 = 11264, and an abandonAt of that or more ends the search here.
    if (hopeless()) {
        t.abandoned = true;
        return t;
    }
    for (std::size_t w = 0; w < words; ++w) {
        for (std::uint64_t bits = crossedLarge[w]; bits; bits &= bits - 1) {
            const std::size_t big = w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
            const std::size_t firstSmall = big * kFan;
            const std::size_t lastSmall = std::min(g.small.size(), firstSmall + kFan);
            const BoxMasks m = boxMasks(p, g.small, firstSmall, lastSmall);
            t.left += segsIn(g.small, m.left, firstSmall, static_cast<std::int64_t>(kLeaf));
            t.right += segsIn(g.small, m.right, firstSmall, static_cast<std::int64_t>(kLeaf));
            // At most 16 small groups are in range, so this shift needs no special case for 64.
            const std::uint64_t valid = (std::uint64_t{1} << (lastSmall - firstSmall)) - 1;
            for (std::uint64_t crossed = valid & ~(m.left | m.right); crossed; crossed &= crossed - 1) {
                const std::size_t sm = firstSmall + static_cast<std::size_t>(__builtin_ctzll(crossed));
                const std::size_t from = sm * kLeaf;
                // The stored count, not kLeaf, ends the span, as the last group may be short.
                tallySpan(p, g.segs, from, from + static_cast<std::size_t>(g.small.count[sm]), t);
                if (hopeless()) {
                    t.abandoned = true;
                    return t;
                }
            }
        }
    }
    return t;
}

// The seg at index skip is ignored; an index at or past the size skips nothing. An empty set
// yields true.
bool allRight(const Partition& p, const SegArrays& segs, std::size_t skip) {
    const std::size_t n = segs.size();
    for (std::size_t from = 0; from < n; from += kChunk) {
        const std::size_t to = std::min(n, from + kChunk);
        const SignMasks m = signMasks(p, segs, from, to);
        const std::uint64_t skipBit = skip >= from && skip < to ? std::uint64_t{1} << (skip - from) : 0;
        // The cheapest test goes first: a seg plainly on the left settles the answer without
        // visiting segs singly.
        if (m.left() & ~skipBit) return false;
        for (std::uint64_t col = m.colinear() & ~skipBit; col; col &= col - 1)
            if (segs.angle[from + static_cast<std::size_t>(__builtin_ctzll(col))] != p.angle) return false;
        // A straddler still passes if tolerance or rounding of the split point puts it on the
        // right; a real split fails.
        for (std::uint64_t st = m.straddle() & ~skipBit; st; st &= st - 1)
            if (straddlerSide(p, segs, from + static_cast<std::size_t>(__builtin_ctzll(st))) != kRight)
                return false;
    }
    return true;
}

}  // namespace korvex
