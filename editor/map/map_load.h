// Loading one map of the WAD list into the map store.
#pragma once
#include <array>
#include <span>
#include <string>

#include "common/wad.h"

namespace em_map {

enum class Game { Doom, Doom2, Heretic, Other };

// The label of map number n (1..32): "ExMy" for DOOM and HERETIC, "MAPxx"
// for DOOM II.
std::string mapLabel(int mapNumber, Game game);
// The other naming of the same map number.
std::string otherMapLabel(int mapNumber, Game game);

// What the loader needs of the WAD list: the open WADs (the IWAD at 0, the
// PWADs after it) and the map table (for map numbers 1..32, the highest PWAD
// that has the map, 0 when only the IWAD does).
struct MapSource {
    std::span<wad::WadFile* const> wads;
    std::array<int, 33> mapTable{};
    Game game = Game::Doom2;
    int pwadCount() const { return static_cast<int>(wads.size()) - 1; }
};

struct LoadOptions {
    bool quiet = false;
    bool debug = false;
};

enum class LoadResult {
    Loaded,
    NotFound,     // "Load\Map not found.", store unchanged
    ReadFailed,   // the WAD's lumps could not be read, store unchanged
    TooLarge,     // a lump holds more records than the store can: message 125 + its name, store unchanged
    OutOfMemory,  // "Load map\Out of memory", a new map was made
};

// Loads the current map number (mapState().mapNumber) from WAD `highest` or,
// when `highest` is above the number of PWADs, from the whole list.
LoadResult loadMap(const MapSource& source, int highest, const LoadOptions& options = {});

// Finds map `mapNumber` for loading from `highest`: the WAD and directory
// index of its label, or false. Tries the other naming once.
bool findMap(const MapSource& source, int mapNumber, int highest, int& wadIndex, int& labelIndex);

// The five record lumps after the label at `labelIndex`, by the first letters
// of their names: THINGS, LINEDEFS, SIDEDEFS, VERTEXES, SECTORS (-1 for a
// lump the directory does not supply).
std::array<int, 5> mapLumps(const wad::WadFile& file, int labelIndex);

// Problems of references between records: LineDefs naming missing vertices
// or SideDefs, SideDefs naming missing sectors. Empty when there are none.
std::string referenceProblems();
// Mends those references so that every operation can follow them: LineDefs
// naming a missing vertex, or left with no SideDef, are removed; a missing
// side is dropped (a LineDef with only its second side is turned round);
// SideDefs naming a missing sector join sector 0. The notice text saying
// what was repaired; empty when nothing was.
std::string repairReferences();

}  // namespace em_map
