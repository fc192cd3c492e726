// Undo and redo of one edit on Freedoom II's MAP28 (6865 LineDefs): a
// LineDef split, and a save's renumbering after deleting a sector's sides.
// Each iteration takes the step back and makes it again; a display frame at
// 70 Hz is 14.3 ms.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/wad.h"
#include "editor/document/document.h"
#include "editor/map/em_map.h"
#include "editor/map/map_load.h"
#include "editor/map/undo.h"
#include "editor/view/edit_ops.h"
#include "platform/memory.h"
#include "platform/xms.h"

namespace {

const char* const kIwad = "/usr/share/games/doom/freedoom2.wad";

// Loads the map afresh on each call, so a benchmark function that the library runs several times
// starts its edit from the map in the file.
bool loadMap28() {
    if (!std::filesystem::exists(kIwad)) return false;
    platform::memory::setBudget(8000000);
    platform::xms::setCapacityKB(65536);
    // Static, so the file stays open between calls and the pointer in wads stays valid; later
    // calls skip the open.
    static wad::WadFile iwad;
    if (!iwad.isOpen() && iwad.open(kIwad) != wad::OpenError::None) return false;
    static std::vector<wad::WadFile*> wads{&iwad};
    em_map::MapSource src;
    src.wads = wads;
    src.game = em_map::Game::Doom2;
    em_map::mapState().mapNumber = 28;
    return em_map::loadMap(src, 100, em_map::LoadOptions{true, false}) == em_map::LoadResult::Loaded;
}

// Undo followed by redo ends in the state it began with, so all iterations do the same work. The
// edit to be timed must already be committed.
void undoRedo(benchmark::State& state) {
    std::string label;
    for (auto _ : state) {
        em_map::history().undo(em_map::store(), label);
        em_map::history().redo(em_map::store(), label);
    }
    state.counters["bytes_in_history"] = static_cast<double>(em_map::history().bytes());
}

void BM_UndoRedoSplit(benchmark::State& state) {
    if (!loadMap28()) {
        state.SkipWithError("freedoom2.wad MAP28 not available");
        return;
    }
    // Committed before the loop, so that the history holds the split as the step to take back.
    em_map::ScopedEdit split("Add/split");
    edit::splitLineDef(doc::current(), 100);
    split.commit();
    undoRedo(state);
}
BENCHMARK(BM_UndoRedoSplit)->Unit(benchmark::kMicrosecond);

void BM_UndoRedoDeleteAndRenumber(benchmark::State& state) {
    if (!loadMap28()) {
        state.SkipWithError("freedoom2.wad MAP28 not available");
        return;
    }
    em_map::Store& st = em_map::store();
    em_map::ScopedEdit del("Delete/merge");
    // A copy, so both side numbers can still be read while the deletions change the store.
    const em_map::LineDef l = st.getLineDef(50);  // a LineDef and its SideDefs
    st.deleteSideDef(l.side1);
    st.deleteSideDef(l.side2);
    st.deleteLineDef(50, false);
    del.commit();
    em_map::ScopedEdit renumber("Save", false);
    em_map::store().compactSectors();
    em_map::store().compactSideDefs();
    renumber.commit();
    // Two edits have been committed, yet one undo step is expected: the renumbering must not add a
    // step of its own, or undo would take back the renumbering without the deletion.
    if (em_map::history().undoSteps() != 1) {
        state.SkipWithError("the delete made no step");
        return;
    }
    undoRedo(state);
}
BENCHMARK(BM_UndoRedoDeleteAndRenumber)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
