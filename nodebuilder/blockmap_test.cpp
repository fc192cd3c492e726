#include "nodebuilder/blockmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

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

// The block-by-block answer agrees with the walk itself on every block, for
// lines of every slope between points all over a grid, off it too.
TEST(Blockmap, WalkPlanAgreesWithTheWalk) {
    const BlockGrid grid = BlockGrid::make(-300, -200, 9, 7);
    std::uint32_t seed = 12345;
    auto next = [&](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range));
    };
    int answered = 0;
    for (int n = 0; n < 20000; ++n) {
        const int px = -400 + next(1500), py = -300 + next(1100);
        int qx = -400 + next(1500), qy = -300 + next(1100);
        if (n % 4 == 0) qy = py + next(9) - 4;  // nearly level
        if (n % 4 == 1) qx = px + next(9) - 4;  // nearly upright
        const ScaledPoint p = grid.scaled(px, py), q = grid.scaled(qx, qy);
        std::vector<bool> walked(static_cast<std::size_t>(grid.blockCount()), false);
        walkScaled(grid, p, q, [&](std::int32_t k) {
            walked[static_cast<std::size_t>(k)] = true;
            return true;
        });
        const WalkPlan plan(grid, p, q);
        for (int row = 0; row < grid.rows; ++row) {
            for (int column = 0; column < grid.columns; ++column) {
                const int says = plan.visits(grid, column, row);
                if (says < 0) continue;
                ++answered;
                ASSERT_EQ(says == 1, walked[static_cast<std::size_t>(row * grid.columns + column)])
                    << "(" << px << "," << py << ")-(" << qx << "," << qy << ") block " << column << "," << row;
            }
        }
    }
    EXPECT_GT(answered, 20000 * 9 * 7 / 3);
}

// The division by the block width through the reciprocal matches the
// integer division, at and around every multiple.
TEST(Blockmap, BlockOfIsTheTruncatingDivision) {
    for (int rows : {0, 1, 30, 200, 32767}) {
        const BlockGrid grid = BlockGrid::make(0, 0, 1, rows);
        const std::int64_t t = 128 * static_cast<std::int64_t>(grid.scale);
        for (std::int64_t m = -3000; m <= 3000; m += 7) {
            for (std::int64_t d : {-1, 0, 1}) {
                const std::int64_t v = m * t + d;
                ASSERT_EQ(grid.blockOf(v), v / t) << v;
            }
        }
        for (std::int64_t v : {std::int64_t{1} << 40, -(std::int64_t{1} << 40) - 1})
            ASSERT_EQ(grid.blockOf(v), v / t) << v;
    }
}

}  // namespace
}  // namespace korvex
