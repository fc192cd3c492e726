#include "nodebuilder/reject.h"

#include <gtest/gtest.h>

#include <map>

#include "nodebuilder/blockmap.h"
#include "nodebuilder/nodes_testing.h"
#include "nodebuilder/reject_walk.h"

namespace korvex {
namespace {

// Builds levels LineDef by LineDef from coordinates; a vertex is shared by
// every LineDef that names the same point.
struct Drawing {
    Level level;
    std::map<std::pair<int, int>, std::int16_t> vertexAt;

    std::int16_t vertex(int x, int y) {
        auto [it, fresh] = vertexAt.try_emplace({x, y}, static_cast<std::int16_t>(level.vertices.size()));
        if (fresh) level.vertices.push_back({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)});
        return it->second;
    }
    std::int16_t side(int sector) {
        while (static_cast<int>(level.sectors.size()) <= sector) level.sectors.push_back({});
        level.sideDefs.push_back(SideDef{0, 0, {}, {}, {}, static_cast<std::int16_t>(sector)});
        return static_cast<std::int16_t>(level.sideDefs.size() - 1);
    }
    void line(int x1, int y1, int x2, int y2, int right, int left = -1) {
        const std::int16_t r = side(right);
        const std::int16_t l = left < 0 ? -1 : side(left);
        level.lineDefs.push_back(LineDef{vertex(x1, y1), vertex(x2, y2), 0, 0, 0, r, l});
    }
};

// Rooms A (sector 0), B (1) and C (2) in a row, A and C opening into B;
// with a pillar in B standing across every sight line from A's opening to C's.
Level threeRooms(bool pillar) {
    Drawing d;
    d.line(0, 0, 0, 64, 0);
    d.line(0, 64, 64, 64, 0);
    d.line(64, 0, 0, 0, 0);
    d.line(64, 64, 64, 0, 0, 1);  // A | B
    d.line(64, 64, 64, 192, 1);
    d.line(64, 192, 256, 192, 1);
    d.line(256, 192, 256, 64, 1);
    d.line(256, 0, 256, -128, 1);
    d.line(256, -128, 64, -128, 1);
    d.line(64, -128, 64, 0, 1);
    d.line(256, 64, 256, 0, 1, 2);  // B | C
    d.line(256, 64, 320, 64, 2);
    d.line(320, 64, 320, 0, 2);
    d.line(320, 0, 256, 0, 2);
    if (pillar) {
        d.line(128, 96, 128, -32, 1);
        d.line(128, -32, 192, -32, 1);
        d.line(192, -32, 192, 96, 1);
        d.line(192, 96, 128, 96, 1);
    }
    return d.level;
}

std::vector<std::uint8_t> fullReject(Level level, const std::string& exceptions = "") {
    std::string error;
    EXPECT_TRUE(buildBlockmap(level, error)) << error;
    RejectOptions options;
    options.exceptions = exceptions;
    EXPECT_TRUE(buildReject(level, options, error)) << error;
    return level.reject;
}

int bitsSet(const std::vector<std::uint8_t>& bytes) {
    int n = 0;
    for (std::uint8_t b : bytes) n += __builtin_popcount(b);
    return n;
}

TEST(Reject, ZeroFillIsSquareOfSectorsInBits) {
    Level level = threeRooms(true);
    RejectOptions options;
    options.zeroFill = true;
    std::string error;
    ASSERT_TRUE(buildReject(level, options, error)) << error;  // needs no BLOCKMAP
    EXPECT_EQ(level.reject, std::vector<std::uint8_t>(2, 0));  // ceil(9 / 8)
}

TEST(Reject, WallAcrossEverySightLineHidesTheOuterRoomsBothWays) {
    // Bits (0, 2) = 2 and (2, 0) = 6.
    EXPECT_EQ(fullReject(threeRooms(true)), (std::vector<std::uint8_t>{0x44, 0x00}));
}

TEST(Reject, OpenMiddleRoomLetsEveryoneSeeEveryone) {
    EXPECT_EQ(fullReject(threeRooms(false)), (std::vector<std::uint8_t>{0x00, 0x00}));
}

TEST(Reject, NeighboursJoinedByATwoSidedLineDefStayVisible) {
    Drawing d;
    d.line(0, 0, 0, 64, 0);
    d.line(0, 64, 64, 64, 0);
    d.line(64, 64, 64, 0, 0, 1);
    d.line(64, 0, 0, 0, 0);
    d.line(64, 64, 128, 64, 1);
    d.line(128, 64, 128, 0, 1);
    d.line(128, 0, 64, 0, 1);
    EXPECT_EQ(fullReject(d.level), (std::vector<std::uint8_t>{0x00}));
}

TEST(Reject, OneSidedWallsOnlyTestNothing) {
    Drawing d;
    d.line(0, 0, 0, 64, 0);
    d.line(0, 64, 64, 64, 0);
    d.line(64, 64, 64, 0, 0);
    d.line(64, 0, 0, 0, 0);
    d.line(200, 0, 200, 64, 1);
    d.line(200, 64, 264, 64, 1);
    d.line(264, 64, 264, 0, 1);
    d.line(264, 0, 200, 0, 1);
    EXPECT_EQ(fullReject(d.level), (std::vector<std::uint8_t>{0x00}));
}

// Ten sectors: room k is sector k; LineDefs are one-sided, so the table
// starts empty and only the exceptions set bits.
Level tenSectors() {
    Drawing d;
    for (int k = 0; k < 10; ++k) d.line(k * 100, 0, k * 100 + 50, 0, k);
    return d.level;
}

TEST(Reject, ExceptionsSetRowsColumnsAndSingleBits) {
    struct Case {
        const char* list;
        int bits;
    } cases[] = {
        {"3", 18}, {"3-4", 1}, {"3-4,4-3", 2}, {"3,3", 18}, {"3-4,x,5", 1},
        {"12", 0}, {"3-12", 0}, {"-1", 0}, {"", 0}, {"3-", 18},
    };
    for (const Case& c : cases) {
        Level level = tenSectors();
        RejectOptions options;
        options.zeroFill = true;
        options.exceptions = c.list;
        std::string error;
        ASSERT_TRUE(buildReject(level, options, error)) << error;
        ASSERT_EQ(level.reject.size(), 13u);
        EXPECT_EQ(bitsSet(level.reject), c.bits) << c.list;
    }
    Level level = tenSectors();
    RejectOptions options;
    options.zeroFill = true;
    options.exceptions = "3-4";
    std::string error;
    ASSERT_TRUE(buildReject(level, options, error));
    EXPECT_EQ(level.reject[34 / 8], 1 << (34 % 8));  // row 3, column 4
}

TEST(Reject, ExceptionsApplyOnTopOfAComputedTable) {
    const auto bytes = fullReject(threeRooms(true), "0-1");
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x46, 0x00}));
}

