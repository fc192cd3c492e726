#include "nodebuilder/reject.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cctype>
#include <climits>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "nodebuilder/blockmap.h"
#include "nodebuilder/reject_walk.h"

namespace korvex {

namespace {

// A square bit matrix, bit (r, c) at r * S + c, lowest bit first.
class BitMatrix {
public:
    explicit BitMatrix(std::int64_t s)
        : s_(s), words_(static_cast<std::size_t>((s * s + 31) / 32)) {}
    bool get(std::int64_t r, std::int64_t c) const {
        const std::int64_t k = r * s_ + c;
        return (words_[k >> 5].load(std::memory_order_relaxed) >> (k & 31)) & 1u;
    }
    void set(std::int64_t r, std::int64_t c) {
        const std::int64_t k = r * s_ + c;
        const std::uint32_t bit = 1u << (k & 31);
        if (!(words_[k >> 5].load(std::memory_order_relaxed) & bit))
            words_[k >> 5].fetch_or(bit, std::memory_order_relaxed);
    }
    std::uint32_t word(std::size_t w) const { return words_[w].load(std::memory_order_relaxed); }
    std::size_t wordCount() const { return words_.size(); }

private:
    std::int64_t s_;
    std::vector<std::atomic<std::uint32_t>> words_;
};

// A one-sided wall: its end points, its box and its line A·x + B·y + C, so a
// crossing test reads one record and multiplies only when the boxes overlap.
struct Wall {
    std::int32_t x1, y1, x2, y2;
    std::int32_t minX, maxX, minY, maxY;
    std::int64_t A, B, C;
    std::int32_t wall;  // its number among the walls

    Wall(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by, std::int32_t number)
        : x1(ax), y1(ay), x2(bx), y2(by), minX(std::min(ax, bx)), maxX(std::max(ax, bx)),
          minY(std::min(ay, by)), maxY(std::max(ay, by)), A(static_cast<std::int64_t>(ay) - by),
          B(static_cast<std::int64_t>(bx) - ax),
          C(static_cast<std::int64_t>(ax) * by - static_cast<std::int64_t>(bx) * ay), wall(number) {}
};

// The walls that blocked the latest sight lines from each sample point of
// one LineDef, most recent first: the next line from there is most often
// blocked by one of them too.
struct Hints {
    static constexpr int kKept = 8;
    std::int32_t wall[4][kKept];
    explicit Hints(std::int32_t none) { std::fill(&wall[0][0], &wall[0][0] + 4 * kKept, none); }
};

struct Point {
    std::int32_t x, y;
};

// A distinct sample point: in map units for the crossing tests, in the grid
// walk's scaled units, and its block's index (-1 off the grid).
struct Spot {
    ScaledPoint scaled;
    std::int64_t block;
};

// Strictly opposite signs. The values stay far below 2^53, so the product of
// the two as doubles is exact enough to have the exact product's sign, and
// one test is cheaper to foretell than four.
inline bool opposite(std::int64_t a, std::int64_t b) { return static_cast<double>(a) * static_cast<double>(b) < 0; }

// The sight line from p to q, and the crossing test of a wall against it:
// a wall blocks only when each of the two segments has the other's end
// points strictly on opposite sides of its line.
struct SightLine {
    std::int64_t A, B, C;
    std::int32_t minX, maxX, minY, maxY;
    std::int64_t px, py, qx, qy;

    SightLine(const ScaledPoint& p, const ScaledPoint& q)
        : A(static_cast<std::int64_t>(p.mapY) - q.mapY), B(static_cast<std::int64_t>(q.mapX) - p.mapX),
          C(static_cast<std::int64_t>(p.mapX) * q.mapY - static_cast<std::int64_t>(q.mapX) * p.mapY),
          minX(std::min(p.mapX, q.mapX)), maxX(std::max(p.mapX, q.mapX)), minY(std::min(p.mapY, q.mapY)),
          maxY(std::max(p.mapY, q.mapY)), px(p.mapX), py(p.mapY), qx(q.mapX), qy(q.mapY) {}

