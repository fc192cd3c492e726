// Check all on the largest Freedoom level (most LineDefs of both IWADs),
// with the IWAD's textures and flats and the thing catalogue, in list mode
// (the error list) and in interactive mode going on at every error. The
// goal is well under a second per run.
#include <benchmark/benchmark.h>

#include <string>

#include "editor/checks/check_run.h"
#include "editor/checks/freedoom_maps.h"
#include "editor/wad/catalog.h"
#include "platform/xms.h"

namespace {

using namespace checks::testing;

struct Largest {
    bool loaded = false;
    std::string label;
    checks::Context ctx;
    int lineDefs = 0;
};

// Finds the largest level, leaves it in the store, and builds its context.
const Largest& largest() {
    static Largest l;
    static bool done = false;
    if (done) return l;
    done = true;
    platform::xms::setCapacityKB(65536);
    const Iwad* best = nullptr;
    int bestMap = 0;
    for (const Iwad* w : {&kFreedoom1, &kFreedoom2}) {
        if (!installed(*w)) continue;
        wad::WadFile iwad;
        if (iwad.open(w->path) != wad::OpenError::None) continue;
        for (int n = 1; n <= 32; ++n)
            if (loadIwadMap(iwad, *w, n) && em_map::store().lineDefs() > l.lineDefs) {
                l.lineDefs = em_map::store().lineDefs();
                best = w;
                bestMap = n;
            }
    }
    if (!best) return l;
    static wad::WadFile iwad;
    std::string error;
    if (iwad.open(best->path) != wad::OpenError::None || !loadIwadMap(iwad, *best, bestMap) ||
        !datafiles::loadThingTypes(TARVO_DATA_DIR, best->engine, error))
        return l;
    l.ctx.engine = best->engine;
    l.ctx.thingInfo = [](int type) { return datafiles::thingInfo(type); };
    l.ctx.walls = iwadWalls(iwad);
    l.ctx.flats = checks::flatNames(iwad);
    l.label = std::string(best->path) + " " + em_map::mapLabel(bestMap, best->game);
    l.loaded = true;
    return l;
}

void run(benchmark::State& state, checks::Run::Mode mode) {
    const Largest& l = largest();
    if (!l.loaded) {
        state.SkipWithError("no Freedoom IWAD installed");
        return;
    }
    int errors = 0;
    for (auto _ : state) {
        checks::Run r(mode);
        checks::checkAll(r, l.ctx);
        errors = r.count();
    }
    state.SetLabel(l.label);
    state.counters["lineDefs"] = l.lineDefs;
    state.counters["things"] = em_map::store().things();
    state.counters["errors"] = errors;
}

void BM_CheckAllList(benchmark::State& state) { run(state, checks::Run::Mode::List); }
void BM_CheckAllInteractive(benchmark::State& state) { run(state, checks::Run::Mode::Interactive); }

BENCHMARK(BM_CheckAllList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckAllInteractive)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
