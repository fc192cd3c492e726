// Connects loading and saving to the editor's WAD list.
#pragma once
#include <vector>

#include "editor/map/map_load.h"
#include "editor/map/map_save.h"
#include "editor/wad/rescinfo.h"

namespace em_map {

Game gameOf(rescinfo::Game game);

// The WADs of the list as the loader and saver see them; `storage` keeps the
// pointers and must outlive the result.
MapSource mapSourceOf(rescinfo::WadList& list, std::vector<wad::WadFile*>& storage);

// A save context over the list: Save as PWAD appends to it and reopens it,
// a save updates the entry's lump count and directory offset. After a Save
// as PWAD the list has grown: make a new context for the next save.
SaveContext saveContextOf(rescinfo::WadList& list, std::vector<wad::WadFile*>& storage);

// Makes the map store's state (mapState()) the list's current map: the list
// reads the loaded map's number and WAD from it, and a PWAD removed below
// that WAD moves its index down there. Number 0 while no WAD supplies the map.
void followMapState(rescinfo::WadList& list);

}  // namespace em_map