    bool crossedBy(const Wall& w) const {
        // Two segments that cross properly overlap in both extents.
        if (w.maxX < minX || w.minX > maxX || w.maxY < minY || w.minY > maxY) return false;
        if (!opposite(A * w.x1 + B * w.y1 + C, A * w.x2 + B * w.y2 + C)) return false;
        return opposite(w.A * px + w.B * py + w.C, w.A * qx + w.B * qy + w.C);
    }
};

class RejectBuilder {
public:
    RejectBuilder(const Level& level, const RejectOptions& options, std::int32_t sectors)
        : level_(level), options_(options), s_(sectors), visible_(sectors), tested_(sectors) {}

    bool prepare(std::string& error);
    void run();
    // The result: tested and never found visible.
    bool rejected(std::int64_t r, std::int64_t c) const {
        return tested_.get(r, c) && !visible_.get(r, c);
    }

private:
    struct TwoSided {
        std::int32_t sector[2];  // right, left
        std::int32_t point[4];   // its sample points' numbers among the spots
    };
    // What is known of the sight lines from one sample point of the LineDef
    // in hand to every sample point: 0 not walked yet, 1 clear, 2 blocked.
    // Sample points are shared by LineDefs that meet, so one line is walked
    // once for all the LineDef pairs it belongs to.
    struct Known {
        std::uint8_t* from[4];
    };
    void markPair(const TwoSided& i, const TwoSided& j, Hints& hints, const Known& known);
    bool lineOfSight(const TwoSided& i, const TwoSided& j, Hints& hints, const Known& known) const;
    std::int32_t blocker(const Spot& p, const Spot& q, std::int32_t* hints, std::int32_t toward) const;
    // Whether the walk from p to q visits a block that lists the wall.
    // rows describes that walk once planned is 1; planned is -1 until then,
    // 0 when it cannot.
    bool walkMeets(const Spot& p, const Spot& q, std::int32_t wall, RowWalk& rows, int& planned) const;
    void collectSpots();
    void collectWalls();

    const Level& level_;
    const RejectOptions& options_;
    std::int32_t s_;
    // Neighbours and sectors seen from each other are both visible here:
    // neither is ever tested again.
    BitMatrix visible_, tested_;
    BlockGrid grid_;
    std::vector<std::uint32_t> blockStart_;  // per block, into blockWalls_
    std::vector<Wall> blockWalls_;           // each block's walls, copied
    std::vector<Wall> walls_;                // per wall, and last the one that crosses nothing
    std::int32_t noWall_ = 0;
    std::vector<std::uint32_t> wallBlockStart_; // per wall, into wallBlocks_
    std::vector<std::int64_t> wallBlocks_;      // the blocks that list each wall
    std::vector<std::int32_t> wallBlockColumn_, wallBlockRow_;  // and their places
    std::vector<TwoSided> twoSided_;
    std::vector<std::int32_t> lineOf_;  // per two-sided LineDef, its LineDef number
    std::vector<Spot> spots_;
};

bool RejectBuilder::prepare(std::string& error) {
    const auto& bm = level_.blockmap;
    if (bm.size() < 4) {
        error = "no BLOCKMAP to build REJECT from";
        return false;
    }
    const std::int32_t columns = bm[2], rows = bm[3];
    if (columns < 0 || rows < 0 ||
        4 + static_cast<std::int64_t>(columns) * rows > static_cast<std::int64_t>(bm.size())) {
        error = "BLOCKMAP is damaged";
        return false;
    }
    grid_ = BlockGrid::make(bm[0], bm[1], columns, rows);
    collectSpots();
    collectWalls();
    return true;
}

// The two-sided LineDefs and their sample points. Points are numbered in the
// order LineDefs first use them, so LineDefs near in number read spots and
// known lines near in memory.
void RejectBuilder::collectSpots() {
    const auto& lines = level_.lineDefs;
    const auto& verts = level_.vertices;
    std::vector<Point> samples;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LineDef& ld = lines[i];
        if (ld.side2 == -1) continue;
        const Vertex a = verts[ld.start], b = verts[ld.end];
        TwoSided t;
        t.sector[0] = level_.sideDefs[ld.side1].sector;
        t.sector[1] = level_.sideDefs[ld.side2].sector;
        for (int k = 0; k < 4; ++k) samples.push_back({a.x + k * (b.x - a.x) / 3, a.y + k * (b.y - a.y) / 3});
        twoSided_.push_back(t);
        lineOf_.push_back(static_cast<std::int32_t>(i));
    }
    std::vector<std::pair<std::uint64_t, std::int32_t>> at;
    at.reserve(samples.size());
    for (std::size_t n = 0; n < samples.size(); ++n) {
        const std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(samples[n].x)) << 32) |
                                  static_cast<std::uint32_t>(samples[n].y);
        at.emplace_back(key, static_cast<std::int32_t>(n));
    }
    std::sort(at.begin(), at.end());
    std::vector<std::int32_t> firstUse(samples.size());
    for (std::size_t n = 0; n < at.size(); ++n)
        firstUse[static_cast<std::size_t>(at[n].second)] =
            n > 0 && at[n].first == at[n - 1].first ? firstUse[static_cast<std::size_t>(at[n - 1].second)]
                                                    : at[n].second;
    std::vector<std::int32_t> spotOf(samples.size(), -1);
    for (std::size_t n = 0; n < samples.size(); ++n) {
        std::int32_t& spot = spotOf[static_cast<std::size_t>(firstUse[n])];
        if (spot < 0) {
            spot = static_cast<std::int32_t>(spots_.size());
            const ScaledPoint sp = grid_.scaled(samples[n].x, samples[n].y);
            const bool onGrid = sp.x >= 0 && sp.y >= 0 && sp.column < grid_.columns && sp.row < grid_.rows;
            spots_.push_back({sp, onGrid ? sp.column + sp.row * grid_.columns : -1});
        }
        twoSided_[n / 4].point[n % 4] = spot;
    }
}

