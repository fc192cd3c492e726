/*
 * Sets texture offsets along runs of joined walls. The command checks the selected object and
 * starts a Walk at a LineDef; each pass writes one side, then looks for an unvisited LineDef at
 * the vertex reached. The run ends when there is none or its side lacks the texture. In LineDef
 * form it keeps to one-sided walls; in sector form it takes the sides facing one sector, and all
 * walks of that sector share one visited list.
 */
#include "editor/construct/align.h"

#include <cmath>
#include <vector>

#include "editor/construct/construct.h"
#include "editor/construct/option_dialog.h"
#include "editor/document/document.h"
#include "editor/map/map_host.h"
#include "editor/map/map_queries.h"
#include "editor/view/select.h"
#include "editor/view/view.h"

namespace construct {
namespace {

em_map::Store& st() { return em_map::store(); }

// `visited` is indexed by LineDef number, so it must be sized to the map's LineDef count before
// walk runs. `sector` matters in sector form, `referenceCeiling` in LineDef form.
struct Walk {
    unsigned axes = 0;
    bool sectorForm = false;
    int sector = em_map::kNoObject;
    int referenceCeiling = 0;
    std::vector<bool> visited;
};

// The side a walk takes on LineDef l (1 or 2) and the vertex it goes on from.
void sideAndEnd(const Walk& w, const em_map::LineDef& l, int index, int& side, int& end) {
    if (!w.sectorForm || st().sideSector(index) == w.sector) {
        side = 1;
        end = l.end;
    } else {
        side = 2;
        end = l.start;
    }
}

// Each wall is rounded by itself, so a run adds up whole numbers: a wall 64 across and 64 up
// measures 90.51 and counts as 91.
long lengthOf(const em_map::LineDef& l) {
    const em_map::Vertex a = st().getVertex(l.start), b = st().getVertex(l.end);
    return view::roundEven(std::hypot(double(b.x) - a.x, double(b.y) - a.y));
}

bool carries(const em_map::SideDef& s, const em_map::LumpName8& t) {
    return s.middle == t || s.lower == t || s.upper == t;
}

// The first LineDef that qualifies at the vertex is taken without a look at its texture; on a
// mismatch walk ends rather than trying another.
int nextLine(const Walk& w, int vertex) {
    for (int i : em_map::lineDefsAt(st(), vertex)) {
        if (w.visited[static_cast<std::size_t>(i)]) continue;
        const em_map::LineDef l = st().getLineDef(i);
        if (w.sectorForm) {
            const bool has = st().sideSector(i) == w.sector ||
                             (l.side2 >= 0 && st().sideSector(i + em_map::kSecondSide) == w.sector);
            if (has) return i;
        } else if (l.side2 < 0) {
            return i;
        }
    }
    return -1;
}

// Each pass marks its LineDef and nextLine returns only unmarked ones, so a closed ring of walls
// ends instead of going round again.
void walk(Walk& w, int first) {
    em_map::LineDef l = st().getLineDef(first);
    int index = first, side = 1, end = 0;
    sideAndEnd(w, l, index, side, end);
    const int firstRef = side == 1 ? l.side1 : l.side2;
    if (firstRef < 0) {
        w.visited[static_cast<std::size_t>(first)] = true;
        return;
    }
    const em_map::LumpName8 texture = st().getSideDef(firstRef).middle;
    long total = 0;
    while (true) {
        const int ref = side == 1 ? l.side1 : l.side2;
        em_map::SideDef s = st().getSideDef(ref);
        // A wall gets the length of the walls before it: lengths 128, 64 and 32 give offsets 0,
        // 128 and 192. A total past 16 bits wraps, so 40000 is stored as -25536.
        if (w.axes & kAlignX) {
            s.xOffset = i16(static_cast<std::int16_t>(total & 0xFFFF));
            total += lengthOf(l);
        }
        // With a reference ceiling of 128, a wall under a ceiling of 96 gets 32. Sides of one
        // sector share a ceiling, so sector form leaves Y alone and sets no reference.
        if ((w.axes & kAlignY) && !w.sectorForm)
            s.yOffset = i16(static_cast<std::int16_t>((w.referenceCeiling - st().getSector(s.sector).ceiling) & 0xFFFF));
        st().putSideDef(ref, s);
        w.visited[static_cast<std::size_t>(index)] = true;
        const int next = nextLine(w, end);
        if (next < 0) return;
        index = next;
        l = st().getLineDef(index);
        sideAndEnd(w, l, index, side, end);
        const int nextRef = side == 1 ? l.side1 : l.side2;
        // A LineDef refused here stays unmarked, so alignSector later starts a new walk from it,
        // at offset 0 and with its own middle texture.
        if (nextRef < 0 || !carries(st().getSideDef(nextRef), texture)) return;
    }
}

}  // namespace

// LineDef l must have a first side, whose sector's ceiling is the reference for Y; alignCommand
// turns away those without.
void alignFromLineDef(int l, unsigned axes) {
    Walk w;
    w.axes = axes;
    w.visited.assign(static_cast<std::size_t>(st().lineDefs()), false);
    const em_map::LineDef line = st().getLineDef(l);
    w.referenceCeiling = st().getSector(st().getSideDef(line.side1).sector).ceiling;
    walk(w, l);
    changed();
}

void alignSector(int s, unsigned axes) {
    Walk w;
    w.axes = axes;
    w.sectorForm = true;
    w.sector = s;
    w.visited.assign(static_cast<std::size_t>(st().lineDefs()), false);
    for (int i = 0; i < st().lineDefs(); ++i) {
        if (w.visited[static_cast<std::size_t>(i)] || !em_map::lineDefLive(st(), i)) continue;
        const em_map::LineDef l = st().getLineDef(i);
        if (st().sideSector(i) == s || (l.side2 >= 0 && st().sideSector(i + em_map::kSecondSide) == s)) walk(w, i);
    }
    changed();
}

void alignCommand() {
    doc::Document& d = doc::current();
    const em_map::EditMode mode = d.view().editMode;
    const int n = selection::current(d);
    if (!em_map::objectLive(st(), mode, n)) {
        em_map::queueError("Align texture\\Invalid object.");
        return;
    }
    // With neither axis configured X is used for this run, and the configuration record stays as
    // it was.
    unsigned axes = config().textureAlignAxes & (kAlignX | kAlignY);
    if (axes == 0) axes = kAlignX;
    if (mode == view::kLineDefs) {
        const em_map::LineDef l = st().getLineDef(n);
        if (l.side2 >= 0 || l.side1 < 0) {
            em_map::queueError("Align texture\\" + em_map::textString(135));
            return;
        }
        alignFromLineDef(n, axes);
    } else if (mode == view::kSectors) {
        alignSector(n, axes);
    } else {
        em_map::queueError("Align texture\\" + em_map::textString(134));
    }
}

void configureAlign() {
    tarvo::ConfigRecord& c = config();
    const std::uint16_t old = c.textureAlignAxes;
    unsigned axes = old & (kAlignX | kAlignY);
    OptionBox box;
    box.title = "Configure Texture Align";
    box.help = "Configure align";
    box.width = 200;
    box.height = 90;
    box.rows = {
        {"Adjust X offset?", "X", 'X', true, {}, [&] { return (axes & kAlignX) != 0; }},
        {"Adjust Y offset?", "Y", 'Y', true, {}, [&] { return (axes & kAlignY) != 0; }},
    };
    box.onKey = [&](char k) { axes ^= k == 'X' ? kAlignX : kAlignY; };
    // Both off: X comes on and the box stays.
    box.onEnter = [&] {
        if (axes != 0) return true;
        axes = kAlignX;
        return false;
    };
    if (!runOptionBox(box)) {
        c.textureAlignAxes = old;
        return;
    }
    // Bits other than the two axes are kept: an old value of 6 with X alone chosen gives 4 | 1 =
    // 5.
    c.textureAlignAxes = static_cast<std::uint16_t>((old & ~(kAlignX | kAlignY)) | axes);
    saveOptions();
}

}  // namespace construct
