// Saving the map into a PWAD that holds more than this map (its own textures,
// patches, sprites, music, markers, other maps): every lump that is not part
// of the map being saved is kept byte for byte and in its place; the map's
// own lumps are replaced where they stood, or added at the end when the file
// did not hold the map.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "common/wad.h"

namespace em_map {

// The map's own entries in a PWAD: its label and the map lumps right after
// it (each name once). `first` is -1 when the file does not hold the map.
struct MapEntries {
    int first = -1;
    int end = -1;  // one past the last
};
// The entries of the map labelled `label`, or else `otherLabel` (the other
// naming the loader also accepts).
MapEntries mapEntries(const wad::WadFile& file, const std::string& label, const std::string& otherLabel);

// The lumps a save cannot keep, by name: those whose data lies outside the
// file (a lying directory), and a note of the directory entries the file's
// end cut off.
std::vector<std::string> unkeptLumps(const wad::WadFile& file, MapEntries map);

// The new file: the kept lumps in order, with the store's map under `label`
// in place of `map`. Laid out as the one-map PWAD when nothing else is kept.
// False, with the reason in `error`, when a kept lump could not be read.
bool buildKeepingPwad(wad::WadFile& file, MapEntries map, const std::string& label, std::vector<std::byte>& out,
                      std::string& error);

}  // namespace em_map
