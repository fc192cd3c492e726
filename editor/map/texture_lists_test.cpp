/*
 * Checks the texture lists against real files: the bisection with and without the copy in memory,
 * and the sifting of a PWAD's names into the extra list.
 */
#include "editor/map/texture_lists.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "editor/map/map_test_support.h"

namespace em_map {
namespace {

using TextureListTest = testing::MapTest;

// These must stay in byte order, or the bisection would miss names that are present.
const std::vector<std::string> kWalls = {"AASHITTY", "BIGDOOR1", "BROWN1", "COMPTALL", "STARTAN3", "SW1BRN1",
                                         "TEKWALL1", "ZIMMER8"};

TEST_F(TextureListTest, BisectionFindsEveryIwadNameAndNoOther) {
    const std::string dir = std::string(TARVO_TEST_TMP) + "/texlists";
    std::filesystem::create_directories(dir);
    TextureLists t;
    ASSERT_EQ(t.create(kWalls, dir), 0);
    EXPECT_EQ(std::filesystem::file_size(dir + "/WALLSWAP.$$$"), kWalls.size() * 8);
    for (int memory = 0; memory < 2; ++memory) {
        // The 8 names take 64 bytes, so a copy needs more than 10304 free: the smaller budget
        // forces probes of the file, the larger allows the copy.
        platform::memory::setBudget(memory ? 600000 : 10240);
        t.beginSearchSeries();
        EXPECT_EQ(t.listInMemory(), memory == 1);
        for (const std::string& w : kWalls) EXPECT_TRUE(t.isIwadTexture(w)) << w;
        EXPECT_TRUE(t.isIwadTexture("startan3"));
        // These fall before the first name, between neighbours and after the last, so the search
        // has to end at both edges.
        for (const char* other : {"AAAA", "BROWN2", "MYTEX", "ZZZZZZZZ", "-"}) EXPECT_FALSE(t.isIwadTexture(other)) << other;
        t.endSearchSeries();
    }
    t.closeAndDelete();
    EXPECT_FALSE(std::filesystem::exists(dir + "/WALLSWAP.$$$"));
    EXPECT_FALSE(std::filesystem::exists(dir + "/EXTRSWAP.$$$"));
}

TEST_F(TextureListTest, TheExtraListHoldsOnlyNewNames) {
    const std::string dir = std::string(TARVO_TEST_TMP) + "/texlists2";
    std::filesystem::create_directories(dir);
    TextureLists t;
    ASSERT_EQ(t.create(kWalls, dir), 0);
    EXPECT_EQ(t.fillExtra({"BROWN1", "mywall", "STARTAN3", "SKY9"}), 2);
    std::string n;
    t.rewind(TextureLists::Extra);
    ASSERT_TRUE(t.nextName(TextureLists::Extra, n));
    EXPECT_EQ(n, "MYWALL");
    ASSERT_TRUE(t.nextName(TextureLists::Extra, n));
    EXPECT_EQ(n, "SKY9");
    EXPECT_FALSE(t.nextName(TextureLists::Extra, n));
    // A later provider replaces the list.
    EXPECT_EQ(t.fillExtra({"OTHER"}), 1);
    // One record is left where two stood, which shows that the file was cut and not just
    // overwritten.
    EXPECT_EQ(std::filesystem::file_size(dir + "/EXTRSWAP.$$$"), 8u);
    t.closeAndDelete();
}

}  // namespace
}  // namespace em_map
