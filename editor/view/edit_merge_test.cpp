/*
 * Checks the merging that follows a vertex move, on small maps whose results can be worked out by
 * hand. A typical test builds rooms or bare records in the document's store, writes a new position
 * with moveVertex, and calls afterMove or a merge function. Results are read back from the store
 * and from journal, which shows the branch the LineDef merge took. Numbers expected after
 * afterMove are those after compaction, whereas mergeCoincidentLineDefs called directly leaves a
 * deleted LineDef in place with a start of -1.
 */
#include <gtest/gtest.h>

#include "editor/view/edit_ops.h"
#include "editor/view/edit_testing.h"

namespace edit {
namespace {

using testing::EditTest;
using testing::image;
using testing::line;

// Writes the position only, which leaves two vertices at one place until the merge is called.
void moveVertex(em_map::Store& st, int v, int x, int y) {
    st.putVertex(v, em_map::Vertex{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)});
}

TEST_F(EditTest, DraggingAVertexOntoTheFarEndOfItsLineDefRemovesThatLineDef) {
    twoRooms();
    moveVertex(d().store(), 1, 0, 0);
    // The dragged LineDefs are passed by hand here; the other tests use the overload that looks
    // them up.
    afterMove(d(), {1}, {0, 1});
    em_map::Store& st = d().store();
    ASSERT_EQ(st.lineDefs(), 6);
    // The vertex that was landed on is freed and the dragged one survives, so vertex 1 now stands
    // at (0, 0).
    EXPECT_EQ(st.getVertex(0).x, em_map::kDeletedCoord);
    EXPECT_EQ(st.getVertex(1), (em_map::Vertex{0, 0}));
    // LineDef 0 went; the last LineDef took its number.
    EXPECT_EQ(st.getLineDef(0), line(5, 3, 1, 7, -1));
    EXPECT_EQ(st.getLineDef(1), line(1, 2, 1, 1, -1));
    // This LineDef used vertex 0 and has been renamed to end at vertex 1.
    EXPECT_EQ(st.getLineDef(3), line(3, 1, 1, 4, -1));
    // The display record of the moved corner's LineDef follows it.
    EXPECT_EQ(st.display(1).w[0], 128);
    EXPECT_EQ(st.display(1).w[1], 128);
    EXPECT_EQ(sectorAtPoint(d(), 200, 50), 0);
}

TEST_F(EditTest, TwoOneSidedWallsMovedTogetherBecomeOneTwoSidedLineDef) {
    int a = -1, b = -1;
    ASSERT_TRUE(squareSector(d(), a, 0, 0, false));
    ASSERT_TRUE(squareSector(d(), b, 100, 0, false));
    // Room B's west corners onto room A's east corners.
    moveVertex(d().store(), 4, 32, -32);
    moveVertex(d().store(), 7, 32, 32);
    // Merging vertex 4 alone joins the walls at one corner. Only when vertex 7 follows do both
    // walls run between the same two vertices, so the journal shows a single merge.
    afterMove(d(), {4, 7});
    em_map::Store& st = d().store();
    ASSERT_EQ(st.lineDefs(), 7);
    // X took Y's SideDef 7 as its second side. Its blocking flag was dropped, which leaves
    // kTwoSided alone.
    EXPECT_EQ(st.getLineDef(1), line(7, 4, em_map::kTwoSided, 1, 7));
    EXPECT_EQ(st.getVertex(1).x, em_map::kDeletedCoord);
    EXPECT_EQ(st.getVertex(2).x, em_map::kDeletedCoord);
    // The texture fix-up empties the middle of both sides once the LineDef is two-sided, or the
    // old wall would still fill the opening.
    EXPECT_EQ(testing::text8(st.getSideDef(1).middle), "-");
    EXPECT_EQ(testing::text8(st.getSideDef(7).middle), "-");
    EXPECT_EQ(journal, (std::vector<std::string>{"7-4/4-7", "case 1:x|=|x"}));
    EXPECT_EQ(sectorAtPoint(d(), 10, 0), 0);
    EXPECT_EQ(sectorAtPoint(d(), 60, 0), 1);
}

TEST_F(EditTest, FewerThanThreeLineDefsAfterAMoveMakeANewMap) {
    em_map::Store& st = d().store();
    st.addSector(em_map::testing::sectorOf(0, 128));
    st.addVertex(0, 0);
    st.addVertex(64, 0);
    st.addVertex(0, 64);
    for (int i = 0; i < 3; ++i) st.addLineDef(line(i, (i + 1) % 3, 1, st.addSideDef(em_map::testing::sideOf(0)), -1));
    st.addThing(em_map::Thing{5, 5, 0, 3004, 7});
    d().mapState().modified = true;
    bool asked = false;
    // Returning true lets newMap go ahead; false would have left the damaged map in place.
    hooks().savePrompt = [&] {
        asked = true;
        return true;
    };
    moveVertex(d().store(), 1, 0, 0);
    // LineDef 0 joins vertices 0 and 1 and shrinks away. Vertex 0 is renamed to 1, so LineDef 2
    // runs 2-1 against LineDef 1's 1-2. Both are one-sided in sector 0, so both go, no LineDef is
    // left, and that is below three.
    afterMove(d(), {1});
    EXPECT_TRUE(asked);
    // These belong to the new map: four walls of its square and one thing, of type 1 instead of
    // the 3004 added above.
    EXPECT_EQ(st.lineDefs(), 4);
    ASSERT_EQ(st.things(), 1);
    EXPECT_EQ(st.getThing(0).type, 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"2-1/1-2", "case 1:x|=|x"}));
}

