/*
 * Changes the whole map held in the shared store, and counts what is in it. Shifting and expanding
 * describe the change as two functions, one for coordinates and one for heights; a first pass
 * tries them on the records and a second pass writes, so a refusal leaves the map untouched. Light
 * needs no such trial because its result is clamped. Texture replacement reports each changed
 * record through a callback and leaves the scoped edit to its caller, so several replacements can
 * share one undo step.
 */
#include "editor/utilities/map_transforms.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "editor/map/em_map.h"
#include "editor/map/map_queries.h"
#include "editor/map/undo.h"
#include "editor/messages/messages.h"
#include "editor/view/view.h"

namespace utilities {
namespace {

em_map::Store& st() { return em_map::store(); }

// -32768 marks a deleted vertex, so a coordinate may not become it.
constexpr std::int64_t kMinCoord = -32767;
// Heights have no deletion mark, so they may use the full 16-bit range.
constexpr std::int64_t kMinHeight = std::numeric_limits<std::int16_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int16_t>::max();

// Every value a change would give, checked before any is written.
template <class Coord, class Height>
bool fits(Coord coord, Height height) {
    for (int v = 0; v < st().vertices(); ++v) {
        // A deleted vertex holds -32768 and would fail the test even for a shift of 0.
        if (!em_map::vertexLive(st(), v)) continue;
        const em_map::Vertex p = st().getVertex(v);
        // The second argument is the axis, 0 for x and 1 for y, so one function can carry two
        // amounts. The results stay 64-bit here, so an oversized one is seen before it could wrap.
        const std::int64_t x = coord(p.x, 0), y = coord(p.y, 1);
        if (x < kMinCoord || x > kMax || y < kMinCoord || y > kMax) return false;
    }
    for (int t = 0; t < st().things(); ++t) {
        const em_map::Thing th = st().getThing(t);
        const std::int64_t x = coord(th.x, 0), y = coord(th.y, 1);
        if (x < kMinCoord || x > kMax || y < kMinCoord || y > kMax) return false;
    }
    for (int s = 0; s < st().sectors(); ++s) {
        if (!em_map::sectorLive(st(), s)) continue;
        const em_map::Sector sec = st().getSector(s);
        const std::int64_t f = height(sec.floor), c = height(sec.ceiling);
        if (f < kMinHeight || f > kMax || c < kMinHeight || c > kMax) return false;
    }
    return true;
}

// Call this only after fits() returned true for the same two functions: the casts to 16 bits below
// do not check, and an oversized value would wrap.
template <class Coord, class Height>
void apply(const char* label, Coord coord, Height height) {
    em_map::ScopedEdit edit(label);
    for (int v = 0; v < st().vertices(); ++v) {
        if (!em_map::vertexLive(st(), v)) continue;
        em_map::Vertex p = st().getVertex(v);
        p = {static_cast<std::int16_t>(coord(p.x, 0)), static_cast<std::int16_t>(coord(p.y, 1))};
        st().putVertex(v, p);
    }
    for (int t = 0; t < st().things(); ++t) {
        em_map::Thing th = st().getThing(t);
        th.x = static_cast<std::int16_t>(coord(th.x, 0));
        th.y = static_cast<std::int16_t>(coord(th.y, 1));
        st().putThing(t, th);
    }
    for (int s = 0; s < st().sectors(); ++s) {
        if (!em_map::sectorLive(st(), s)) continue;
        em_map::Sector sec = st().getSector(s);
        sec.floor = static_cast<std::int16_t>(height(sec.floor));
        sec.ceiling = static_cast<std::int16_t>(height(sec.ceiling));
        st().putSector(s, sec);
    }
    // The bounds and the displays depend on the coordinates just written, so both are renewed
    // before the edit is committed.
    st().invalidateBounds();
    st().computeAllDisplays();
    edit.commit();
}

}  // namespace

// An empty map gives zeros. The halving cuts towards zero: bounds of -5 and 10 have the middle 2,
// so x becomes -2.
Amounts centreAmounts() {
    Amounts a;
    const em_map::MapBounds b = st().bounds();
    if (!b.empty) {
        a.x = -((b.minX + b.maxX) / 2);
        a.y = -((b.minY + b.maxY) / 2);
    }
    bool any = false;
    int low = 0, high = 0;
    for (int s = 0; s < st().sectors(); ++s) {
        if (!em_map::sectorLive(st(), s)) continue;
        const em_map::Sector sec = st().getSector(s);
        // The first live sector sets both limits. Starting from 0 instead would pull the middle
        // down: one sector from 64 to 128 has its middle at 96, not 64.
        low = any ? std::min<int>(low, sec.floor) : sec.floor;
        high = any ? std::max<int>(high, sec.ceiling) : sec.ceiling;
        any = true;
    }
    if (any) a.z = -((low + high) / 2);
    return a;
}

bool shiftMap(const Amounts& a) {
    const std::int64_t d[2] = {a.x, a.y};
    auto coord = [&](std::int64_t v, int axis) { return v + d[axis]; };
    auto height = [&](std::int64_t v) { return v + a.z; };
    if (!fits(coord, height)) {
        messages::notice("Map shift\\The shifted map would reach beyond -32767..32767; nothing was moved.");
        return false;
    }
    apply("Shift map", coord, height);
    return true;
}

// Scaling is about the point (0, 0), so a map lying away from it also moves. Halves go to the even
// neighbour: at 50 percent 5 becomes 2 and 7 becomes 4.
bool expandMap(const Amounts& percent) {
    const int p[2] = {percent.x, percent.y};
    auto scale = [](std::int64_t v, int pc) { return static_cast<std::int64_t>(view::roundEven(double(v) * pc / 100.0)); };
    auto coord = [&](std::int64_t v, int axis) { return scale(v, p[axis]); };
    auto height = [&](std::int64_t v) { return scale(v, percent.z); };
    if (!fits(coord, height)) {
        messages::notice("Map expand\\The expanded map would reach beyond -32767..32767; nothing was changed.");
        return false;
    }
    apply("Expand map", coord, height);
    return true;
}

// Clamping comes before rounding, so the cast to int is in range for any amounts. Light 160 with a
// 100 and b 300 gives 460, kept to 255.
int adjustedLight(int old, int a, int b) {
    const double v = std::clamp(double(old) * a / 100.0 + b, 0.0, 255.0);
    return static_cast<int>(view::roundEven(v));
}

void adjustLight(int a, int b) {
    em_map::ScopedEdit edit("Light adjustment");
    for (int s = 0; s < st().sectors(); ++s) {
        if (!em_map::sectorLive(st(), s)) continue;
        em_map::Sector sec = st().getSector(s);
        sec.light = static_cast<std::int16_t>(adjustedLight(sec.light, a, b));
        st().putSector(s, sec);
    }
    edit.commit();
}

// Opens no edit of its own, so the caller holds a ScopedEdit around one call or a series of them.
// A SideDef with the name in two places counts once.
int replaceTexture(const std::string& from, const std::string& to, const std::function<void()>& changed) {
    // Both names become fixed eight-character names, so the comparison covers the whole name and
    // "STARTAN" does not match "STARTAN3".
    const em_map::LumpName8 oldName = em_map::name8(from.c_str()), newName = em_map::name8(to.c_str());
    int count = 0;
    auto hit = [&] {
        ++count;
        // The callback is optional, and calling an empty std::function would throw.
        if (changed) changed();
    };
    for (int i = 0; i < st().sideDefs(); ++i) {
        if (!st().sideDefLive(i)) continue;
        em_map::SideDef s = st().getSideDef(i);
        bool any = false;
        for (em_map::LumpName8* n : {&s.upper, &s.lower, &s.middle})
            if (*n == oldName) {
                *n = newName;
                any = true;
            }
        if (!any) continue;
        st().putSideDef(i, s);
        hit();
    }
    for (int i = 0; i < st().sectors(); ++i) {
        if (!em_map::sectorLive(st(), i)) continue;
        em_map::Sector s = st().getSector(i);
        bool any = false;
        for (em_map::LumpName8* n : {&s.floorFlat, &s.ceilingFlat})
            if (*n == oldName) {
                *n = newName;
                any = true;
            }
        if (!any) continue;
        st().putSector(i, s);
        hit();
    }
    return count;
}

std::string cleanName(const std::string& raw) {
    auto good = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    std::string s;
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    for (char c : raw) s += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto first = std::find_if(s.begin(), s.end(), good);
    if (first == s.end()) return "";
    // base() of the reverse iterator points one past the last good character, which is the end the
    // range below needs.
    const auto last = std::find_if(s.rbegin(), s.rend(), good).base();
    // The cut comes before the check of the characters, so only the first eight matter: "LONGNAME
    // 99" gives LONGNAME, while "B C" keeps its inner space and gives an empty name.
    s = std::string(first, last).substr(0, 8);
    // A name keeps to the characters a lump name can hold.
    for (char c : s)
        if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) > '~') return "";
    return s;
}