// Each block's one-sided walls, in list order; every wall gets a number the
// first time a block lists it. And the blocks of each wall.
void RejectBuilder::collectWalls() {
    const auto& bm = level_.blockmap;
    const auto& lines = level_.lineDefs;
    const auto& verts = level_.vertices;
    const std::int32_t columns = grid_.columns;
    const std::int64_t blocks = static_cast<std::int64_t>(columns) * grid_.rows;
    std::vector<std::int32_t> wallOf(lines.size(), -1);
    blockStart_.assign(static_cast<std::size_t>(blocks) + 1, 0);
    for (std::int64_t k = 0; k < blocks; ++k) {
        blockStart_[k] = static_cast<std::uint32_t>(blockWalls_.size());
        std::size_t at = static_cast<std::uint16_t>(bm[4 + k]) + std::size_t{1};
        for (; at < bm.size() && bm[at] != -1; ++at) {
            const std::int32_t line = static_cast<std::uint16_t>(bm[at]);
            if (line >= static_cast<std::int32_t>(lines.size()) || lines[line].side2 != -1) continue;
            const Vertex a = verts[lines[line].start], b = verts[lines[line].end];
            if (wallOf[line] < 0) {
                wallOf[line] = static_cast<std::int32_t>(walls_.size());
                walls_.emplace_back(a.x, a.y, b.x, b.y, wallOf[line]);
            }
            blockWalls_.push_back(walls_[static_cast<std::size_t>(wallOf[line])]);
        }
    }
    blockStart_[blocks] = static_cast<std::uint32_t>(blockWalls_.size());

    // A wall whose box is empty: no line's box overlaps it.
    noWall_ = static_cast<std::int32_t>(walls_.size());
    walls_.emplace_back(0, 0, 0, 0, noWall_);
    walls_.back().minX = walls_.back().minY = INT32_MAX;
    walls_.back().maxX = walls_.back().maxY = INT32_MIN;
    wallBlockStart_.assign(walls_.size() + 1, 0);
    for (const Wall& w : blockWalls_) ++wallBlockStart_[w.wall + 1];
    for (std::size_t w = 0; w < walls_.size(); ++w) wallBlockStart_[w + 1] += wallBlockStart_[w];
    wallBlocks_.resize(blockWalls_.size());
    std::vector<std::uint32_t> fill(wallBlockStart_.begin(), wallBlockStart_.end() - 1);
    for (std::int64_t k = 0; k < blocks; ++k)
        for (std::uint32_t n = blockStart_[k]; n < blockStart_[k + 1]; ++n)
            wallBlocks_[fill[blockWalls_[n].wall]++] = k;
    wallBlockColumn_.resize(wallBlocks_.size());
    wallBlockRow_.resize(wallBlocks_.size());
    for (std::size_t n = 0; n < wallBlocks_.size(); ++n) {
        wallBlockColumn_[n] = static_cast<std::int32_t>(wallBlocks_[n] % columns);
        wallBlockRow_[n] = static_cast<std::int32_t>(wallBlocks_[n] / columns);
    }
}

