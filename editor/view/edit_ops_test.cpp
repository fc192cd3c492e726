/*
 * Drives the edit operations against small maps held in memory and checks the records, flags and
 * messages they leave behind. A typical test builds a map, chooses an edit mode and a current
 * object or selection, calls one operation, then reads the results back from the document's store.
 * Refusals are mostly checked by comparing an image of the map taken before the call with one
 * taken after it, together with the pending message. Map, view and settings belong to a document,
 * while the hooks are shared by the whole program, so a test that needs one installs it before the
 * call.
 */
#include "editor/view/edit_ops.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "editor/view/edit_testing.h"
#include "platform/memory.h"

namespace edit {
namespace {

using testing::EditTest;
using testing::image;
using testing::line;
using testing::text8;

// Position and type vary, the other two fields are fixed. The casts are required because brace
// initialization refuses to narrow an int to the 16-bit fields.
em_map::Thing thing(int x, int y, int type) {
    return em_map::Thing{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), 0,
                         static_cast<std::int16_t>(type), 7};
}

TEST_F(EditTest, InsertInThingsModeCopiesTheCurrentOrTheDefaultThing) {
    twoRooms();
    d().store().addThing(em_map::Thing{10, 10, 180, 3004, 4});
    modes(view::kThings);
    struct Case {
        int current;
        bool snapOn;
        int x, y;
        em_map::Thing expected;
    };
    // Every field except the position differs in value from the thing stored above, so the result
    // shows which of the two was copied.
    defaultThing(d()) = em_map::Thing{0, 0, 45, 2001, 1};
    // With a snap size of 8, 101 becomes 12 * 8 = 96 and -13 becomes -1 * 8 = -8. Rounding down
    // would have given -16 instead.
    d().view().snapSize = 8;
    const Case cases[] = {
        {0, false, 101, -13, {101, -13, 180, 3004, 4}},
        {kNoObject, false, 101, -13, {101, -13, 45, 2001, 1}},
        {0, true, 101, -13, {96, -8, 180, 3004, 4}},  // snapping truncates toward zero
    };
    // The map keeps growing from case to case, so the current object and the snap switch are set
    // again before each insert.
    for (const Case& c : cases) {
        selection::setCurrent(d(), c.current);
        settings(d()).snapFlags = c.snapOn ? kSnapNewThing : 0;
        // The old count is also the number of the new record, because an added thing goes to the
        // end.
        const int before = d().store().things();
        addSplit(d(), c.x, c.y);
        ASSERT_EQ(d().store().things(), before + 1);
        EXPECT_EQ(d().store().getThing(before), c.expected) << c.x << " snap " << c.snapOn;
    }
    EXPECT_TRUE(d().mapState().modified);
}

// Deleting a thing can give another one its number, so the remaining numbers of a selection could
// point at the wrong records halfway through. The cases cover both orders of the same pair,
// neighbours, and the last record.
TEST_F(EditTest, DeletingSelectedThingsDeletesExactlyThoseThings) {
    struct Case {
        std::vector<int> selected;
    };
    const Case cases[] = {{{1, 4}}, {{4, 1}}, {{0, 2, 3}}, {{3, 4}}, {{0}}};
    for (const Case& c : cases) {
        freshDocument();
        // The type carries the original number, which still identifies a thing after the records
        // have been renumbered. Selecting 0, 2 and 3 must leave types 3001 and 3004, read back as
        // 1 and 4.
        for (int i = 0; i < 5; ++i) d().store().addThing(thing(i * 100, 0, 3000 + i));
        modes(view::kThings);
        ASSERT_TRUE(selection::setSelection(d(), view::kThings, c.selected));
        deleteMerge(d());
        std::vector<int> left;
        for (int i = 0; i < d().store().things(); ++i) left.push_back(d().store().getThing(i).type - 3000);
        // Sorted because the test fixes which things survive, not the order in which they are
        // stored.
        std::sort(left.begin(), left.end());
        std::vector<int> expected;
        for (int i = 0; i < 5; ++i)
            if (std::find(c.selected.begin(), c.selected.end(), i) == c.selected.end()) expected.push_back(i);
        EXPECT_EQ(left, expected);
        // The selection has to be emptied as well, since its numbers no longer name the things
        // that were chosen.
        EXPECT_EQ(selection::count(d()), 0);
    }
}

TEST_F(EditTest, EditsReachOnlyTheDocumentTheyAreGiven) {
    twoRooms();
    const testing::MapImage firstBefore = image();
    doc::Document other;
    int n = -1;
    ASSERT_TRUE(squareSector(other, n, 1000, 1000, false));
    ASSERT_TRUE(splitLineDef(other, 0));
    // The mode is set on this document's own view, so the insert must take its mode from the
    // document passed in.
    other.view().editMode = view::kThings;
    addSplit(other, 64, 64);
    // Four sides of the square, plus one from the split.
    EXPECT_EQ(other.store().lineDefs(), 5);
    EXPECT_EQ(other.store().sectors(), 1);
    EXPECT_EQ(other.store().things(), 1);
    EXPECT_TRUE(other.mapState().modified);
    EXPECT_EQ(image(), firstBefore);
    EXPECT_FALSE(d().mapState().modified);

    // The same check in the other direction: an edit of the first document must not reach the
    // second.
    const testing::MapImage otherBefore = testing::image(other.store());
    modes(view::kLineDefs);
    selection::setCurrent(d(), 2);
    addSplit(d(), 0, 0);
    EXPECT_EQ(d().store().lineDefs(), 8);
    EXPECT_TRUE(d().mapState().modified);
    EXPECT_EQ(testing::image(other.store()), otherBefore);
}

TEST_F(EditTest, TheLastThingIsNeverDeleted) {
    d().store().addThing(thing(0, 0, 1));
    d().store().addThing(thing(64, 0, 2));
    modes(view::kThings);
    selection::setCurrent(d(), 0);
    EXPECT_TRUE(deleteObject(d(), view::kThings, 0));
    EXPECT_EQ(d().store().things(), 1);
    EXPECT_EQ(d().store().getThing(0).type, 2);
    // The survivor has moved down to number 0, so the same number now names the last thing and the
    // call is refused.
    EXPECT_FALSE(deleteObject(d(), view::kThings, 0));
    EXPECT_EQ(d().store().things(), 1);
    EXPECT_EQ(pending(), "Delete\\Cannot delete the last THING.");
}

// A LineDef with length goes only if both sides face the same sector, no blocking flag is set and
// it has no action. One without length goes even when it is one-sided and impassable. The two
// structural refusals, between two sectors and one-sided, leave no message.
TEST_F(EditTest, LineDefDeleteDependsOnItsSidesFlagsAndAction) {
    struct Case {
        const char* what;
        int flags, action, side2Sector;  // -1: one-sided
        bool zeroLength;
        bool deleted;
        const char* message;
        bool modified;
    };
    const Case cases[] = {
        {"same sector both sides", 4, 0, 0, false, true, "", true},
        {"blocks sound", 4 | 0x40, 0, 0, false, false, "Deletion\\Turn off LineDef attributes first.", false},
        {"impassable", 5, 0, 0, false, false, "Deletion\\Turn off LineDef attributes first.", false},
        {"action", 4, 11, 0, false, false, "Deletion\\This LineDef triggers an action.", false},
        {"between two sectors", 4, 0, 1, false, false, "", false},
        {"one-sided", 1, 0, -1, false, false, "", false},
        {"no length", 1, 0, -1, true, true, "", true},
    };
    for (const Case& c : cases) {
        freshDocument();
        twoRooms();
        em_map::Store& st = d().store();
        // Using one vertex for both ends is what makes the LineDef zero length.
        const int a = st.addVertex(100, 100), b = c.zeroLength ? a : st.addVertex(150, 100);
        const int s1 = st.addSideDef(em_map::testing::sideOf(0));
        const int s2 = c.side2Sector < 0 ? -1 : st.addSideDef(em_map::testing::sideOf(c.side2Sector));
        em_map::LineDef l = line(a, b, c.flags, s1, s2);
        l.action = static_cast<std::int16_t>(c.action);
        st.addLineDef(l);
        // Taken before the delete: the count is n + 1 while the LineDef exists and n once it has
        // gone.
        const int n = st.lineDefs() - 1;
        EXPECT_EQ(deleteObject(d(), view::kLineDefs, n), c.deleted) << c.what;
        EXPECT_EQ(st.lineDefs(), c.deleted ? n : n + 1) << c.what;
        EXPECT_EQ(pending(), c.message) << c.what;
        EXPECT_EQ(d().mapState().modified, c.modified) << c.what;
    }
}

// A freed vertex keeps its number and is marked by its x coordinate, so the numbers held by
// LineDefs stay valid. Things, by contrast, are renumbered. Deleting a marked vertex again, or
// passing a negative number, does nothing and returns false.
TEST_F(EditTest, VertexDeleteFreesOnlyUnusedVertices) {
    twoRooms();
    const int lone = d().store().addVertex(700, 700);
    EXPECT_FALSE(deleteObject(d(), view::kVertices, 0));
    EXPECT_EQ(pending(), "Delete\\This VERTEX supports a LINEDEF.");
    EXPECT_EQ(d().store().getVertex(0).x, 0);
    EXPECT_TRUE(deleteObject(d(), view::kVertices, lone));
    EXPECT_EQ(d().store().getVertex(lone).x, em_map::kDeletedCoord);
    EXPECT_FALSE(deleteObject(d(), view::kVertices, lone));
    EXPECT_FALSE(deleteObject(d(), view::kVertices, -1));
}

// Reversing the direction exchanges the right and left of a line, so the sides must be swapped
// along with the ends. Otherwise each SideDef would face the wrong sector.
TEST_F(EditTest, FlipReversesOnlyTwoSidedLineDefs) {
    twoRooms();
    const em_map::LineDef before = d().store().getLineDef(2);
    flipLineDef(d(), 2);
    const em_map::LineDef after = d().store().getLineDef(2);
    EXPECT_EQ(after.start, before.end);
    EXPECT_EQ(after.end, before.start);
    EXPECT_EQ(after.side1, before.side2);
    EXPECT_EQ(after.side2, before.side1);
    const auto img = image();
    flipLineDef(d(), 0);
    EXPECT_EQ(image(), img);
    EXPECT_EQ(pending(), "LineDef\\This is a one-sided LineDef and cannot be flipped.");
}

// Two sectors joined by one two-sided LineDef, with the heights of a case.
struct NeedsCase {
    // Floor and ceiling of sector 0, on side 1, then of sector 1, on side 2.
    int f1, c1, f2, c2;
    const char *ceil1, *ceil2;
    std::array<bool, 6> need;
    std::array<int, 6> height;
};

TEST_F(EditTest, TextureNeedsFollowTheHeightsOfBothSides) {
    // Heights cover only the visible wall. In the second case the upper is 200 - 128 = 72, the
    // main opening runs from 20 to 128, which is 108, and the lower is 20 - 0 = 20. In the first
    // case the sectors do not overlap, so the upper is cut to side 1's own 200 - 100 = 100 rather
    // than 200 - 50 = 150. A sky ceiling clears the need but leaves the height, as the 72 in the
    // last cases shows.
    const NeedsCase cases[] = {
        // c1 > c2, f1 > f2, f1 > c2: side 2's sector wholly below.
        {100, 200, 0, 50, "CEIL", "CEIL", {true, false, false, false, false, true}, {100, 0, 0, 0, 0, 50}},
        // c1 > c2, f1 > f2 otherwise.
        {20, 200, 0, 128, "CEIL", "CEIL", {true, false, false, false, false, true}, {72, 108, 0, 0, 108, 20}},
        // c1 > c2, f1 <= f2.
        {0, 200, 16, 128, "CEIL", "CEIL", {true, false, true, false, false, false}, {72, 112, 16, 0, 112, 0}},
        // c1 <= c2, f1 > f2.
        {24, 128, 0, 160, "CEIL", "CEIL", {false, false, false, true, false, true}, {0, 104, 0, 32, 104, 24}},
        // c1 <= c2, f2 > c1: side 1's sector wholly below.
        {0, 64, 100, 200, "CEIL", "CEIL", {false, false, true, true, false, false}, {0, 0, 64, 100, 0, 0}},
        // c1 <= c2 otherwise.
        {0, 128, 8, 160, "CEIL", "CEIL", {false, false, true, true, false, false}, {0, 120, 8, 32, 120, 0}},
        // Equal ceilings and floors need nothing.
        {0, 128, 0, 128, "CEIL", "CEIL", {false, false, false, false, false, false}, {0, 128, 0, 0, 128, 0}},
        // Sky on both ceilings clears the upper need.
        {0, 200, 16, 128, "F_SKY1", "F_SKY1", {false, false, true, false, false, false}, {72, 112, 16, 0, 112, 0}},
        {0, 200, 16, 128, "F_SKY1", "CEIL", {true, false, true, false, false, false}, {72, 112, 16, 0, 112, 0}},
    };
    for (const NeedsCase& c : cases) {
        freshDocument();
        twoRooms();
        em_map::Sector a = em_map::testing::sectorOf(c.f1, c.c1), b = em_map::testing::sectorOf(c.f2, c.c2);
        a.ceilingFlat = em_map::name8(c.ceil1);
        b.ceilingFlat = em_map::name8(c.ceil2);
        d().store().putSector(0, a);
        d().store().putSector(1, b);
        const TextureNeeds t = textureNeeds(d().store(), 2);
        EXPECT_EQ(t.need, c.need) << c.f1 << "/" << c.c1 << " " << c.f2 << "/" << c.c2 << " " << c.ceil1;
        EXPECT_EQ(t.height, c.height) << c.f1 << "/" << c.c1 << " " << c.f2 << "/" << c.c2;
    }
    // One-sided: the main texture of side 1, as high as its sector.
    d().store().putSector(0, em_map::testing::sectorOf(-8, 120));
    // LineDef 0 has no second side, so the height is the full room: 120 - (-8) = 128.
    const TextureNeeds one = textureNeeds(d().store(), 0);
    EXPECT_EQ(one.need, (std::array<bool, 6>{false, true, false, false, false, false}));
    EXPECT_EQ(one.height, (std::array<int, 6>{0, 128, 0, 0, 0, 0}));
}

TEST_F(EditTest, TextureFixUpFillsRequiredSlotsOnly) {
    twoRooms();
    em_map::Store& st = d().store();
    // Side 1 (sector 0, ceiling 128) higher floor on side 2 (16): side 1's
    // lower is needed; a two-sided LineDef's middles are emptied.
    em_map::SideDef s1 = em_map::testing::sideOf(0, "MID1");
    s1.upper = em_map::name8("UP1");
    st.putSideDef(2, s1);
    em_map::SideDef s2 = em_map::testing::sideOf(1, "-");
    s2.lower = em_map::name8("LOW2");
    st.putSideDef(3, s2);
    textureFixUp(d(), st.getLineDef(2));
    // The fix-up writes to the store, so the local copies made above are out of date and the sides
    // are read again.
    const em_map::SideDef a = st.getSideDef(2), b = st.getSideDef(3);
    EXPECT_EQ(text8(a.middle), "-");
    // The missing lower takes the name from the side's own middle, so that name has to be picked
    // up before the middle is emptied.
    EXPECT_EQ(text8(a.lower), "MID1");
    EXPECT_EQ(text8(a.upper), "UP1");
    EXPECT_EQ(text8(b.middle), "-");
    EXPECT_EQ(text8(b.upper), "-");
    EXPECT_EQ(text8(b.lower), "LOW2");

    // One-sided with nothing anywhere: the default wall texture.
    em_map::SideDef bare = em_map::testing::sideOf(0, "-");
    st.putSideDef(0, bare);
    newSectorDefaults(d()).wallTexture = em_map::name8("WALLX");
    // With no name on the side to borrow, the current style's wall texture is used, and only in
    // the required middle slot.
    textureFixUp(d(), st.getLineDef(0));
    EXPECT_EQ(text8(st.getSideDef(0).middle), "WALLX");
    EXPECT_EQ(text8(st.getSideDef(0).upper), "-");
}

TEST_F(EditTest, ReachingTheThingLimitRefusesInsteadOfEndingTheProgram) {
    em_map::Store& st = d().store();
    const int limit = em_map::kThingsPerPage * em_map::kPageTable - 1;
    // Stops one short of the limit, so the first insert below takes the last place and the second
    // must be refused.
    for (int i = 0; i < limit - 1; ++i) st.addThing(thing(i % 1000, i / 1000, 1));
    modes(view::kThings);
    selection::setCurrent(d(), 0);
    addSplit(d(), 5, 5);
    EXPECT_EQ(st.things(), limit);
    const auto img = image();
    // An empty string means no fatal error was raised.
    EXPECT_EQ(em_map::testing::MapTest::fatalOf([this] { addSplit(d(), 6, 6); }), "");
    EXPECT_EQ(image(), img);
    EXPECT_EQ(pending().rfind("*Map full\\", 0), 0u) << pending();
}

TEST_F(EditTest, LowMemoryRefusesAnEditThatNeedsNewPages) {
    twoRooms();
    em_map::Store& st = d().store();
    // Fill the vertex page so the square's vertices need a new page.
    while (st.vertices() % em_map::kVerticesPerPage != em_map::kVerticesPerPage - 2) st.addVertex(900, 900);
    // Budget minus free bytes is the amount in use, so this leaves 64 bytes free. The vertex page
    // has two places left and the square needs four, which forces a new page that cannot be had.
    platform::memory::setBudget(platform::memory::budget() - platform::memory::freeBytes() + 64);
    modes(view::kSectors);
    const auto img = image();
    int n = 0;
    EXPECT_EQ(em_map::testing::MapTest::fatalOf([&] { squareSector(d(), n, 2000, 2000, true); }), "");
    // The refusal must come before the first record is added. Otherwise two vertices would already
    // fill the old page.
    EXPECT_EQ(image(), img);
    EXPECT_EQ(pending().rfind("*Out of memory\\", 0), 0u) << pending();
}

TEST_F(EditTest, SettingsFollowTheLiveConfiguration) {
    tarvo::ConfigRecord config{};
    config.snapFlags = kSnapNewSector | kSnapNewThing;
    config.verifyOperations = 0;
    config.proMode = 1;
    // Returns the address of the local record, so later writes to it show in the next settings()
    // call without applyConfig.
    hooks().config = [&config] { return &config; };
    EXPECT_EQ(settings(d()).snapFlags, kSnapNewSector | kSnapNewThing);
    EXPECT_FALSE(settings(d()).verifySectorOps);
    EXPECT_TRUE(settings(d()).proMode);
    config.verifyOperations = 1;
    config.snapFlags = kSnapLineBreak;
    EXPECT_TRUE(settings(d()).verifySectorOps);
    EXPECT_EQ(settings(d()).snapFlags, kSnapLineBreak);
}

TEST_F(EditTest, NewMapAsksToSaveFirst) {
    twoRooms();
    // Set by hand, because building the rooms directly in the store does not mark the map
    // modified.
    d().mapState().modified = true;
    const auto img = image();
    hooks().savePrompt = [] { return false; };
    newMap(d());
    EXPECT_EQ(image(), img);
    EXPECT_TRUE(d().mapState().modified);

    hooks().savePrompt = [] { return true; };
    // Moved away from the expected 10, so that the check below proves the zoom was reset.
    d().view().zoom = 50;
    newMap(d());
    em_map::Store& st = d().store();
    ASSERT_EQ(st.lineDefs(), 4);
    EXPECT_EQ(st.sectors(), 1);
    EXPECT_EQ(st.vertices(), 4);
    ASSERT_EQ(st.things(), 1);
    EXPECT_EQ(st.getThing(0), (em_map::Thing{0, 0, 90, 1, 7}));
    // The starting room is 64 by 64 around the origin, so its first corner lies at -32, -32.
    EXPECT_EQ(st.getVertex(0), (em_map::Vertex{-32, -32}));
    EXPECT_EQ(st.getLineDef(0).side2, -1);
    // Unlike the other operations, a new map starts out unmodified, even though the old one had
    // unsaved changes.
    EXPECT_FALSE(d().mapState().modified);
    EXPECT_EQ(d().view().zoom, 10);
    EXPECT_EQ(d().view().centreX, 0);
    EXPECT_EQ(d().view().centreY, 0);
}

}  // namespace
}  // namespace edit
