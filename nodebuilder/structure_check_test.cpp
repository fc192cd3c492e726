#include "nodebuilder/structure_check.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "nodebuilder/nodes.h"

namespace korvex {
namespace {

// A room cut by a sliver sector one unit high at its apex, as on Freedoom
// II's MAP01: the sliver's upper walls are half a unit from the room's wall
// at their middles, nearer than the points the check first tries.
Level sliverLevel() {
    Level l;
    l.vertices = {{0, -64}, {0, 0}, {32, 1}, {64, 0}, {64, -64}, {0, 64}, {64, 64}};
    l.sectors.resize(3);
    const auto line = [&](int a, int b, int right, int left) {
        const auto side = [&](int sector) {
            if (sector < 0) return std::int16_t{-1};
            l.sideDefs.push_back(SideDef{0, 0, {}, {}, {}, static_cast<std::int16_t>(sector)});
            return static_cast<std::int16_t>(l.sideDefs.size() - 1);
        };
        const std::int16_t s1 = side(right), s2 = side(left);
        l.lineDefs.push_back(LineDef{static_cast<std::int16_t>(a), static_cast<std::int16_t>(b),
                                     static_cast<std::int16_t>(left < 0 ? 1 : 4), 0, 0, s1, s2});
    };
    line(0, 1, 0, -1);  // the room below: sector 0
    line(1, 3, 0, 1);   // its top wall, the sliver (sector 1) behind it
    line(3, 4, 0, -1);
    line(4, 0, 0, -1);
    line(1, 2, 1, 2);   // the sliver's upper walls, sector 2 above them
    line(2, 3, 1, 2);
    line(1, 5, 2, -1);
    line(5, 6, 2, -1);
    line(6, 3, 2, -1);
    return l;
}

TEST(StructureCheck, ASliverThinnerThanTheFirstPointsIsFoundInItsSector) {
    Level level = sliverLevel();
    std::string error;
    ASSERT_TRUE(buildNodes(level, {}, error)) << error;
    EXPECT_EQ(checkStructure(level), std::vector<std::string>{});
    // The point half way to the room's wall lies in the sliver's subsector.
    const int ss = locateSubSector(level, 16, 0.25);
    ASSERT_GE(ss, 0);
    const Seg& seg = level.segs[level.subSectors[ss].firstSeg];
    const LineDef& ld = level.lineDefs[seg.lineDef];
    EXPECT_EQ(level.sideDefs[seg.side == 0 ? ld.side1 : ld.side2].sector, 1);
}

TEST(StructureCheck, TheSliverStillShowsATreeThatPutsItElsewhere) {
    Level level = sliverLevel();
    std::string error;
    ASSERT_TRUE(buildNodes(level, {}, error)) << error;
    // Every node's sides exchanged: each point is looked up on the wrong side.
    for (Node& n : level.nodes) std::swap(n.leftChild, n.rightChild);
    bool sliverWall = false;
    for (const std::string& p : checkStructure(level, 100))
        sliverWall = sliverWall || p.find("side 0 of LineDef 4 ") != std::string::npos ||
                     p.find("side 0 of LineDef 5 ") != std::string::npos;
    EXPECT_TRUE(sliverWall);
}

}  // namespace
}  // namespace korvex
