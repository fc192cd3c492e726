// The map-wide changes: shifting and scaling the whole map, rescaling the
// sector lights, and renaming textures and flats everywhere. Each is one
// pass over the map store inside one scoped edit, so undo takes it back
// whole; a change whose result would not fit the map's 16-bit numbers is
// refused before anything moves.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace utilities {

struct Amounts {
    int x = 0, y = 0, z = 0;
};

// "center": the amounts that put the middle of the map at (0, 0) and the
// middle of the heights at 0.
Amounts centreAmounts();
// Moves every vertex and thing by (x, y) and every floor and ceiling by z.
// False (with a notice pending, nothing changed) when a result would leave
// the 16-bit range.
bool shiftMap(const Amounts& a);
// Scales x, y and heights by percentages, rounding to the nearest integer.
bool expandMap(const Amounts& percent);
// Every sector's light becomes old x a / 100 + b, kept within 0..255.
void adjustLight(int a, int b);
int adjustedLight(int old, int a, int b);

// One replacement everywhere: SideDef upper, main and lower textures and
// sector floors and ceilings equal to `from` become `to`. `changed` is
// called for each SideDef or sector changed; returns how many.
int replaceTexture(const std::string& from, const std::string& to, const std::function<void()>& changed = {});

// A replacement list file's lines: "OLD>NEW", ";" comments.
struct Replacement {
    std::string from, to;
    int line = 0;
};
// False with the number of the first bad line in `badLine`.
bool parseReplacementList(const std::string& text, std::vector<Replacement>& out, int& badLine);
// A name of a list line made clean: upper case, the characters other than
// digits, letters and "_" taken off both ends, cut to 8. Empty when the
// name is not usable.
std::string cleanName(const std::string& raw);

// Map information.
struct LiveCounts {
    int vertices = 0, lineDefs = 0, sideDefs = 0, sectors = 0, things = 0;
};
LiveCounts liveCounts();
// The size of the map's WAD before it is built, from the counts the store
// holds: header and directory, then the five lumps.
std::int64_t unbuiltSize();

}  // namespace utilities
