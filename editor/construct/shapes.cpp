/*
 * Makes the sector and wall records the constructions share and adds them to the map store.
 * newWall() prepares the sides once, and addWall() adds a fresh copy of them for each LineDef, so
 * no two walls share a SideDef. Room in the store is not checked here.
 */
#include "editor/construct/shapes.h"

#include "editor/construct/construct.h"
#include "editor/document/document.h"
#include "editor/view/edit_ops.h"

namespace construct {

namespace {
em_map::Store& st() { return em_map::store(); }
}  // namespace

em_map::Sector styleSector() {
    const edit::NewSectorDefaults& d = edit::newSectorDefaults(doc::current());
    em_map::Sector s;
    s.floor = d.floor;
    s.ceiling = d.ceiling;
    s.floorFlat = d.floorFlat;
    s.ceilingFlat = d.ceilingFlat;
    s.light = d.light;
    return s;
}

NewWall newWall(int inner, int outer) {
    const edit::NewSectorDefaults& d = edit::newSectorDefaults(doc::current());
    NewWall w;
    w.front.upper = w.front.lower = w.front.middle = d.wallTexture;
    w.front.sector = i16(inner);
    w.twoSided = outer != em_map::kNoObject;
    if (w.twoSided) {
        w.front.middle = em_map::name8("-");
        // Copied after the middle is set to "-", so both sides have it; only the sector then
        // differs.
        w.back = w.front;
        w.back.sector = i16(outer);
    }
    return w;
}

int addWall(int a, int b, const NewWall& w) {
    em_map::LineDef l;
    l.start = i16(a);
    l.end = i16(b);
    l.flags = w.twoSided ? em_map::kTwoSided : em_map::kBlockAll;
    l.side1 = i16(st().addSideDef(w.front));
    l.side2 = w.twoSided ? i16(st().addSideDef(w.back)) : std::int16_t(-1);
    // The count before the add is the number the new LineDef gets.
    const int n = st().lineDefs();
    st().addLineDef(l);
    st().computeDisplay(n);
    return n;
}

int rectangleSector(long x0, long y0, long x1, long y1, const em_map::Sector& rec, int outer, int& firstLine) {
    // Added first, since the walls' front sides need its number.
    const int s = st().addSector(rec);
    const int sw = st().addVertex(i16(x0), i16(y0)), se = st().addVertex(i16(x1), i16(y0));
    const int ne = st().addVertex(i16(x1), i16(y1)), nw = st().addVertex(i16(x0), i16(y1));
    const NewWall w = newWall(s, outer);
    // The corners are taken clockwise so that first sides face inwards. The other three walls get
    // the numbers firstLine + 1 to firstLine + 3.
    firstLine = addWall(se, sw, w);
    addWall(ne, se, w);
    addWall(nw, ne, w);
    addWall(sw, nw, w);
    st().invalidateBounds();
    return s;
}

int sectorAt(long x, long y) {
    // A point beyond 16 bits belongs to no sector, so polygonFits() turns down a polygon that
    // reaches out of range from inside a sector.
    if (!fits16(x) || !fits16(y)) return em_map::kNoObject;
    return edit::sectorAtPoint(doc::current(), static_cast<int>(x), static_cast<int>(y));
}

}  // namespace construct