bool RejectBuilder::walkMeets(const Spot& p, const Spot& q, std::int32_t wall, RowWalk& rows, int& planned) const {
    const std::uint32_t firstBlock = wallBlockStart_[wall], lastBlock = wallBlockStart_[wall + 1];
    // The walk begins in p's block when that lies on the grid.
    if (p.block >= 0) {
        for (std::uint32_t n = firstBlock; n < lastBlock; ++n)
            if (wallBlocks_[n] == p.block) return true;
    }
    if (planned < 0) planned = rows.plan(grid_, p.scaled, q.scaled) ? 1 : 0;
    if (planned) {
        for (std::uint32_t n = firstBlock; n < lastBlock; ++n)
            if (rows.visits(wallBlockColumn_[n], wallBlockRow_[n])) return true;
        return false;
    }
    const std::int64_t* first = wallBlocks_.data() + firstBlock;
    const std::int64_t* last = wallBlocks_.data() + lastBlock;
    bool met = false;
    walkRuns(grid_, p.scaled, q.scaled, [&](std::int64_t from, std::int64_t step, std::int64_t n) {
        for (const std::int64_t* b = first; b != last; ++b) {
            const std::int64_t d = *b - from;
            if (step == 1 || step == -1) {
                met = d * step >= 0 && d * step < n;
            } else {
                met = step == 0 ? d == 0 : d % step == 0 && d / step >= 0 && d / step < n;
            }
            if (met) return false;
        }
        return true;
    });
    return met;
}

// Which wall, if any, blocks the sight line from p to q: the first wall the
// walk meets that crosses it, or one already known to cross and to lie in a
// block the walk visits (that one blocks as the walk would find); -1 for a
// clear line. The walls tried first are the one that blocked the latest line
// from p, the one that blocked the line from a neighbouring sample point
// toward q, then p's other recent blockers; the blocker found becomes p's
// latest hint.
std::int32_t RejectBuilder::blocker(const Spot& p, const Spot& q, std::int32_t* hints, std::int32_t toward) const {
    const SightLine sight(p.scaled, q.scaled);
    RowWalk rows;
    int planned = -1;
    auto blocks = [&](std::int32_t wall) {
        return sight.crossedBy(walls_[static_cast<std::size_t>(wall)]) && walkMeets(p, q, wall, rows, planned);
    };
    auto remember = [&](std::int32_t wall, int from) {
        for (int m = from; m > 0; --m) hints[m] = hints[m - 1];
        hints[0] = wall;
        return wall;
    };
    // Unset hints name the wall that crosses nothing, so every try is the
    // same few steps.
    if (blocks(hints[0])) return hints[0];
    if (toward != hints[0] && blocks(toward)) {
        int known = Hints::kKept - 1;  // where toward stands among the hints
        for (int h = 1; h < Hints::kKept; ++h) known = hints[h] == toward ? h : known;
        return remember(toward, known);
    }
    for (int h = 1; h < Hints::kKept; ++h) {
        if (blocks(hints[h])) return remember(hints[h], h);
    }
    const Wall* walls = blockWalls_.data();
    const std::uint32_t* start = blockStart_.data();
    std::int32_t found = -1;
    walkScaled(grid_, p.scaled, q.scaled, [&](std::int32_t block) {
        for (std::uint32_t n = start[block], end = start[block + 1]; n < end; ++n) {
            if (sight.crossedBy(walls[n])) {
                found = walls[n].wall;
                return false;
            }
        }
        return true;
    });
    return found < 0 ? -1 : remember(found, Hints::kKept - 1);
}

