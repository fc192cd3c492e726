/*
 * Builds the BSP tree of one level: LineDefs become segs, sets of segs are divided by partition
 * lines, and the result replaces the level's vertices, segs, subsectors and nodes. buildNodes
 * hands the work to a Builder, whose run first turns the LineDefs into one root set, then divides
 * sets from an explicit stack, then numbers the finished tree in a second walk. Sets, segs and
 * vertices refer to one another by index into vectors that grow during division, so an index stays
 * good where a reference may not. The level is written at the very end, after the size checks.
 */
#include "nodebuilder/nodes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>
#include <utility>
#include <vector>

#include "nodebuilder/partition.h"

namespace korvex {

// The factor is 32768 / pi, so a half turn is 32768 units. The half added away from zero makes the
// truncating cast round to nearest: due south gives -16384 - 0.5, cut back to -16384. Due west is
// answered directly as -32768.
std::int16_t segAngle(int x1, int y1, int x2, int y2) {
    const int dx = x2 - x1, dy = y2 - y1;
    if (dy == 0 && dx < 0) return static_cast<std::int16_t>(-32768);
    double a = std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * 10430.37835047045337;
    if (dy > 0)
        a += 0.5;
    else if (dy < 0)
        a -= 0.5;
    // Going through uint16 wraps a value that rounds up to 32768, just short of due west, to
    // -32768. For (-30000, 1) the sum is about 32768.15.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::int32_t>(a)));
}

namespace {

// Sets at least this large search their partition on more than one thread.
constexpr std::size_t kParallelSetSize = 1500;
// Sets at least this large are searched through seg groups.
constexpr std::size_t kGroupedSetSize = 64;

// A seg at work. Vertex numbers are 32 bits wide here so that splitting can run past the lump's
// range and be caught by the check at the end of run; the other fields already have their lump
// width.
struct SegRec {
    std::int32_t start, end;
    std::int16_t angle, lineDef, side, offset;
};

// One set of segs: a subsector when it has no children.
struct SegSet {
    std::vector<std::int32_t> segs;   // seg ids in list order (kept for subsectors)
    std::vector<std::int32_t> curve;  // the same ids along a space-filling curve
    BoundingBox box{};
    std::int32_t right = -1, left = -1;
    std::int32_t px = 0, py = 0, pdx = 0, pdy = 0;  // the partition line, as chosen
    bool leaf() const { return right < 0; }
};

// Holds the working state of a single build. run appends to vx_, vy_, segs_ and sets_ without
// clearing them, so an object serves one run. The scratch members are refilled for each set, and
// a_ carries a set's coordinates from convex to divide.
class Builder {
public:
    // The options are kept by reference and must outlive the Builder.
    Builder(const NodeOptions& options) : options_(options) {}

    bool run(Level& level, std::string& error);

private:
    void progress(std::string_view text) const {
        if (options_.progress) options_.progress(text);
    }
    void gather(const std::vector<std::int32_t>& ids, SegArrays& out) const;
    Partition partitionOf(const SegArrays& a, std::size_t k) const {
        return Partition::through(a.x1(k), a.y1(k), a.x2(k), a.y2(k), a.angle[k]);
    }
    // The position in the set of the chosen partition seg, or -1.
    std::int64_t choosePartition(const std::vector<std::int32_t>& ids, const SegArrays& a,
                                 const std::vector<std::int32_t>& curve);
    // Reads the partitions from parts_, which must run parallel to candidates. A null groups means
    // counting over a directly.
    std::int64_t searchParallel(const SegArrays& a, const SegGroups* groups,
                                const std::vector<std::uint32_t>& candidates, std::int64_t best,
                                std::int64_t bestPos);
    // Whether the set is convex; leaves its segs gathered in a_.
    bool convex(const std::vector<std::int32_t>& ids);
    // Chooses the set's partition and divides it; false when it stays whole.
    // `gathered`: a_ already holds the set's segs.
    bool divide(std::int32_t setId, bool gathered);
    // Cuts seg id in two: id becomes the right part, and the id of the new left part is returned.
    std::int32_t splitSeg(const Partition& p, std::int32_t id);
    BoundingBox bounds(const std::vector<std::int32_t>& ids) const;

