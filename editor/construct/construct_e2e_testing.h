// What the constructions' end-to-end tests share: reading sectors out of the
// saved records, finding open floor, and the script lines that pick a value
// in a chooser by keys.
#pragma once
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/choosers/angle_chooser.h"
#include "editor/panels/panels_e2e_testing.h"

namespace construct::testing {

using panels::testing::Records;

inline std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
inline std::size_t at(int i) { return static_cast<std::size_t>(i); }

inline int sideSector(const Records& r, int side) { return side < 0 ? -1 : r.sides[at(side)].sector; }
inline bool borders(const Records& r, const map_records::LineDef& l, int s) {
    return sideSector(r, l.side1) == s || sideSector(r, l.side2) == s;
}

// Where Goto puts a sector: the mean of the vertices of its LineDefs.
inline void centreOf(const Records& r, int s, long& x, long& y) {
    std::vector<int> verts;
    for (const auto& l : r.lines)
        if (borders(r, l, s))
            for (int v : {int(l.start), int(l.end)})
                if (std::find(verts.begin(), verts.end(), v) == verts.end()) verts.push_back(v);
    long sx = 0, sy = 0;
    for (int v : verts) sx += r.vertices[at(v)].x, sy += r.vertices[at(v)].y;
    x = verts.empty() ? 0 : sx / static_cast<long>(verts.size());
    y = verts.empty() ? 0 : sy / static_cast<long>(verts.size());
}

// Whether (x, y) lies inside sector s with no LineDef within `room` of it.
inline bool openFloor(const Records& r, int s, long x, long y, long room) {
    int crossings = 0;
    for (const auto& l : r.lines) {
        const auto& a = r.vertices[at(l.start)];
        const auto& b = r.vertices[at(l.end)];
        if (std::max<long>(a.x, b.x) >= x - room && std::min<long>(a.x, b.x) <= x + room &&
            std::max<long>(a.y, b.y) >= y - room && std::min<long>(a.y, b.y) <= y + room)
            return false;
        if (borders(r, l, s) && ((a.y > y) != (b.y > y)) &&
            x < a.x + (double(y) - a.y) * (b.x - a.x) / (double(b.y) - a.y))
            ++crossings;
    }
    return crossings % 2 == 1;
}

// Where a teleporter pad goes for a pointer at (x, y): the 64-unit grid
// cell's point, division truncating toward zero.
inline void padCentre(long& x, long& y) {
    x = x / 64 * 64 - 32;
    y = y / 64 * 64 + 32;
}

// Untagged sectors, other than `not`, with open floor at their centres (or
// at the pad a click there places) and at least `apart` from each other:
// where pads or clicks can go.
inline std::vector<int> openSectors(const Records& r, std::size_t count, long room, long apart,
                                    const std::vector<int>& not_ = {}, bool pads = false) {
    std::vector<int> open;
    std::vector<std::pair<long, long>> where;
    for (int s = 0; s < static_cast<int>(r.sectors.size()) && open.size() < count; ++s) {
        long x = 0, y = 0;
        centreOf(r, s, x, y);
        if (pads) padCentre(x, y);
        bool ok = r.sectors[at(s)].tag == 0 && std::find(not_.begin(), not_.end(), s) == not_.end();
        for (const auto& p : where) ok = ok && std::labs(p.first - x) + std::labs(p.second - y) > apart;
        if (ok && openFloor(r, s, x, y, room)) open.push_back(s), where.emplace_back(x, y);
    }
    return open;
}

// Where the pointer rests while a chooser is open: over the panel, off every
// entry, so keys alone move the highlight.
constexpr int kRestX = 40, kRestY = 300;
inline std::string rest() { return "mouse " + std::to_string(kRestX) + " " + std::to_string(kRestY) + "\nwait 1\n"; }

// Down from no highlight to entry i of a list chooser, then Enter.
inline std::string downTo(int i) {
    std::string s;
    for (int k = 0; k <= i; ++k) s += "key Down\n";
    return s + "key Enter\nwait 2\n";
}

// The angle chooser first turns towards the resting pointer (its box, 100 by
// 125, centred where dialogs open); each Left turns it one direction on.
// The angle `lefts` turns give, and the keys.
inline int angleAfterLefts(int lefts) {
    ui::testing::startScreen("");
    ui::openBox("x", 100, 125, false);
    const ui::Box b = ui::currentBox();
    platform::display::stop();
    const int restDirection = choosers::nearestDirection(kRestX - (b.left + b.right) / 2, kRestY - (b.top + b.bottom) / 2);
    return (restDirection + lefts) % 8 * 45;
}
inline std::string lefts(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "key Left\n";
    return s + "key Enter\nwait 2\n";
}

}  // namespace construct::testing
