#include "nodebuilder/reject.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "nodebuilder/blockmap.h"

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

// A one-sided wall as listed in a block: its end points. Each block holds
// copies of its walls, so a walk reads one block's walls from one place.
struct BlockWall {
    std::int32_t x1, y1, x2, y2;
};

struct Point {
    std::int32_t x, y;
};

// A sight-line end: the map point (for the crossing tests) and the same
// point in the grid walk's scaled units.
struct Sample {
    Point map;
    ScaledPoint scaled;
};

inline bool opposite(std::int64_t a, std::int64_t b) { return (a > 0 && b < 0) || (a < 0 && b > 0); }

class RejectBuilder {
public:
    RejectBuilder(const Level& level, const RejectOptions& options, std::int32_t sectors)
        : level_(level), options_(options), s_(sectors), adjacent_(sectors), visible_(sectors),
          tested_(sectors) {}

    bool prepare(std::string& error);
    void run();
    // The result: tested and never found visible.
    bool rejected(std::int64_t r, std::int64_t c) const {
        return tested_.get(r, c) && !visible_.get(r, c);
    }

private:
    struct TwoSided {
        std::int32_t line;
        std::int32_t sector[2];  // right, left
        Sample sample[4];
    };
    void markPair(const TwoSided& i, const TwoSided& j);
    bool lineOfSight(const TwoSided& i, const TwoSided& j) const;
    bool clearPath(const Sample& p, const Sample& q) const;

    const Level& level_;
    const RejectOptions& options_;
    std::int32_t s_;
    BitMatrix adjacent_, visible_, tested_;
    BlockGrid grid_;
    std::vector<std::uint32_t> blockStart_;  // per block, into blockWalls_
    std::vector<BlockWall> blockWalls_;
    std::vector<TwoSided> twoSided_;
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

    const auto& lines = level_.lineDefs;
    const auto& verts = level_.vertices;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LineDef& ld = lines[i];
        if (ld.side2 == -1) continue;
        const Vertex a = verts[ld.start], b = verts[ld.end];
        TwoSided t;
        t.line = static_cast<std::int32_t>(i);
        t.sector[0] = level_.sideDefs[ld.side1].sector;
        t.sector[1] = level_.sideDefs[ld.side2].sector;
        for (int k = 0; k < 4; ++k) {
            const Point p{a.x + k * (b.x - a.x) / 3, a.y + k * (b.y - a.y) / 3};
            t.sample[k] = {p, grid_.scaled(p.x, p.y)};
        }
        twoSided_.push_back(t);
    }

    // Each block's one-sided walls, in list order.
    const std::int64_t blocks = static_cast<std::int64_t>(columns) * rows;
    blockStart_.assign(static_cast<std::size_t>(blocks) + 1, 0);
    for (std::int64_t k = 0; k < blocks; ++k) {
        blockStart_[k] = static_cast<std::uint32_t>(blockWalls_.size());
        std::size_t at = static_cast<std::uint16_t>(bm[4 + k]) + std::size_t{1};
        for (; at < bm.size() && bm[at] != -1; ++at) {
            const std::int32_t line = static_cast<std::uint16_t>(bm[at]);
            if (line >= static_cast<std::int32_t>(lines.size()) || lines[line].side2 != -1) continue;
            const Vertex a = verts[lines[line].start], b = verts[lines[line].end];
            blockWalls_.push_back({a.x, a.y, b.x, b.y});
        }
    }
    blockStart_[blocks] = static_cast<std::uint32_t>(blockWalls_.size());
    return true;
}