TEST(Reject, FullBuildWithoutBlockmapIsAnError) {
    Level level = threeRooms(true);
    std::string error;
    EXPECT_FALSE(buildReject(level, {}, error));
    EXPECT_FALSE(error.empty());
}

TEST(Reject, SideDefNamingAMissingSectorIsAnError) {
    Level level = threeRooms(false);
    level.sideDefs[3].sector = -5;
    std::string error;
    RejectOptions options;
    options.zeroFill = true;
    EXPECT_FALSE(buildReject(level, options, error));
}

TEST(Reject, CountdownMarksEveryTwoSidedLineDef) {
    Level level = threeRooms(true);
    std::string error;
    ASSERT_TRUE(buildBlockmap(level, error));
    RejectOptions options;
    std::string marks;
    options.progress = [&](std::string_view s) { marks += s; };
    ASSERT_TRUE(buildReject(level, options, error));
    // 18 LineDefs; the two-sided ones are 3 and 10.
    EXPECT_EQ(marks, "0015\b\b\b\b0008\b\b\b\b");
}

// The table reckoned sight line by sight line as documented, with none of the
// builder's shortcuts: every walk from end to end, every one-sided LineDef in
// every visited block tested.
std::vector<std::uint8_t> plainReject(const Level& level) {
    const auto& bm = level.blockmap;
    const BlockGrid grid = BlockGrid::make(bm[0], bm[1], bm[2], bm[3]);
    const int s = rejectSectorCount(level);
    std::vector<bool> rejected(static_cast<std::size_t>(s * s)), checked(rejected.size());
    auto at = [&](int r, int c) { return static_cast<std::size_t>(r * s + c); };
    auto sectorOf = [&](std::int16_t side) { return static_cast<int>(level.sideDefs[side].sector); };
    auto sample = [&](const LineDef& ld, int k) {
        const Vertex a = level.vertices[ld.start], b = level.vertices[ld.end];
        return std::pair<int, int>{a.x + k * (b.x - a.x) / 3, a.y + k * (b.y - a.y) / 3};
    };
    auto side = [](long long v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); };
    auto blocks = [&](std::pair<int, int> p, std::pair<int, int> q, const LineDef& wall) {
        const Vertex a = level.vertices[wall.start], b = level.vertices[wall.end];
        auto across = [&](long long x1, long long y1, long long x2, long long y2, long long u1, long long v1,
                          long long u2, long long v2) {
            const long long A = y1 - y2, B = x2 - x1, C = x1 * y2 - x2 * y1;
            return side(A * u1 + B * v1 + C) * side(A * u2 + B * v2 + C) < 0;
        };
        return across(p.first, p.second, q.first, q.second, a.x, a.y, b.x, b.y) &&
               across(a.x, a.y, b.x, b.y, p.first, p.second, q.first, q.second);
    };
    auto clear = [&](std::pair<int, int> p, std::pair<int, int> q) {
        return walkBlocks(grid, p.first, p.second, q.first, q.second, [&](std::int32_t block) {
            for (std::size_t n = static_cast<std::uint16_t>(bm[4 + block]) + std::size_t{1};
                 n < bm.size() && bm[n] != -1; ++n) {
                const std::size_t line = static_cast<std::uint16_t>(bm[n]);
                if (line < level.lineDefs.size() && level.lineDefs[line].side2 == -1 &&
                    blocks(p, q, level.lineDefs[line]))
                    return false;
            }
            return true;
        });
    };
    std::vector<const LineDef*> twoSided;
    for (const LineDef& ld : level.lineDefs)
        if (ld.side2 != -1) twoSided.push_back(&ld);
    for (const LineDef* ld : twoSided) {
        checked[at(sectorOf(ld->side1), sectorOf(ld->side2))] = true;
        checked[at(sectorOf(ld->side2), sectorOf(ld->side1))] = true;
    }
    for (std::size_t i = 0; i < twoSided.size(); ++i) {
        for (std::size_t j = i + 1; j < twoSided.size(); ++j) {
            int visible = -1;
            for (std::int16_t si : {twoSided[i]->side1, twoSided[i]->side2}) {
                for (std::int16_t sj : {twoSided[j]->side1, twoSided[j]->side2}) {
                    const int e = sectorOf(si), f = sectorOf(sj);
                    if (e == f || (!rejected[at(e, f)] && checked[at(e, f)])) continue;
                    for (int k = 0; k < 4 && visible < 0; ++k)
                        for (int c = 0; c < 4 && visible < 0; ++c)
                            if (clear(sample(*twoSided[i], k), sample(*twoSided[j], c))) visible = 1;
                    if (visible < 0) visible = 0;
                    rejected[at(e, f)] = rejected[at(f, e)] = !visible;
                    checked[at(e, f)] = checked[at(f, e)] = true;
                }
            }
        }
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>((s * s + 7) / 8));
    for (std::size_t k = 0; k < rejected.size(); ++k)
        if (rejected[k]) bytes[k / 8] |= static_cast<std::uint8_t>(1u << (k % 8));
    return bytes;
}

