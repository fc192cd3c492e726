/*
 * Drives the store and the history side by side and compares complete copies of the records to
 * show that undo and redo lose nothing. Each test builds a row of rooms, lets the history follow
 * the store, then repeats one path: open a frame, change records, close the frame into a ChangeSet
 * and move that into the history. The follow call comes after the building, because those writes
 * happen outside a frame and would count as unrecorded. Frames opened with true stand for a
 * person's edits, those opened with false for a save's renumbering, which goes to recordHidden
 * instead of record.
 */
#include "editor/map/undo.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "editor/map/map_test_support.h"

namespace em_map {
namespace {

using testing::sectorOf;
using testing::sideOf;
using UndoTest = testing::MapTest;

// Everything a saved map and later edits depend on: each kind's records in
// lump layout (SideDef slots raw, deleted markers included) and the counts.
struct Snapshot {
    std::vector<std::byte> lumps[5];
    StoreCounts counts;
    bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(Store& s) {
    Snapshot out;
    // The kind's own value is the index, so the values in kAllKinds must stay within 0 to 4.
    for (Kind k : kAllKinds) s.appendLump(k, out.lumps[static_cast<int>(k)]);
    out.counts = s.counts();
    return out;
}

// Keeps the narrowing in one place; the largest room coordinate used is 60 * 128 = 7680, well
// inside 16 bits.
std::int16_t i16(int v) { return static_cast<std::int16_t>(v); }

// A small map: a row of square rooms, each its own sector, with things.
void buildRooms(Store& s, int rooms) {
    for (int r = 0; r < rooms; ++r) {
        // The second value differs from room to room (128, 129, ...), so two sectors that changed
        // places would show in a snapshot.
        const int sec = s.addSector(sectorOf(0, 128 + r));
        const int x = r * 128;
        const int v0 = s.addVertex(i16(x), 0), v1 = s.addVertex(i16(x + 128), 0);
        const int v2 = s.addVertex(i16(x + 128), 128), v3 = s.addVertex(i16(x), 128);
        // The first corner is repeated at the end so that edge e runs from vs[e] to vs[e + 1] and
        // the fourth one, v3 to v0, closes the room.
        const int vs[] = {v0, v1, v2, v3, v0};
        for (int e = 0; e < 4; ++e) {
            LineDef l;
            l.start = i16(vs[e]);
            l.end = i16(vs[e + 1]);
            l.flags = kBlockAll;
            l.side1 = i16(s.addSideDef(sideOf(sec)));
            s.addLineDef(l);
        }
        s.addThing(Thing{i16(x + 64), 64, 90, 3001, 7});
    }
    s.computeAllDisplays();
}

// One random change of the kinds the edit operations make, through the
// store's own calls.
void randomEdit(Store& s, std::mt19937& rng) {
    // Gives an index from 0 to n - 1, and 0 for an empty kind, where the modulo would divide by
    // zero.
    auto pick = [&](int n) { return n > 0 ? static_cast<int>(rng() % static_cast<unsigned>(n)) : 0; };
    switch (rng() % 12) {
        case 0: s.addThing(Thing{i16(pick(2000)), i16(pick(2000)), 0, 3004, 7}); break;
        // The last thing is kept, because case 2 reads one without checking the count.
        case 1: if (s.things() > 1) s.deleteThing(pick(s.things())); break;
        case 2: { Thing t = s.getThing(pick(s.things())); t.x = i16(t.x + 8); s.putThing(pick(s.things()), t); break; }
        case 3: { const int v = s.addVertex(i16(pick(3000)), i16(pick(3000)));
                  LineDef l; l.start = i16(v); l.end = i16(pick(s.vertices()));
                  l.side1 = i16(s.addSideDef(sideOf(pick(s.sectors()))));
                  s.addLineDef(l); break; }
        case 4: if (s.lineDefs() > 4) s.deleteLineDef(pick(s.lineDefs()), rng() % 2 == 0); break;
        case 5: if (s.deferredLineDefs() > 0) s.compactLineDefs(); break;
        case 6: { const int i = pick(s.vertices()); Vertex v = s.getVertex(i);
                  // A vertex at kDeletedCoord is a deleted slot, so it is not moved.
                  if (v.x != kDeletedCoord) { v.y = i16(v.y + 16); s.putVertex(i, v); } break; }
        case 7: if (s.sideDefs() > 0) s.deleteSideDef(pick(s.sideDefs())); break;
        case 8: s.addSector(sectorOf(pick(64), 200)); break;
        case 9: if (s.sectors() > 1) s.deleteSector(pick(s.sectors())); break;
        case 10: s.releaseUnused(); s.compactSectors(); break;
        case 11: if (s.sideDefs() > 0) { SideDef d = s.getSideDef(pick(s.sideDefs())); d.xOffset = i16(d.xOffset + 1);
                  s.putSideDef(pick(s.sideDefs()), d); } break;
    }
}

// The seeds are fixed so that a failure can be repeated. The 180 edits and at most 10 renumberings
// (after steps 16, 33 and so on to 169) stay below kMaxSteps; if an old step were dropped, undo
// could not reach the original.
TEST_F(UndoTest, UndoingEveryStepGivesTheOriginalRecordsAndRedoingGivesTheEditedOnes) {
  for (unsigned seed : {1234u, 99u, 2026u, 7u}) {
    SCOPED_TRACE(seed);
    Store s;
    buildRooms(s, 40);
    const Snapshot original = snapshot(s);
    History h;
    h.follow(s);
    std::mt19937 rng(seed);
    for (int step = 0; step < 180; ++step) {
        s.openFrame(true);
        // The limit is drawn afresh before each pass: the first pass always runs, and n = 4 never
        // passes since the limit is at most 4. A step thus makes one to four edits.
        for (int n = 0; n < 1 + static_cast<int>(rng() % 4); ++n) randomEdit(s, rng);
        ChangeSet c;
        ASSERT_TRUE(s.closeFrame(c));
        // The random edits may change nothing, for instance when their guards fail, and such a
        // frame adds no step.
        if (!c.empty()) h.record("Edit " + std::to_string(step), std::move(c));
        if (step % 17 == 16) {  // a save renumbers the records
            s.openFrame(false);
            if (s.deferredLineDefs() > 0) s.compactLineDefs();
            s.compactSectors();
            s.compactSideDefs();
            ChangeSet renumbering;
            ASSERT_TRUE(s.closeFrame(renumbering));
            if (!renumbering.empty()) h.recordHidden(std::move(renumbering));
        }
    }
    std::string label;
    // The last renumbering is taken back before the first undo.
    ASSERT_TRUE(h.undo(s, label));
    ASSERT_TRUE(h.redo(s, label));
    // Taken after an undo and a redo, so the reference is a state that redo itself produces and
    // the last loop can be held to it.
    const Snapshot edited = snapshot(s);
    ASSERT_NE(edited, original);
    while (h.undo(s, label)) {}
    EXPECT_EQ(snapshot(s), original);
    while (h.redo(s, label)) {}
    EXPECT_EQ(snapshot(s), edited);
  }
}

TEST_F(UndoTest, AnEditThatIsNotCompletedLeavesTheStoreAsItWas) {
    Store s;
    buildRooms(s, 5);
    const Snapshot before = snapshot(s);
    s.openFrame(true);
    std::mt19937 rng(7);
    for (int n = 0; n < 60; ++n) randomEdit(s, rng);
    s.openFrame(true);  // an inner part, completed: joins the outer frame
    s.addThing(Thing{1, 2, 0, 1, 7});
    ChangeSet inner;
    // False because the outer frame is still open: the inner changes now belong to it and there is
    // nothing to record yet.
    EXPECT_FALSE(s.closeFrame(inner));
    // Takes back the 60 random edits and also the thing added by the completed inner frame.
    s.rollbackFrame();
    EXPECT_EQ(snapshot(s), before);
}

// A delete, then a save's renumbering (the last SideDef moves into the
// deleted one's slot): undo and redo, before and after the renumbering,
// still find every record under the number they knew.
TEST_F(UndoTest, ASavesRenumberingNeverBreaksUndoOrRedo) {
    // In the fresh map SideDef 3 is the side of LineDef 3, the fourth wall of room 0, so side1 is
    // set to -1 to leave no reference to the deleted slot.
    const auto deleteStep = [](Store& s, History& h) {
        s.openFrame(true);
        s.deleteSideDef(3);
        s.deleteSector(2);
        LineDef l = s.getLineDef(3);
        l.side1 = -1;
        s.putLineDef(3, l);
        ChangeSet edit;
        ASSERT_TRUE(s.closeFrame(edit));
        h.record("Delete", std::move(edit));
    };
    const auto renumber = [](Store& s, History& h) {
        s.openFrame(false);
        s.compactSectors();
        s.compactSideDefs();
        ChangeSet renumbering;
        ASSERT_TRUE(s.closeFrame(renumbering));
        EXPECT_FALSE(renumbering.user);
        // Without a real renumbering the test would pass while proving nothing.
        ASSERT_FALSE(renumbering.empty());
        h.recordHidden(std::move(renumbering));
    };
    Store s;
    buildRooms(s, 6);
    const Snapshot original = snapshot(s);
    History h;
    h.follow(s);
    deleteStep(s, h);
    renumber(s, h);
    const Snapshot renumbered = snapshot(s);
    // The history now holds a delete and a renumbering, but only the delete counts as a step.
    EXPECT_EQ(h.undoSteps(), 1u);
    std::string label;
    ASSERT_TRUE(h.undo(s, label));
    EXPECT_EQ(label, "Delete");
    EXPECT_EQ(snapshot(s), original);
    ASSERT_TRUE(h.redo(s, label));
    // One redo ends at the layout after the save, not at the one straight after the delete.
    EXPECT_EQ(snapshot(s), renumbered);
    // A second delete on the renumbered records, renumbered in turn: both
    // undo back to the original, and redo makes both again.
    deleteStep(s, h);
    renumber(s, h);
    const Snapshot twice = snapshot(s);
    ASSERT_TRUE(h.undo(s, label));
    EXPECT_EQ(snapshot(s), renumbered);
    ASSERT_TRUE(h.undo(s, label));
    EXPECT_EQ(snapshot(s), original);
    // Four change sets were recorded, yet two undos use them up, since renumberings take no undo
    // of their own.
    EXPECT_FALSE(h.undo(s, label));
    ASSERT_TRUE(h.redo(s, label));
    ASSERT_TRUE(h.redo(s, label));
    EXPECT_EQ(snapshot(s), twice);
}

// Offers 220 steps, so the oldest 20 must go. The angles run from 0 to 219 and the first replaces
// 90, so each write differs from the value before it and no frame comes out empty.
TEST_F(UndoTest, AStepKeepsOnlyWhatChangedAndTheHistoryIsBounded) {
    Store s;
    buildRooms(s, 60);
    History h;
    h.follow(s);
    for (std::size_t i = 0; i < History::kMaxSteps + 20; ++i) {
        s.openFrame(true);
        Thing t = s.getThing(0);
        t.angle = i16(static_cast<int>(i % 360));
        s.putThing(0, t);
        ChangeSet c;
        ASSERT_TRUE(s.closeFrame(c));
        if (c.empty()) continue;
        // One changed thing among 60 rooms must cost one slot, not a copy of the map.
        EXPECT_EQ(c.slots.size(), 1u);
        h.record("Angle", std::move(c));
    }
    EXPECT_EQ(h.undoSteps(), History::kMaxSteps);
    // Allows 256 bytes a step on average, 51200 in all, far below kMaxBytes, so here it is the
    // step count that limits the history.
    EXPECT_LT(h.bytes(), History::kMaxSteps * 256);
}

TEST_F(UndoTest, LoadingOrEmptyingTheStoreOrAnUnrecordedWriteClearsTheHistory) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*change)(Store&);
    };
    const Case cases[] = {
        {"reset", [](Store& s) { s.reset(); }},
        {"load", [](Store& s) { std::vector<std::byte> none; s.loadLump(Kind::Things, none, "", "THINGS"); }},
        {"write outside an edit", [](Store& s) { s.putVertex(0, Vertex{5, 5}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Store s;
        buildRooms(s, 2);
        History h;
        h.follow(s);
        s.openFrame(true);
        s.addThing(Thing{9, 9, 0, 1, 7});
        ChangeSet cs;
        ASSERT_TRUE(s.closeFrame(cs));
        h.record("Insert", std::move(cs));
        // Comes between the recording and the undo with no call to follow, so undo itself has to
        // notice that the step no longer fits the store.
        c.change(s);
        std::string label;
        EXPECT_FALSE(h.undo(s, label));
        EXPECT_EQ(h.undoSteps(), 0u);
    }
}

}  // namespace
}  // namespace em_map