bool RejectBuilder::lineOfSight(const TwoSided& i, const TwoSided& j, Hints& hints, const Known& known) const {
    // What is known of the sixteen lines, bit k·4 + c for i's k-th and j's
    // c-th sample point, gathered first so the lines walked are taken one
    // after another without a test for each of the others.
    unsigned unknown = 0, clear = 0;
    for (int k = 0; k < 4; ++k) {
        for (int c = 0; c < 4; ++c) {
            const unsigned walked = known.from[k][j.point[c]];
            unknown |= static_cast<unsigned>(walked == 0) << (k * 4 + c);
            clear |= static_cast<unsigned>(walked == 1) << (k * 4 + c);
        }
    }
    if (clear) return true;
    std::int32_t toward[4] = {noWall_, noWall_, noWall_, noWall_};  // per sample point of j, its latest blocker
    while (unknown) {
        const int bit = std::countr_zero(unknown);
        unknown &= unknown - 1;
        const int k = bit >> 2, c = bit & 3;
        toward[c] = blocker(spots_[static_cast<std::size_t>(i.point[k])], spots_[static_cast<std::size_t>(j.point[c])],
                            hints.wall[k], toward[c]);
        known.from[k][j.point[c]] = toward[c] < 0 ? 1 : 2;
        if (toward[c] < 0) return true;
    }
    return false;
}

void RejectBuilder::markPair(const TwoSided& i, const TwoSided& j, Hints& hints, const Known& walked) {
    // The sector pairs still in question, bit si·2 + sj; the pair's sight
    // test runs only when there is one.
    unsigned open = 0;
    for (int si = 0; si < 2; ++si)
        for (int sj = 0; sj < 2; ++sj) {
            const std::int32_t e = i.sector[si], f = j.sector[sj];
            open |= static_cast<unsigned>(e != f && !visible_.get(e, f)) << (si * 2 + sj);
        }
    if (!open) return;
    BitMatrix& result = lineOfSight(i, j, hints, walked) ? visible_ : tested_;
    for (; open; open &= open - 1) {
        const int bit = std::countr_zero(open);
        const std::int32_t e = i.sector[bit >> 1], f = j.sector[bit & 1];
        result.set(e, f);
        result.set(f, e);
    }
}

// Sector pairs only ever move from unknown to not visible to visible, and a
// pair's final state does not depend on the order the LineDef pairs are
// taken in; so the LineDef pairs can be shared out among threads.
void RejectBuilder::run() {
    for (const TwoSided& t : twoSided_) {
        visible_.set(t.sector[0], t.sector[1]);
        visible_.set(t.sector[1], t.sector[0]);
    }
    const std::size_t n = twoSided_.size();
    const std::int32_t lineCount = static_cast<std::int32_t>(level_.lineDefs.size());
    std::atomic<std::size_t> next{0};
    std::mutex printLock;
    std::size_t printed = 0;
    // Each thread takes a run of LineDefs at a time; LineDefs that meet are
    // mostly near in number, so their shared sample points fall in one run.
    // A run's rows take at most about 4 MB.
    const std::size_t points = spots_.size();
    const std::size_t kRun = std::clamp<std::size_t>((std::size_t{4} << 20) / (4 * points + 1), 4, 64);
    auto work = [&] {
        std::vector<std::int32_t> rowOf(points, -1);
        std::vector<std::uint8_t> rows;
        std::vector<std::int32_t> used;
        for (;;) {
            const std::size_t first = next.fetch_add(kRun, std::memory_order_relaxed);
            if (first >= n) return;
            const std::size_t last = std::min(n, first + kRun);
            if (options_.progress) {
                std::lock_guard<std::mutex> hold(printLock);
                for (; printed < last; ++printed) {
                    char text[32];
                    std::snprintf(text, sizeof text, "%04d\b\b\b\b", lineCount - lineOf_[printed]);
                    options_.progress(text);
                }
            }
            for (std::int32_t point : used) rowOf[static_cast<std::size_t>(point)] = -1;
            used.clear();
            for (std::size_t a = first; a < last; ++a)
                for (std::int32_t point : twoSided_[a].point)
                    if (rowOf[static_cast<std::size_t>(point)] < 0) {
                        rowOf[static_cast<std::size_t>(point)] = static_cast<std::int32_t>(used.size());
                        used.push_back(point);
                    }
            rows.assign(used.size() * points, 0);
            for (std::size_t a = first; a < last; ++a) {
                Known known;
                for (int k = 0; k < 4; ++k)
                    known.from[k] =
                        rows.data() + static_cast<std::size_t>(rowOf[static_cast<std::size_t>(twoSided_[a].point[k])]) * points;
                Hints hints(noWall_);
                for (std::size_t b = a + 1; b < n; ++b) markPair(twoSided_[a], twoSided_[b], hints, known);
            }
        }
    };
    const int extra = std::clamp(options_.threads, 1, 8) - 1;
    std::vector<std::thread> pool;
    for (int i = 0; i < extra; ++i) pool.emplace_back(work);
    work();
    for (auto& th : pool) th.join();
}