// Sixteen places on a field, each with windows (two-sided LineDefs between
// its two sectors) facing every way, and walls (one-sided) of every length
// and slope strewn among them; the same each time.
Level strewnLevel() {
    Drawing d;
    std::uint32_t seed = 12345;
    auto next = [&](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range));
    };
    for (int place = 0; place < 16; ++place) {
        const int cx = (place % 4) * 800, cy = (place / 4) * 700;
        for (int n = 0; n < 4; ++n) {
            const int x = cx + next(120), y = cy + next(120);
            d.line(x, y, x + next(97) - 48, y + next(97) - 48, place, 16 + place);
        }
    }
    for (int n = 0; n < 110; ++n) {
        const int x = next(3000) - 200, y = next(2600) - 200, length = 40 + next(360);
        const int dx = next(2 * length + 1) - length, dy = next(2 * length + 1) - length;
        if (dx != 0 || dy != 0) d.line(x, y, x + dx, y + dy, 32);
    }
    return d.level;
}

// The BLOCKMAP's lists, block by block, and the lump made again from them.
std::vector<std::vector<std::int16_t>> blockLists(const std::vector<std::int16_t>& bm) {
    std::vector<std::vector<std::int16_t>> lists(static_cast<std::size_t>(bm[2] * bm[3]));
    for (std::size_t k = 0; k < lists.size(); ++k)
        for (std::size_t n = static_cast<std::uint16_t>(bm[4 + k]) + std::size_t{1}; bm[n] != -1; ++n)
            lists[k].push_back(bm[n]);
    return lists;
}