// Whether the sight line from p to q passes no one-sided wall listed in the
// blocks its walk visits. A wall blocks only when each of the two segments
// has the other's end points strictly on opposite sides of its line.
bool RejectBuilder::clearPath(const Sample& p, const Sample& q) const {
    const std::int64_t A = static_cast<std::int64_t>(p.map.y) - q.map.y;
    const std::int64_t B = static_cast<std::int64_t>(q.map.x) - p.map.x;
    const std::int64_t C = static_cast<std::int64_t>(p.map.x) * q.map.y -
                           static_cast<std::int64_t>(q.map.x) * p.map.y;
    const std::int32_t minX = std::min(p.map.x, q.map.x), maxX = std::max(p.map.x, q.map.x);
    const std::int32_t minY = std::min(p.map.y, q.map.y), maxY = std::max(p.map.y, q.map.y);
    const std::int64_t px = p.map.x, py = p.map.y, qx = q.map.x, qy = q.map.y;
    const BlockWall* walls = blockWalls_.data();
    const std::uint32_t* start = blockStart_.data();
    return walkScaled(grid_, p.scaled, q.scaled, [&](std::int32_t block) {
        for (std::uint32_t n = start[block], end = start[block + 1]; n < end; ++n) {
            const BlockWall w = walls[n];
            // Two segments that cross properly overlap in both extents.
            if (std::max(w.x1, w.x2) < minX || std::min(w.x1, w.x2) > maxX ||
                std::max(w.y1, w.y2) < minY || std::min(w.y1, w.y2) > maxY)
                continue;
            if (!opposite(A * w.x1 + B * w.y1 + C, A * w.x2 + B * w.y2 + C)) continue;
            const std::int64_t wA = static_cast<std::int64_t>(w.y1) - w.y2;
            const std::int64_t wB = static_cast<std::int64_t>(w.x2) - w.x1;
            const std::int64_t wC = static_cast<std::int64_t>(w.x1) * w.y2 - static_cast<std::int64_t>(w.x2) * w.y1;
            if (opposite(wA * px + wB * py + wC, wA * qx + wB * qy + wC)) return false;  // blocked
        }
        return true;
    });
}

bool RejectBuilder::lineOfSight(const TwoSided& i, const TwoSided& j) const {
    for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 4; ++c)
            if (clearPath(i.sample[k], j.sample[c])) return true;
    return false;
}

void RejectBuilder::markPair(const TwoSided& i, const TwoSided& j) {
    int known = -1;  // the pair's sight test, run at most once
    for (int si = 0; si < 2; ++si) {
        for (int sj = 0; sj < 2; ++sj) {
            const std::int32_t e = i.sector[si], f = j.sector[sj];
            if (e == f || adjacent_.get(e, f) || visible_.get(e, f)) continue;
            if (known < 0) known = lineOfSight(i, j) ? 1 : 0;
            if (known) {
                visible_.set(e, f);
                visible_.set(f, e);
            } else {
                tested_.set(e, f);
                tested_.set(f, e);
            }
        }
    }
}

// Sector pairs only ever move from unknown to not visible to visible, and a
// pair's final state does not depend on the order the LineDef pairs are
// taken in; so the LineDef pairs can be shared out among threads.
void RejectBuilder::run() {
    for (const TwoSided& t : twoSided_) {
        adjacent_.set(t.sector[0], t.sector[1]);
        adjacent_.set(t.sector[1], t.sector[0]);
    }
    const std::size_t n = twoSided_.size();
    const std::int32_t lineCount = static_cast<std::int32_t>(level_.lineDefs.size());
    std::atomic<std::size_t> next{0};
    std::mutex printLock;
    std::size_t printed = 0;
    auto work = [&] {
        for (;;) {
            const std::size_t a = next.fetch_add(1, std::memory_order_relaxed);
            if (a >= n) return;
            if (options_.progress) {
                std::lock_guard<std::mutex> hold(printLock);
                for (; printed <= a; ++printed) {
                    char text[32];
                    std::snprintf(text, sizeof text, "%04d\b\b\b\b",
                                  lineCount - twoSided_[printed].line);
                    options_.progress(text);
                }
            }
            for (std::size_t b = a + 1; b < n; ++b) markPair(twoSided_[a], twoSided_[b]);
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
