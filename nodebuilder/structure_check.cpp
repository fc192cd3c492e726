#include "nodebuilder/structure_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace korvex {

namespace {

struct Problems {
    std::vector<std::string> list;
    std::size_t limit;
    bool full() const { return list.size() >= limit; }
    template <class... Args>
    void add(const char* format, Args... args) {
        if (full()) return;
        char text[200];
        std::snprintf(text, sizeof text, format, args...);
        list.emplace_back(text);
    }
};

// Distance of (px, py) to the left of the directed line a -> b (negative: right).
double leftDistance(double ax, double ay, double bx, double by, double px, double py) {
    const double dx = bx - ax, dy = by - ay;
    const double len = std::hypot(dx, dy);
    if (len == 0) return 0;
    return (dx * (py - ay) - dy * (px - ax)) / len;
}

// How far the ray from (px, py) along the unit direction (ux, uy) runs before
// it meets a LineDef other than `self`; infinity when it meets none.
double roomAlong(const Level& level, std::size_t self, double px, double py, double ux, double uy) {
    double room = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < level.lineDefs.size(); ++i) {
        const LineDef& l = level.lineDefs[i];
        if (i == self || l.start < 0 || l.end < 0 || static_cast<std::size_t>(std::max(l.start, l.end)) >= level.vertices.size())
            continue;
        const Vertex c = level.vertices[l.start], d = level.vertices[l.end];
        const double ex = d.x - c.x, ey = d.y - c.y;
        const double denom = ux * ey - uy * ex;
        if (denom == 0) continue;
        // p + t u = c + s e
        const double t = ((c.x - px) * ey - (c.y - py) * ex) / denom;
        const double s = ((c.x - px) * uy - (c.y - py) * ux) / denom;
        if (t > 0 && s >= 0 && s <= 1) room = std::min(room, t);
    }
    return room;
}

int sectorOfSeg(const Level& level, const Seg& s) {
    const LineDef& ld = level.lineDefs[s.lineDef];
    const std::int16_t side = s.side == 0 ? ld.side1 : ld.side2;
    if (side < 0 || side >= static_cast<int>(level.sideDefs.size())) return -1;
    return level.sideDefs[side].sector;
}

}  // namespace

int locateSubSector(const Level& level, double x, double y) {
    if (level.nodes.empty()) return level.subSectors.empty() ? -1 : 0;
    std::uint32_t child = static_cast<std::uint32_t>(level.nodes.size() - 1);
    for (std::size_t steps = 0; steps <= level.nodes.size(); ++steps) {
        if (child & kSubSectorFlag) {
            const std::uint32_t ss = child & ~std::uint32_t{kSubSectorFlag};
            return ss < level.subSectors.size() ? static_cast<int>(ss) : -1;
        }
        if (child >= level.nodes.size()) return -1;
        const Node& n = level.nodes[child];
        const double cross = n.dx * (y - n.y) - n.dy * (x - n.x);
        child = cross < 0 ? n.rightChild : n.leftChild;
    }
    return -1;
}