std::vector<std::int16_t> blockmapOf(const std::vector<std::int16_t>& header,
                                     const std::vector<std::vector<std::int16_t>>& lists) {
    std::vector<std::int16_t> bm(header.begin(), header.begin() + 4);
    bm.resize(4 + lists.size());
    for (std::size_t k = 0; k < lists.size(); ++k) {
        bm[4 + k] = static_cast<std::int16_t>(bm.size());
        bm.push_back(0);
        bm.insert(bm.end(), lists[k].begin(), lists[k].end());
        bm.push_back(-1);
    }
    return bm;
}

// The builder's shortcuts (walls that blocked nearby lines tried first, the
// walk's rows checked without walking, lines shared by meeting LineDefs
// walked once, the work shared by threads) give the plain reckoning's table:
// on a strewn field; with walls left out of some of the blocks they pass, so
// a wall known to cross a line blocks it only where the walk lists it; with
// the grid moved so that sample points lie off it; and on a real level.
TEST(Reject, ShortcutsGiveThePlainTable) {
    struct Case {
        std::string name;
        Level level;
    };
    std::vector<Case> cases;
    std::string error;
    Level strewn = strewnLevel();
    ASSERT_TRUE(buildBlockmap(strewn, error)) << error;
    cases.push_back({"strewn", strewn});
    Level holes = strewn;
    auto lists = blockLists(holes.blockmap);
    for (std::size_t k = 0; k < lists.size(); k += 2) {
        std::erase_if(lists[k], [&](std::int16_t line) { return line % 3 == 0; });
    }
    holes.blockmap = blockmapOf(holes.blockmap, lists);
    cases.push_back({"walls missing from blocks", holes});
    Level moved = strewn;
    moved.blockmap[0] = static_cast<std::int16_t>(moved.blockmap[0] + 700);
    moved.blockmap[1] = static_cast<std::int16_t>(moved.blockmap[1] - 500);
    cases.push_back({"grid moved", moved});
    auto levels = testing::readWadLevels("/usr/share/games/doom/freedoom2.wad");
    if (levels.size() >= 7) {
        Level real = levels[6].level;  // MAP07
        ASSERT_TRUE(buildBlockmap(real, error)) << error;
        cases.push_back({"MAP07", real});
    }
    for (const Case& c : cases) {
        const auto expected = plainReject(c.level);
        const int s = rejectSectorCount(c.level);
        EXPECT_GT(bitsSet(expected), 0) << c.name;
        EXPECT_LT(bitsSet(expected), s * (s - 1)) << c.name;
        for (int threads : {1, 2}) {
            Level level = c.level;
            RejectOptions options;
            options.threads = threads;
            ASSERT_TRUE(buildReject(level, options, error)) << c.name << ": " << error;
            EXPECT_EQ(level.reject, expected) << c.name << ", " << threads << " threads";
        }
    }
}