    const NodeOptions& options_;
    // The vertices the LineDefs index come first under their old numbers; split vertices are
    // appended after them.
    std::vector<std::int32_t> vx_, vy_;
    std::vector<SegRec> segs_;
    // The root is set 0. A divided set's children are appended as a pair, right then left.
    std::vector<SegSet> sets_;
    // Per LineDef, the number of the last search that met it. Raising stamp_ makes all the entries
    // stale at once, so nothing has to be cleared between sets.
    std::vector<std::uint32_t> lineStamp_;
    std::uint32_t stamp_ = 0;
    std::string marks_;
    // The lines of a set's candidates so far, as the numbers of the kept
    // candidates whose partitions (parts_) have them.
    class LineSet {
    public:
        void start(std::size_t count) {
            // A power of two lets the mask stand in for a modulo, and at least twice the count
            // leaves half the slots empty, so a probe always reaches an empty one. For 20
            // candidates the size goes 16, 32, 64.
            std::size_t size = 16;
            while (size < 2 * count) size *= 2;
            slots_.assign(size, -1);
        }
        // False when a kept candidate has the line already; otherwise the
        // line is noted for candidate `kept`.
        bool insert(const LineKey& key, const std::vector<Partition>& parts, std::int32_t kept) {
            // Linear probing. A slot holds a candidate number, and its key is worked out again
            // from parts; after a true result the caller must therefore store the partition at
            // parts[kept] before the next insert.
            const std::size_t mask = slots_.size() - 1;
            for (std::size_t at = key.hash() & mask;; at = (at + 1) & mask) {
                if (slots_[at] < 0) {
                    slots_[at] = kept;
                    return true;
                }
                if (LineKey::of(parts[static_cast<std::size_t>(slots_[at])]) == key) return false;
            }
        }

