#include "nodebuilder/nodes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>

#include "nodebuilder/nodes_testing.h"
#include "nodebuilder/partition.h"
#include "nodebuilder/structure_check.h"

namespace korvex {
namespace {

using testing::addRoom;
using testing::openWall;

TEST(SegAngle, FollowsTheCompassInSixteenBitUnits) {
    struct Case {
        int x2, y2;
        std::int16_t angle;
    } cases[] = {
        {64, 0, 0},
        {0, 64, 16384},
        {-64, 0, -32768},  // 32768 stored in 16 bits
        {0, -64, -16384},  // 49152 stored in 16 bits
        {64, 64, 8192},
        {-64, -64, -24576},
        {3, 1, 3356},  // atan2(1, 3) * 65536 / 2pi = 3355.6, rounded by the added half
        {3, -1, -3356},
    };
    for (const Case& c : cases)
        EXPECT_EQ(segAngle(0, 0, c.x2, c.y2), c.angle) << c.x2 << "," << c.y2;
}

TEST(Partition, ScoreIsIntegerWithSplitsWeightedSeventeenThirds) {
    EXPECT_EQ(partitionScore(10, 6, 0), 60);
    EXPECT_EQ(partitionScore(10, 6, 1), 10);  // 60 / (17 / 3 + 1) = 60 / 6
    EXPECT_EQ(partitionScore(10, 6, 2), 5);   // 60 / (34 / 3 + 1) = 60 / 12
    EXPECT_EQ(partitionScore(10, 0, 3), 0);
}

TEST(Partition, SplitPointRoundsHalvesAwayFromZero) {
    std::int32_t x, y;
    // Both lines pass through (10.5, 3.5).
    ASSERT_TRUE(splitPoint(Partition::through(0, 0, 21, 7, 0), 10, 4, 11, 3, x, y));
    EXPECT_EQ(x, 11);
    EXPECT_EQ(y, 4);
    ASSERT_TRUE(splitPoint(Partition::through(0, 0, -21, -7, 0), -10, -4, -11, -3, x, y));
    EXPECT_EQ(x, -11);
    EXPECT_EQ(y, -4);
}

TEST(Partition, SidesFollowTheTableWithTolerance) {
    const Partition east = Partition::through(0, 0, 64, 0, 0);
    EXPECT_EQ(sideOf(east, 0, 8, 64, 8, 0), kLeft);
    EXPECT_EQ(sideOf(east, 0, -8, 64, -8, 0), kRight);
    EXPECT_EQ(sideOf(east, 0, 0, 10, 8, 0), kLeft);     // touches the line, then left
    EXPECT_EQ(sideOf(east, 0, -8, 10, 0, 0), kRight);   // ends on the line
    EXPECT_EQ(sideOf(east, 10, -8, 10, 8, 16384), kSplit);
    // Colinear: right when running the partition's way, left otherwise.
    EXPECT_EQ(sideOf(east, 96, 0, 128, 0, 0), kRight);
    EXPECT_EQ(sideOf(east, 128, 0, 96, 0, -32768), kLeft);

    // (1, 1) lies about 0.45 units left of (0,0)-(4,2): within the tolerance
    // of 3, so the seg is not split but lies on the side of its other end.
    const Partition slope = Partition::through(0, 0, 4, 2, segAngle(0, 0, 4, 2));
    EXPECT_EQ(slope.T, 3);
    EXPECT_EQ(sideOf(slope, 1, 1, 3, -3, 0), kRight);
    EXPECT_EQ(sideOf(slope, 0, 2, 3, -3, 0), kSplit);
}

TEST(Partition, SplitRoundingOntoAnEndIsNoSplit) {
    // Taken from a real level: the crossing rounds onto the seg's end, which
    // lies just at the tolerance; the seg lies on the side of its start.
    const Partition p = Partition::through(-1984, 1747, -1939, 1792, 8192);
    std::int32_t x, y;
    ASSERT_TRUE(splitPoint(p, -2176, 1516, -2196, 1536, x, y));
    EXPECT_EQ(x, -2196);
    EXPECT_EQ(y, 1536);
    EXPECT_EQ(sideOf(p, -2176, 1516, -2196, 1536, 24576), kRight);
    // Run the other way, the crossing rounds onto its start: still right.
    EXPECT_EQ(sideOf(p, -2196, 1536, -2176, 1516, -8192), kRight);
}

TEST(BuildNodes, ConvexRoomIsOneSubsectorWithoutNode) {
    Level level;
    addRoom(level, {{0, 0}, {0, 128}, {128, 128}, {128, 0}});
    level.vertices.push_back({500, 500});  // used by no LineDef: dropped
    std::string error;
    std::string marks;
    NodeOptions options;
    options.progress = [&](std::string_view s) { marks += s; };
    ASSERT_TRUE(buildNodes(level, options, error)) << error;
    EXPECT_TRUE(level.nodes.empty());
    ASSERT_EQ(level.subSectors.size(), 1u);
    EXPECT_EQ(level.subSectors[0].segCount, 4);
    EXPECT_EQ(level.vertices.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(level.segs[i].lineDef, i);
    EXPECT_EQ(marks.substr(0, 14), "4 sides ==>  \\");
}

// A square room crossed by two two-sided LineDefs of length 128 meeting at
// their middles: whichever is the partition splits the other at (0, 0).
Level crossedRoom() {
    Level level;
    const int room = addRoom(level, {{-128, -128}, {-128, 128}, {128, 128}, {128, -128}});
    const int v = static_cast<int>(level.vertices.size());
    level.vertices.insert(level.vertices.end(), {{-64, 0}, {64, 0}, {0, -64}, {0, 64}});
    for (int k = 0; k < 2; ++k) {
        const auto side = static_cast<std::int16_t>(level.sideDefs.size());
        level.sideDefs.push_back(SideDef{0, 0, {}, {}, {}, static_cast<std::int16_t>(room)});
        level.lineDefs.push_back(LineDef{static_cast<std::int16_t>(v + 2 * k),
                                         static_cast<std::int16_t>(v + 2 * k + 1), 4, 0, 0, side, -1});
        openWall(level, static_cast<int>(level.lineDefs.size()) - 1, room);
    }
    return level;
}

TEST(BuildNodes, TwoSidedLineDefGivesOppositeSegs) {
    Level level = crossedRoom();
    std::string error;
    ASSERT_TRUE(buildNodes(level, {}, error)) << error;
    std::set<int> angles[2];
    for (const Seg& s : level.segs)
        if (s.lineDef == 4) angles[s.side].insert(static_cast<std::uint16_t>(s.angle));
    ASSERT_EQ(angles[0].size(), 1u);
    ASSERT_EQ(angles[1].size(), 1u);
    EXPECT_EQ((*angles[0].begin() + 32768) % 65536, *angles[1].begin());
}

TEST(BuildNodes, SplitPartsCarryTheirDistanceAlongTheLineDefAsOffset) {
    Level level = crossedRoom();
    std::string error;
    ASSERT_TRUE(buildNodes(level, {}, error)) << error;
    int crossHalves = 0;
    for (const Seg& s : level.segs) {
        const LineDef& ld = level.lineDefs[s.lineDef];
        const Vertex from = level.vertices[s.side == 0 ? ld.start : ld.end];
        const Vertex at = level.vertices[s.start];
        // Every split here falls on whole coordinates, so offsets are exact.
        EXPECT_EQ(s.offset, std::abs(at.x - from.x) + std::abs(at.y - from.y));
        if (s.lineDef >= 4 && at.x == 0 && at.y == 0) {
            EXPECT_EQ(s.offset, 64);
            ++crossHalves;
        }
    }
    EXPECT_GE(crossHalves, 2);
    EXPECT_GT(level.vertices.size(), 8u);
    EXPECT_TRUE(checkStructure(level).empty());
}

TEST(BuildNodes, RightAndLeftSetsKeepTheirOrderAndBoxes) {
    // Two rooms side by side sharing a two-sided wall at x = 64.
    Level level;
    const int a = addRoom(level, {{0, 0}, {0, 64}, {64, 64}, {64, 0}});
    const int b = addRoom(level, {{64, 0}, {64, 64}, {192, 64}, {192, 0}});
    openWall(level, 2, b);  // (64,64)-(64,0) of room a, facing room b
    level.lineDefs.erase(level.lineDefs.begin() + 4);  // b's own copy of that wall
    (void)a;
    std::string error;
    ASSERT_TRUE(buildNodes(level, {}, error)) << error;
    ASSERT_EQ(level.nodes.size(), 1u);
    const Node& n = level.nodes[0];
    // The first candidate in list order with a score is LineDef 2's seg.
    EXPECT_EQ(n.x, 64);
    EXPECT_EQ(n.y, 64);
    EXPECT_EQ(n.dx, 0);
    EXPECT_EQ(n.dy, -64);
    // Right of a line running south is the west: room a.
    EXPECT_EQ(n.rightBox.left, 0);
    EXPECT_EQ(n.rightBox.right, 64);
    EXPECT_EQ(n.leftBox.left, 64);
    EXPECT_EQ(n.leftBox.right, 192);
    EXPECT_EQ(n.leftBox.top, 64);
    EXPECT_EQ(n.leftBox.bottom, 0);
    // Left child numbered first.
    EXPECT_EQ(n.leftChild, kSubSectorFlag | 0);
    EXPECT_EQ(n.rightChild, kSubSectorFlag | 1);
    EXPECT_TRUE(checkStructure(level).empty());
}

TEST(BuildNodes, MissingVertexIsAnError) {
    Level level;
    addRoom(level, {{0, 0}, {0, 64}, {64, 64}});
    level.lineDefs[1].end = 7;
    std::string error;
    EXPECT_FALSE(buildNodes(level, {}, error));
    EXPECT_NE(error.find("vertex"), std::string::npos);
    EXPECT_TRUE(level.segs.empty());
}

TEST(BuildNodes, TooManySegsIsAnError) {
    Level level;
    // 17000 two-sided LineDefs make 34000 segs, past the 16-bit fields.
    level.sectors.resize(1);
    level.sideDefs.push_back(SideDef{0, 0, {}, {}, {}, 0});
    for (int i = 0; i < 17000; ++i) {
        level.vertices.push_back({static_cast<std::int16_t>(i % 1000), static_cast<std::int16_t>(i / 1000)});
        level.lineDefs.push_back(LineDef{static_cast<std::int16_t>(i), static_cast<std::int16_t>(i), 0, 0, 0, 0, 0});
    }
    std::string error;
    EXPECT_FALSE(buildNodes(level, {}, error));
    EXPECT_NE(error.find("must reduce map size"), std::string::npos);
}

class FreedoomNodes : public ::testing::TestWithParam<const char*> {};

// Every level of the IWAD: the tree passes the structural check, and a
// point beside a wall lands in the wall's sector wherever the IWAD's own
// tree puts it there (a few walls of the real maps face sectors drawn
// over each other, where no tree can). One more wall is excused: on E4M7
// the sector boundary LineDef 2557 ends 0.5 units past the partition through
// the end of LineDef 2558, so the tolerance keeps it whole on the far side,
// and the subsector left over holds LineDef 2558's front (sector 494) and
// LineDef 2575 (sector 495) together.
TEST_P(FreedoomNodes, EveryLevelPassesTheStructuralCheck) {
    const std::string path = std::string("/usr/share/games/doom/") + GetParam();
    auto levels = testing::readWadLevels(path, true);
    if (levels.empty()) GTEST_SKIP() << path << " not found";
    for (auto& [name, level] : levels) {
        const std::vector<std::string> shipped = checkStructure(level, 100000);
        std::set<std::string> excused;
        if (name == "E4M7") excused.insert("the point beside side 0 of LineDef 2575");
        for (const std::string& p : shipped)
            if (p.find("point beside") != std::string::npos) excused.insert(p.substr(0, p.find(" lies")));
        level.segs.clear();
        level.subSectors.clear();
        level.nodes.clear();
        std::string error;
        NodeOptions options;
        options.threads = 2;
        ASSERT_TRUE(buildNodes(level, options, error)) << name << ": " << error;
        for (const std::string& p : checkStructure(level, 100000)) {
            if (p.find("point beside") != std::string::npos &&
                excused.count(p.substr(0, p.find(" lies"))))
                continue;
            ADD_FAILURE() << name << ": " << p;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Iwads, FreedoomNodes, ::testing::Values("freedoom1.wad", "freedoom2.wad"));

TEST(FreedoomNodesThreads, OneThreadAndTwoGiveTheSameBytes) {
    auto levels = testing::readWadLevels("/usr/share/games/doom/freedoom2.wad");
    if (levels.size() < 10) GTEST_SKIP() << "freedoom2.wad not found";
    Level one = levels[9].level, two = levels[9].level;  // MAP10: large sets
    NodeOptions single, dual;
    single.threads = 1;
    dual.threads = 2;
    std::string error;
    ASSERT_TRUE(buildNodes(one, single, error));
    ASSERT_TRUE(buildNodes(two, dual, error));
    ASSERT_EQ(one.segs.size(), two.segs.size());
    ASSERT_EQ(one.nodes.size(), two.nodes.size());
    ASSERT_EQ(one.vertices.size(), two.vertices.size());
    EXPECT_EQ(0, std::memcmp(one.segs.data(), two.segs.data(), one.segs.size() * sizeof(Seg)));
    EXPECT_EQ(0, std::memcmp(one.nodes.data(), two.nodes.data(), one.nodes.size() * sizeof(Node)));
    EXPECT_EQ(0, std::memcmp(one.vertices.data(), two.vertices.data(), one.vertices.size() * sizeof(Vertex)));
}

}  // namespace
}  // namespace korvex
