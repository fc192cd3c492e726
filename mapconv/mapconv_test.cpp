/*
 * Runs the converter on small WADs written to disk and reads them back to see which directory
 * names changed. makeWad turns a list of lumps into file bytes, the fixture's write stores them in
 * a directory of the running test, run works on that path, and readAll with names gives the result
 * to compare. The conversion is in place, so a test that needs the earlier state keeps its own
 * copy of the bytes. One test takes levels from an installed Freedoom IWAD and is skipped without
 * it.
 */
#include "mapconv/mapconv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Lump {
    std::string name;
    std::string data;
};

// Least significant byte first, the order WAD files use. The cast to unsigned makes the shift work
// on plain bits for a negative v too; 300 gives 2c 01 00 00.
void put32(std::vector<char>& out, std::int32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xff));
}

// Lays out the 12-byte header, the lump data and then the directory of 16-byte entries. For
// level("E1M1") the data is 0 + 20 + 28 bytes, so the offsets are 12, 12 and 32, the directory
// starts at 60 and the file has 108 bytes.
std::vector<char> makeWad(const char* type, const std::vector<Lump>& lumps) {
    std::vector<char> out(type, type + 4);
    std::string data;
    std::vector<std::int32_t> offsets;
    for (const Lump& l : lumps) {
        offsets.push_back(static_cast<std::int32_t>(12 + data.size()));
        data += l.data;
    }
    put32(out, static_cast<std::int32_t>(lumps.size()));
    put32(out, static_cast<std::int32_t>(12 + data.size()));
    out.insert(out.end(), data.begin(), data.end());
    for (std::size_t i = 0; i < lumps.size(); ++i) {
        put32(out, offsets[i]);
        put32(out, static_cast<std::int32_t>(lumps[i].data.size()));
        // Shorter names are padded with zeros and longer ones cut at eight bytes, the width of the
        // field.
        char name[8] = {};
        std::memcpy(name, lumps[i].name.data(), std::min<std::size_t>(8, lumps[i].name.size()));
        out.insert(out.end(), name, name + 8);
    }
    return out;
}

std::vector<char> readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The lump names in a WAD's directory.
std::vector<std::string> names(const std::vector<char>& wad) {
    std::int32_t count, offset;
    std::memcpy(&count, wad.data() + 4, 4);
    std::memcpy(&offset, wad.data() + 8, 4);
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        const char* n = wad.data() + offset + i * 16 + 8;
        // An eight-character name such as LINEDEFS fills its field and has no terminator, hence
        // strnlen.
        out.emplace_back(n, strnlen(n, 8));
    }
    return out;
}

// Gives a test a directory named after it and emptied first, so files of other tests or earlier
// runs can't affect the result.
class MapconvTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::path(TARVO_TEST_TMP) / "mapconv" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    fs::path write(const std::string& file, const std::vector<char>& bytes) {
        fs::path p = dir_ / file;
        std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return p;
    }
    int run(std::vector<std::string> args) { return mapconv::run(args); }
    fs::path dir_;
};

// Three lumps a level, so in a joined list the markers stand at 0, 3, 6 and so on, which the tests
// use as indexes.
std::vector<Lump> level(const std::string& marker) {
    return {{marker, ""}, {"THINGS", std::string(20, 'T')}, {"LINEDEFS", std::string(28, 'L')}};
}

std::vector<Lump> join(std::vector<Lump> a, const std::vector<Lump>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The number is nine for each episode before this one plus the mission: E1M2 gives 2 and E3M3
// gives 2 * 9 + 3 = 21.
TEST_F(MapconvTest, CalculatesDoomTwoNamesFromEpisodeAndMission) {
    auto before = makeWad("PWAD", join(join(level("E1M1"), level("E1M2")), level("E3M3")));
    fs::path p = write("TWO.WAD", before);
    EXPECT_EQ(run({p.string()}), 0);
    auto after = readAll(p);
    EXPECT_EQ(names(after), (std::vector<std::string>{"MAP01", "THINGS", "LINEDEFS", "MAP02", "THINGS",
                                                      "LINEDEFS", "MAP21", "THINGS", "LINEDEFS"}));
    // Must hold before std::equal runs, which is given no end for `after`.
    ASSERT_EQ(after.size(), before.size());
    // Only the names changed: every byte before the directory is as it was.
    std::int32_t dir;
    std::memcpy(&dir, before.data() + 8, 4);
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + dir, after.begin()));
}

