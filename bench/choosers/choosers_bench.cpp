// The wall texture chooser on all of Freedoom II's wall textures (TEXTURE1
// and TEXTURE2, sorted as the wall list is): opening it, which draws its
// first page, and closing it with Escape; and turning to each next page. A
// display frame at 70 Hz is 14.3 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/wad.h"
#include "common/wad_textures.h"
#include "editor/choosers/texture_choosers.h"
#include "editor/ui/dialog.h"
#include "editor/ui/screen.h"
#include "platform/bios.h"
#include "platform/display.h"

namespace {

const char* const kIwad = "/usr/share/games/doom/freedoom2.wad";

const choosers::WallLists* freedoomWalls() {
    static choosers::WallLists lists;
    static bool loaded = false;
    if (loaded) return &lists;
    wad::WadFile iwad;
    if (!std::filesystem::exists(kIwad) || iwad.open(kIwad) != wad::OpenError::None) return nullptr;
    for (const char* lump : {"TEXTURE1", "TEXTURE2"}) {
        const int at = iwad.find(lump);
        std::vector<std::byte> data;
        std::vector<wad::TextureDef> defs;
        std::string error;
        if (at < 0 || !iwad.readLump(at, data) || !wad::parseTextures(data, defs, error)) continue;
        for (const wad::TextureDef& t : defs) lists.names[0].push_back(wad::nameText(t.name));
    }
    std::sort(lists.names[0].begin(), lists.names[0].end());
    std::string err;
    if (!platform::display::start(platform::display::Backend::Headless) || !ui::startGraphics(TARVO_DATA_DIR, err, 2))
        return nullptr;
    loaded = true;
    return &lists;
}

// Runs the chooser once with the script; false when it could not be loaded.
bool runOnce(const choosers::WallLists& lists, const std::string& script, benchmark::State& state) {
    state.PauseTiming();
    platform::bios::clearKeys();
    std::string err;
    const bool ok = platform::display::loadScriptText(script, err);
    std::string name = "STARTAN2";
    state.ResumeTiming();
    if (!ok) return false;
    choosers::chooseWallFrom(lists, 2, name);
    return true;
}

void BM_OpenWallChooser(benchmark::State& state) {
    const choosers::WallLists* lists = freedoomWalls();
    if (lists == nullptr) {
        state.SkipWithError("freedoom2.wad not available");
        return;
    }
    for (auto _ : state)
        if (!runOnce(*lists, "key Esc\n", state)) state.SkipWithError("script");
    state.counters["textures"] = static_cast<double>(lists->names[0].size());
}
BENCHMARK(BM_OpenWallChooser)->Unit(benchmark::kMillisecond);

// Opening, two page turns and Escape, less the opening: what two turns cost.
void BM_OpenAndTurnTwoPages(benchmark::State& state) {
    const choosers::WallLists* lists = freedoomWalls();
    if (lists == nullptr) {
        state.SkipWithError("freedoom2.wad not available");
        return;
    }
    for (auto _ : state)
        if (!runOnce(*lists, "key PgDn\nkey PgDn\nkey Esc\n", state)) state.SkipWithError("script");
}
BENCHMARK(BM_OpenAndTurnTwoPages)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