std::vector<std::string> checkStructure(const Level& level, std::size_t limit) {
    Problems p{{}, limit};
    const auto& verts = level.vertices;
    const auto& lines = level.lineDefs;
    const auto& segs = level.segs;
    const auto& subs = level.subSectors;
    const auto& nodes = level.nodes;
    auto vertexOk = [&](int v) { return v >= 0 && v < static_cast<int>(verts.size()); };

    // Segs: on their LineDef, running its way (side 0) or against it (side 1),
    // with offsets measured from the LineDef's end on that side.
    bool segsOk = true;
    for (std::size_t i = 0; i < segs.size(); ++i) {
        const Seg& s = segs[i];
        if (!vertexOk(s.start) || !vertexOk(s.end) || s.lineDef < 0 ||
            s.lineDef >= static_cast<int>(lines.size()) || (s.side != 0 && s.side != 1)) {
            p.add("seg %zu refers to a missing record", i);
            segsOk = false;
            continue;
        }
        const LineDef& ld = lines[s.lineDef];
        if (s.side == 1 && ld.side2 == -1) p.add("seg %zu runs along a missing left side", i);
        const Vertex a = verts[ld.start], b = verts[ld.end];
        const Vertex u = verts[s.start], w = verts[s.end];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        for (const Vertex& v : {u, w}) {
            const double off = std::fabs(leftDistance(a.x, a.y, b.x, b.y, v.x, v.y));
            const double along = len == 0 ? 0 : ((v.x - a.x) * (b.x - a.x) + (v.y - a.y) * (b.y - a.y)) / len;
            if (off > 1.0 || along < -1.0 || along > len + 1.0)
                p.add("seg %zu leaves LineDef %d (%d,%d)", i, s.lineDef, v.x, v.y);
        }
        const double dot = static_cast<double>(w.x - u.x) * (b.x - a.x) + static_cast<double>(w.y - u.y) * (b.y - a.y);
        if ((s.side == 0 && dot < 0) || (s.side == 1 && dot > 0))
            p.add("seg %zu runs the wrong way along LineDef %d", i, s.lineDef);
        const Vertex from = s.side == 0 ? a : b;
        const double expected = std::hypot(u.x - from.x, u.y - from.y);
        if (std::fabs(expected - s.offset) > 6.0)
            p.add("seg %zu has offset %d, expected about %.1f", i, s.offset, expected);
    }
    if (!segsOk) return p.list;

    // Subsectors: consecutive runs covering every seg once.
    std::size_t next = 0;
    for (std::size_t i = 0; i < subs.size(); ++i) {
        if (subs[i].firstSeg != static_cast<std::int64_t>(next) || subs[i].segCount < 0 ||
            next + subs[i].segCount > segs.size()) {
            p.add("subsector %zu does not follow its predecessor", i);
            return p.list;
        }
        next += subs[i].segCount;
    }
    if (next != segs.size()) p.add("subsectors cover %zu of %zu segs", next, segs.size());

    // Convexity: no seg of a subsector reaches to the left of another.
    for (std::size_t i = 0; i < subs.size() && !p.full(); ++i) {
        const int first = subs[i].firstSeg, count = subs[i].segCount;
        for (int x = first; x < first + count; ++x) {
            const Vertex a = verts[segs[x].start], b = verts[segs[x].end];
            for (int y = first; y < first + count; ++y) {
                if (x == y) continue;
                for (std::int16_t v : {segs[y].start, segs[y].end}) {
                    if (leftDistance(a.x, a.y, b.x, b.y, verts[v].x, verts[v].y) > 1.0) {
                        p.add("subsector %zu is not convex (seg %d against seg %d)", i, y, x);
                        x = y = first + count;
                        break;
                    }
                }
            }
        }
    }

    // The tree: children precede their parent, the root is last, and every
    // node and subsector is reached exactly once.
    std::vector<int> nodeSeen(nodes.size(), 0), subSeen(subs.size(), 0);
    bool treeOk = true;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        for (std::uint16_t c : {nodes[i].rightChild, nodes[i].leftChild}) {
            if (c & kSubSectorFlag) {
                const std::size_t ss = c & 0x7FFF;
                if (ss >= subs.size()) {
                    p.add("node %zu names missing subsector %zu", i, ss);
                    treeOk = false;
                } else {
                    ++subSeen[ss];
                }
            } else if (c >= i) {
                p.add("node %zu names node %d, which does not precede it", i, c);
                treeOk = false;
            } else {
                ++nodeSeen[c];
            }
        }
    }
    if (nodes.empty() && subs.size() != 1) p.add("no node, but %zu subsectors", subs.size());
    for (std::size_t i = 0; i + 1 < nodes.size(); ++i)
        if (nodeSeen[i] != 1) p.add("node %zu is reached %d times", i, nodeSeen[i]);
    if (!nodes.empty()) {
        if (nodeSeen.back() != 0) p.add("the last node is not the root");
        for (std::size_t i = 0; i < subs.size(); ++i)
            if (subSeen[i] != 1) p.add("subsector %zu is reached %d times", i, subSeen[i]);
    }
    if (!treeOk) return p.list;

    // A point just inside each side of every wall long enough to hold one
    // lies in the wall's sector. A partition may pass within about 0.7 units
    // of a wall's end without cutting it, so the point is tried 0.75 and 1.5
    // units inside, and one of them must be located in the wall's sector.
    // Some sectors are thinner than that where the point is taken (a sliver
    // one unit high at its apex is half a unit high at its sides' middles):
    // there the points lie beyond the next wall, in another sector, and the
    // point half way to that wall is tried as well.
    for (std::size_t i = 0; i < lines.size() && !p.full(); ++i) {
        const LineDef& ld = lines[i];
        const Vertex a = verts[ld.start], b = verts[ld.end];
        const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        if (len < 8) continue;
        const double mx = a.x + dx / 2, my = a.y + dy / 2;
        for (int side = 0; side < 2; ++side) {
            const std::int16_t sd = side == 0 ? ld.side1 : ld.side2;
            if (sd < 0 || sd >= static_cast<int>(level.sideDefs.size())) continue;
            const int wanted = level.sideDefs[sd].sector;
            // The right side lies at (dy, -dx) from the direction.
            const double nx = (side == 0 ? dy : -dy) / len, ny = (side == 0 ? -dx : dx) / len;
            const auto sectorAt = [&](double inside) {
                const int ss = locateSubSector(level, mx + nx * inside, my + ny * inside);
                return ss < 0 || subs[ss].segCount == 0 ? -1 : sectorOfSeg(level, segs[subs[ss].firstSeg]);
            };
            const int first = sectorAt(0.75);
            if (first == wanted || sectorAt(1.5) == wanted) continue;
            const double room = roomAlong(level, i, mx, my, nx, ny);
            if (room < 1.5 && sectorAt(room / 2) == wanted) continue;
            p.add("the point beside side %d of LineDef %zu lies in sector %d, not %d", side, i, first, wanted);
        }
    }
    return p.list;
}

}  // namespace korvex