TEST_F(MapconvTest, EpisodeFourWithoutNumberBecomesMap28) {
    fs::path p = write("E4.WAD", makeWad("PWAD", level("E4M1")));
    EXPECT_EQ(run({p.string()}), 0);
    EXPECT_EQ(names(readAll(p))[0], "MAP28");
}

TEST_F(MapconvTest, GivenNumberRenamesFirstLevelAndStopsAtTheSecond) {
    fs::path p = write("MULTI.WAD", makeWad("PWAD", join(level("E2M5"), level("E1M1"))));
    // The status is 1 because a second level is met, yet the first keeps its new name: the file is
    // changed in spite of the error status.
    EXPECT_EQ(run({p.string(), "7"}), 1);
    auto n = names(readAll(p));
    EXPECT_EQ(n[0], "MAP07");
    EXPECT_EQ(n[3], "E1M1");
}

// The number 0 asks for the way back. No episode or mission is worked out from MAPxx, so both
// levels end up with the same name.
TEST_F(MapconvTest, RevertNamesEveryDoomTwoLevelE1M1) {
    fs::path p = write("BACK.WAD", makeWad("PWAD", join(level("MAP03"), level("MAP04"))));
    EXPECT_EQ(run({p.string(), "0"}), 0);
    auto n = names(readAll(p));
    EXPECT_EQ(n[0], "E1M1");
    EXPECT_EQ(n[3], "E1M1");
}

TEST_F(MapconvTest, LeavesOtherNamesAlone) {
    // EXTRA has characters after position 4; MAP1X2 after position 5.
    fs::path p = write("OTHER.WAD", makeWad("PWAD", {{"EXMXA", "abc"}, {"E1M1", ""}, {"PLAYPAL", "x"}}));
    EXPECT_EQ(run({p.string()}), 0);
    EXPECT_EQ(names(readAll(p)), (std::vector<std::string>{"EXMXA", "MAP01", "PLAYPAL"}));
}

TEST_F(MapconvTest, RefusesWhatIsNoPwadAndBadArguments) {
    auto iwad = makeWad("IWAD", level("E1M1"));
    fs::path p = write("IW.WAD", iwad);
    struct Case {
        std::vector<std::string> args;
    };
    const std::vector<Case> cases = {
        {{p.string()}},            // an IWAD
        {{p.string(), "33"}},      // map number out of range
        {{p.string(), "-1"}},      // likewise
        {{p.string(), "seven"}},   // not a number: usage
        {{"/?"}},                  // usage
        {{}},                      // usage
        {{(dir_ / "MISSING").string()}},
    };
    for (const Case& c : cases) EXPECT_EQ(run(c.args), 1) << (c.args.empty() ? "" : c.args[0]);
    EXPECT_EQ(readAll(p), iwad);
}

TEST_F(MapconvTest, DirectoryEndingBeforeItsCountStopsAtTheFileEnd) {
    auto wad = makeWad("PWAD", join(level("E1M1"), level("E1M2")));
    std::int32_t lying = 5000;
    std::memcpy(wad.data() + 4, &lying, 4);
    fs::path p = write("SHORT.WAD", wad);
    EXPECT_EQ(run({p.string()}), 0);
    std::int32_t dir;
    std::memcpy(&dir, wad.data() + 8, 4);
    auto after = readAll(p);
    // Read at their places rather than through names(), which would follow the false count. With
    // 96 bytes of data the directory starts at 108, so the second marker's name is at 108 + 48 + 8
    // = 164.
    EXPECT_EQ(std::string(after.data() + dir + 8, 5), std::string("MAP01", 5));
    EXPECT_EQ(std::string(after.data() + dir + 3 * 16 + 8, 5), std::string("MAP02", 5));
    EXPECT_EQ(after.size(), wad.size());
}

