/*
 * Opens the map store's swap file, hooks the texture lists into the WAD list's host callbacks, and
 * closes and deletes the swap files of store, texture lists and background saver in one call.
 */
#include "editor/map/swap_files.h"

#include "editor/map/background_save.h"
#include "editor/map/em_map.h"
#include "editor/map/texture_lists.h"
#include "editor/messages/messages.h"
#include "editor/wad/datafiles.h"

namespace em_map {

int openMapSwapFile() { return store().openSwapFile("MAPDSWAP.$$$"); }

void closeAndDeleteSwapFiles() {
    textureLists().closeAndDelete();
    store().closeSwapFile(true);
    backgroundSaver().closeAndDelete();
}

namespace {

std::vector<std::string> namesOf(const std::vector<datafiles::WallRecord>& walls) {
    std::vector<std::string> out;
    out.reserve(walls.size());
    for (const datafiles::WallRecord& w : walls) out.push_back(w.name);
    return out;
}

}  // namespace

void connectTextureSwapFiles(rescinfo::Host& host) {
    host.createSwapFiles = [] {
        if (const int err = textureLists().create(namesOf(datafiles::dataFiles().iwadWalls())); err != 0)
            messages::journal("WALLSWAP.$$$/EXTRSWAP.$$$ not created: DOS error " + std::to_string(err));
    };
    // The old callback is copied because its slot is overwritten next. It runs first, so that
    // walls() already gives the new provider's names; an index of 0 or less empties the extra
    // list.
    auto previous = host.switchTextureProvider;
    host.switchTextureProvider = [previous](int wadIndex) {
        if (previous) previous(wadIndex);
        textureLists().fillExtra(wadIndex > 0 ? namesOf(datafiles::dataFiles().walls()) : std::vector<std::string>{});
    };
}

}  // namespace em_map
