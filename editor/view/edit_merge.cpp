// What follows a move of vertices: vertices that landed on other vertices
// are merged, LineDefs that then join the same two vertices are merged, and
// the store is tidied.
#include <algorithm>
#include <string>

#include "editor/document/document.h"
#include "editor/view/edit_detail.h"
#include "editor/view/select.h"
#include "editor/view/view.h"

namespace edit {

using namespace detail;

namespace {

std::string ends(const em_map::LineDef& l) { return std::to_string(l.start) + "-" + std::to_string(l.end); }

// The LineDef is marked and keeps its slot, so the numbers held in the callers' lists stay valid
// until afterMove compacts. The check makes a second call for the same LineDef harmless.
void deferDelete(int l) {
    if (lineLive(l)) st().deleteLineDef(l, true);
}

// The coincident LineDef merge; `a` is the moved vertex (freed when both
// LineDefs go and nothing else uses it).
void mergeLines(int xi, int yi, int a) {
    if (!lineLive(xi) || !lineLive(yi) || xi == yi) return;
    em_map::LineDef x = st().getLineDef(xi);
    em_map::LineDef y = st().getLineDef(yi);
    // The cases below expect X and Y to run in opposite directions. When both start at the same
    // vertex, one is flipped, and both are read again because the flip changes the stored records.
    if (x.start == y.start) {
        if (oneSided(x))
            flipLineDef(yi);  // a one-sided Y stays, with the flip's message
        else
            flipLineDef(xi);
        x = st().getLineDef(xi);
        y = st().getLineDef(yi);
    }
    em_map::journal(ends(x) + "/" + ends(y));
    x.flags = static_cast<std::int16_t>(x.flags | em_map::kTwoSided);
    // The higher action number wins and brings its own tag along; on a tie X keeps its pair.
    if (x.action < y.action) {
        x.action = y.action;
        x.tag = y.tag;
    }
    // 0 means both are two-sided, 1 only X is one-sided, 2 only Y is, and 3 both are.
    const int kase = (oneSided(x) ? 1 : 0) + (oneSided(y) ? 2 : 0);
    bool bothGone = false;
    if (kase == 3) {
        em_map::journal("case 1:x|=|x");
        // Two walls of one sector that meet have the same sector on both faces, so neither is
        // needed. With different sectors they become one two-sided LineDef that no longer blocks.
        if (sector1(y) == sector1(x)) {
            bothGone = true;
        } else {
            x.side2 = y.side1;
            x.flags = static_cast<std::int16_t>(x.flags & ~em_map::kBlockAll);
        }
    } else if (kase == 0) {
        em_map::journal("case 2:-|=|-");
        // With X between sectors 0 and 1 and Y between 0 and 2, sector 0 is squeezed out between
        // them and X ends up between 2 and 1. If the second sectors match as well, nothing is left
        // to separate and both go.
        if (sector1(y) == sector1(x)) {
            if (sector2(y) == sector2(x))
                bothGone = true;
            else
                x.side1 = y.side2;
        } else if (sector1(y) == sector2(x)) {
            bothGone = true;
        } else {
            x.side2 = y.side1;
        }
    } else {
        em_map::journal("case 3:-|=|x");
        if (oneSided(x)) {
            // X keeps its own side and takes the side of Y that faces the
            // other sector as its second side.
            x.side2 = sector1(y) == sector1(x) ? y.side2 : y.side1;
            x.flags = static_cast<std::int16_t>(x.flags & ~em_map::kBlockAll);
        } else {
            // Moving the second side into the first place puts it on the other face of the
            // LineDef. Swapping the ends as well keeps it facing the same way, which is wanted
            // when Y closes off X's first side.
            if (sector1(y) == sector1(x)) std::swap(x.start, x.end);
            x.side1 = x.side2;
            x.side2 = -1;
            // The low three bits are cleared and bit 0 is set, so the result blocks and is no
            // longer two-sided: 0x26 becomes 0x20 and then 0x21.
            x.flags = static_cast<std::int16_t>((x.flags & 0x1F8) + 1);
        }
    }
    if (bothGone) {
        deferDelete(xi);
        deferDelete(yi);
        if (vertexLive(a) && !usedByLive(a)) st().deleteVertex(a);
        return;
    }
    // Stored before computeDisplay, which is given only the number and so has to read the record
    // from the store.
    st().putLineDef(xi, x);
    st().computeDisplay(xi);
    textureFixUp(x);
    st().putLineDef(xi, x);
    deferDelete(yi);
}

}  // namespace

void mergeCoincidentLineDefs(int x, int y) { mergeLines(x, y, -1); }

// The moved vertex survives and takes over the LineDefs of the vertex it landed on, which is then
// freed. Only the first other vertex found at the same place is merged.
void mergeCoincidentVertex(int a, const std::vector<int>& draggedLineDefs) {
    if (!vertexLive(a)) return;
    const em_map::Vertex pa = st().getVertex(a);
    int b = -1;
    for (int i = 0; i < st().vertices(); ++i) {
        if (i == a) continue;
        const em_map::Vertex p = st().getVertex(i);
        if (p.x == pa.x && p.y == pa.y) {
            b = i;
            break;
        }
    }
    if (b < 0) return;
    if (draggedLineDefs.empty()) {
        st().deleteVertex(a);  // with the store's message when it is still used
        return;
    }
    struct Listed {
        int line, far;
    };
    // Built before b's LineDefs are renamed to a, while the dragged ones can still be told apart
    // from those that were already there.
    std::vector<Listed> listed;
    for (int l : draggedLineDefs) {
        if (!lineLive(l)) continue;
        const em_map::LineDef r = st().getLineDef(l);
        if (r.start != a && r.end != a) continue;
        const int far = r.start == a ? r.end : r.start;
        if (far == b) {
            deferDelete(l);  // it would shrink to nothing
            continue;
        }
        if (std::none_of(listed.begin(), listed.end(), [&](const Listed& e) { return e.line == l; }))
            listed.push_back({l, far});
    }
    // Every LineDef of b now uses a.
    std::vector<int> usedB;
    bool loopDeleted = false;
    for (int i = 0; i < st().lineDefs(); ++i) {
        em_map::LineDef r = st().getLineDef(i);
        if (r.start < 0 || (r.start != b && r.end != b)) continue;
        if (r.start == b) r.start = static_cast<std::int16_t>(a);
        if (r.end == b) r.end = static_cast<std::int16_t>(a);
        st().putLineDef(i, r);
        // This LineDef joined a and b but was not in the dragged list, or it began and ended at b.
        // It may have been the last user of a, so the flag asks for that check at the end.
        if (r.start == r.end) {
            deferDelete(i);
            loopDeleted = true;
        } else {
            usedB.push_back(i);
        }
    }
    // LineDefs that now join the same two vertices: at most two pairs.
    int pairs = 0;
    for (int m : usedB) {
        if (pairs == 2) break;
        if (!lineLive(m)) continue;
        const em_map::LineDef r = st().getLineDef(m);
        const int other = r.start == a ? r.end : r.start;
        for (const Listed& y : listed) {
            if (y.far != other || !lineLive(y.line) || y.line == m) continue;
            // The LineDef that was already at b is X and keeps its number; the dragged one is Y
            // and is marked deleted.
            mergeLines(m, y.line, a);
            ++pairs;
            break;
        }
    }
    // No live LineDef names b after the renaming above, so the store has no reason to refuse.
    st().deleteVertex(b);
    if (loopDeleted && vertexLive(a) && !usedByLive(a)) st().deleteVertex(a);
    st().invalidateBounds();
}

void mergeCoincidentVertex(int v) {
    std::vector<int> lines = pickUp(v);
    mergeCoincidentVertex(v, lines);
}

void afterMove(const std::vector<int>& movedVertices, const std::vector<int>& draggedLineDefs) {
    // All vertices are merged before the list is compacted, because draggedLineDefs holds numbers
    // that compaction would change.
    for (int v : movedVertices) mergeCoincidentVertex(v, draggedLineDefs);
    st().compactLineDefs();
    st().releaseUnused();
    // Sized after the tidying, which may have shortened the vertex list; the range checks skip
    // moved vertices whose numbers are now beyond its end.
    std::vector<bool> moved(static_cast<std::size_t>(st().vertices()), false);
    for (int v : movedVertices)
        if (v >= 0 && v < st().vertices()) moved[static_cast<std::size_t>(v)] = true;
    auto isMoved = [&](int v) { return v >= 0 && v < st().vertices() && moved[static_cast<std::size_t>(v)]; };
    for (int i = 0; i < st().lineDefs(); ++i) {
        const em_map::LineDef l = st().getLineDef(i);
        if (isMoved(l.start) || isMoved(l.end)) st().computeDisplay(i);
    }
    st().invalidateBounds();
    doc::current().view().redraw = true;
    // Fewer than three LineDefs cannot enclose a sector, so a new map is started. newMap may ask
    // first and leave everything as it is.
    if (st().lineDefs() < 3) newMap();
}

void afterMove(const std::vector<int>& movedVertices) {
    std::vector<int> lines;
    // The LineDefs of all moved vertices are gathered before any merge. One joining two moved
    // vertices is picked up twice and listed once.
    for (int v : movedVertices)
        for (int l : pickUp(v))
            if (std::find(lines.begin(), lines.end(), l) == lines.end()) lines.push_back(l);
    afterMove(movedVertices, lines);
}

}  // namespace edit