// Needs a file system that keeps mission.wad and MISSION.WAD apart, as the first three cases write
// both.
TEST_F(MapconvTest, TheExactNameWinsOverOneInAnotherCase) {
    const auto wad = makeWad("PWAD", level("E1M1"));
    struct Case {
        std::vector<std::string> present;
        std::string given;
        std::string changed;  // the one file renamed
    };
    const Case cases[] = {
        {{"mission.wad", "MISSION.WAD"}, "mission.wad", "mission.wad"},
        {{"mission.wad", "MISSION.WAD"}, "MISSION.WAD", "MISSION.WAD"},
        {{"mission.wad", "MISSION.WAD"}, "mission", "mission.wad"},
        {{"MISSION.WAD"}, "mission.wad", "MISSION.WAD"},
        {{"mission.wad"}, "MISSION", "mission.wad"},
    };
    for (const Case& c : cases) {
        // Starts the case with an empty directory; a file left from the case before would change
        // which name is found.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        for (const std::string& f : c.present) write(f, wad);
        EXPECT_EQ(run({(dir_ / c.given).string()}), 0) << c.given;
        for (const std::string& f : c.present)
            EXPECT_EQ(names(readAll(dir_ / f))[0], f == c.changed ? "MAP01" : "E1M1") << c.given << " -> " << f;
    }
}

TEST(MapconvName, UpperCasesAndAddsTheExtension) {
    EXPECT_EQ(mapconv::wadFileName("mission3"), "MISSION3.WAD");
    EXPECT_EQ(mapconv::wadFileName("my.pwd"), "MY.PWD");
    EXPECT_EQ(mapconv::wadFileName("./maps/e1"), "./MAPS/E1.WAD");
}

}  // namespace

namespace {

// Levels copied from Freedoom's IWAD into a PWAD of their own.
std::vector<Lump> freedoomLevels(const std::vector<std::string>& markers) {
    auto iwad = readAll("/usr/share/games/doom/freedoom1.wad");
    std::vector<Lump> out;
    if (iwad.size() < 12) return out;
    std::int32_t count, offset;
    std::memcpy(&count, iwad.data() + 4, 4);
    std::memcpy(&offset, iwad.data() + 8, 4);
    for (std::int32_t i = 0; i < count; ++i) {
        const char* n = iwad.data() + offset + i * 16 + 8;
        std::string name(n, strnlen(n, 8));
        if (std::find(markers.begin(), markers.end(), name) == markers.end()) continue;
        // A level is its marker and the ten lumps after it; the second condition stops at the end
        // of the directory.
        for (std::int32_t k = i; k <= i + 10 && k < count; ++k) {
            std::int32_t at, size;
            std::memcpy(&at, iwad.data() + offset + k * 16, 4);
            std::memcpy(&size, iwad.data() + offset + k * 16 + 4, 4);
            const char* kn = iwad.data() + offset + k * 16 + 8;
            out.push_back({std::string(kn, strnlen(kn, 8)), std::string(iwad.data() + at, static_cast<std::size_t>(size))});
        }
    }
    return out;
}

TEST_F(MapconvTest, ConvertsAndRevertsAFreedoomPwad) {
    if (!fs::exists("/usr/share/games/doom/freedoom1.wad")) GTEST_SKIP() << "freedoom1.wad is not installed";
    auto lumps = freedoomLevels({"E1M1", "E1M2", "E2M1"});
    // Three levels of eleven entries put the markers at 0, 11 and 22, and the indexes below depend
    // on that.
    ASSERT_EQ(lumps.size(), 33u);
    auto before = makeWad("PWAD", lumps);
    fs::path p = write("FREE.WAD", before);
    EXPECT_EQ(run({p.string()}), 0);
    auto converted = readAll(p);
    auto n = names(converted);
    EXPECT_EQ(n[0], "MAP01");
    EXPECT_EQ(n[11], "MAP02");
    EXPECT_EQ(n[22], "MAP10");
    EXPECT_EQ(n[1], "THINGS");
    ASSERT_EQ(converted.size(), before.size());
    std::int32_t dir;
    std::memcpy(&dir, before.data() + 8, 4);
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + dir, converted.begin()));

    // Works on the file the first run left. All three markers become E1M1, so going there and back
    // does not restore E1M2 and E2M1.
    EXPECT_EQ(run({p.string(), "0"}), 0);
    n = names(readAll(p));
    EXPECT_EQ(n[0], "E1M1");
    EXPECT_EQ(n[11], "E1M1");
    EXPECT_EQ(n[22], "E1M1");
    EXPECT_EQ(readAll(p).size(), before.size());
}

}  // namespace