bool parseReplacementList(const std::string& text, std::vector<Replacement>& out, int& badLine) {
    out.clear();
    int number = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        // The last line may lack its newline; `at` then becomes size + 1 and the loop ends.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        // Comments and blank lines are counted too, so the number is the one a text editor shows.
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        const std::size_t arrow = line.find('>');
        const std::string from = arrow == std::string::npos ? "" : cleanName(line.substr(0, arrow));
        const std::string to = arrow == std::string::npos ? "" : cleanName(line.substr(arrow + 1));
        if (from.empty() || to.empty()) {
            badLine = number;
            // Lines already accepted are dropped, so a caller cannot apply half a list.
            out.clear();
            return false;
        }
        out.push_back({from, to, number});
    }
    return true;
}

LiveCounts liveCounts() {
    LiveCounts c;
    for (int i = 0; i < st().vertices(); ++i) c.vertices += em_map::vertexLive(st(), i);
    for (int i = 0; i < st().lineDefs(); ++i) c.lineDefs += em_map::lineDefLive(st(), i);
    for (int i = 0; i < st().sideDefs(); ++i) c.sideDefs += st().sideDefLive(i);
    for (int i = 0; i < st().sectors(); ++i) c.sectors += em_map::sectorLive(st(), i);
    for (int i = 0; i < st().things(); ++i) c.things += em_map::thingLive(st(), i);
    return c;
}

// Counts slots and not live records, so deleted ones add to the size. The factors are the bytes of
// one record in the WAD format, and the sum is made in 64 bits.
std::int64_t unbuiltSize() {
    return 188 + 30 * std::int64_t(st().sideDefs()) + 14 * std::int64_t(st().lineDefs()) +
           10 * std::int64_t(st().things()) + 4 * std::int64_t(st().vertices()) + 26 * std::int64_t(st().sectors());
}

}  // namespace utilities
