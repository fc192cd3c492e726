/*
 * Checks name normalisation first and then the label tests and map numbers built on it. Names go
 * through N, so the tables may use lower case.
 */
#include "common/lump_name.h"

#include <gtest/gtest.h>

using namespace wad;

static LumpName N(std::string_view s) { return normaliseName(s); }

TEST(LumpName, NormalisationEndsAtNulOrSpaceAndUpperCases) {
    // The entry with an embedded NUL passes its length explicitly; built from the bare literal,
    // the view would end at the NUL and the test would not see the bytes behind it.
    struct Case { std::string_view raw; std::string_view want; } cases[] = {
        {"playpal", "PLAYPAL"},
        {"PLAYPAL ", "PLAYPAL"},
        {std::string_view("PLAY\0XYZ", 8), "PLAY"},
        {"TEXTURE1X", "TEXTURE1"},          // at most 8 characters
        {"a{|}~\x7f", "A[\\]^_"},           // 97..127 lose 32
        {"AB CD", "AB"},
        {"", ""},
    };
    for (const auto& c : cases) {
        LumpName n = N(c.raw);
        EXPECT_EQ(nameText(n), c.want) << c.raw;
        // nameText stops at the first NUL, so the padding needs its own check.
        for (std::size_t i = c.want.size(); i < 8; ++i) EXPECT_EQ(n[i], '\0');
    }
    EXPECT_TRUE(namesEqual("playpal  ", std::string_view("PLAYPAL\0G", 9)));
    EXPECT_FALSE(namesEqual("PLAYPAL", "PLAYPAL2"));
}

TEST(LumpName, LabelAndMapDataNameTests) {
    for (std::string_view s : {"E1M1", "EXMY", "MAP01", "MAPAB", "S_START", "S_END", "P_START", "P_END", "F_START",
                               "F_END", "P1_START", "P2_END", "FX_START", "F3_END", "e2m9", "map32"})
        EXPECT_TRUE(isLabel(N(s))) << s;
    // Near misses: one character too many or too few, and S1_START, because only P and F labels
    // allow a free second character.
    for (std::string_view s : {"E1M10", "E1M", "MAP1", "MAP011", "SS_START", "S1_START", "PLAYPAL", "THINGS", "P_STARTX",
                               "X_START"})
        EXPECT_FALSE(isLabel(N(s))) << s;
    EXPECT_TRUE(isMapLabel(N("E1M1")));
    EXPECT_FALSE(isMapLabel(N("P_START")));
    for (std::string_view s : {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS", "SSECTORS", "NODES", "SECTORS",
                               "BLOCKMAP", "reject"})
        EXPECT_TRUE(isMapDataName(N(s))) << s;
    EXPECT_FALSE(isMapDataName(N("BEHAVIOR")));
    EXPECT_FALSE(isMapDataName(N("THING")));
}

TEST(LumpName, MapNumbers) {
    // E4M6 gives (4 - 1) * 9 + 6 = 33. MAPAB and EXMY are map labels but have no digits, so they
    // give 0.
    struct Case { std::string_view name; int number; } cases[] = {
        {"E1M1", 1}, {"E1M9", 9}, {"E2M1", 10}, {"E3M9", 27}, {"E4M6", 33},
        {"MAP01", 1}, {"MAP32", 32}, {"MAP33", 33}, {"MAPAB", 0}, {"EXMY", 0}, {"PLAYPAL", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(mapNumberOf(N(c.name)), c.number) << c.name;
}