TEST_F(EditTest, AVertexWithoutLineDefsLandingOnAnotherIsFreed) {
    twoRooms();
    const int lone = d().store().addVertex(256, 256);
    // An empty list takes the short way that frees the moved vertex and renames nothing.
    mergeCoincidentVertex(d(), lone, {});
    EXPECT_EQ(d().store().getVertex(lone).x, em_map::kDeletedCoord);
    // A vertex alone at its place stays.
    const int other = d().store().addVertex(700, 700);
    // The whole store is compared before and after, so the call must change nothing when no other
    // vertex shares the place.
    const auto img = image();
    mergeCoincidentVertex(d(), other);
    EXPECT_EQ(image(), img);
}

// X (index 0) and Y (index 1) join p = vertex 0 and q = vertex 1. SideDefs
// 0..5 belong to sectors 0, 1, 2, 0, 1, 2.
TEST_F(EditTest, CoincidentLineDefMergeCases) {
    // result is ignored when bothGone is set, which is why those rows leave it empty.
    struct Case {
        const char* what;
        em_map::LineDef x, y;
        bool bothGone;
        em_map::LineDef result;
        const char* journalCase;
    };
    const Case cases[] = {
        {"two-sided, same sides", line(0, 1, 4, 0, 1), line(1, 0, 4, 3, 4), true, {}, "case 2:-|=|-"},
        {"two-sided, first sides alike", line(0, 1, 4, 0, 1), line(1, 0, 4, 3, 5), false, line(0, 1, 4, 5, 1),
         "case 2:-|=|-"},
        {"two-sided, Y's first is X's second", line(0, 1, 4, 0, 1), line(1, 0, 4, 4, 3), true, {}, "case 2:-|=|-"},
        {"two-sided, otherwise", line(0, 1, 4, 0, 1), line(1, 0, 4, 5, 3), false, line(0, 1, 4, 0, 5),
         "case 2:-|=|-"},
        {"X one-sided", line(0, 1, 1, 0, -1), line(1, 0, 4, 4, 3), false, line(0, 1, 4, 0, 4), "case 3:-|=|x"},
        {"X one-sided, Y's first alike", line(0, 1, 1, 0, -1), line(1, 0, 4, 3, 4), false, line(0, 1, 4, 0, 4),
         "case 3:-|=|x"},
        {"Y one-sided", line(0, 1, 4 | 2 | 0x20, 0, 1), line(1, 0, 1, 4, -1), false, line(0, 1, 0x21, 1, -1),
         "case 3:-|=|x"},
        {"Y one-sided facing X's first", line(0, 1, 4, 0, 1), line(1, 0, 1, 3, -1), false, line(1, 0, 1, 1, -1),
         "case 3:-|=|x"},
        {"both one-sided, one sector", line(0, 1, 1, 0, -1), line(1, 0, 1, 3, -1), true, {}, "case 1:x|=|x"},
        {"both one-sided", line(0, 1, 1, 0, -1), line(1, 0, 1, 4, -1), false, line(0, 1, 4, 0, 4), "case 1:x|=|x"},
        {"same start: X is flipped", line(0, 1, 4, 0, 1), line(0, 1, 4, 5, 3), false, line(1, 0, 4, 1, 5),
         "case 2:-|=|-"},
    };
    for (const Case& c : cases) {
        // A new document for each row makes the numbers start at 0 again, as the rows assume.
        freshDocument();
        journal.clear();
        em_map::Store& st = d().store();
        st.addVertex(0, 0);
        st.addVertex(64, 0);
        for (int s = 0; s < 3; ++s) st.addSector(em_map::testing::sectorOf(0, 128));
        for (int i = 0; i < 6; ++i) st.addSideDef(em_map::testing::sideOf(i % 3));
        em_map::LineDef y = c.y;
        // Only Y is given an action, so a surviving X that shows 11 and 5 must have taken both
        // from Y.
        y.action = 11;
        y.tag = 5;
        st.addLineDef(c.x);
        st.addLineDef(y);
        mergeCoincidentLineDefs(d(), 0, 1);
        EXPECT_EQ(st.getLineDef(1).start, -1) << c.what;  // Y goes in every case
        if (c.bothGone) {
            EXPECT_EQ(st.getLineDef(0).start, -1) << c.what;
        } else {
            em_map::LineDef expected = c.result;
            expected.action = 11;
            expected.tag = 5;
            EXPECT_EQ(st.getLineDef(0), expected) << c.what;
        }
        // One entry names the ends and one the case. Only the second is compared, since the ends
        // vary with the row.
        ASSERT_EQ(journal.size(), 2u) << c.what;
        EXPECT_EQ(journal[1], c.journalCase) << c.what;
    }
}

}  // namespace
}  // namespace edit