// The row-by-row answer agrees with the walk itself on every block, for
// lines of every slope between points all over the grid and at its edges,
// ends on block sides among them; ends off the grid are refused.
TEST(Reject, RowWalkAgreesWithTheWalk) {
    const BlockGrid grid = BlockGrid::make(-300, -200, 9, 7);
    std::uint32_t seed = 4321;
    auto next = [&](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range));
    };
    auto point = [&] {
        if (next(4) == 0) return std::pair<int, int>{-300 + 128 * next(10) - next(2), -200 + 128 * next(8) - next(2)};
        return std::pair<int, int>{-310 + next(1180), -210 + next(920)};
    };
    int answered = 0, refused = 0;
    for (int n = 0; n < 40000; ++n) {
        auto [px, py] = point();
        auto [qx, qy] = point();
        if (n % 5 == 0) qy = py + next(9) - 4;  // nearly level
        if (n % 5 == 1) qx = px + next(9) - 4;  // nearly upright
        const ScaledPoint p = grid.scaled(px, py), q = grid.scaled(qx, qy);
        std::vector<bool> walked(static_cast<std::size_t>(grid.blockCount()), false);
        walkScaled(grid, p, q, [&](std::int32_t k) {
            walked[static_cast<std::size_t>(k)] = true;
            return true;
        });
        RowWalk rows;
        if (!rows.plan(grid, p, q)) {
            ++refused;
            continue;
        }
        for (int row = 0; row < grid.rows; ++row) {
            for (int column = 0; column < grid.columns; ++column) {
                ++answered;
                ASSERT_EQ(rows.visits(column, row), walked[static_cast<std::size_t>(row * grid.columns + column)])
                    << "(" << px << "," << py << ")-(" << qx << "," << qy << ") block " << column << "," << row;
            }
        }
    }
    EXPECT_GT(answered, 40000 * 9 * 7 / 2);
    EXPECT_GT(refused, 1000);
}

// A real level: the threaded build equals the single-threaded one, and
// every sector sees itself and its neighbours.
TEST(Reject, FreedoomLevelThreadsAgreeAndNeighboursSeeEachOther) {
    auto levels = testing::readWadLevels("/usr/share/games/doom/freedoom2.wad");
    if (levels.size() < 2) GTEST_SKIP() << "freedoom2.wad not found";
    Level level = levels[1].level;  // MAP02
    std::string error;
    ASSERT_TRUE(buildBlockmap(level, error));
    RejectOptions one, two;
    one.threads = 1;
    two.threads = 2;
    Level a = level, b = level;
    ASSERT_TRUE(buildReject(a, one, error));
    ASSERT_TRUE(buildReject(b, two, error));
    EXPECT_EQ(a.reject, b.reject);
    const int s = rejectSectorCount(level);
    auto bit = [&](int r, int c) { return (a.reject[(r * s + c) / 8] >> ((r * s + c) % 8)) & 1; };
    int hidden = 0;
    for (int r = 0; r < s; ++r) {
        EXPECT_EQ(bit(r, r), 0);
        for (int c = 0; c < s; ++c) {
            EXPECT_EQ(bit(r, c), bit(c, r));
            hidden += bit(r, c);
        }
    }
    for (const LineDef& ld : level.lineDefs) {
        if (ld.side2 == -1) continue;
        EXPECT_EQ(bit(level.sideDefs[ld.side1].sector, level.sideDefs[ld.side2].sector), 0);
    }
    EXPECT_GT(hidden, 0);
}

}  // namespace
}  // namespace korvex
