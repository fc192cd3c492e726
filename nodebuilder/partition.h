// The hot core of node building: which side of a partition line a seg lies
// on, and the score of a partition candidate over a set of segs. Segs are
// given as plain arrays of end-point coordinates so the loops stay compact.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace korvex {

enum Side : int { kRight = 0, kLeft = 1, kSplit = -1 };

// The segs of one set, in list order, as parallel arrays. The end points
// are integers kept as doubles, for the classification of segs two at a
// time: every line value A·x + B·y + C of map coordinates stays far below
// 2^53, so it is exact in a double. The arrays have two spare entries at the
// end.
struct SegArrays {
    std::vector<double> fx1, fy1, fx2, fy2;
    std::vector<std::int16_t> angle;
    std::size_t size() const { return angle.size(); }
    void resize(std::size_t n) {
        angle.resize(n);
        fx1.assign(n + 2, 0.0);
        fy1.assign(n + 2, 0.0);
        fx2.assign(n + 2, 0.0);
        fy2.assign(n + 2, 0.0);
    }
    void set(std::size_t k, std::int32_t sx1, std::int32_t sy1, std::int32_t sx2, std::int32_t sy2,
             std::int16_t a) {
        angle[k] = a;
        fx1[k] = sx1;
        fy1[k] = sy1;
        fx2[k] = sx2;
        fy2[k] = sy2;
    }
    std::int32_t x1(std::size_t k) const { return static_cast<std::int32_t>(fx1[k]); }
    std::int32_t y1(std::size_t k) const { return static_cast<std::int32_t>(fy1[k]); }
    std::int32_t x2(std::size_t k) const { return static_cast<std::int32_t>(fx2[k]); }
    std::int32_t y2(std::size_t k) const { return static_cast<std::int32_t>(fy2[k]); }
};

// A partition line through a seg's end points, with its line equation
// A·x + B·y + C (positive to the left of its direction) and the tolerance
// within which an end point counts as on the line when deciding a split.
struct Partition {
    std::int64_t A = 0, B = 0, C = 0, T = 0;
    std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::int16_t angle = 0;

    static Partition through(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                             std::int16_t angle) {
        Partition p;
        p.x1 = x1;
        p.y1 = y1;
        p.x2 = x2;
        p.y2 = y2;
        p.angle = angle;
        p.A = static_cast<std::int64_t>(y1) - y2;
        p.B = static_cast<std::int64_t>(x2) - x1;
        p.C = static_cast<std::int64_t>(x1) * y2 - static_cast<std::int64_t>(x2) * y1;
        p.T = static_cast<std::int64_t>(
            std::floor(std::sqrt(static_cast<double>(p.A * p.A + p.B * p.B)) / 1.4142135623730951 + 0.5));
        return p;
    }
    std::int64_t value(std::int64_t x, std::int64_t y) const { return A * x + B * y + C; }
};

// What the classification against a partition depends on. Two partitions
// through integer points on the same line in the same direction have
// equations that are multiples of one primitive equation a·x + b·y + c (by
// their g = gcd(A, B)); a line value is g times the primitive value m, an
// integer at every map point. So the signs of all values agree, the
// tolerance tests |value| >= T and the near test |value| <= 2T + 2 become
// |m| >= ceil(T / g) and |m| <= floor((2T + 2) / g), and a split point is
// the same quotient of exact integers. With those two bounds and the angle
// equal too, both partitions classify every seg alike: the same counts.
struct LineKey {
    std::int64_t a = 0, b = 0, c = 0;
    std::int64_t onLine = 0, near = 0;
    std::int16_t angle = 0;
    bool operator==(const LineKey&) const = default;

    static LineKey of(const Partition& p);
    std::uint64_t hash() const {
        std::uint64_t h = static_cast<std::uint64_t>(a) * 0x9E3779B97F4A7C15ull;
        for (std::int64_t v : {b, c, onLine, near, static_cast<std::int64_t>(angle)})
            h = (h ^ static_cast<std::uint64_t>(v)) * 0xFF51AFD7ED558CCDull;
        return h ^ (h >> 29);
    }
};

// The point where the partition meets the line of the seg (sx1, sy1)-(sx2, sy2),
// rounded half away from zero. False when the lines are parallel.
inline bool splitPoint(const Partition& p, std::int32_t sx1, std::int32_t sy1, std::int32_t sx2,
                       std::int32_t sy2, std::int32_t& x, std::int32_t& y) {
    const std::int64_t a = static_cast<std::int64_t>(sy1) - sy2;
    const std::int64_t b = static_cast<std::int64_t>(sx2) - sx1;
    const std::int64_t c = static_cast<std::int64_t>(sx1) * sy2 - static_cast<std::int64_t>(sx2) * sy1;
    const std::int64_t den = p.B * a - p.A * b;
    if (den == 0) return false;
    const double d = static_cast<double>(den);
    x = static_cast<std::int32_t>(std::round(static_cast<double>(p.C * b - p.B * c) / d));
    y = static_cast<std::int32_t>(std::round(static_cast<double>(p.A * c - p.C * a) / d));
    return true;
}

inline int sign(std::int64_t v) { return (v > 0) - (v < 0); }

