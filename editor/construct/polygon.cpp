/*
 * Creates a regular polygon sector from a number of sides and a radius kept in the configuration.
 * The command asks for both, stores them and starts a placement; the click then reads them back,
 * tests the fit and builds. Outline, fit test and builder all take their corners from
 * polygonCorners(), so the shape drawn is the shape built.
 */
#include "editor/construct/polygon.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "editor/construct/construct.h"
#include "editor/construct/option_dialog.h"
#include "editor/construct/placement.h"
#include "editor/construct/shapes.h"
#include "editor/document/document.h"
#include "editor/map/map_host.h"
#include "editor/map/undo.h"
#include "editor/messages/messages.h"
#include "editor/view/view.h"

namespace construct {
namespace {
em_map::Store& st() { return em_map::store(); }
}  // namespace

// Clamped on reading, so a record with 0 sides still gives a triangle.
int polygonSides() { return std::clamp<int>(config().polygonSides, 3, 64); }
int polygonRadius() { return std::clamp<int>(config().polygonRadius, 4, 8192); }

std::vector<std::pair<long, long>> polygonCorners(long cx, long cy, int sides, int radius) {
    std::vector<std::pair<long, long>> out;
    for (int k = 0; k < sides; ++k) {
        // Corner 0 lies due east and the rest follow counterclockwise: 4 sides of radius 64 about
        // (0, 0) give (64, 0), (0, 64), (-64, 0), (0, -64).
        const double a = 2 * std::numbers::pi * k / sides;
        out.emplace_back(cx + view::roundEven(radius * std::cos(a)), cy + view::roundEven(radius * std::sin(a)));
    }
    return out;
}

bool polygonFits(long cx, long cy, int sides, int radius) {
    // Outside all sectors this is kNoObject, and the polygon fits if the tested corners lie
    // outside too.
    const int centre = sectorAt(cx, cy);
    const auto corners = polygonCorners(cx, cy, sides, radius);
    for (std::size_t k = 1; k < corners.size(); ++k)
        if (sectorAt(corners[k].first, corners[k].second) != centre) return false;
    return true;
}

bool buildPolygon(long cx, long cy, int sides, int radius) {
    const auto corners = polygonCorners(cx, cy, sides, radius);
    // Range and room are both checked before the first add, so a refusal leaves nothing half
    // built. The value -32768 is refused although it fits in 16 bits.
    for (const auto& [x, y] : corners)
        if (!fits16(x) || !fits16(y) || x == -32768 || y == -32768) {
            messages::notice("Polygon\\A corner of the polygon would lie outside the map's coordinate range.");
            return false;
        }
    const int outer = sectorAt(cx, cy);
    const bool inside = outer != em_map::kNoObject;
    // Inside another sector each wall needs two SideDefs: 8 sides take 16, against 8 when standing
    // alone.
    if (!em_map::roomFor(sides, sides, inside ? 2 * sides : sides, 1)) return false;
    const int s = st().addSector(styleSector());
    std::vector<int> v;
    for (const auto& [x, y] : corners) v.push_back(st().addVertex(i16(x), i16(y)));
    // The sides are equal but for rounding, so one length serves for all. It lets the texture run
    // on from wall to wall: radius 64 with 4 sides gives 91, hence offsets 0, 91, 182 and 273.
    const long first = view::roundEven(std::hypot(double(corners[0].first - corners[1].first),
                                              double(corners[0].second - corners[1].second)));
    NewWall w = newWall(s, outer);
    for (int k = 1; k <= sides; ++k) {
        const long offset = (k - 1) * first;
        w.front.xOffset = w.back.xOffset = static_cast<std::int16_t>(offset & 0xFFFF);
        // Runs from corner k back to corner k - 1, clockwise, which puts the first side inwards.
        // The remainder makes the last wall start at corner 0.
        addWall(v[static_cast<std::size_t>(k % sides)], v[static_cast<std::size_t>(k - 1)], w);
    }
    st().invalidateBounds();
    changed();
    return true;
}

void polygonCommand() {
    if (doc::current().view().editMode != view::kSectors) {
        em_map::queueError("Polygon\\Must be in Sectors mode to create a polygon sector.");
        return;
    }
    int sides = polygonSides(), radius = polygonRadius();
    OptionBox box;
    box.title = "Polygon";
    box.help = "Polygon";
    box.height = 90;
    box.rows = {
        {"number of sides", "sides", 'S', false, [&] { return std::to_string(sides); }, {}},
        {"radius (vertices)", "radius", 'R', false, [&] { return std::to_string(radius); }, {}},
    };
    box.onKey = [&](char k) {
        int v = k == 'S' ? sides : radius;
        if (!askNumber(v, k == 'S' ? "number of sides" : "radius")) return;
        if (k == 'S')
            sides = std::clamp(v, 3, 64);
        else
            radius = std::clamp(v, 4, 8192);
    };
    if (!runOptionBox(box)) return;
    // The clamped values fit these narrower fields. They are stored before the placement starts,
    // because the outline reads them from here.
    config().polygonSides = static_cast<std::uint8_t>(sides);
    config().polygonRadius = static_cast<std::int16_t>(radius);
    startPlacement(Placing::Polygon, view::kSectors);
}

void polygonClick(int x, int y) {
    const int sides = polygonSides(), radius = polygonRadius();
    // Tested again for the clicked point itself, not taken from the tracked state.
    if (!polygonFits(x, y, sides, radius)) {
        em_map::queueError("Polygon\\" + em_map::textString(130, "polygon"));
        return;
    }
    buildPolygon(x, y, sides, radius);
}

}  // namespace construct
