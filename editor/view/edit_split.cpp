// LineDef split and vertex break.
#include <cmath>

#include "editor/view/edit_detail.h"
#include "editor/view/select.h"
#include "editor/view/view.h"

namespace edit {

using namespace detail;

// Replaces the LineDef with two that meet at a new vertex. Both are appended to the list, the half
// with the old end first, so the old number l no longer stands for either half.
bool splitLineDef(doc::Document& d, int l) {
    em_map::Store& st = d.store();
    if (!lineDefLive(st, l)) return false;
    const em_map::LineDef r = st.getLineDef(l);
    const em_map::Vertex a = st.getVertex(r.start), b = st.getVertex(r.end);
    if (a.x == b.x && a.y == b.y) {
        refuse("LineDef split\\This LineDef has no length: there is nothing to split.");
        return false;
    }
    const bool side1 = r.side1 >= 0 && st.sideDefLive(r.side1);
    const bool side2 = r.side2 >= 0 && st.sideDefLive(r.side2);
    // Only live sides are copied, so a one-sided LineDef needs one new SideDef and a two-sided one
    // needs two.
    if (!roomFor(d, 1, 1, (side1 ? 1 : 0) + (side2 ? 1 : 0), 0)) return false;

    st.computeDisplay(l);
    const em_map::DisplayRecord shown = st.display(l);
    int mx = shown.w[0], my = shown.w[1];
    // Each coordinate is snapped by itself, so the new vertex may lie off the straight line and
    // the halves may meet at an angle.
    if (settings(d).snapFlags & kSnapLineBreak) {
        mx = snap(d, mx);
        my = snap(d, my);
    }
    em_map::LineDef second = r;
    // The second half gets copies of the SideDefs while the first keeps the originals, so a later
    // change to one half's sides leaves the other alone.
    second.side1 = side1 ? static_cast<std::int16_t>(st.addSideDef(st.getSideDef(r.side1))) : std::int16_t{-1};
    second.side2 = side2 ? static_cast<std::int16_t>(st.addSideDef(st.getSideDef(r.side2))) : std::int16_t{-1};
    const int m = st.addVertex(static_cast<std::int16_t>(mx), static_cast<std::int16_t>(my));
    em_map::LineDef first = r;
    first.end = static_cast<std::int16_t>(m);
    second.start = static_cast<std::int16_t>(m);
    st.deleteLineDef(l, false);
    st.addLineDef(second);
    st.addLineDef(first);
    st.invalidateBounds();
    selection::clearMark(d);
    return true;
}

namespace {

// One side of a LineDef at the vertex, with the sector it faces and the point its vertex is pulled
// towards.
struct Entry {
    int firstSector;
    int midX, midY;
    int line;        // index after the split of two-sided LineDefs
    int group = -1;  // the sector group whose vertex it gets
};

}  // namespace

// Gives each sector around the vertex its own copy of it, moved into that sector. Fewer than three
// LineDefs at the vertex are turned down without a message.
bool vertexBreak(doc::Document& d, int v) {
    em_map::Store& st = d.store();
    if (!vertexLive(st, v)) return false;
    const std::vector<int> picked = em_map::lineDefsAt(st, v);
    if (picked.size() < 3) return false;

    // What the break will do, worked out before anything changes.
    std::vector<int> sectors;
    auto addSector = [&](int s) {
        if (std::find(sectors.begin(), sectors.end(), s) == sectors.end()) sectors.push_back(s);
    };
    std::vector<Entry> entries;
    std::vector<Entry> appended;
    // Predicts the numbers that addLineDef will give to the back halves. With 7 LineDefs and two
    // of the picked ones two-sided, these are 7 and 8, which holds only because the later loop
    // visits picked in the same order.
    int next = st.lineDefs();
    for (int l : picked) {
        const em_map::LineDef r = st.getLineDef(l);
        st.computeDisplay(l);
        const em_map::DisplayRecord shown = st.display(l);
        addSector(sector1(st, r));
        entries.push_back(Entry{sector1(st, r), shown.w[0], shown.w[1], l});
        if (r.side2 >= 0) {
            addSector(sector2(st, r));
            appended.push_back(Entry{sector2(st, r), shown.w[0], shown.w[1], next++});
        }
    }
    entries.insert(entries.end(), appended.begin(), appended.end());

    const em_map::Vertex p = st.getVertex(v);
    std::vector<em_map::Vertex> target(sectors.size());
    for (std::size_t g = 0; g < sectors.size(); ++g) {
        double x = p.x, y = p.y;
        // The position moves 8 units towards each midpoint in turn, starting from where the last
        // step ended. From 0, 0 with midpoints 64, 0 and 0, 64 it goes to 8, 0 and then to 7, 8.
        for (Entry& e : entries) {
            if (e.firstSector != sectors[g]) continue;
            const double dx = e.midX - x, dy = e.midY - y;
            const double dist = std::sqrt(dx * dx + dy * dy);
            // The steps below divide by this distance, so a midpoint on the current position must
            // be refused.
            if (dist < 0.5) {
                refuse("Vertex break\\A LineDef at this vertex is too short to pull the vertex into its sector: "
                       "nothing was changed.");
                return false;
            }
            x = static_cast<double>(view::roundEven(x + dx * 8.0 / dist));
            y = static_cast<double>(view::roundEven(y + dy * 8.0 / dist));
            e.group = static_cast<int>(g);
        }
        if (!vertexCoord(static_cast<long>(x)) || !vertexCoord(static_cast<long>(y))) {
            refuse("Vertex break\\A new vertex would lie outside the map's coordinate range: nothing was changed.");
            return false;
        }
        target[g] = em_map::Vertex{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
    }
    // One vertex fewer than there are sectors is needed because v is used again, and no SideDefs,
    // because the back halves take over the existing ones.
    if (!roomFor(d, static_cast<int>(sectors.size()) - 1, static_cast<int>(appended.size()), 0, 0)) return false;

    // Two-sided LineDefs become two back-to-back one-sided LineDefs.
    for (int l : picked) {
        em_map::LineDef r = st.getLineDef(l);
        if (r.side2 < 0) continue;
        const std::int16_t back = r.side2;
        r.side2 = -1;
        // Clears bits 2 and 15, sets bit 0 and keeps the rest, so flags of 20 become 17.
        r.flags = static_cast<std::int16_t>((r.flags & 0x7FFB) | 1);
        textureFixUp(d, r);
        st.putLineDef(l, r);
        em_map::LineDef n = r;
        // With its ends swapped, the new LineDef has the old second side as its first side, still
        // facing the same sector.
        std::swap(n.start, n.end);
        n.side1 = back;
        n.side2 = -1;
        textureFixUp(d, n);
        st.addLineDef(n);
    }

    // One vertex per sector; the last sector keeps v itself.
    for (std::size_t g = 0; g < sectors.size(); ++g) {
        const bool last = g + 1 == sectors.size();
        // Leaving v to the last group matters: until its turn, a LineDef end equal to v marks a
        // place still to be changed.
        const int w = last ? v : st.addVertex(p.x, p.y);
        for (const Entry& e : entries) {
            if (e.group != static_cast<int>(g)) continue;
            em_map::LineDef r = st.getLineDef(e.line);
            if (r.start == v) r.start = static_cast<std::int16_t>(w);
            if (r.end == v) r.end = static_cast<std::int16_t>(w);
            st.putLineDef(e.line, r);
        }
        st.putVertex(w, target[g]);
    }
    // The display records wait until all the vertices have moved, since a LineDef's other end may
    // not be touched here but its own end has just changed.
    for (const Entry& e : entries) st.computeDisplay(e.line);
    st.invalidateBounds();
    selection::clearMark(d);
    return true;
}

}  // namespace edit
