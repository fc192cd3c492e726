#include "nodebuilder/reject.h"

#include <gtest/gtest.h>

#include <map>

#include "nodebuilder/blockmap.h"
#include "nodebuilder/nodes_testing.h"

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
