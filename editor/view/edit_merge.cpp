// What follows a move of vertices: vertices that landed on other vertices
// are merged, LineDefs that then join the same two vertices are merged, and
// the store is tidied.
#include <algorithm>
#include <string>

#include "editor/view/edit_detail.h"
#include "editor/view/select.h"
#include "editor/view/view.h"

namespace edit {

using namespace detail;

namespace {

std::string ends(const em_map::LineDef& l) { return std::to_string(l.start) + "-" + std::to_string(l.end); }

void deferDelete(doc::Document& d, int l) {
    em_map::Store& st = d.store();
    if (lineDefLive(st, l)) st.deleteLineDef(l, true);
}

// The coincident LineDef merge; `a` is the moved vertex (freed when both
// LineDefs go and nothing else uses it).
void mergeLines(doc::Document& d, int xi, int yi, int a) {
    em_map::Store& st = d.store();
    if (!lineDefLive(st, xi) || !lineDefLive(st, yi) || xi == yi) return;
    em_map::LineDef x = st.getLineDef(xi);
    em_map::LineDef y = st.getLineDef(yi);
    if (x.start == y.start) {
        if (oneSided(x))
            flipLineDef(d, yi);  // a one-sided Y stays, with the flip's message
        else
            flipLineDef(d, xi);
        x = st.getLineDef(xi);
        y = st.getLineDef(yi);
    }
    em_map::journal(ends(x) + "/" + ends(y));
    x.flags = static_cast<std::int16_t>(x.flags | em_map::kTwoSided);
    if (x.action < y.action) {
        x.action = y.action;
        x.tag = y.tag;
    }
    const int kase = (oneSided(x) ? 1 : 0) + (oneSided(y) ? 2 : 0);
    bool bothGone = false;
    if (kase == 3) {
        em_map::journal("case 1:x|=|x");
        if (sector1(st, y) == sector1(st, x)) {
            bothGone = true;
        } else {
            x.side2 = y.side1;
            x.flags = static_cast<std::int16_t>(x.flags & ~em_map::kBlockAll);
        }
    } else if (kase == 0) {
        em_map::journal("case 2:-|=|-");
        if (sector1(st, y) == sector1(st, x)) {
            if (sector2(st, y) == sector2(st, x))
                bothGone = true;
            else
                x.side1 = y.side2;
        } else if (sector1(st, y) == sector2(st, x)) {
            bothGone = true;
        } else {
            x.side2 = y.side1;
        }
    } else {
        em_map::journal("case 3:-|=|x");
        if (oneSided(x)) {
            // X keeps its own side and takes the side of Y that faces the
            // other sector as its second side.
            x.side2 = sector1(st, y) == sector1(st, x) ? y.side2 : y.side1;
            x.flags = static_cast<std::int16_t>(x.flags & ~em_map::kBlockAll);
        } else {
            if (sector1(st, y) == sector1(st, x)) std::swap(x.start, x.end);
            x.side1 = x.side2;
            x.side2 = -1;
            x.flags = static_cast<std::int16_t>((x.flags & 0x1F8) + 1);
        }
    }
    if (bothGone) {
        deferDelete(d, xi);
        deferDelete(d, yi);
        if (vertexLive(st, a) && !usedByLive(st, a)) st.deleteVertex(a);
        return;
    }
    st.putLineDef(xi, x);
    st.computeDisplay(xi);
    textureFixUp(d, x);
    st.putLineDef(xi, x);
    deferDelete(d, yi);
}

}  // namespace

void mergeCoincidentLineDefs(doc::Document& d, int x, int y) { mergeLines(d, x, y, -1); }

void mergeCoincidentVertex(doc::Document& d, int a, const std::vector<int>& draggedLineDefs) {
    em_map::Store& st = d.store();
    if (!vertexLive(st, a)) return;
    const em_map::Vertex pa = st.getVertex(a);
    int b = -1;
    for (int i = 0; i < st.vertices(); ++i) {
        if (i == a) continue;
        const em_map::Vertex p = st.getVertex(i);
        if (p.x == pa.x && p.y == pa.y) {
            b = i;
            break;
        }
    }
    if (b < 0) return;
    if (draggedLineDefs.empty()) {
        st.deleteVertex(a);  // with the store's message when it is still used
        return;
    }
    struct Listed {
        int line, far;
    };
    std::vector<Listed> listed;
    for (int l : draggedLineDefs) {
        if (!lineDefLive(st, l)) continue;
        const em_map::LineDef r = st.getLineDef(l);
        if (r.start != a && r.end != a) continue;
        const int far = r.start == a ? r.end : r.start;
        if (far == b) {
            deferDelete(d, l);  // it would shrink to nothing
            continue;
        }
        if (std::none_of(listed.begin(), listed.end(), [&](const Listed& e) { return e.line == l; }))
            listed.push_back({l, far});
    }
    // Every LineDef of b now uses a.
    std::vector<int> usedB;
    bool loopDeleted = false;
    for (int i = 0; i < st.lineDefs(); ++i) {
        em_map::LineDef r = st.getLineDef(i);
        if (r.start < 0 || (r.start != b && r.end != b)) continue;
        if (r.start == b) r.start = static_cast<std::int16_t>(a);
        if (r.end == b) r.end = static_cast<std::int16_t>(a);
        st.putLineDef(i, r);
        if (r.start == r.end) {
            deferDelete(d, i);
            loopDeleted = true;
        } else {
            usedB.push_back(i);
        }
    }
    // LineDefs that now join the same two vertices: at most two pairs.
    int pairs = 0;
    for (int m : usedB) {
        if (pairs == 2) break;
        if (!lineDefLive(st, m)) continue;
        const em_map::LineDef r = st.getLineDef(m);
        const int other = r.start == a ? r.end : r.start;
        for (const Listed& y : listed) {
            if (y.far != other || !lineDefLive(st, y.line) || y.line == m) continue;
            mergeLines(d, m, y.line, a);
            ++pairs;
            break;
        }
    }
    st.deleteVertex(b);
    if (loopDeleted && vertexLive(st, a) && !usedByLive(st, a)) st.deleteVertex(a);
    st.invalidateBounds();
}

void mergeCoincidentVertex(doc::Document& d, int v) {
    em_map::Store& st = d.store();
    std::vector<int> lines = em_map::lineDefsAt(st, v);
    mergeCoincidentVertex(d, v, lines);
}

void afterMove(doc::Document& d, const std::vector<int>& movedVertices, const std::vector<int>& draggedLineDefs) {
    em_map::Store& st = d.store();
    for (int v : movedVertices) mergeCoincidentVertex(d, v, draggedLineDefs);
    st.compactLineDefs();
    st.releaseUnused();
    std::vector<bool> moved(static_cast<std::size_t>(st.vertices()), false);
    for (int v : movedVertices)
        if (v >= 0 && v < st.vertices()) moved[static_cast<std::size_t>(v)] = true;
    auto isMoved = [&](int v) { return v >= 0 && v < st.vertices() && moved[static_cast<std::size_t>(v)]; };
    for (int i = 0; i < st.lineDefs(); ++i) {
        const em_map::LineDef l = st.getLineDef(i);
        if (isMoved(l.start) || isMoved(l.end)) st.computeDisplay(i);
    }
    st.invalidateBounds();
    d.view().redraw = true;
    if (st.lineDefs() < 3) newMap(d);
}

void afterMove(doc::Document& d, const std::vector<int>& movedVertices) {
    em_map::Store& st = d.store();
    std::vector<int> lines;
    for (int v : movedVertices)
        for (int l : em_map::lineDefsAt(st, v))
            if (std::find(lines.begin(), lines.end(), l) == lines.end()) lines.push_back(l);
    afterMove(d, movedVertices, lines);
}

}  // namespace edit
