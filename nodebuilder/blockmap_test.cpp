#include "nodebuilder/blockmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "nodebuilder/nodes_testing.h"

namespace korvex {
namespace {

// A level of one-sided LineDefs given by their end points.
Level linesLevel(const std::vector<std::array<int, 4>>& lines) {
    Level level;
    level.sectors.resize(1);
    level.sideDefs.push_back(SideDef{0, 0, {}, {}, {}, 0});
    for (const auto& l : lines) {
        const auto v = static_cast<std::int16_t>(level.vertices.size());
        level.vertices.push_back({static_cast<std::int16_t>(l[0]), static_cast<std::int16_t>(l[1])});
        level.vertices.push_back({static_cast<std::int16_t>(l[2]), static_cast<std::int16_t>(l[3])});
        level.lineDefs.push_back(LineDef{v, static_cast<std::int16_t>(v + 1), 1, 0, 0, 0, -1});
    }
    return level;
}

// The blocks whose lists hold LineDef `line`.
std::set<int> blocksOf(const Level& level, int line) {
    const auto& bm = level.blockmap;
    std::set<int> blocks;
    const int n = bm[2] * bm[3];
    for (int k = 0; k < n; ++k) {
        std::size_t at = static_cast<std::uint16_t>(bm[4 + k]);
        EXPECT_EQ(bm[at], 0);
        for (++at; bm[at] != -1; ++at)
            if (bm[at] == line) blocks.insert(k);
    }
    return blocks;
}

TEST(Blockmap, GridStartsEightUnitsBelowTheSmallestCoordinates) {
    Level level = linesLevel({{0, 0, 127, 127}});
    std::string error;
    ASSERT_TRUE(buildBlockmap(level, error)) << error;
    EXPECT_EQ(level.blockmap[0], -8);
    EXPECT_EQ(level.blockmap[1], -8);
    EXPECT_EQ(level.blockmap[2], 2);
    EXPECT_EQ(level.blockmap[3], 2);
}

TEST(Blockmap, SingleLineDefLumpLayout) {
    // (0,0)-(300,200) on a 3 x 2 grid crosses row 1 at x = 180: blocks 0, 1, 4, 5.
    Level level = linesLevel({{0, 0, 300, 200}});
    std::string error;
    ASSERT_TRUE(buildBlockmap(level, error)) << error;
    const std::vector<std::int16_t> expected = {
        -8, -8, 3, 2,                    // header
        10, 13, 16, 18, 20, 23,          // offsets
        0, 0, -1, 0, 0, -1, 0, -1, 0, -1, 0, 0, -1, 0, 0, -1};
    EXPECT_EQ(level.blockmap, expected);
    EXPECT_EQ(level.blockmap.size(), 4u + 6 + 2 * 6 + 4);
}

TEST(Blockmap, WalksStayInTheirRowOrColumn) {
    // LineDef 0 sets the origin at (-8, -8); LineDef 1 runs nearly level
    // through three columns of row 0; LineDef 2 lies on the boundary x = 120
    // (scaled exactly one block from the origin) and belongs to column 1.
    Level level = linesLevel({{0, 0, 0, 400}, {0, 0, 300, 10}, {120, 130, 120, 390}});
    std::string error;
    ASSERT_TRUE(buildBlockmap(level, error)) << error;
    ASSERT_EQ(level.blockmap[2], 3);
    ASSERT_EQ(level.blockmap[3], 4);
    EXPECT_EQ(blocksOf(level, 1), (std::set<int>{0, 1, 2}));
    EXPECT_EQ(blocksOf(level, 2), (std::set<int>{4, 7, 10}));
    EXPECT_EQ(blocksOf(level, 0), (std::set<int>{0, 3, 6, 9}));
}

TEST(Blockmap, DescendingDiagonalWalksRowByRowDownwards) {
    Level level = linesLevel({{300, 200, 0, 0}});
    std::string error;
    ASSERT_TRUE(buildBlockmap(level, error)) << error;
    EXPECT_EQ(blocksOf(level, 0), (std::set<int>{0, 1, 4, 5}));
}

TEST(Blockmap, PastTheWordLimitIsAnError) {
    std::vector<std::array<int, 4>> lines;
    for (int i = 0; i < 3000; ++i) lines.push_back({0, i * 8, 32000, i * 8 + 4});
    Level level = linesLevel(lines);
    std::string error;
    EXPECT_FALSE(buildBlockmap(level, error));
    EXPECT_EQ(error, "<<error: BLOCKMAP too large; must reduce map size>>");
}

TEST(Blockmap, MissingVertexIsAnError) {
    Level level = linesLevel({{0, 0, 64, 64}});
    level.lineDefs[0].end = 9;
    std::string error;
    EXPECT_FALSE(buildBlockmap(level, error));
    EXPECT_TRUE(level.blockmap.empty());
}

// On every Freedoom level each LineDef is listed in the block of its start
// (where every walk begins), only in blocks between the blocks of its two
// ends (give or take a column), and every list is in ascending order. The
// truncated slope makes the walk run fast in x: it may stop a block short of
// the end, or list one column past it.
TEST(Blockmap, FreedoomLevelsListEveryLineDefFromItsStart) {
    auto levels = testing::readWadLevels("/usr/share/games/doom/freedoom2.wad");
    if (levels.empty()) GTEST_SKIP() << "freedoom2.wad not found";
    for (auto& [name, level] : levels) {
        std::string error;
        ASSERT_TRUE(buildBlockmap(level, error)) << name;
        const auto& bm = level.blockmap;
        const int cols = bm[2], rows = bm[3];
        std::vector<std::vector<int>> blocksOfLine(level.lineDefs.size());
        for (int k = 0; k < cols * rows; ++k) {
            std::size_t at = static_cast<std::uint16_t>(bm[4 + k]) + 1u;
            int last = -1;
            for (; bm[at] != -1; ++at) {
                ASSERT_GT(bm[at], last) << name << " block " << k;
                last = bm[at];
                blocksOfLine[bm[at]].push_back(k);
            }
        }
        for (std::size_t i = 0; i < level.lineDefs.size(); ++i) {
            const Vertex a = level.vertices[level.lineDefs[i].start];
            const Vertex b = level.vertices[level.lineDefs[i].end];
            const int ca = (a.x - bm[0]) / 128, ra = (a.y - bm[1]) / 128;
            const int cb = (b.x - bm[0]) / 128, rb = (b.y - bm[1]) / 128;
            const auto& blocks = blocksOfLine[i];
            EXPECT_NE(std::find(blocks.begin(), blocks.end(), ra * cols + ca), blocks.end())
                << name << " LineDef " << i;
            for (int k : blocks) {
                const int c = k % cols, r = k / cols;
                EXPECT_TRUE(c >= std::min(ca, cb) - 1 && c <= std::max(ca, cb) + 1 &&
                            r >= std::min(ra, rb) && r <= std::max(ra, rb))
                    << name << " LineDef " << i << " in block " << k;
            }
        }
    }
}

}  // namespace
}  // namespace korvex