    private:
        std::vector<std::int32_t> slots_;
    };
    LineSet lines_;
    // Scratch reused from set to set.
    SegArrays a_;
    SegGroups groups_;
    // Positions in the set's list, not seg ids, in rising order.
    std::vector<std::uint32_t> candidates_;
    std::vector<Partition> parts_;  // the candidates' partitions
    std::vector<std::int8_t> sideOf_;     // per seg id, while a set is divided
    std::vector<std::int32_t> leftPart_;  // per split seg id: its left part's id
};

// Entry i of out belongs to ids[i], so a position found in the arrays is also a position in the
// list it was gathered from.
void Builder::gather(const std::vector<std::int32_t>& ids, SegArrays& out) const {
    out.resize(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        const SegRec& s = segs_[ids[i]];
        out.set(i, vx_[s.start], vy_[s.start], vx_[s.end], vy_[s.end], s.angle);
    }
}

// The turning bar: "\\\b" at even positions, "/\b" at odd ones.
std::string_view turningBar(std::size_t from, std::size_t count) {
    // Built once and then shared; each step is two characters, so the string has 4096. substr cuts
    // off what lies past the end, so from % 2 + count must stay within 2048; the caller asks for
    // at most 2000.
    static const std::string bar = [] {
        std::string s;
        for (int k = 0; k < 2048; ++k) s += (k % 2 == 0) ? "\\\b" : "/\b";
        return s;
    }();
    return std::string_view(bar).substr(2 * (from % 2), 2 * count);
}

// Takes one candidate per LineDef, drops those on a line already taken, counts the set against
// each remaining one and keeps the best score. Returns -1 when no candidate divides the set, which
// makes the set a subsector.
std::int64_t Builder::choosePartition(const std::vector<std::int32_t>& ids, const SegArrays& a,
                                      const std::vector<std::int32_t>& curve) {
    const std::size_t n = ids.size();
    // Raised before use: the stamps start at 0, and a search numbered 0 would take every LineDef
    // as already seen.
    ++stamp_;
    std::vector<std::uint32_t>& candidates = candidates_;
    candidates.clear();
    if (options_.progress) {
        // One bar step per seg, sent before the search, so the output does not depend on how many
        // candidates are skipped or on the threads. 4500 segs give calls of 2000, 2000 and 500
        // steps.
        for (std::size_t k = 0; k < n; k += 2000) progress(turningBar(k, std::min<std::size_t>(2000, n - k)));
    }
    for (std::size_t k = 0; k < n; ++k) {
        const std::uint16_t line = static_cast<std::uint16_t>(segs_[ids[k]].lineDef);
        // The first seg of a LineDef in list order stands for all its segs in the set, the other
        // side and split parts included.
        if (lineStamp_[line] == stamp_) continue;
        lineStamp_[line] = stamp_;
        candidates.push_back(static_cast<std::uint32_t>(k));
    }
    // A candidate on the line of an earlier one, in its direction, would
    // count exactly as that one did; as the later of equal scores it cannot
    // win, so it need not be counted.
    lines_.start(candidates.size());
    std::vector<Partition>& parts = parts_;
    parts.clear();
    std::size_t kept = 0;
    for (std::uint32_t k : candidates) {
        const Partition p = partitionOf(a, k);
        if (!lines_.insert(LineKey::of(p), parts, static_cast<std::int32_t>(kept))) continue;
        // Compacts in place. kept cannot pass the entry being read, so no unread candidate is
        // overwritten, and candidates[c] and parts[c] keep describing the same candidate.
        candidates[kept++] = k;
        parts.push_back(p);
    }
    candidates.resize(kept);

    SegGroups& groups = groups_;
    const bool grouped = n >= kGroupedSetSize;
    if (grouped) {
        // The groups hold the set's segs in curve order. That serves the counting alone; the
        // positions compared below still refer to ids. The boxes are built from these segs, so
        // gather has to come first.
        gather(curve, groups.segs);
        groups.buildBoxes();
    }

    // The winner is the highest score and, of equal scores, the earliest
    // candidate in the list; a candidate is abandoned once it can no longer
    // be that.
    std::int64_t best = -1, bestPos = -1;
    auto count = [&](std::size_t c) {
        const std::uint32_t k = candidates[c];
        const Partition& p = parts[c];
        // The score a candidate must exceed to win. With a best of 60 at position 12, position 20
        // has to beat 60, while position 5 wins a tie and so has to beat 59.
        const std::int64_t abandonAt = best < 0 ? -1 : (k < bestPos ? best - 1 : best);
        const Tally t = grouped ? tallyGroups(p, groups, abandonAt) : tallyPartition(p, a, abandonAt);
        // With all n segs on the right the left child would be empty and the set would come back
        // undivided, so such a line is no candidate. A score of 0 still counts, since best starts
        // at -1.
        if (t.abandoned || t.right == static_cast<std::int64_t>(n)) return;
        const std::int64_t score = partitionScore(t.right, t.left, t.split);
        if (score > best || (score == best && k < bestPos)) {
            best = score;
            bestPos = k;
        }
    };
    if (options_.threads > 1 && n >= kParallelSetSize && candidates.size() > 1)
        return searchParallel(a, grouped ? &groups : nullptr, candidates, best, bestPos);
    for (std::size_t c = 0; c < candidates.size(); ++c) count(c);
    return bestPos;
}

// Candidates are shared out among the threads; the best so far is one
// atomic key ordering by score, then by earlier position, so the winner is
// the one a single pass in list order would keep.
std::int64_t Builder::searchParallel(const SegArrays& a, const SegGroups* groups,
                                     const std::vector<std::uint32_t>& candidates, std::int64_t best,
                                     std::int64_t bestPos) {
    const std::int64_t n = static_cast<std::int64_t>(a.size());
    constexpr std::int64_t kPosMask = 0xFFFFFFFF;
    // The score is in the high half and the inverted position in the low half. At score 60,
    // position 5 gives a low half of 0xFFFFFFFA and position 12 gives 0xFFFFFFF3, so the earlier
    // one is the larger key. -1, below every real key, means no winner yet.
    std::atomic<std::int64_t> bestKey{best < 0 ? -1 : (best << 32) | (kPosMask - bestPos)};
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        constexpr std::size_t kGrab = 4;
        for (;;) {
            // Each grab claims four candidates: of ten, the threads get 0-3, 4-7 and 8-9. Relaxed
            // order is enough because the shared inputs are written before the threads start and
            // do not change while they run.
            const std::size_t from = next.fetch_add(kGrab, std::memory_order_relaxed);
            if (from >= candidates.size()) return;
            const std::size_t to = std::min(candidates.size(), from + kGrab);
            for (std::size_t c = from; c < to; ++c) {
                const std::int64_t pos = candidates[c];
                // The key may be out of date by the time it is used. As it only grows, an old one
                // sets a lower bar: the count may run longer than needed, but no winner is lost.
                std::int64_t key = bestKey.load(std::memory_order_relaxed);
                std::int64_t abandonAt = -1;
                if (key >= 0) {
                    const std::int64_t score = key >> 32;
                    const std::int64_t bestPos = kPosMask - (key & kPosMask);
                    abandonAt = bestPos < pos ? score : score - 1;
                }
                const Partition& p = parts_[c];
                const Tally t = groups ? tallyGroups(p, *groups, abandonAt)
                                       : tallyPartition(p, a, abandonAt);
                if (t.abandoned || t.right == n) continue;
                const std::int64_t mine =
                    (partitionScore(t.right, t.left, t.split) << 32) | (kPosMask - pos);
                // A failed exchange reloads key, so the loop tries again only while this candidate
                // still beats what another thread has stored.
                while (mine > key &&
                       !bestKey.compare_exchange_weak(key, mine, std::memory_order_relaxed)) {
                }
            }
        }
    };
    // The calling thread works too, so threads = 2 starts one more. The total is capped at 8.
    const int extra = std::min(options_.threads, 8) - 1;
    std::vector<std::thread> pool;
    for (int i = 0; i < extra; ++i) pool.emplace_back(work);
    work();
    // All threads must have finished before the key is read, or a late winner could be missed.
    for (auto& th : pool) th.join();
    const std::int64_t key = bestKey.load();
    return key < 0 ? -1 : kPosMask - (key & kPosMask);
}

// Tests the set against the line of each of its segs and stops at the first that has something not
// on its right. The gathering is complete before the first test, so a_ is valid for divide after a
// false result too.
bool Builder::convex(const std::vector<std::int32_t>& ids) {
    SegArrays& a = a_;
    gather(ids, a);
    for (std::size_t k = 0; k < a.size(); ++k)
        if (!allRight(partitionOf(a, k), a, k)) return false;
    return true;
}

std::int32_t Builder::splitSeg(const Partition& p, std::int32_t id) {
    // A copy, because the push_back below may move segs_.
    SegRec s = segs_[id];
    const std::int32_t sx = vx_[s.start], sy = vy_[s.start];
    const std::int32_t ex = vx_[s.end], ey = vy_[s.end];
    std::int32_t x = sx, y = sy;
    splitPoint(p, sx, sy, ex, ey, x, y);
    // Each split appends a vertex of its own, even where an equal one exists.
    const std::int32_t v = static_cast<std::int32_t>(vx_.size());
    vx_.push_back(x);
    vy_.push_back(y);
    // The offset grows by the whole units from the seg's start to the split: a seg from (-64, 0)
    // with offset 0, cut at (0, 0), gives 64, and a cut at 10 by 10 adds 14. The part that begins
    // at the split takes this value; the other keeps the old offset.
    const double dx = static_cast<double>(x) - sx, dy = static_cast<double>(y) - sy;
    const std::int16_t farOffset = static_cast<std::int16_t>(static_cast<std::uint16_t>(
        s.offset + static_cast<std::int32_t>(std::sqrt(dx * dx + dy * dy))));
    // Tests the end nearer the LineDef's start, which is the seg's start on side 0 and its end on
    // side 1, where segs run backwards. A negative value is right and zero counts as left, so both
    // sides of a LineDef are judged by the same rule.
    const std::int64_t d = s.side == 0 ? p.value(sx, sy) : p.value(ex, ey);
    const bool startIsRight = (s.side == 0 && d < 0) || (s.side != 0 && d >= 0);
    SegRec right = s, left = s;
    if (startIsRight) {
        right.end = v;
        left.start = v;
        left.offset = farOffset;
    } else {
        right.start = v;
        right.offset = farOffset;
        left.end = v;
    }
    segs_[id] = right;
    segs_.push_back(left);
    // sideOf_ and leftPart_ are indexed by seg id and must grow along with segs_.
    sideOf_.push_back(0);
    leftPart_.push_back(-1);
    return static_cast<std::int32_t>(segs_.size() - 1);
}

// Reads the segs' present ends, so a divided seg counts with its part alone. An empty list gives
// an inverted box, with top below bottom.
BoundingBox Builder::bounds(const std::vector<std::int32_t>& ids) const {
    std::int32_t minX = 32767, minY = 32767, maxX = -32767, maxY = -32767;
    for (std::int32_t id : ids) {
        for (std::int32_t v : {segs_[id].start, segs_[id].end}) {
            minX = std::min(minX, vx_[v]);
            maxX = std::max(maxX, vx_[v]);
            minY = std::min(minY, vy_[v]);
            maxY = std::max(maxY, vy_[v]);
        }
    }
    return BoundingBox{static_cast<std::int16_t>(maxY), static_cast<std::int16_t>(minY),
                       static_cast<std::int16_t>(minX), static_cast<std::int16_t>(maxX)};
}

bool Builder::divide(std::int32_t setId, bool gathered) {
    // The lists are moved out, so a divided set keeps none; only subsectors still own segs when
    // the tree is numbered.
    std::vector<std::int32_t> ids = std::move(sets_[setId].segs);
    std::vector<std::int32_t> curve = std::move(sets_[setId].curve);
    SegArrays& a = a_;
    // When gathered is true, convex must have been the last to fill a_, and with this very set: a_
    // is read by position in ids.
    if (!gathered) gather(ids, a);
    const std::int64_t pos = choosePartition(ids, a, curve);
    if (pos < 0) {
        // Put back unchanged, as the set is now a subsector and its segs are written out from this
        // list.
        sets_[setId].segs = std::move(ids);
        sets_[setId].curve = std::move(curve);
        return false;
    }
    const Partition p = partitionOf(a, static_cast<std::size_t>(pos));
    SegSet r, l;
    r.segs.reserve(ids.size());
    for (std::size_t k = 0; k < ids.size(); ++k) {
        const std::int32_t id = ids[k];
        // Sides are judged by the coordinates in a_, which splitSeg does not touch, and in list
        // order, so the children inherit that order.
        const Side side = sideOf(p, a.x1(k), a.y1(k), a.x2(k), a.y2(k), a.angle[k]);
        sideOf_[id] = static_cast<std::int8_t>(side);
        switch (side) {
            case kRight: r.segs.push_back(id); break;
            case kLeft: l.segs.push_back(id); break;
            case kSplit: {
                const std::int32_t part = splitSeg(p, id);
                leftPart_[id] = part;
                l.segs.push_back(part);
                r.segs.push_back(id);
                break;
            }
        }
    }
    // The children keep the curve order; a split seg's left part takes the
    // place of the seg.
    r.curve.reserve(r.segs.size());
    l.curve.reserve(l.segs.size());
    for (std::int32_t id : curve) {
        // The loop above has just set the side of every id in this set. With curve 3, 1, 2, where
        // 3 is right, 2 is left and 1 is split with left part 9, the right child gets 3, 1 and the
        // left child 9, 2.
        switch (sideOf_[id]) {
            case kRight: r.curve.push_back(id); break;
            case kLeft: l.curve.push_back(id); break;
            default:
                r.curve.push_back(id);
                l.curve.push_back(leftPart_[id]);
        }
    }
    // Taken after the splits, so the boxes end at the split vertices.
    r.box = bounds(r.segs);
    l.box = bounds(l.segs);
    const std::int32_t rightId = static_cast<std::int32_t>(sets_.size());
    sets_.push_back(std::move(r));
    sets_.push_back(std::move(l));
    // Taken only now, because the two push_backs may have moved sets_.
    SegSet& s = sets_[setId];
    s.right = rightId;
    s.left = rightId + 1;
    s.px = p.x1;
    s.py = p.y1;
    s.pdx = p.x2 - p.x1;
    s.pdy = p.y2 - p.y1;
    return true;
}

// Works on its own copies throughout, so each early return leaves the level as it was. Every
// vertex number is checked before any is used as an index.
bool Builder::run(Level& level, std::string& error) {
    const auto& lines = level.lineDefs;
    const std::int32_t vertexCount = static_cast<std::int32_t>(level.vertices.size());
    std::int32_t used = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        for (std::int16_t v : {lines[i].start, lines[i].end}) {
            if (v < 0 || v >= vertexCount) {
                error = "LineDef " + std::to_string(i) + " refers to a missing vertex";
                return false;
            }
            // One past the highest vertex in use. Vertices from there on are dropped; unused ones
            // below it stay, so the LineDefs' numbers remain valid.
            used = std::max<std::int32_t>(used, v + 1);
        }
    }
    vx_.reserve(2 * static_cast<std::size_t>(used));
    vy_.reserve(2 * static_cast<std::size_t>(used));
    for (std::int32_t v = 0; v < used; ++v) {
        vx_.push_back(level.vertices[v].x);
        vy_.push_back(level.vertices[v].y);
    }

