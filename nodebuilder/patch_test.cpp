/*
 * Checks the text form of a level against real files: levels are built in memory, written as WADs,
 * opened and read, then compared as text or parsed back from text. Patches with faults are written
 * by hand and must fail at the right stage, an unusable first header in wad_open and anything
 * later in wad_read. The tests share one directory, so they reuse its file names and write each
 * file before opening it.
 */
#include "nodebuilder/patch.h"

#include <gtest/gtest.h>

#include "nodebuilder/korvex_test_support.h"

namespace korvex {
namespace {

using namespace korvex::testing;

// A WAD level with records of every kind, negative values and names of
// 8 and of 4 characters.
Level sampleLevel() {
    Level l = twoRooms(-300, -20);
    l.things[0].angle = 270;
    // Needs both hex digits of the flags column.
    l.things[1].flags = 0x1f;
    // Fills all 8 bytes and leaves no terminator, the case in which printing must stop by length.
    std::memcpy(l.sideDefs[0].upper.data(), "BIGDOOR2", 8);
    // Cleared first, so that no characters of the earlier name remain behind "WALL".
    l.sideDefs[1].middle = {};
    std::memcpy(l.sideDefs[1].middle.data(), "WALL", 4);
    l.sideDefs[2].xOffset = -5;
    // -16384 is the bit pattern c000, which shows that angles here are printed as hex, unlike
    // those of things.
    l.segs = {{0, 1, -16384, 0, 0, 0}, {1, 2, 16384, 3, 1, 37}};
    l.subSectors = {{2, 0}};
    Node n{};
    n.x = -300, n.y = 10, n.dx = 256, n.dy = -1;
    n.rightBox = {236, -20, -300, 212};
    n.leftBox = {100, 0, -44, -1};
    n.rightChild = 0x8000, n.leftChild = 0x8001;
    l.nodes = {n};
    return l;
}

WadFile openLevel(const fs::path& path, const Level& l, const char* marker = "E2M3") {
    writeBytes(path, makeWad(levelLumps(marker, l)));
    WadFile f;
    std::string error;
    // The EXPECT forms are used because ASSERT returns without a value, which a function returning
    // a WadFile cannot do.
    EXPECT_TRUE(wad_open(f, path.string(), true, false, error)) << error;
    EXPECT_TRUE(wad_read(f, 0, 0x1fe, error)) << error;
    return f;
}

TEST(PatchWrite, WritesTheRecordLinesInTheirFormats) {
    fs::path dir = testDir("patch");
    WadFile f = openLevel(dir / "L.WAD", sampleLevel());
    std::string text = patch_text(f, 0);
    // E2M3 gives the fields 1 and 2. 1.10 is the version used for input that is not a patch, and
    // the closing 0 starts the first record directly after the header.
    EXPECT_EQ(text.substr(0, 13), "1 2 1 1.10\r\n0");
    // ff14 is -236 and 002c is 44: the shift of -300 and -20 plus 64 each.
    EXPECT_NE(text.find("\r\n000 ff14 002c 270 0001 07\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n001 0000 0050 000 0bb9 1f\r\n"), std::string::npos);
    // The separator, the next header and its first record must follow one another directly; ffff
    // is the missing second side, -1.
    EXPECT_NE(text.find("\r\n%\r\n1 2 2 1.10\r\n000 0001 0000 0001 0000 0000 0000 ffff\r\n"), std::string::npos);
    // "-" is padded to 8 columns, while the full names touch only their separating blank.
    EXPECT_NE(text.find("\r\n000 0000 0000 BIGDOOR2 -        STARTAN3 000\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n001 0000 0000 -        -        WALL     000\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n002 fffb 0000 "), std::string::npos);
    EXPECT_NE(text.find("\r\n000 0000 0001 c000 0000 0000 0000\r\n"), std::string::npos);
    // Ties each of the 14 words to its place: fed4 is -300, ffec is -20, 00d4 is 212 and ffd4 is
    // -44.
    EXPECT_NE(text.find("\r\n000 fed4 000a 0100 ffff 00ec ffec fed4 00d4 0064 0000 ffd4 ffff 8000 8001\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("\r\n001 0010 0080 FLOOR4_8 CEIL3_5  00a0 0009 0003\r\n"), std::string::npos);
    EXPECT_EQ(text.find("\n\n"), std::string::npos);
}

TEST(PatchRead, RoundTripGivesTheSameBytes) {
    fs::path dir = testDir("patch");
    WadFile f = openLevel(dir / "L.WAD", sampleLevel(), "MAP07");
    std::string text = patch_text(f, 0);
    // Comment lines anywhere read the same.
    std::string commented = "; made by hand\r\n" + text;
    // Lands before the first separator, where the reader is waiting for a record rather than a
    // header.
    commented.insert(commented.find("%\r\n"), "# a comment\r\n");
    for (const std::string& t : {text, commented}) {
        writeBytes(dir / "L.PAT", std::vector<std::uint8_t>(t.begin(), t.end()));
        WadFile p;
        std::string error;
        ASSERT_TRUE(wad_open(p, (dir / "L.PAT").string(), true, false, error));
        ASSERT_EQ(p.kind, kPatch);
        EXPECT_EQ(entryName(p.entries[0].name), "MAP07");
        ASSERT_TRUE(wad_read(p, 0, 0x1fe, error)) << error;
        // MAP07 is written with fields 3 and 6, so it comes back as episode 4, map 7.
        EXPECT_EQ(p.episode, 4);
        EXPECT_EQ(p.map, 7);
        // Compared with the lumps loaded from the WAD, so an error made alike in writing and
        // reading does not always cancel out unseen.
        for (int s = 1; s <= 8; ++s) EXPECT_EQ(p.entries[s].data, f.entries[s].data) << "section " << s;
        // A 4-character name comes back with four zero bytes.
        auto sides = recordsOf<SideDef>(p.entries[kSideDefs]);
        // The length is given because the expected name contains zero bytes, at which a plain C
        // string would end.
        EXPECT_EQ(std::string(sides[1].middle.data(), 8), std::string("WALL\0\0\0\0", 8));
        EXPECT_EQ(std::string(sides[0].upper.data(), 8), "BIGDOOR2");
    }
}

TEST(PatchRead, RejectsBadSectionsAndMalformedLines) {
    fs::path dir = testDir("patch");
    struct Case {
        const char* text;
        const char* expect;
    };
    // In turn: a section out of range, a record with 2 of its 5 fields, text where a header is
    // due, a repeated section, and a line that ends before its names do.
    const Case cases[] = {
        {"0 0 9 1.0\r\n", "bad section number 9 at line 1"},
        {"0 0 1 1.0\r\n000 0001 0002\r\n", "malformed line 2"},
        {"0 0 4 1.0\r\n000 0001 0002\r\n%\r\nnot a header\r\n", "malformed section header at line 4"},
        {"0 0 4 1.0\r\n000 0001 0002\r\n%\r\n0 0 4 1.0\r\n", "section 4 appears twice"},
        {"0 0 3 1.0\r\n000 0000 0000 SHORT\r\n", "malformed line 2"},
    };
    for (const Case& c : cases) {
        writeBytes(dir / "B.PAT", std::vector<std::uint8_t>(c.text, c.text + std::strlen(c.text)));
        WadFile p;
        std::string error;
        // Opening must succeed even for section 9, since detection skips the section number; the
        // fault shows only when the sections are read.
        ASSERT_TRUE(wad_open(p, (dir / "B.PAT").string(), true, false, error));
        ASSERT_EQ(p.kind, kPatch) << c.text;
        EXPECT_FALSE(wad_read(p, 0, 0x1fe, error)) << c.text;
        EXPECT_NE(error.find(c.expect), std::string::npos) << error;
    }
}

TEST(PatchOpen, HeadersNamingNoLevelAreRefused) {
    fs::path dir = testDir("patch");
    // The extreme values would overflow or wrap if 1 were added before the check; the others lie
    // just outside each bound.
    const char* headers[] = {"2147483647 0 1 1.0\r\n", "0 2147483647 1 1.0\r\n", "-2147483648 0 1 1.0\r\n",
                             "9 0 1 1.0\r\n", "0 9 1 1.0\r\n", "3 99 1 1.0\r\n", "-1 0 1 1.0\r\n"};
    for (const char* h : headers) {
        writeBytes(dir / "H.PAT", std::vector<std::uint8_t>(h, h + std::strlen(h)));
        WadFile p;
        std::string error;
        EXPECT_FALSE(wad_open(p, (dir / "H.PAT").string(), true, false, error)) << h;
        EXPECT_NE(error.find("patch header names no level"), std::string::npos) << h << error;
    }
    // A later section's header is checked as well.
    const char* later = "0 0 4 1.0\r\n000 0001 0002\r\n%\r\n0 2147483647 1 1.0\r\n";
    writeBytes(dir / "L.PAT", std::vector<std::uint8_t>(later, later + std::strlen(later)));
    WadFile p;
    std::string error;
    ASSERT_TRUE(wad_open(p, (dir / "L.PAT").string(), true, false, error)) << error;
    EXPECT_FALSE(wad_read(p, 0, 0x1fe, error));
    EXPECT_NE(error.find("at line 4"), std::string::npos) << error;
    // The last ones in range.
    for (const char* h : {"3 98 1 1.0\r\n", "8 8 1 1.0\r\n"}) {
        writeBytes(dir / "H.PAT", std::vector<std::uint8_t>(h, h + std::strlen(h)));
        EXPECT_TRUE(wad_open(p, (dir / "H.PAT").string(), true, false, error)) << h << error;
    }
    // The loop's last header was "8 8", hence E9M9.
    EXPECT_EQ(entryName(p.entries[0].name), "E9M9");
}

TEST(PatchWrite, TakesTheLevelBeingProcessed) {
    fs::path dir = testDir("patch");
    Level first = twoRooms();
    Level second = twoRooms(1000, 0);
    auto lumps = levelLumps("E1M1", first);
    auto more = levelLumps("E1M2", second);
    lumps.insert(lumps.end(), more.begin(), more.end());
    writeBytes(dir / "TWO.WAD", makeWad(lumps));
    WadFile f;
    std::string error;
    ASSERT_TRUE(wad_open(f, (dir / "TWO.WAD").string(), true, false, error));
    // The second level's marker is entry 11, behind the first level's marker and ten lumps.
    ASSERT_TRUE(wad_read(f, 11, 0x1fe, error));
    std::string text = patch_text(f, 11);
    EXPECT_EQ(text.substr(0, 12), "0 1 1 1.10\r\n");
    // 0428 is 1064, the shift of 1000 plus 64, so the things come from the second level and not
    // the first.
    EXPECT_NE(text.find("\r\n000 0428 0040 090 0001 07\r\n"), std::string::npos) << text.substr(0, 80);
}

}  // namespace
}  // namespace korvex