// The side of a seg whose end points give the values a and b; only called
// when a and b have strictly opposite signs.
inline Side sideOfStraddler(const Partition& p, std::int64_t a, std::int64_t b, std::int32_t sx1,
                            std::int32_t sy1, std::int32_t sx2, std::int32_t sy2,
                            std::int16_t angle) {
    const int ta = a >= p.T ? 1 : (a <= -p.T ? -1 : 0);
    const int tb = b >= p.T ? 1 : (b <= -p.T ? -1 : 0);
    if (ta * tb < 0) {
        // A split whose point rounds onto an end of the seg would leave a
        // part of no length: the seg lies on the side of its other end.
        // Only an end within about 0.71 units of the line can be rounded
        // onto; anything farther than 2T + 2 (more than a unit) is not.
        const std::int64_t near = std::min(a < 0 ? -a : a, b < 0 ? -b : b);
        std::int32_t x, y;
        if (near <= 2 * p.T + 2 && splitPoint(p, sx1, sy1, sx2, sy2, x, y)) {
            if (x == sx1 && y == sy1) return b > 0 ? kLeft : kRight;
            if (x == sx2 && y == sy2) return a > 0 ? kLeft : kRight;
        }
        return kSplit;
    }
    const int s = ta != 0 ? ta : tb;
    if (s > 0) return kLeft;
    if (s < 0) return kRight;
    return angle == p.angle ? kRight : kLeft;
}

inline Side sideOf(const Partition& p, std::int32_t sx1, std::int32_t sy1, std::int32_t sx2,
                   std::int32_t sy2, std::int16_t angle) {
    const std::int64_t a = p.value(sx1, sy1);
    const std::int64_t b = p.value(sx2, sy2);
    if ((a > 0 && b < 0) || (a < 0 && b > 0))
        return sideOfStraddler(p, a, b, sx1, sy1, sx2, sy2, angle);
    const std::int64_t s = a != 0 ? a : b;
    if (s > 0) return kLeft;
    if (s < 0) return kRight;
    return angle == p.angle ? kRight : kLeft;
}

// Counts of a candidate over a set.
struct Tally {
    std::int64_t right = 0, left = 0, split = 0;
    bool abandoned = false;
};

inline std::int64_t partitionScore(std::int64_t right, std::int64_t left, std::int64_t split) {
    return left * right / (split * 17 / 3 + 1);
}

// Whether a candidate that has counted `right`, `left` and `split` of n
// segs can no longer score above `abandonAt` (>= 0): the most it can reach,
// product / d in integers, is at most abandonAt exactly when product is
// below (abandonAt + 1) · d, which spares the division.
inline bool cannotBeat(std::int64_t n, std::int64_t right, std::int64_t left, std::int64_t split,
                       std::int64_t abandonAt) {
    const std::int64_t m = n - split;  // the most segs that can still end up unsplit
    std::int64_t product;
    if (2 * right >= m)
        product = right * (m - right);
    else if (2 * left >= m)
        product = left * (m - left);
    else
        product = (m / 2) * (m - m / 2);
    return product < (abandonAt + 1) * (split * 17 / 3 + 1);
}

// Classifies every seg of the set against p. With abandonAt >= 0 the count
// stops (abandoned) as soon as the reachable score falls to abandonAt or
// below; the caller passes the score to beat.
Tally tallyPartition(const Partition& p, const SegArrays& segs, std::int64_t abandonAt);

// Boxes as parallel arrays (doubles, as the segs' end points, with two
// spare entries), each with the number of segs it holds.
struct BoxArrays {
    std::vector<double> minX, maxX, minY, maxY;
    std::vector<std::int32_t> count;
    std::size_t size() const { return count.size(); }
    void clear() {
        for (auto* v : {&minX, &maxX, &minY, &maxY}) v->clear();
        count.clear();
    }
    void add(std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1, std::int32_t n) {
        count.push_back(n);
        minX.push_back(x0);
        maxX.push_back(x1);
        minY.push_back(y0);
        maxY.push_back(y1);
    }
    void pad() {
        for (auto* v : {&minX, &maxX, &minY, &maxY}) v->resize(count.size() + 2, 0.0);
    }
};

// A set's segs grouped for the partition search: sorted along a space-
// filling curve into groups of 16, and those into groups of 16 groups, each
// with the box of its segs' end points. A group whose box lies wholly on one
// side of a candidate line is counted without looking at its segs.
struct SegGroups {
    SegArrays segs;   // the set's segs, in curve order
    BoxArrays small;  // per 16 segs
    BoxArrays large;  // per 16 small groups

    // Fills the boxes once segs holds the set's segs in curve order.
    void buildBoxes();
};

// A seg's place on the space-filling curve that orders segs for grouping:
// its midpoint's interleaved coordinate bits.
std::uint32_t curveKey(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

// The same counts as tallyPartition, from the groups.
Tally tallyGroups(const Partition& p, const SegGroups& groups, std::int64_t abandonAt);

// True when every seg of the set lies on the right of p.
bool allRight(const Partition& p, const SegArrays& segs, std::size_t skip);

}  // namespace korvex
