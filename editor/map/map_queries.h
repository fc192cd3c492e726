// Questions about the loaded map that every editing module asks: whether an
// object of an edit mode is live, and which LineDefs meet at a vertex; and
// what each kind of record is (its lump name, record size, live test). The
// edit modes are numbered as the configuration stores them.
#pragma once
#include <iosfwd>
#include <vector>

#include "editor/map/em_map.h"

namespace em_map {

// None is no mode at all (an empty multi-selection has it).
enum class EditMode : int { None = 0, Vertices = 1, LineDefs = 2, Sectors = 3, Things = 4 };

// The mode's number (1 to 4, as the configuration and the left panel count).
constexpr int modeNumber(EditMode mode) { return static_cast<int>(mode); }
// Number n as an edit mode; None for anything outside 1 to 4.
constexpr EditMode modeFromNumber(int n) { return n >= 1 && n <= 4 ? static_cast<EditMode>(n) : EditMode::None; }
// Written as its number (test output).
std::ostream& operator<<(std::ostream& out, EditMode mode);
// The record kind an edit mode edits (Things for None).
Kind kindOf(EditMode mode);

// Live: inside the count and not marked deleted (a LineDef marked for the
// next compaction is not live).
bool vertexLive(const Store& s, int v);
bool lineDefLive(const Store& s, int l);
bool sectorLive(const Store& s, int sector);
bool thingLive(const Store& s, int t);
bool sideDefLive(const Store& s, int sd);
// Object n of an edit mode; false for None.
bool objectLive(const Store& s, EditMode mode, int n);

// One kind of map record.
struct KindInfo {
    Kind kind;
    const char* lumpName;       // "THINGS", "LINEDEFS", ...
    std::size_t recordBytes;    // its size in the lump
    bool (*live)(const Store&, int);
};
const KindInfo& describe(Kind kind);
// The live LineDefs that start or end at vertex v, in ascending order.
std::vector<int> lineDefsAt(const Store& s, int v);

}  // namespace em_map
