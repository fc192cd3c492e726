// Freedoom's maps for the checks' and utilities' tests and benchmark: each
// IWAD's levels loaded into the editor's store one after another, with the
// wall textures of the IWAD as the data set would list them.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "common/wad.h"
#include "editor/checks/check_dialogs.h"
#include "editor/map/em_map.h"
#include "editor/map/map_load.h"
#include "editor/wad/datafiles.h"
#include "platform/memory.h"
#include "platform/xms.h"

namespace checks::testing {

struct Iwad {
    const char* path;
    em_map::Game game;
    int engine;
};
inline const Iwad kFreedoom1{"/usr/share/games/doom/freedoom1.wad", em_map::Game::Doom, 1};
inline const Iwad kFreedoom2{"/usr/share/games/doom/freedoom2.wad", em_map::Game::Doom2, 2};

inline bool installed(const Iwad& w) { return std::filesystem::exists(w.path); }

// Map n of the open IWAD into the store; false when it has no such map.
inline bool loadIwadMap(wad::WadFile& iwad, const Iwad& w, int n) {
    platform::memory::setBudget(4000000);
    platform::xms::setCapacityKB(65536);
    wad::WadFile* list[] = {&iwad};
    em_map::MapSource src;
    src.wads = list;
    src.game = w.game;
    if (iwad.find(em_map::mapLabel(n, w.game)) < 0) return false;
    em_map::mapState().mapNumber = n;
    return em_map::loadMap(src, 100, em_map::LoadOptions{true, false}) == em_map::LoadResult::Loaded;
}

// The wall textures of TEXTURE1 and TEXTURE2: name, height, patch count.
inline std::vector<datafiles::WallRecord> iwadWalls(wad::WadFile& iwad) {
    std::vector<datafiles::WallRecord> out;
    for (const char* lump : {"TEXTURE1", "TEXTURE2"}) {
        const int i = iwad.find(lump);
        std::vector<std::byte> d;
        if (i < 0 || !iwad.readLump(i, d) || d.size() < 4) continue;
        auto i32 = [&](std::size_t at) {
            return at + 4 <= d.size() ? static_cast<std::int32_t>(wad::getI32(d, at)) : -1;
        };
        const std::int32_t n = i32(0);
        for (std::int32_t k = 0; k < n; ++k) {
            const std::int32_t off = i32(4 + 4 * static_cast<std::size_t>(k));
            if (off < 0 || static_cast<std::size_t>(off) + 22 > d.size()) break;
            datafiles::WallRecord w;
            for (int c = 0; c < 8 && d[off + c] != std::byte{0}; ++c) w.name += static_cast<char>(d[off + c]);
            w.width = static_cast<std::uint8_t>(d[off + 12]);
            w.height = static_cast<std::uint8_t>(d[off + 14]);
            w.patchCount = static_cast<std::uint8_t>(d[off + 20]);
            out.push_back(w);
        }
    }
    return out;
}

}  // namespace checks::testing