// Reads an optionally signed decimal number as "%d" would, clamping values
// too large for an int (they lie outside every sector range anyway).
bool readNumber(const std::string& s, std::size_t& at, long long& value) {
    std::size_t k = at;
    while (k < s.size() && std::isspace(static_cast<unsigned char>(s[k]))) ++k;
    bool negative = false;
    if (k < s.size() && (s[k] == '-' || s[k] == '+')) negative = s[k++] == '-';
    if (k >= s.size() || !std::isdigit(static_cast<unsigned char>(s[k]))) return false;
    long long v = 0;
    for (; k < s.size() && std::isdigit(static_cast<unsigned char>(s[k])); ++k)
        v = std::min<long long>(v * 10 + (s[k] - '0'), static_cast<long long>(INT_MAX) + 1);
    value = negative ? -v : v;
    at = k;
    return true;
}

void setBit(std::vector<std::uint8_t>& bytes, std::int64_t s, std::int64_t r, std::int64_t c) {
    const std::int64_t k = r * s + c;
    bytes[static_cast<std::size_t>(k >> 3)] |= static_cast<std::uint8_t>(1u << (k & 7));
}

void applyExceptions(const std::string& list, std::int64_t s, std::vector<std::uint8_t>& bytes) {
    std::size_t from = 0;
    while (from <= list.size()) {
        std::size_t to = list.find(',', from);
        if (to == std::string::npos) to = list.size();
        const std::string item = list.substr(from, to - from);
        std::size_t at = 0;
        long long s1 = 0, s2 = 0;
        if (!readNumber(item, at, s1)) return;
        if (at < item.size() && item[at] == '-' && (++at, readNumber(item, at, s2))) {
            if (s1 >= 0 && s1 < s && s2 >= 0 && s2 < s) setBit(bytes, s, s1, s2);
        } else if (s1 >= 0 && s1 < s) {
            for (std::int64_t i = 0; i < s; ++i) {
                if (i == s1) continue;
                setBit(bytes, s, s1, i);
                setBit(bytes, s, i, s1);
            }
        }
        from = to + 1;
    }
}

}  // namespace

int rejectSectorCount(const Level& level) {
    int highest = -1;
    for (const LineDef& ld : level.lineDefs) {
        for (std::int16_t side : {ld.side1, ld.side2}) {
            if (side < 0 || side >= static_cast<int>(level.sideDefs.size())) continue;
            highest = std::max<int>(highest, level.sideDefs[side].sector);
        }
    }
    return highest + 1;
}

bool buildReject(Level& level, const RejectOptions& options, std::string& error) {
    const auto& lines = level.lineDefs;
    const int sides = static_cast<int>(level.sideDefs.size());
    const int vertices = static_cast<int>(level.vertices.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LineDef& ld = lines[i];
        const bool badSide = ld.side1 < 0 || ld.side1 >= sides || ld.side2 < -1 || ld.side2 >= sides;
        if (badSide || ld.start < 0 || ld.start >= vertices || ld.end < 0 || ld.end >= vertices) {
            error = "LineDef " + std::to_string(i) + " refers to a missing " +
                    (badSide ? "SideDef" : "vertex");
            return false;
        }
        for (std::int16_t side : {ld.side1, ld.side2}) {
            if (side >= 0 && level.sideDefs[side].sector < 0) {
                error = "SideDef " + std::to_string(side) + " refers to a missing sector";
                return false;
            }
        }
    }
    const std::int64_t s = rejectSectorCount(level);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>((s * s + 7) / 8), 0);
    if (!options.zeroFill && s > 0) {
        RejectBuilder builder(level, options, static_cast<std::int32_t>(s));
        if (!builder.prepare(error)) return false;
        builder.run();
        for (std::int64_t r = 0; r < s; ++r)
            for (std::int64_t c = 0; c < s; ++c)
                if (builder.rejected(r, c)) setBit(bytes, s, r, c);
    }
    applyExceptions(options.exceptions, s, bytes);
    level.reject = std::move(bytes);
    return true;
}

}  // namespace korvex
