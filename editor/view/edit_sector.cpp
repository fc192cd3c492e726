// Square sector, sector at point, sector delete and make sector.
#include <algorithm>

#include "editor/ui/dialog.h"
#include "editor/ui/screen.h"
#include "editor/view/edit_detail.h"
#include "editor/view/select.h"
#include "editor/view/view.h"
#include "platform/clock.h"

namespace edit {

using namespace detail;

// The selection module answers for the active document.
int sectorAtPoint(doc::Document& d, int x, int y) { return selection::sectorAt(d, x, y); }

namespace {

// A Yes/Cancel box of 250 by 80 pixels, above or below the pointer.
bool askYes(const std::string& title, const std::string& text, const std::string& help) {
    // The keyword goes into shared UI state before the box opens, so it is in place while the
    // question waits for its answer.
    ui::helpKeyword() = help;
    return ui::askYesOrCancel(title, text, ui::mouseState().y <= 300 ? 360 - 240 : 100 - 240);
}

// A hook, when set, answers by itself, and neither the flashing nor the box is reached.
bool confirmSectorInSector(doc::Document& d, int sector) {
    if (hooks().confirmSectorInSector) return hooks().confirmSectorInSector(sector);
    // Three flashes of the sector's outline.
    for (int i = 0; i < 6; ++i) {
        // Two calls make one flash, so the even count completes each one; with 100 ms after each
        // call the box opens about 0.6 seconds later.
        selection::highlight(d, sector, false, view::kSectors);
        platform::clock::sleepMs(100);
    }
    return askYes("Add sector", "Create a sector within this sector?", "sector in sector");
}

bool confirmDeleteSector(int sector) {
    if (hooks().confirmDeleteSector) return hooks().confirmDeleteSector(sector);
    return askYes("Delete sector", "Delete this sector?", "delete sector");
}

// The floor is settled first because the ceiling is measured against it: floor -2000 with ceiling
// -1500 gives floor -1024, and the ceiling, now below the floor, becomes -1016.
void normaliseDefaults(doc::Document& d) {
    NewSectorDefaults& n = newSectorDefaults(d);
    if (n.floor < -1024) n.floor = -1024;
    if (n.ceiling < n.floor) n.ceiling = static_cast<std::int16_t>(n.floor + 8);
    if (n.ceiling > 1024) n.ceiling = 1024;
    n.light = static_cast<std::int16_t>(std::clamp<int>(n.light, 0, 255));
}

// The progression values step the current style and the view on after each
// new sector.
void advanceStyle(doc::Document& d) {
    NewSectorDefaults& n = newSectorDefaults(d);
    const Progression& p = progression(d);
    // The sum is clamped as an int before it is narrowed, so 32760 plus 100 stops at 32767 instead
    // of wrapping to a negative number.
    const auto add = [](std::int16_t& v, int by) { v = static_cast<std::int16_t>(std::clamp(v + by, -32768, 32767)); };
    add(n.ceiling, p.ceiling);
    add(n.floor, p.floor);
    add(n.light, p.light);
    add(d.view().centreX, p.mapX);
    add(d.view().centreY, p.mapY);
    // A step can leave the allowed range: light 250 plus 16 gives 266, which is brought back to
    // 255 for the next sector.
    normaliseDefaults(d);
}

}  // namespace

// Builds a square of 64 by 64 units centred on x, y. The refusals all come before the first change
// to the store, and newSector is written only on success.
bool squareSector(doc::Document& d, int& newSector, int x, int y, bool check) {
    em_map::Store& st = d.store();
    if (settings(d).snapFlags & kSnapNewSector) {
        // Snapping comes first so that the range check and the sector look-ups work on the final
        // centre.
        x = snap(d, x);
        y = snap(d, y);
    }
    // The corners are tested as long, before they are narrowed for the vertices: x 32735 puts the
    // right edge at 32767 and passes, while 32740 would need 32772 and is refused.
    if (!vertexCoord(static_cast<long>(x) - 32) || !vertexCoord(static_cast<long>(x) + 32) ||
        !vertexCoord(static_cast<long>(y) - 32) || !vertexCoord(static_cast<long>(y) + 32)) {
        refuse("Add sector\\A new sector there would reach past the edge of the map's coordinate range.");
        return false;
    }
    // The sector the new one lies in, if any.
    const int outer = sectorAtPoint(d, x, y);
    if (outer != kNoObject && constructionInProgress(d) == 0 && settings(d).verifySectorOps &&
        !confirmSectorInSector(d, outer))
        return false;
    if (check) {
        // The probes lie 3 units outside the corners and must all give the same answer, be it one
        // sector or none. With a square already at 1000, 1000, a new centre of 1060, 1010 puts the
        // first probe at 1025, 975 inside it and the second at 1095, 975 outside, so the new
        // square is refused.
        const int first = sectorAtPoint(d, x - 35, y - 35);
        if (sectorAtPoint(d, x + 35, y - 35) != first || sectorAtPoint(d, x + 35, y + 35) != first ||
            sectorAtPoint(d, x - 35, y + 35) != first) {
            em_map::queueError(em_map::textString(111));
            return false;
        }
    }
    const bool inside = outer != kNoObject;
    // Room for all the vertices, LineDefs, SideDefs and the sector is asked for at once, so the
    // building below does not stop halfway. A square inside a sector needs 8 SideDefs, two for
    // each wall.
    if (!roomFor(d, 4, 4, inside ? 8 : 4, 1)) return false;

    normaliseDefaults(d);
    const NewSectorDefaults& def = newSectorDefaults(d);
    em_map::Sector rec;
    rec.floor = def.floor;
    rec.ceiling = def.ceiling;
    rec.floorFlat = def.floorFlat;
    rec.ceilingFlat = def.ceilingFlat;
    rec.light = def.light;
    const int n = st.addSector(rec);

    const int xs[4] = {x - 32, x + 32, x + 32, x - 32}, ys[4] = {y - 32, y - 32, y + 32, y + 32};
    int v[4];
    for (int i = 0; i < 4; ++i) v[i] = st.addVertex(static_cast<std::int16_t>(xs[i]), static_cast<std::int16_t>(ys[i]));
    // SE to SW, NE to SE, NW to NE, SW to NW: the first sides face inwards.
    const int ends[4][2] = {{v[1], v[0]}, {v[2], v[1]}, {v[3], v[2]}, {v[0], v[3]}};
    const int firstLine = st.lineDefs();
    for (const auto& e : ends) {
        em_map::LineDef l;
        l.start = static_cast<std::int16_t>(e[0]);
        l.end = static_cast<std::int16_t>(e[1]);
        em_map::SideDef inner;
        inner.upper = inner.lower = inner.middle = def.wallTexture;
        inner.sector = static_cast<std::int16_t>(n);
        if (inside) {
            inner.middle = em_map::name8("-");
            l.flags = em_map::kTwoSided;
            l.side1 = static_cast<std::int16_t>(st.addSideDef(inner));
            em_map::SideDef outerSide = inner;
            outerSide.sector = static_cast<std::int16_t>(outer);
            l.side2 = static_cast<std::int16_t>(st.addSideDef(outerSide));
        } else {
            l.flags = em_map::kBlockAll;
            l.side1 = static_cast<std::int16_t>(st.addSideDef(inner));
            l.side2 = -1;
        }
        st.addLineDef(l);
    }
    for (int i = firstLine; i < st.lineDefs(); ++i) st.computeDisplay(i);
    st.invalidateBounds();
    // The sector has already taken its values from the style, so this step affects only the next
    // one.
    advanceStyle(d);
    newSector = n;
    return true;
}

bool deleteSector(doc::Document& d, int s) {
    em_map::Store& st = d.store();
    if (!sectorLive(st, s)) return false;
    int inUse = 0;
    for (int i = 0; i < st.sectors() && inUse < 2; ++i) inUse += sectorLive(st, i) ? 1 : 0;
    if (inUse < 2) {
        em_map::queueError(em_map::textString(112));
        return false;
    }
    // The question is skipped only with proMode on and verifySectorOps off; either one alone still
    // asks.
    if (!(settings(d).proMode && !settings(d).verifySectorOps) && !confirmDeleteSector(s)) return false;

    for (int i = 0; i < st.lineDefs();) {
        em_map::LineDef l = st.getLineDef(i);
        if (l.start < 0) {
            ++i;
            continue;
        }
        // The second side is handled first and the change is kept in l, so a LineDef with s on
        // both sides reaches the next test as one-sided and is deleted there.
        if (l.side2 >= 0 && sector2(st, l) == s) {
            l.side2 = -1;
            l.flags = em_map::kBlockAll;
            textureFixUp(d, l);
            st.putLineDef(i, l);
            st.computeDisplay(i);
        }
        if (sector1(st, l) == s) {
            if (l.side2 < 0) {
                st.deleteLineDef(i, false);
                // The ends are tested after the LineDef has gone, or it would itself count as
                // their user. The vertexLive test also covers a LineDef that starts and ends at
                // the same vertex.
                for (int v : {static_cast<int>(l.start), static_cast<int>(l.end)})
                    if (vertexLive(st, v) && !st.vertexUsed(v)) st.deleteVertex(v);
                continue;  // the last LineDef now has this number
            }
            // Turning the LineDef round makes the neighbour's side the first one: 2 to 3 with
            // sides 2 and 3 becomes 3 to 2 with side 3 alone.
            std::swap(l.start, l.end);
            l.side1 = l.side2;
            l.side2 = -1;
            l.flags = em_map::kBlockAll;
            textureFixUp(d, l);
            st.putLineDef(i, l);
            st.computeDisplay(i);
        }
        ++i;
    }
    st.deleteSector(s);
    for (int i = 0; i < st.sideDefs(); ++i)
        if (st.sideDefLive(i) && st.getSideDef(i).sector == s) st.deleteSideDef(i);
    freeUnusedVertices(st);
    selection::clearMark(d);
    changed(d);
    return true;
}

// Walks from the start of the first selected LineDef through the others until it reaches that
// LineDef's end, with a and b as the sectors the chain may face. The one that remains is copied,
// and the chain's sides that faced it move to the copy. An empty selection fails without a
// message.
bool makeSectorFromSelection(doc::Document& d) {
    em_map::Store& st = d.store();
    const std::vector<int> sel = selection::list(d);
    if (sel.empty() || !lineDefLive(st, sel.front())) return false;
    const em_map::LineDef l1 = st.getLineDef(sel.front());
    int a = sector1(st, l1), b = sector2(st, l1);
    std::vector<int> marked{sel.front()};
    int c = l1.start;
    int previous = sel.front();
    auto notContiguous = [] {
        em_map::queueError("Make Sector\\LDs not contiguous");
        return false;
    };
    // A closed chain holds each selected LineDef at most once.
    while (c != l1.end) {
        // Only the previous LineDef is barred from being picked again, so a walk could circle
        // without reaching the end; this bound stops it.
        if (marked.size() > sel.size()) return notContiguous();
        int found = -1;
        for (int j : sel) {
            if (j == previous || !lineDefLive(st, j)) continue;
            const em_map::LineDef r = st.getLineDef(j);
            if (r.start != c && r.end != c) continue;
            const int s1 = sector1(st, r), s2 = sector2(st, r);
            if (s1 == a || s1 == b || s2 == a || s2 == b) {
                found = j;
                break;
            }
        }
        if (found < 0) return notContiguous();
        const em_map::LineDef r = st.getLineDef(found);
        const int s1 = sector1(st, r), s2 = sector2(st, r);
        // A candidate survives only if each later LineDef has it on the first side and not on the
        // second as well. The first selected LineDef may face it with either side.
        if (!(s1 == a && s2 != a)) a = -2;
        if (!(s1 == b && s2 != b)) b = -2;
        marked.push_back(found);
        c = r.start == c ? r.end : r.start;
        previous = found;
    }
    if (a != -2 && b != -2) {
        em_map::queueError("Make Sector\\LDs only face 2 SEs");
        return false;
    }
    if (a == -2) a = b;
    // If both candidates were lost, a is -2 here and fails this test.
    if (!sectorLive(st, a)) return notContiguous();
    if (!roomFor(d, 0, 0, 0, 1)) return false;

    for (int l : marked) view::drawLineDef(d, l, 9);
    const int n = st.addSector(st.getSector(a));
    std::sort(marked.begin(), marked.end());
    // The walk may meet a LineDef twice. On a second pass its first side would already belong to
    // n, and the choice below would wrongly fall on the other side.
    marked.erase(std::unique(marked.begin(), marked.end()), marked.end());
    for (int l : marked) {
        const em_map::LineDef r = st.getLineDef(l);
        const int side = sector1(st, r) == a ? r.side1 : r.side2;
        if (side < 0) continue;
        em_map::SideDef sd = st.getSideDef(side);
        sd.sector = static_cast<std::int16_t>(n);
        st.putSideDef(side, sd);
        st.computeDisplay(l);
    }
    selection::clear(d);
    changed(d);
    return true;
}

}  // namespace edit
