/*
 * Runs extract, substitute, merge and directory on small WAD files written to a test directory,
 * and checks the resulting entries by index. The inputs are put together by makeWad and opened
 * through openWad; the functions then change the opened WadFile in memory. A level takes eleven
 * entries, its marker first, so in the common input E1M1 starts at 0, E1M2 at 11 and PLAYPAL is
 * 22. Constants such as kVertexes count from the marker.
 */
#include "nodebuilder/resources.h"

#include <gtest/gtest.h>

#include "nodebuilder/korvex_test_support.h"

namespace korvex {
namespace {

using namespace korvex::testing;

std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

std::vector<TestLump> twoLevelsAndPalette() {
    auto lumps = levelLumps("E1M1", twoRooms());
    auto second = levelLumps("E1M2", twoRooms(0, 512));
    lumps.insert(lumps.end(), second.begin(), second.end());
    lumps.push_back({"PLAYPAL", bytes("palette")});
    return lumps;
}

// Uses EXPECT because gtest's ASSERT macros cannot stand in a function that returns a value; after
// a failed open the test goes on.
WadFile openWad(const fs::path& path, const std::vector<TestLump>& lumps) {
    writeBytes(path, makeWad(lumps));
    WadFile f;
    std::string error;
    EXPECT_TRUE(wad_open(f, path.string(), true, false, error)) << error;
    return f;
}

std::vector<std::string> names(const WadFile& f) {
    std::vector<std::string> out;
    for (const Entry& e : f.entries) out.push_back(entryName(e.name));
    return out;
}

TEST(Extract, SelectsNamesLevelsAndInvertedLists) {
    fs::path dir = testDir("resources");
    struct Case {
        const char* list;
        bool kept;
        std::size_t entries;
        const char* first;
    };
    // The input has 23 entries, so one level gives 11 and all but one level 12. Kept entries
    // follow the directory, not the list: "PLAYPAL,E1M2" starts with E1M2.
    const Case cases[] = {
        {"THINGS,LINEDEFS", false, 0, ""},  // lumps inside levels are never looked at
        {"E1M1", true, 11, "E1M1"},
        {"!E1M1", true, 12, "E1M2"},
        {"PLAYPAL,E1M2", true, 12, "E1M2"},
        {"playpal", false, 0, ""},  // names compare exactly
        {"PLAYPA", false, 0, ""},   // and on their whole length
    };
    for (const Case& c : cases) {
        // extract replaces the directory of the file it is given, so each case opens a new one.
        WadFile f = openWad(dir / "IN.WAD", twoLevelsAndPalette());
        std::string error;
        EXPECT_EQ(extract(f, c.list, error), c.kept) << c.list;
        ASSERT_EQ(f.entries.size(), c.entries) << c.list;
        if (c.entries) {
            EXPECT_EQ(entryName(f.entries[0].name), c.first);
            for (const Entry& e : f.entries) EXPECT_TRUE(e.replaced && e.loaded);
        }
    }
}

TEST(Substitute, ReplacesTheFirstSameNamedEntryAndLevelsInPlace) {
    fs::path dir = testDir("resources");
    auto lumps = twoLevelsAndPalette();
    // This second PLAYPAL becomes entry 23 and must stay as it is, since the lookup stops at 22.
    lumps.push_back({"PLAYPAL", bytes("second")});
    WadFile f = openWad(dir / "IN.WAD", lumps);
    Level moved = twoRooms(64, 64);
    auto other = levelLumps("E1M2", moved);
    // With PLAYPAL in front, E1M2 starts at 1 here but at 11 in the input, so pairing by index
    // would fail.
    other.insert(other.begin(), {"PLAYPAL", bytes("NEWPAL")});
    auto unmatched = levelLumps("E3M3", twoRooms());
    other.insert(other.end(), unmatched.begin(), unmatched.end());
    writeBytes(dir / "OTHER.WAD", makeWad(other));
    std::string error;
    ASSERT_TRUE(substitute(f, (dir / "OTHER.WAD").string(), error)) << error;
    EXPECT_EQ(f.entryCount(), 24) << "nothing is added";
    EXPECT_EQ(f.entries[22].data, bytes("NEWPAL"));
    EXPECT_FALSE(f.entries[23].replaced);
    EXPECT_TRUE(f.entries[11 + kVertexes].replaced);
    EXPECT_EQ(f.entries[11 + kVertexes].data, toBytes(moved.vertices));
    EXPECT_FALSE(f.entries[kVertexes].replaced) << "E1M1 has no counterpart";

    std::string missing = (dir / "NONE.WAD").string();
    EXPECT_FALSE(substitute(f, missing, error));
    EXPECT_EQ(f.entryCount(), 24);
}

TEST(Merge, JoinsLevelsAndAddsUniqueResources) {
    fs::path dir = testDir("resources");
    // The input's LineDefs use vertices up to 399 and tags up to 5.
    Level big = twoRooms();
    big.vertices.resize(400, Vertex{1, 1});
    // The highest vertex in use sets the shift: 399 moves the other level's vertices up by 400, as
    // tag 5 moves its tags up by 5.
    big.lineDefs[6].end = 399;
    big.lineDefs[2].tag = 5;
    auto lumps = levelLumps("MAP01", big);
    lumps.push_back({"PLAYPAL", bytes("pal")});
    WadFile f = openWad(dir / "IN.WAD", lumps);

    // The other level's LineDefs use 100 vertices; it has 120.
    Level small = twoRooms();
    small.vertices.resize(120, Vertex{7, 7});
    // Vertex 99 is the highest used, so 20 of the 120 are dropped and 400 + 100 = 500 remain.
    small.lineDefs[0].end = 99;
    small.lineDefs[1].tag = 2;
    small.sectors[1].tag = 3;
    auto other = levelLumps("MAP01", small);
    other.push_back({"PLAYPAL", bytes("other")});
    other.push_back({"DEMO1", bytes("demo")});
    auto extra = levelLumps("MAP02", twoRooms());
    other.insert(other.end(), extra.begin(), extra.end());
    writeBytes(dir / "OTHER.WAD", makeWad(other));

    std::string error;
    ASSERT_TRUE(merge(f, 0, (dir / "OTHER.WAD").string(), error)) << error;
    auto vertices = recordsOf<Vertex>(f.entries[kVertexes]);
    ASSERT_EQ(vertices.size(), 500u);
    EXPECT_EQ(vertices[400].x, small.vertices[0].x);
    EXPECT_EQ(vertices[499].x, 7);
    auto lines = recordsOf<LineDef>(f.entries[kLineDefs]);
    // Each level has 7 LineDefs and 8 SideDefs, so the other's first LineDef is number 7 and its
    // side 0 becomes 8. Tag 2 becomes 2 + 5 = 7, while tag 0 and side -1 stay.
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[7].start, small.lineDefs[0].start + 400);
    EXPECT_EQ(lines[7].end, 499);
    EXPECT_EQ(lines[7].side1, 8);
    EXPECT_EQ(lines[7].side2, -1);
    EXPECT_EQ(lines[8].tag, 7);
    EXPECT_EQ(lines[7].tag, 0);
    EXPECT_EQ(lines[10].side2, 15);
    auto sides = recordsOf<SideDef>(f.entries[kSideDefs]);
    ASSERT_EQ(sides.size(), 16u);
    EXPECT_EQ(sides[8].sector, 2);
    auto sectors = recordsOf<Sector>(f.entries[kSectors]);
    // The input's two sectors come first, so number 3 is the other's sector 1, with tag 3 + 5 = 8.
    ASSERT_EQ(sectors.size(), 4u);
    EXPECT_EQ(sectors[3].tag, 8);
    EXPECT_EQ(sectors[2].tag, 0);
    EXPECT_EQ(recordsOf<Thing>(f.entries[kThings]).size(), 4u);
    for (int k : {kSegs, kSubSectors, kNodes, kReject, kBlockmap}) EXPECT_TRUE(f.entries[k].data.empty());
    // Appended groups follow the input's entries in the other file's order; MAP01 and PLAYPAL are
    // not added again.
    EXPECT_EQ(names(f), (std::vector<std::string>{"MAP01", "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
                                                  "SSECTORS", "NODES", "SECTORS", "REJECT", "BLOCKMAP", "PLAYPAL",
                                                  "DEMO1", "MAP02", "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES",
                                                  "SEGS", "SSECTORS", "NODES", "SECTORS", "REJECT", "BLOCKMAP"}));
    EXPECT_EQ(f.entries[11].data, bytes("")) << "PLAYPAL was not loaded: the input keeps its own";
    EXPECT_EQ(f.entries[12].data, bytes("demo"));
}

TEST(Merge, RefusesLevelsWithMissingVertices) {
    fs::path dir = testDir("resources");
    WadFile f = openWad(dir / "IN.WAD", levelLumps("E1M1", twoRooms()));
    Level broken = twoRooms();
    // The level has no vertex 50, so merge must refuse it and name the number.
    broken.lineDefs[0].start = 50;
    writeBytes(dir / "OTHER.WAD", makeWad(levelLumps("E1M1", broken)));
    std::string error;
    EXPECT_FALSE(merge(f, 0, (dir / "OTHER.WAD").string(), error));
    EXPECT_NE(error.find("vertex 50"), std::string::npos) << error;
}

TEST(Directory, ListsSizesCountsAndIndentsLevelLumps) {
    fs::path dir = testDir("resources");
    WadFile f = openWad(dir / "IN.WAD", twoLevelsAndPalette());
    std::string text = directory(f);
    // The nested finds step to the third line break, so three lines are compared. The counts come
    // from 2 things of 10 bytes and 7 LineDefs of 14.
    EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n', text.find('\n') + 1) + 1) + 1),
              "\tE1M1................0 bytes\n"
              "\t  THINGS............20 bytes (2)\n"
              "\t  LINEDEFS..........98 bytes (7)\n");
    // Indentation has ended after E1M2's ten lumps. The line break right after "bytes" shows that
    // no count is printed, here and for the empty BLOCKMAP.
    EXPECT_NE(text.find("\tPLAYPAL.............7 bytes\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\t  BLOCKMAP..........0 bytes\n"), std::string::npos);
}

}  // namespace
}  // namespace korvex
