/*
 * Exercises adding, finding, deleting, merging and making sectors on a document supplied by the
 * fixture. To show that a refused or cancelled operation changed nothing, the tests compare
 * image() from before and after, and they read pending() for the message. Questions are answered
 * by a hook or, in the two derived fixtures, by scripted keys that reach the real boxes. Many
 * expected numbers rest on twoRooms(), which supplies sectors 0 and 1, LineDefs 0 to 6 and
 * SideDefs 0 to 7, with LineDef 2 as the shared wall.
 */
#include <gtest/gtest.h>

#include "editor/view/edit_ops.h"
#include "editor/view/edit_testing.h"

namespace edit {
namespace {

using testing::EditTest;
using testing::image;
using testing::line;
using testing::text8;

class SectorTest : public EditTest {
protected:
    void SetUp() override {
        EditTest::SetUp();
        // Each call overwrites the pair, so a test sees only the latest status message.
        em_map::host().status = [this](const std::string& a, const std::string& b) { status = {a, b}; };
    }
    std::pair<std::string, std::string> status;
};

// The expected numbers follow the order of creation: corners run anticlockwise from the lower
// left, and wall i starts at corner i + 1, wrapping to 0 after 3, ends at corner i and owns
// SideDef i.
TEST_F(SectorTest, SquareSectorOutsideEverySectorHasOneSidedWalls) {
    NewSectorDefaults& style = newSectorDefaults(d());
    style.floor = 8;
    style.ceiling = 96;
    style.light = 200;
    style.wallTexture = em_map::name8("BRICK1");
    int n = -1;
    ASSERT_TRUE(squareSector(d(), n, 1000, 1000, true));
    em_map::Store& st = d().store();
    EXPECT_EQ(n, 0);
    const em_map::Vertex corners[4] = {{968, 968}, {1032, 968}, {1032, 1032}, {968, 1032}};
    ASSERT_EQ(st.vertices(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(st.getVertex(i), corners[i]) << i;
    ASSERT_EQ(st.lineDefs(), 4);
    EXPECT_EQ(st.getLineDef(0), line(1, 0, 1, 0, -1));
    EXPECT_EQ(st.getLineDef(1), line(2, 1, 1, 1, -1));
    EXPECT_EQ(st.getLineDef(2), line(3, 2, 1, 2, -1));
    EXPECT_EQ(st.getLineDef(3), line(0, 3, 1, 3, -1));
    for (int i = 0; i < 4; ++i) {
        const em_map::SideDef s = st.getSideDef(i);
        EXPECT_EQ(text8(s.upper), "BRICK1");
        EXPECT_EQ(text8(s.middle), "BRICK1");
        EXPECT_EQ(text8(s.lower), "BRICK1");
        EXPECT_EQ(s.sector, 0);
    }
    // The values are read from the stored sector and not from the style, which may have been
    // stepped on by the time squareSector returns.
    const em_map::Sector s = st.getSector(0);
    EXPECT_EQ(s.floor, 8);
    EXPECT_EQ(s.ceiling, 96);
    EXPECT_EQ(s.light, 200);
    // The first sides face inwards: the centre lies in the new sector.
    EXPECT_EQ(sectorAtPoint(d(), 1000, 1000), 0);
}

// The hook captures both variables by reference, so the same hook first cancels and later agrees
// when answer is changed.
TEST_F(SectorTest, SquareSectorInsideASectorIsTwoSidedAfterTheQuestion) {
    twoRooms();
    int asked = -1;
    bool answer = false;
    hooks().confirmSectorInSector = [&](int s) {
        asked = s;
        return answer;
    };
    modes(view::kSectors);
    selection::setCurrent(d(), 0);
    const auto img = image();
    addSplit(d(), 128, 128);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(image(), img);

    answer = true;
    addSplit(d(), 128, 128);
    em_map::Store& st = d().store();
    // The 7 LineDefs of the two rooms plus 4 new walls make 11.
    ASSERT_EQ(st.lineDefs(), 11);
    for (int i = 0; i < 4; ++i) {
        const em_map::LineDef l = st.getLineDef(7 + i);
        EXPECT_EQ(l.flags, em_map::kTwoSided);
        // The rooms use SideDefs 0 to 7, and each wall adds its inner side before its outer one,
        // which gives the pairs 8 and 9, 10 and 11, 12 and 13, 14 and 15.
        EXPECT_EQ(l.side1, 8 + 2 * i);
        EXPECT_EQ(l.side2, 9 + 2 * i);
        EXPECT_EQ(text8(st.getSideDef(l.side1).middle), "-");
        EXPECT_EQ(text8(st.getSideDef(l.side2).middle), "-");
        EXPECT_EQ(st.getSideDef(l.side1).sector, 2);
        EXPECT_EQ(st.getSideDef(l.side2).sector, 0);
    }
    EXPECT_EQ(sectorAtPoint(d(), 128, 128), 2);
    // The square covers 96 to 160 in both directions, so this point is still in the surrounding
    // room.
    EXPECT_EQ(sectorAtPoint(d(), 40, 40), 0);
    EXPECT_TRUE(d().mapState().modified);

    // Without verification nothing is asked.
    asked = -1;
    settings(d()).verifySectorOps = false;
    addSplit(d(), 384, 128);
    EXPECT_EQ(asked, -1);
    EXPECT_EQ(st.sectors(), 4);
}

// No hook is set here, so the question goes to the real box and the scripted key answers it.
class SectorQuestion : public SectorTest {
protected:
    std::string script() const override { return "key Y\n"; }
};

TEST_F(SectorQuestion, TheAddSectorBoxAnswersYes) {
    twoRooms();
    int n = -1;
    ASSERT_TRUE(squareSector(d(), n, 384, 128, false));
    EXPECT_EQ(n, 2);
    // LineDef 7 is the first new wall; its second side must face the room that surrounds the
    // square, here sector 1.
    EXPECT_EQ(d().store().getSideDef(d().store().getLineDef(7).side2).sector, 1);
}

// The keys are used up in order, so they must match the order of the boxes: C cancels the
// deletion, then M chooses the merge.
class SectorBoxes : public SectorTest {
protected:
    std::string script() const override { return "key C\nkey M\n"; }
};

TEST_F(SectorBoxes, DeleteSectorCancelThenMergeThroughTheirBoxes) {
    twoRooms();
    const auto img = image();
    EXPECT_FALSE(deleteObject(d(), view::kSectors, 1));
    EXPECT_EQ(image(), img);
    modes(view::kSectors);
    selection::setSelection(d(), view::kSectors, {0, 1});
    selection::setCurrent(d(), 1);
    deleteMerge(d());
    // The current sector, 1, is the one that survives the merge, so a point in the first room now
    // answers 1.
    EXPECT_EQ(d().store().getSector(0).light, em_map::kDeletedLight);
    EXPECT_EQ(sectorAtPoint(d(), 128, 128), 1);
}

TEST_F(SectorTest, SquareSectorThatReachesIntoAnotherIsRefused) {
    int n = -1;
    ASSERT_TRUE(squareSector(d(), n, 1000, 1000, true));
    const auto img = image();
    EXPECT_FALSE(squareSector(d(), n, 1060, 1010, true));
    EXPECT_EQ(image(), img);
    EXPECT_EQ(pending(), "Text 111\\message 111");
    // Far enough away it fits.
    EXPECT_TRUE(squareSector(d(), n, 1080, 1000, true));
    EXPECT_EQ(n, 1);
}

TEST_F(SectorTest, SquareSectorNeverWrapsCoordinates) {
    twoRooms();
    const auto img = image();
    // With 32 units to each edge these centres would reach 32772, -32772 and -32799. The check
    // argument is false, which shows that the range test does not depend on it.
    for (const auto& [x, y] : {std::pair{32740, 0}, std::pair{0, -32740}, std::pair{-32767, 5}}) {
        em_map::clearPending();
        int n = -1;
        EXPECT_FALSE(squareSector(d(), n, x, y, false)) << x << "," << y;
        EXPECT_EQ(image(), img);
        // Searching backwards from position 0 can match only at the start, so this tests the
        // beginning of the message and leaves its wording free.
        EXPECT_EQ(pending().rfind("*Add sector\\", 0), 0u) << pending();
    }
    int n = -1;
    // The outermost corner lies at 32767, -32767, which still fits.
    EXPECT_TRUE(squareSector(d(), n, 32735, -32735, false));
}

TEST_F(SectorTest, SectorAtPoint) {
    twoRooms();
    struct Case {
        int x, y, sector;
    };
    // The first room covers 0 to 256 in both directions and the second continues to x 512, so 600
    // lies beyond both and 511, 1 is just inside the lower right corner.
    const Case cases[] = {
        {128, 128, 0}, {384, 128, 1}, {600, 128, kNoObject}, {-5, 128, kNoObject},
        {128, 256, 0},          // on the top wall: yl < y <= yu keeps it inside
        {128, 0, kNoObject},    // on the bottom wall: outside
        {256, 128, 0},          // on the shared wall, first side
        {511, 1, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(sectorAtPoint(d(), c.x, c.y), c.sector) << c.x << "," << c.y;
}

TEST_F(SectorTest, DeletingASectorLeavesSharedWallsToItsNeighbour) {
    struct Case {
        int sector;
        std::vector<em_map::LineDef> lines;
        std::vector<int> freedVertices;
    };
    // The order of the lines shows how deletion fills gaps from the end. For sector 0, LineDef 6
    // moves into place 0, 5 into place 1 and 4 into place 3, while the shared wall stays at 2,
    // turned round to run from 3 to 2 on its old second side.
    const Case cases[] = {
        {1, {line(0, 1, 1, 0, -1), line(1, 2, 1, 1, -1), line(2, 3, 1, 2, -1), line(3, 0, 1, 4, -1)}, {4, 5}},
        {0, {line(5, 3, 1, 7, -1), line(4, 5, 1, 6, -1), line(3, 2, 1, 3, -1), line(2, 4, 1, 5, -1)}, {0, 1}},
    };
    for (const Case& c : cases) {
        // Each case alters the map, so each starts from a new document.
        freshDocument();
        twoRooms();
        settings(d()).proMode = true;
        settings(d()).verifySectorOps = false;
        modes(view::kSectors);
        selection::setCurrent(d(), c.sector);
        deleteMerge(d());
        em_map::Store& st = d().store();
        std::vector<em_map::LineDef> lines;
        for (int i = 0; i < st.lineDefs(); ++i) lines.push_back(st.getLineDef(i));
        EXPECT_EQ(lines, c.lines) << "sector " << c.sector;
        // A deleted vertex keeps its place in the list and is only marked, so the numbers of the
        // others stay valid.
        for (int v : c.freedVertices) EXPECT_EQ(st.getVertex(v).x, em_map::kDeletedCoord) << v;
        EXPECT_EQ(st.getSector(c.sector).light, em_map::kDeletedLight);
        for (int i = 0; i < st.sideDefs(); ++i)
            if (st.sideDefLive(i)) {
                EXPECT_NE(st.getSideDef(i).sector, c.sector) << "SideDef " << i;
            }
        EXPECT_TRUE(d().mapState().modified);
    }
}

TEST_F(SectorTest, SectorDeleteAsksAndKeepsTheLastSector) {
    twoRooms();
    int asked = -1;
    hooks().confirmDeleteSector = [&](int s) {
        asked = s;
        return false;
    };
    const auto img = image();
    EXPECT_FALSE(deleteObject(d(), view::kSectors, 1));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(image(), img);
    // Delete/merge with the pointer outside every sector.
    modes(view::kSectors);
    selection::setCurrent(d(), kNoObject);
    asked = -1;
    deleteMerge(d());
    EXPECT_EQ(asked, -1);
    EXPECT_EQ(image(), img);
    EXPECT_EQ(pending().rfind("*Delete sector\\", 0), 0u) << pending();
    // The hook now always agrees, so the second deletion can fail only because no other sector is
    // left.
    hooks().confirmDeleteSector = [](int) { return true; };
    EXPECT_TRUE(deleteObject(d(), view::kSectors, 1));
    const auto one = image();
    EXPECT_FALSE(deleteObject(d(), view::kSectors, 0));
    EXPECT_EQ(image(), one);
    EXPECT_EQ(pending(), "Text 112\\message 112");
}

// Three stages: one selected sector is too few, two without a current sector give no target, and
// two with sector 0 current merge into it.
TEST_F(SectorTest, MergingSelectedSectorsIntoTheCurrentOne) {
    twoRooms();
    hooks().sectorDeleteMerge = [] { return 'M'; };
    modes(view::kSectors);
    selection::setSelection(d(), view::kSectors, {1});
    selection::setCurrent(d(), 0);
    deleteMerge(d());
    EXPECT_EQ(pending(), "Text 89\\message 89");

    selection::setSelection(d(), view::kSectors, {0, 1});
    selection::setCurrent(d(), kNoObject);
    em_map::clearPending();
    const auto img = image();
    deleteMerge(d());
    EXPECT_EQ(image(), img);
    EXPECT_EQ(pending().rfind("*Sector Merge\\", 0), 0u) << pending();

    selection::setCurrent(d(), 0);
    deleteMerge(d());
    em_map::Store& st = d().store();
    // Sector 1's sides are handed over to sector 0 and not deleted, so the shared wall now faces
    // sector 0 on both sides.
    for (int i = 0; i < st.sideDefs(); ++i) EXPECT_EQ(st.getSideDef(i).sector, 0) << i;
    EXPECT_EQ(st.getSector(1).light, em_map::kDeletedLight);
    EXPECT_EQ(status, (std::pair<std::string, std::string>{"2^sectors", "merged"}));
    EXPECT_EQ(selection::count(d()), 0);
    EXPECT_EQ(sectorAtPoint(d(), 384, 128), 0);
}

TEST_F(SectorTest, DeletingSelectedSectors) {
    twoRooms();
    int n = -1;
    ASSERT_TRUE(squareSector(d(), n, 1000, 1000, false));
    hooks().sectorDeleteMerge = [] { return 'D'; };
    settings(d()).proMode = true;
    settings(d()).verifySectorOps = false;
    modes(view::kSectors);
    // The selection is deliberately out of order and leaves sector 1 between the two that go.
    selection::setSelection(d(), view::kSectors, {2, 0});
    deleteMerge(d());
    em_map::Store& st = d().store();
    EXPECT_EQ(st.getSector(2).light, em_map::kDeletedLight);
    EXPECT_EQ(st.getSector(0).light, em_map::kDeletedLight);
    EXPECT_NE(st.getSector(1).light, em_map::kDeletedLight);
    EXPECT_EQ(status, (std::pair<std::string, std::string>{"2^sectors", "deleted"}));
    // Of 11 LineDefs, the 4 of the square and the 3 one-sided walls of sector 0 go; the shared
    // wall stays with sector 1.
    EXPECT_EQ(st.lineDefs(), 4);

    // Cancel changes nothing.
    hooks().sectorDeleteMerge = [] { return char{0}; };
    ASSERT_TRUE(squareSector(d(), n, 1000, 1000, false));
    const auto img = image();
    selection::setSelection(d(), view::kSectors, {1, n});
    deleteMerge(d());
    EXPECT_EQ(image(), img);
}

TEST_F(SectorTest, MakeSectorFromAClosedChain) {
    twoRooms();
    modes(view::kLineDefs);
    // The walk runs from vertex 2 through 4 and 5 to 3. LineDef 2 faces sector 1 with its second
    // side, so SideDef 3 moves to the new sector while SideDef 2 stays with sector 0.
    selection::setSelection(d(), view::kLineDefs, {2, 4, 5, 6});
    deleteMerge(d());
    em_map::Store& st = d().store();
    ASSERT_EQ(st.sectors(), 3);
    EXPECT_EQ(st.getSector(2), st.getSector(1));
    for (int side : {3, 5, 6, 7}) EXPECT_EQ(st.getSideDef(side).sector, 2) << side;
    EXPECT_EQ(st.getSideDef(2).sector, 0);
    EXPECT_EQ(sectorAtPoint(d(), 384, 128), 2);
    EXPECT_EQ(selection::count(d()), 0);
}

TEST_F(SectorTest, MakeSectorRefusals) {
    struct Case {
        std::vector<int> chain;
        bool sameSectorBothSides;
        const char* message;
    };
    // In the first case LineDef 5 joins vertices 4 and 5 and so touches neither end of LineDef 2.
    const Case cases[] = {
        {{2, 5}, false, "Make Sector\\LDs not contiguous"},
        {{2, 1, 0, 3}, true, "Make Sector\\LDs only face 2 SEs"},
        {{4, 5, 6, 2}, false, "Make Sector\\LDs not contiguous"},  // no sector faces the whole chain
    };
    for (const Case& c : cases) {
        freshDocument();
        twoRooms();
        // Giving SideDef 3 to sector 0 makes both sides of the shared wall face the same sector,
        // so both candidates survive the walk and the chain is refused.
        if (c.sameSectorBothSides) {
            em_map::SideDef s = d().store().getSideDef(3);
            s.sector = 0;
            d().store().putSideDef(3, s);
        }
        const auto img = image();
        modes(view::kLineDefs);
        selection::setSelection(d(), view::kLineDefs, c.chain);
        EXPECT_FALSE(makeSectorFromSelection(d()));
        EXPECT_EQ(image(), img);
        EXPECT_EQ(pending(), c.message);
    }
}

}  // namespace
}  // namespace edit
