// The choosers over the editor's catalogues, given the catalogue itself
// (the public entry points in choosers.h take the editor's loaded ones).
#pragma once
#include <string>
#include <vector>

#include "editor/wad/catalog.h"
#include "editor/wad/datafiles.h"

namespace choosers {

// The configured game: 1 DOOM, 2 DOOM II, 10 HERETIC.
int gameEngine();

// Things in the choosers' order (kind, then name).
std::vector<datafiles::ThingInfo> thingsInChooserOrder();
// The label shown before a thing's name for its kind ("foe  ", "key   ", ...).
std::string kindLabel(int kind);
int chooseThingFrom(const std::vector<datafiles::ThingInfo>& things, int current);

struct SectorTypeEntry {
    int type = 0;
    std::string name;
};
// Types 0 up to the largest, without those named "*".
std::vector<SectorTypeEntry> listedSectorTypes();
int chooseSectorTypeFrom(const std::vector<SectorTypeEntry>& types, int engine, int current);

struct ActionEntry {
    int number = 0;
    bool switched = false, repeatable = false;
    std::string label, description;
};
// The actions that apply to the game, in file order.
std::vector<ActionEntry> gameActions();
int chooseActionFrom(const std::vector<ActionEntry>& actions, int current);

int chooseSectorStyleFrom(const std::vector<datafiles::StyleRecord>& styles, datafiles::StyleRecord& style);

}  // namespace choosers