    lineStamp_.assign(lines.size(), 0);
    segs_.reserve(lines.size() * 2);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LineDef& ld = lines[i];
        SegRec s{ld.start, ld.end,
                 segAngle(vx_[ld.start], vy_[ld.start], vx_[ld.end], vy_[ld.end]),
                 static_cast<std::int16_t>(i), 0, 0};
        segs_.push_back(s);
        if (ld.side2 != -1) {
            // The back seg runs the other way, and its angle is the front's turned by half a
            // circle modulo 65536, not computed anew, so the two are exactly opposite: -16384
            // (49152 unsigned) becomes 16384.
            SegRec back{ld.end, ld.start,
                        static_cast<std::int16_t>(static_cast<std::uint16_t>(s.angle) - 32768u),
                        static_cast<std::int16_t>(i), 1, 0};
            segs_.push_back(back);
        }
    }
    // LineDef numbers past 32767 have wrapped in the 16-bit field by now; giving up here keeps
    // them from being used.
    if (lines.size() > 32768 || segs_.size() > 32768) {
        error = "<<error: too many segs; must reduce map size>>";
        return false;
    }

    sideOf_.assign(segs_.size(), 0);
    leftPart_.assign(segs_.size(), -1);
    SegSet root;
    root.segs.resize(segs_.size());
    for (std::size_t i = 0; i < segs_.size(); ++i) root.segs[i] = static_cast<std::int32_t>(i);
    root.box = bounds(root.segs);
    {
        std::vector<std::pair<std::uint32_t, std::int32_t>> order(segs_.size());
        for (std::size_t i = 0; i < segs_.size(); ++i) {
            const SegRec& r = segs_[i];
            order[i] = {curveKey(vx_[r.start], vy_[r.start], vx_[r.end], vy_[r.end]), static_cast<std::int32_t>(i)};
        }
        // Equal curve keys fall back to the seg id, so the order is the same on every run.
        std::sort(order.begin(), order.end());
        root.curve.reserve(order.size());
        for (const auto& o : order) root.curve.push_back(o.second);
    }
    sets_.push_back(std::move(root));

    char head[48];
    std::snprintf(head, sizeof head, "%d sides ==>  ", static_cast<int>(segs_.size()));
    progress(head);

    // The recursion, with an explicit stack: left child first, then right.
    std::vector<std::pair<std::int32_t, char>> todo;
    // The root goes to divide without a convexity test. If no line divides it, it stays a leaf and
    // the level becomes one subsector with no nodes.
    if (divide(0, false)) {
        // Right is pushed first so that left is popped first.
        todo.emplace_back(sets_[0].right, 'R');
        todo.emplace_back(sets_[0].left, 'L');
    }
    while (!todo.empty()) {
        const auto [id, mark] = todo.back();
        todo.pop_back();
        if (convex(sets_[id].segs)) {
            progress("*\b\b");
            sets_[id].curve = {};
            continue;
        }
        progress(std::string_view(&mark, 1));
        // convex has just gathered this set, so divide need not. A set that is not convex but has
        // no usable partition stays whole as a subsector.
        if (divide(id, true)) {
            todo.emplace_back(sets_[id].right, 'R');
            todo.emplace_back(sets_[id].left, 'L');
        }
    }

    // Number depth-first, left before right; a node follows its children.
    std::vector<Seg> outSegs;
    std::vector<SubSector> outSubs;
    std::vector<Node> outNodes;
    outSegs.reserve(segs_.size());
    std::vector<std::uint16_t> childRef(sets_.size(), 0);
    // A divided set is visited twice: first to queue its children, then, with the flag set, to
    // write its node once both childRef entries are known.
    std::vector<std::pair<std::int32_t, bool>> walk{{0, false}};
    bool tooLarge = false;
    while (!walk.empty()) {
        auto [id, expanded] = walk.back();
        walk.pop_back();
        const SegSet& s = sets_[id];
        if (s.leaf()) {
            // Subsector numbers have 15 bits, as bit 15 is the flag, and both the seg count and
            // the first seg must fit a signed 16-bit field.
            if (outSubs.size() >= 32768 || s.segs.size() > 32767 || outSegs.size() > 32767) {
                tooLarge = true;
                break;
            }
            childRef[id] = static_cast<std::uint16_t>(kSubSectorFlag | outSubs.size());
            outSubs.push_back({static_cast<std::int16_t>(s.segs.size()),
                               static_cast<std::int16_t>(outSegs.size())});
            for (std::int32_t segId : s.segs) {
                const SegRec& r = segs_[segId];
                outSegs.push_back({static_cast<std::int16_t>(r.start), static_cast<std::int16_t>(r.end),
                                   r.angle, r.lineDef, r.side, r.offset});
            }
        } else if (!expanded) {
            // Pushed in reverse of the order wanted. For a root with two leaves, left becomes
            // subsector 0, right subsector 1, and the root is written after them; in any tree the
            // root is the last node.
            walk.emplace_back(id, true);
            walk.emplace_back(s.right, false);
            walk.emplace_back(s.left, false);
        } else {
            // A node number must leave bit 15 clear, or it would read as a subsector.
            if (outNodes.size() >= 32768) {
                tooLarge = true;
                break;
            }
            childRef[id] = static_cast<std::uint16_t>(outNodes.size());
            Node n;
            n.x = static_cast<std::int16_t>(s.px);
            n.y = static_cast<std::int16_t>(s.py);
            n.dx = static_cast<std::int16_t>(static_cast<std::uint16_t>(s.pdx));
            n.dy = static_cast<std::int16_t>(static_cast<std::uint16_t>(s.pdy));
            n.rightBox = sets_[s.right].box;
            n.leftBox = sets_[s.left].box;
            n.rightChild = childRef[s.right];
            n.leftChild = childRef[s.left];
            outNodes.push_back(n);
        }
    }
    // Seg ends were narrowed to 16 bits above; a vertex count past 32768 means some of them
    // wrapped, so the output is discarded.
    if (tooLarge || outSegs.size() > 32768 || vx_.size() > 32768) {
        error = "<<error: too many segs; must reduce map size>>";
        return false;
    }

    std::vector<Vertex> outVerts(vx_.size());
    for (std::size_t v = 0; v < vx_.size(); ++v)
        outVerts[v] = {static_cast<std::int16_t>(vx_[v]), static_cast<std::int16_t>(vy_[v])};
    // Nothing below can fail, so the four lists are replaced together.
    level.vertices = std::move(outVerts);
    level.segs = std::move(outSegs);
    level.subSectors = std::move(outSubs);
    level.nodes = std::move(outNodes);
    return true;
}

}  // namespace

// A new Builder for each call, so nothing carries over from one level to the next.
bool buildNodes(Level& level, const NodeOptions& options, std::string& error) {
    Builder builder(options);
    return builder.run(level, error);
}

}  // namespace korvex
