// Loading a Freedoom map into the store and saving it as a one-map PWAD.
// MAP12 of Freedoom II goes into the big store (/B); the others the usual one.
// Run: bench_mapio [--benchmark_filter=...]; TARVO_BENCH_IWAD names another IWAD.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/wad.h"
#include "editor/map/em_map.h"
#include "editor/map/map_host.h"
#include "editor/map/map_load.h"
#include "editor/map/map_save.h"
#include "platform/memory.h"
#include "platform/xms.h"

namespace {

// A variable that is set but empty still counts as set and is returned as the path.
std::string iwadPath() {
    const char* e = std::getenv("TARVO_BENCH_IWAD");
    return e ? e : "/usr/share/games/doom/freedoom2.wad";
}

// Opens the IWAD and describes it as a map source; ok stays false when it cannot be opened. list
// points at the iwad member of this very object, so a copied Fixture would still refer to the
// first one's file.
struct Fixture {
    wad::WadFile iwad;
    std::vector<wad::WadFile*> list;
    em_map::MapSource src;
    bool ok = false;
    Fixture() {
        platform::memory::setBudget(4000000);
        platform::xms::setCapacityKB(65536);
        if (iwad.open(iwadPath()) != wad::OpenError::None) return;
        list = {&iwad};
        src.wads = list;
        src.game = em_map::Game::Doom2;
        ok = true;
    }
};

// Empties the store before choosing its page table. Call it before loading, as only map 12 gets
// the large table.
void useStoreFor(int map) {
    em_map::store().reset();
    em_map::store().setPageTable(map == 12 ? em_map::kLargePageTable : em_map::kPageTable);
}

void loadMap(benchmark::State& state) {
    Fixture f;
    useStoreFor(static_cast<int>(state.range(0)));
    if (!f.ok) {
        state.SkipWithError("IWAD not found");
        return;
    }
    for (auto _ : state) {
        // Set on each pass, so every load asks for the same map whatever the last one left here.
        em_map::mapState().mapNumber = static_cast<int>(state.range(0));
        if (em_map::loadMap(f.src, 100, em_map::LoadOptions{true, false}) != em_map::LoadResult::Loaded) {
            state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(em_map::store().lineDefs());
    }
    // Read before the reset below, while the store still holds the loaded map.
    state.counters["linedefs"] = em_map::store().lineDefs();
    em_map::store().reset();
}

// Loads the map once, outside the timed loop, then saves it to the same temporary PWAD on every
// iteration.
void saveMap(benchmark::State& state) {
    Fixture f;
    if (!f.ok) {
        state.SkipWithError("IWAD not found");
        return;
    }
    useStoreFor(static_cast<int>(state.range(0)));
    em_map::mapState().mapNumber = static_cast<int>(state.range(0));
    if (em_map::loadMap(f.src, 100, em_map::LoadOptions{true, false}) != em_map::LoadResult::Loaded) {
        state.SkipWithError("load failed");
        return;
    }
    const std::string out = (std::filesystem::temp_directory_path() / "tarvo-bench-save.wad").string();
    // Writes a PWAD holding only a MAP01 label, so that there is a file to open and save into.
    wad::WadWriter seed("PWAD");
    seed.addLabel("MAP01");
    seed.write(out);
    wad::WadFile pwad;
    pwad.open(out);
    std::vector<wad::WadFile*> saveList{&f.iwad, &pwad};
    em_map::SaveContext ctx;
    ctx.wads = saveList;
    ctx.game = em_map::Game::Doom2;
    for (auto _ : state) {
        // Set again before each save, so every pass starts from the same value whatever the save
        // before it left.
        em_map::mapState().mapWad = 1;
        if (em_map::save(ctx, false) != em_map::SaveResult::Saved) {
            state.SkipWithError("save failed");
            break;
        }
    }
    // Closed before the removal, since some systems refuse to delete an open file.
    pwad.close();
    std::filesystem::remove(out);
    em_map::store().reset();
}

}  // namespace

// Maps 1 and 11 run with the usual page table and map 12 with the large one, so the two kinds of
// store can be compared.
BENCHMARK(loadMap)->Arg(1)->Arg(11)->Arg(12)->Unit(benchmark::kMillisecond);
BENCHMARK(saveMap)->Arg(1)->Arg(11)->Arg(12)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
