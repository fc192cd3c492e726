/*
 * Checks how an insert splits a LineDef in two, breaks a corner vertex apart between its sectors,
 * or turns a selection into one of another mode. A test builds a small map in the document's
 * store, sets the edit mode with a current object or a selection, and calls addSplit or the
 * operation itself. Successful edits are compared by object index, so the order in which a map is
 * built matters. Refusals compare a whole-map image taken before with one taken after.
 */
#include <gtest/gtest.h>

#include "editor/view/edit_ops.h"
#include "editor/view/edit_testing.h"

namespace edit {
namespace {

using testing::EditTest;
using testing::image;
using testing::line;

// One LineDef (0,0) to (x,0) with one or two sides, plus two more so that
// the map is not empty.
int oneLine(em_map::Store& st, int x, bool twoSided) {
    st.addSector(em_map::testing::sectorOf(0, 128));
    st.addSector(em_map::testing::sectorOf(8, 128));
    // In a fresh store these become vertices 0 and 1, so the split tests can expect the new vertex
    // at index 2.
    const int a = st.addVertex(0, 0), b = st.addVertex(static_cast<std::int16_t>(x), 0);
    const int s1 = st.addSideDef(em_map::testing::sideOf(0));
    const int s2 = twoSided ? st.addSideDef(em_map::testing::sideOf(1, "-")) : -1;
    em_map::LineDef l = line(a, b, twoSided ? 4 : 1, s1, s2);
    l.action = 7;
    l.tag = 3;
    st.addLineDef(l);
    return st.lineDefs() - 1;
}

TEST_F(EditTest, SplitPutsTheVertexAtTheRoundedMidpoint) {
    struct Case {
        int length;
        bool snapOn;
        int snapSize;
        em_map::Vertex expected;
    };
    // Halves round to the even neighbour, so 1.5 goes up and 2.5 goes down. The cases without
    // snapping keep a snap size of 8 and still land off its grid: the flag decides, not the size.
    // With the flag, length 100 gives 50 and then 48, the nearest multiple of 8.
    const Case cases[] = {
        {3, false, 8, {2, 0}},    // 1.5 rounds to 2
        {5, false, 8, {2, 0}},    // 2.5 rounds to 2
        {7, false, 8, {4, 0}},    // 3.5 rounds to 4
        {3, true, 8, {0, 0}},     // snapped onto the start: the first half has no length
        {100, true, 8, {48, 0}},
    };
    for (const Case& c : cases) {
        // A split changes the map, so each case needs its own document, where the LineDef has
        // number 0.
        freshDocument();
        const int l = oneLine(d().store(), c.length, false);
        settings(d()).snapFlags = c.snapOn ? kSnapLineBreak : 0;
        d().view().snapSize = c.snapSize;
        modes(view::kLineDefs);
        selection::setCurrent(d(), l);
        addSplit(d(), 0, 0);
        em_map::Store& st = d().store();
        ASSERT_EQ(st.lineDefs(), 2) << c.length;
        ASSERT_EQ(st.vertices(), 3);
        EXPECT_EQ(st.getVertex(2), c.expected) << c.length;
        // N, the second half, first; then the first half.
        const em_map::LineDef n = st.getLineDef(0), f = st.getLineDef(1);
        EXPECT_EQ(n.start, 2);
        EXPECT_EQ(n.end, 1);
        EXPECT_EQ(f.start, 0);
        EXPECT_EQ(f.end, 2);
        EXPECT_EQ(n.action, 7);
        EXPECT_EQ(n.tag, 3);
        EXPECT_EQ(f.side1, 0);
        EXPECT_EQ(n.side1, 1);  // the copy
        EXPECT_EQ(st.getSideDef(1), st.getSideDef(0));
        EXPECT_TRUE(d().mapState().modified);
    }
}

TEST_F(EditTest, SplitOfATwoSidedLineDefCopiesBothSides) {
    const int l = oneLine(d().store(), 64, true);
    ASSERT_TRUE(splitLineDef(d(), l));
    em_map::Store& st = d().store();
    const em_map::LineDef n = st.getLineDef(0), f = st.getLineDef(1);
    EXPECT_EQ(f.side1, 0);
    EXPECT_EQ(f.side2, 1);
    // The first half keeps SideDefs 0 and 1; the second gets copies appended as 2 and 3, so the
    // halves share none.
    EXPECT_EQ(n.side1, 2);
    EXPECT_EQ(n.side2, 3);
    EXPECT_EQ(st.getSideDef(3), st.getSideDef(1));
    EXPECT_EQ(st.getVertex(2), (em_map::Vertex{32, 0}));
}

TEST_F(EditTest, SplitReusesAFreedVertexSlot) {
    em_map::Store& st = d().store();
    const int l = oneLine(d().store(), 64, false);
    const int spare = st.addVertex(500, 500);
    // Because of this later vertex the freed slot 2 is not the last one. The split fills the slot,
    // so the count ends at 4 and not at 5.
    st.addVertex(600, 600);
    st.deleteVertex(spare);
    ASSERT_TRUE(splitLineDef(d(), l));
    EXPECT_EQ(st.vertices(), 4);
    EXPECT_EQ(st.getVertex(spare), (em_map::Vertex{32, 0}));
    EXPECT_EQ(st.getLineDef(0).start, spare);
}

TEST_F(EditTest, SplitOfALineDefWithoutLengthIsRefused) {
    em_map::Store& st = d().store();
    oneLine(d().store(), 64, false);
    // LineDef 1 starts and ends at vertex 0. LineDef 3 joins two different vertices that both lie
    // at (10, 10), so comparing vertex numbers alone would not catch it.
    st.addLineDef(line(0, 0, 1, 0, -1));
    st.addLineDef(line(2, 2, 1, 0, -1));
    const int a = st.addVertex(10, 10);
    const int b = st.addVertex(10, 10);
    st.addLineDef(line(a, b, 1, 0, -1));
    const auto img = image();
    for (int l : {1, 3}) {
        em_map::clearPending();
        EXPECT_FALSE(splitLineDef(d(), l));
        EXPECT_EQ(image(), img);
        EXPECT_EQ(pending().rfind("*LineDef split\\", 0), 0u) << pending();
    }
}

TEST_F(EditTest, NoInsertInVertexOrLineDefModeWithoutACurrentObject) {
    twoRooms();
    const auto img = image();
    for (em_map::EditMode mode : {view::kVertices, view::kLineDefs}) {
        modes(mode);
        selection::setCurrent(d(), kNoObject);
        addSplit(d(), 100, 100);
        EXPECT_EQ(image(), img);
    }
    EXPECT_FALSE(d().mapState().modified);
}

// The corner v2 (256,256) of the two rooms: LineDefs 1 (room 0), 2 (two-sided
// between the rooms) and 4 (room 1).
TEST_F(EditTest, VertexBreakGivesEachSectorItsOwnVertex) {
    twoRooms();
    modes(view::kVertices);
    selection::setCurrent(d(), 2);
    addSplit(d(), 0, 0);
    em_map::Store& st = d().store();
    ASSERT_EQ(st.vertices(), 7);
    ASSERT_EQ(st.lineDefs(), 8);
    // Room 0's vertex is new, pulled 8 units towards (128,256) and then 8
    // towards (256,128); room 1 keeps vertex 2.
    EXPECT_EQ(st.getVertex(6), (em_map::Vertex{248, 248}));
    // Room 1's corner goes 8 units the other way in x: 256 + 8 = 264 and 256 - 8 = 248.
    EXPECT_EQ(st.getVertex(2), (em_map::Vertex{264, 248}));
    EXPECT_EQ(st.getLineDef(1), line(1, 6, 1, 1, -1));
    // The two-sided LineDef became two back-to-back one-sided walls.
    EXPECT_EQ(st.getLineDef(2), line(6, 3, 1, 2, -1));
    // This wall runs from 3 to 2, against LineDef 2, so that SideDef 3 can be its first side.
    EXPECT_EQ(st.getLineDef(7), line(3, 2, 1, 3, -1));
    EXPECT_EQ(st.getLineDef(4), line(2, 4, 1, 5, -1));
    EXPECT_TRUE(d().mapState().modified);
    // The display records follow the moved vertices.
    EXPECT_EQ(st.display(1).w[0], 124);
}

TEST_F(EditTest, VertexBreakNeedsThreeLineDefs) {
    twoRooms();
    const auto img = image();
    // Too few LineDefs are refused without a message, unlike the short LineDef in the next test.
    EXPECT_FALSE(vertexBreak(d(), 0));
    EXPECT_EQ(image(), img);
    EXPECT_EQ(pending(), "");
}

TEST_F(EditTest, VertexBreakNextToAVeryShortLineDefIsRefused) {
    em_map::Store& st = d().store();
    st.addSector(em_map::testing::sectorOf(0, 128));
    st.addSector(em_map::testing::sectorOf(0, 128));
    const int v = st.addVertex(0, 0);
    // Vertex a lies 1 unit from v, less than the 8 units a break pulls a vertex. Three LineDefs
    // meet at v, so their number is not the reason for the refusal.
    const int a = st.addVertex(1, 0), b = st.addVertex(0, 64), c = st.addVertex(-64, 0);
    st.addLineDef(line(v, a, 1, st.addSideDef(em_map::testing::sideOf(0)), -1));
    st.addLineDef(line(v, b, 1, st.addSideDef(em_map::testing::sideOf(0)), -1));
    st.addLineDef(line(c, v, 1, st.addSideDef(em_map::testing::sideOf(1)), -1));
    const auto img = image();
    modes(view::kVertices);
    selection::setCurrent(d(), v);
    addSplit(d(), 0, 0);
    EXPECT_EQ(image(), img);
    EXPECT_EQ(pending().rfind("*Vertex break\\", 0), 0u) << pending();
    EXPECT_FALSE(d().mapState().modified);
}

TEST_F(EditTest, InsertWithSelectionsChangesModeAndSelection) {
    twoRooms();
    modes(view::kSectors);
    selection::setSelection(d(), view::kSectors, {1});
    addSplit(d(), 0, 0);
    EXPECT_EQ(d().view().editMode, view::kLineDefs);
    EXPECT_EQ(selection::list(d()), (std::vector<int>{2, 4, 5, 6}));
    // A current LineDef is set too, but the selection goes first: the final count of 7 shows that
    // nothing was split.
    selection::setCurrent(d(), 4);
    addSplit(d(), 0, 0);
    EXPECT_EQ(d().view().editMode, view::kVertices);
    EXPECT_EQ(selection::list(d()), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(d().store().lineDefs(), 7);
}

}  // namespace
}  // namespace edit
