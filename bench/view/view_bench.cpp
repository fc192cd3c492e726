// Redraw and picking costs of the map view on Freedoom II's MAP28 and, in the
// big store (/B), MAP12, seen whole (zoom 100) and close up (zoom 15). A
// display frame at 70 Hz is 14.3 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/wad.h"
#include "editor/document/document.h"
#include "editor/map/em_map.h"
#include "editor/map/map_load.h"
#include "editor/ui/screen.h"
#include "editor/view/select.h"
#include "editor/view/view.h"
#include "platform/display.h"
#include "platform/memory.h"
#include "platform/xms.h"

namespace {

const char* const kIwad = "/usr/share/games/doom/freedoom2.wad";

// MAP12 needs the big store; the usual one holds every other map.
bool loadMap(int map) {
    static int loaded = 0;
    static wad::WadFile iwad;
    if (loaded == map) return true;
    if (loaded == 0) {
        if (!std::filesystem::exists(kIwad)) return false;
        platform::memory::setBudget(8000000);
        platform::xms::setCapacityKB(65536);
        if (iwad.open(kIwad) != wad::OpenError::None) return false;
        platform::display::start(platform::display::Backend::Headless);
        std::string err;
        if (!ui::startGraphics(TARVO_DATA_DIR, err, 2)) return false;
        view::thingCategoryHook(doc::current()) = [](int type) { return type % 13; };
        view::thingRadiusHook(doc::current()) = [](int) { return 20; };
    }
    static std::vector<wad::WadFile*> wads{&iwad};
    em_map::MapSource src;
    src.wads = wads;
    src.game = em_map::Game::Doom2;
    em_map::store().reset();
    em_map::store().setPageTable(map == 12 ? em_map::kLargePageTable : em_map::kPageTable);
    em_map::mapState().mapNumber = map;
    if (em_map::loadMap(src, 100, em_map::LoadOptions{true, false}) != em_map::LoadResult::Loaded) return false;
    loaded = map;
    return true;
}

void setView(doc::Document& d, int mode, int zoom) {
    view::centreMap(d);
    d.view().zoom = zoom;
    d.view().editMode = em_map::modeFromNumber(mode);
    d.view().grid = true;
    d.view().gridSize = 64;
}

void BM_FullRedraw(benchmark::State& state) {
    if (!loadMap(static_cast<int>(state.range(2)))) {
        state.SkipWithError("freedoom2.wad map not available");
        return;
    }
    doc::Document& d = doc::current();
    setView(d, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) view::fullRedraw(d);
    state.counters["lineDefs"] = d.store().lineDefs();
    state.counters["entries"] = static_cast<double>(view::visibleTable(d).size());
}
BENCHMARK(BM_FullRedraw)
    ->ArgsProduct({{em_map::modeNumber(view::kVertices), em_map::modeNumber(view::kLineDefs),
                    em_map::modeNumber(view::kSectors), em_map::modeNumber(view::kThings)},
                   {100, 15},
                   {28, 12}})
    ->Unit(benchmark::kMillisecond);

// One pointer move: the nearest entry found, the old highlight removed and
// the new one drawn (or, in Sectors mode, the sector-at-point test).
void BM_Pick(benchmark::State& state) {
    if (!loadMap(static_cast<int>(state.range(1)))) {
        state.SkipWithError("freedoom2.wad map not available");
        return;
    }
    const int mode = static_cast<int>(state.range(0));
    doc::Document& d = doc::current();
    setView(d, mode, 100);
    view::fullRedraw(d);
    int k = 0;
    for (auto _ : state) {
        d.view().editMode = em_map::modeFromNumber(mode);
        selection::updateCurrent(d, 100 + (k * 37) % 530, (k * 53) % 470);
        ++k;
    }
}
BENCHMARK(BM_Pick)
    ->ArgsProduct({{em_map::modeNumber(view::kLineDefs), em_map::modeNumber(view::kSectors),
                    em_map::modeNumber(view::kThings)},
                   {28, 12}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
