// Building blocks of the constructions: new sector records from the
// current style, and a rectangle sector standing alone or inside another.
#pragma once
#include <cstdint>

#include "editor/map/em_map.h"

namespace construct {

// A sector record with the current style's heights, flats and light.
em_map::Sector styleSector();

// The sides a new wall of sector `inner` gets, with `outer` behind it or
// none (32767): textures the style's wall, main "-" when two-sided.
struct NewWall {
    em_map::SideDef front, back;
    bool twoSided = false;
};
NewWall newWall(int inner, int outer);

// Adds LineDef a -> b with the wall's sides; its number.
int addWall(int a, int b, const NewWall& w);

// A rectangle sector (x0, y0)-(x1, y1) of record `rec` inside `outer` or
// alone: four LineDefs clockwise (south, east, north, west), first sides
// inwards. Its sector number; the first of its LineDefs in `firstLine`.
// The caller checked room and range.
int rectangleSector(long x0, long y0, long x1, long y1, const em_map::Sector& rec, int outer, int& firstLine);

// The sector at a point, or 32767.
int sectorAt(long x, long y);

}  // namespace construct
