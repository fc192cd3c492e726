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

// A one-sided wall, ready for the crossing test.
struct Wall {
    std::int32_t x1, y1, x2, y2;
    std::int32_t minX, maxX, minY, maxY;
    std::int64_t A, B, C;
};

inline int sgn(std::int64_t v) { return (v > 0) - (v < 0); }

struct Point {
    std::int32_t x, y;
};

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
        Point sample[4];
    };
    struct Scratch {
        std::vector<std::uint32_t> seen;
        std::uint32_t stamp = 0;
    };
    void markPair(const TwoSided& i, const TwoSided& j, Scratch& scratch);
    bool lineOfSight(const TwoSided& i, const TwoSided& j, Scratch& scratch) const;
    bool clearPath(Point p, Point q, Scratch& scratch) const;

    const Level& level_;
    const RejectOptions& options_;
    std::int32_t s_;
    BitMatrix adjacent_, visible_, tested_;
    BlockGrid grid_;
    std::vector<std::uint32_t> blockStart_;  // per block, into blockWalls_
    std::vector<std::int32_t> blockWalls_;   // indexes into walls_
    std::vector<Wall> walls_;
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
    std::vector<std::int32_t> wallOf(lines.size(), -1);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LineDef& ld = lines[i];
        const Vertex a = verts[ld.start], b = verts[ld.end];
        if (ld.left == -1) {
            Wall w;
            w.x1 = a.x;
            w.y1 = a.y;
            w.x2 = b.x;
            w.y2 = b.y;
            w.minX = std::min(w.x1, w.x2);
            w.maxX = std::max(w.x1, w.x2);
            w.minY = std::min(w.y1, w.y2);
            w.maxY = std::max(w.y1, w.y2);
            w.A = static_cast<std::int64_t>(w.y1) - w.y2;
            w.B = static_cast<std::int64_t>(w.x2) - w.x1;
            w.C = static_cast<std::int64_t>(w.x1) * w.y2 - static_cast<std::int64_t>(w.x2) * w.y1;
            wallOf[i] = static_cast<std::int32_t>(walls_.size());
            walls_.push_back(w);
            continue;
        }
        TwoSided t;
        t.line = static_cast<std::int32_t>(i);
        t.sector[0] = level_.sideDefs[ld.right].sector;
        t.sector[1] = level_.sideDefs[ld.left].sector;
        for (int k = 0; k < 4; ++k)
            t.sample[k] = {a.x + k * (b.x - a.x) / 3, a.y + k * (b.y - a.y) / 3};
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
            if (line < static_cast<std::int32_t>(lines.size()) && wallOf[line] >= 0)
                blockWalls_.push_back(wallOf[line]);
        }
    }
    blockStart_[blocks] = static_cast<std::uint32_t>(blockWalls_.size());
    return true;
}

bool RejectBuilder::clearPath(Point p, Point q, Scratch& scratch) const {
    const std::int64_t A = static_cast<std::int64_t>(p.y) - q.y;
    const std::int64_t B = static_cast<std::int64_t>(q.x) - p.x;
    const std::int64_t C = static_cast<std::int64_t>(p.x) * q.y - static_cast<std::int64_t>(q.x) * p.y;
    const std::int32_t minX = std::min(p.x, q.x), maxX = std::max(p.x, q.x);
    const std::int32_t minY = std::min(p.y, q.y), maxY = std::max(p.y, q.y);
    if (++scratch.stamp == 0) {
        std::fill(scratch.seen.begin(), scratch.seen.end(), 0);
        scratch.stamp = 1;
    }
    const std::uint32_t stamp = scratch.stamp;
    return walkBlocks(grid_, p.x, p.y, q.x, q.y, [&](std::int32_t block) {
        for (std::uint32_t n = blockStart_[block]; n < blockStart_[block + 1]; ++n) {
            const std::int32_t k = blockWalls_[n];
            if (scratch.seen[k] == stamp) continue;  // same wall, same answer
            scratch.seen[k] = stamp;
            const Wall& w = walls_[k];
            // Two segments that cross properly overlap in both extents.
            if (w.maxX < minX || w.minX > maxX || w.maxY < minY || w.minY > maxY) continue;
            const int s1 = sgn(A * w.x1 + B * w.y1 + C);
            const int s2 = sgn(A * w.x2 + B * w.y2 + C);
            if (s1 * s2 >= 0) continue;
            const int t1 = sgn(w.A * p.x + w.B * p.y + w.C);
            const int t2 = sgn(w.A * q.x + w.B * q.y + w.C);
            if (t1 * t2 < 0) return false;  // blocked
        }
        return true;
    });
}

bool RejectBuilder::lineOfSight(const TwoSided& i, const TwoSided& j, Scratch& scratch) const {
    for (int k = 0; k < 4; ++k)
        for (int c = 0; c < 4; ++c)
            if (clearPath(i.sample[k], j.sample[c], scratch)) return true;
    return false;
}

void RejectBuilder::markPair(const TwoSided& i, const TwoSided& j, Scratch& scratch) {
    int known = -1;  // the pair's sight test, run at most once
    for (int si = 0; si < 2; ++si) {
        for (int sj = 0; sj < 2; ++sj) {
            const std::int32_t e = i.sector[si], f = j.sector[sj];
            if (e == f || adjacent_.get(e, f) || visible_.get(e, f)) continue;
            if (known < 0) known = lineOfSight(i, j, scratch) ? 1 : 0;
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
        Scratch scratch;
        scratch.seen.assign(walls_.size(), 0);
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
            for (std::size_t b = a + 1; b < n; ++b) markPair(twoSided_[a], twoSided_[b], scratch);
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
        for (std::int16_t side : {ld.right, ld.left}) {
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
        const bool badSide = ld.right < 0 || ld.right >= sides || ld.left < -1 || ld.left >= sides;
        if (badSide || ld.start < 0 || ld.start >= vertices || ld.end < 0 || ld.end >= vertices) {
            error = "LineDef " + std::to_string(i) + " refers to a missing " +
                    (badSide ? "SideDef" : "vertex");
            return false;
        }
        for (std::int16_t side : {ld.right, ld.left}) {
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
