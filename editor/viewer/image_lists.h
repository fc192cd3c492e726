// The viewer's image lists: wall textures (the game's and those the PWADs
// add), flats, sprites and patches, each entry a name and where its image
// lies; and moving about a list (wrapping, searching by first letter).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "editor/wad/datafiles.h"
#include "editor/wad/rescinfo.h"

namespace viewer {

enum Mode : int { kWall = 0, kFloor = 1, kSprite = 2, kPatch = 3 };

struct ImageEntry {
    std::string name;
    int wad = -1;               // WAD-list index; -1 for the "-" entry
    std::int32_t position = 0;  // wall: file position of the definition; flat, sprite: lump index
    int patchNumber = -1;       // patch: the PNAMES number
};

// Lists above this many entries are built all the same, with a warning.
inline constexpr int kImageRoom = 5000;

// Wall: `walls` (WALLLST or a TIX file's entries) in file `wad`, with the
// "-" entry last. With `skip`, names it accepts are left out.
std::vector<ImageEntry> wallList(const std::vector<datafiles::WallRecord>& walls, int wad,
                                 bool (*skip)(const std::string&) = nullptr);
// Flats or sprites of the last WAD (of the first `count` + 1) that has them,
// sorted by name.
std::vector<ImageEntry> markedList(rescinfo::WadList& list, rescinfo::ResourceFlag kind);
// The frames of a sprite: the entries whose first four characters are its.
std::vector<ImageEntry> framesOf(const std::vector<ImageEntry>& sprites, const std::string& sprite);
// Patches: PNAMES of the patch provider when it has its own, else the
// IWAD's. False (with the WAD's name in `missing`) when there is none.
bool patchList(rescinfo::WadList& list, std::vector<ImageEntry>& out, std::string& missing);

// Position helpers over a list of n entries (n > 0).
int wrapPosition(int position, int n);
int findName(const std::vector<ImageEntry>& list, const std::string& name);  // -1 when absent
// The next entry after `current` whose name starts with `letter` (wrapping);
// when none does, the first entry that sorts after the letter.
int letterSearch(const std::vector<ImageEntry>& list, int current, char letter);

}  // namespace viewer
