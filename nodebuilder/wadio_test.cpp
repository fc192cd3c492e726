/*
 * Tests the WAD and patch file layer against small files built in memory and written to a test
 * directory. The read tests open a file with wad_open and load lumps with wad_read. The write
 * tests open an input and an output, set the output's kind themselves because opening for writing
 * does not find it out, change lumps of the input through resource_update, then call wad_write and
 * parse the file left on disk. The expected offsets are worked out by hand: a 12-byte header, the
 * lumps in directory order, then 16 directory bytes per entry.
 */
#include "nodebuilder/wadio.h"

#include <gtest/gtest.h>

#include "nodebuilder/korvex_test_support.h"

namespace korvex {
namespace {

using namespace korvex::testing;

// The result holds no terminating NUL, so the lump sizes the tests count on are the visible
// characters: bytes("abcd") gives 4.
std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(WadOpen, ReadsTheDirectoryAndLoadsEntriesByPosition) {
    fs::path dir = testDir("wadio");
    Level l = twoRooms();
    auto lumps = levelLumps("E1M1", l);
    // The ten entries are addressed by position, whatever their names say.
    std::swap(lumps[1].name, lumps[2].name);
    writeBytes(dir / "A.WAD", makeWad(lumps));
    WadFile f;
    std::string error;
    ASSERT_TRUE(wad_open(f, (dir / "A.WAD").string(), true, false, error)) << error;
    EXPECT_EQ(f.kind, kWad);
    ASSERT_EQ(f.entryCount(), 11);
    // Bits 1 to 8 of 0x1fe ask for THINGS to SECTORS; the marker, REJECT and BLOCKMAP are not
    // asked for.
    ASSERT_TRUE(wad_read(f, 0, 0x1fe, error)) << error;
    auto things = recordsOf<Thing>(f.entries[kThings]);
    ASSERT_EQ(things.size(), 2u);
    EXPECT_EQ(things[1].type, 3001);
    // The record count follows the name: "LINEDEFS" at position 1 counts 14-byte records.
    EXPECT_EQ(f.entries[kThings].count, 20 / 14);
    int e = 0, m = 0;
    EXPECT_TRUE(levelNumbers(f.entries[0].name, e, m));
    EXPECT_EQ(e, 1);
    EXPECT_EQ(m, 1);
}

TEST(WadOpen, RefusesDirectoriesThatLie) {
    fs::path dir = testDir("wadio");
    auto good = makeWad({{"PLAYPAL", bytes("abcd")}});
    struct Case {
        const char* what;
        std::int32_t count, offset;
    };
    // The good file is 32 bytes: header, 4 lump bytes at 12, directory at 16. A count of 1000
    // would need 16000 directory bytes. An offset of -16 with one entry ends at exactly 0, so a
    // check of the end alone would let it through.
    const Case cases[] = {
        {"count past the file", 1000, get32(good, 8)},
        {"negative count", -1, get32(good, 8)},
        {"offset past the file", 1, 1 << 30},
        {"negative offset", 1, -16},
    };
    for (const Case& c : cases) {
        auto bad = good;
        put32(bad, 4, c.count);
        put32(bad, 8, c.offset);
        writeBytes(dir / "BAD.WAD", bad);
        WadFile f;
        std::string error;
        EXPECT_FALSE(wad_open(f, (dir / "BAD.WAD").string(), true, false, error)) << c.what;
        EXPECT_NE(error.find("directory"), std::string::npos) << c.what;
    }
}

TEST(WadRead, RefusesLumpsOutsideTheFileAndShortLevels) {
    fs::path dir = testDir("wadio");
    auto wad = makeWad(levelLumps("E1M1", twoRooms()));
    // THINGS claims to run past the end of the file.
    put32(wad, static_cast<std::size_t>(get32(wad, 8)) + 16 + 4, 1 << 20);
    writeBytes(dir / "A.WAD", wad);
    WadFile f;
    std::string error;
    // Opening checks the directory's own range, not the lumps in it, so the bent size only shows
    // when the level is read.
    ASSERT_TRUE(wad_open(f, (dir / "A.WAD").string(), true, false, error));
    EXPECT_FALSE(wad_read(f, 0, 0x1fe, error));
    EXPECT_NE(error.find("THINGS"), std::string::npos) << error;
    EXPECT_FALSE(f.entries[kLineDefs].loaded) << "nothing is loaded from a level that fails";
    // Position 11 lies past the directory.
    EXPECT_FALSE(wad_read(f, 0, 1u << 11, error));
    EXPECT_FALSE(wad_read(f, 11, 1, error));
}

TEST(WadWrite, InPlaceMovesLaterLumpsByTheGrowthAndKeepsGaps) {
    fs::path dir = testDir("wadio");
    // A gap of 4 bytes after A, and trailing bytes after the directory.
    auto wad = makeWad({{"A", bytes("aaaa")}, {"B", bytes("bbbbbbbb")}, {"C", bytes("cc")}});
    auto dirEntries = directoryOf(wad);
    // The first 16 bytes are the header and A; the four dashes then push B from 16 to 20, C from
    // 24 to 28 and the directory from 26 to 30.
    std::vector<std::uint8_t> gapped(wad.begin(), wad.begin() + 16);
    gapped.insert(gapped.end(), {'-', '-', '-', '-'});
    gapped.insert(gapped.end(), wad.begin() + 16, wad.end());
    put32(gapped, 8, get32(wad, 8) + 4);
    for (int i = 1; i < 3; ++i) {
        std::size_t at = static_cast<std::size_t>(get32(gapped, 8)) + i * 16;
        put32(gapped, at, get32(gapped, at) + 4);
    }
    // These 48 trailing bytes make the old file 126 bytes long, well past the 80 where the
    // rewritten directory ends.
    gapped.insert(gapped.end(), {'t', 'a', 'i', 'l', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x',
                                 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x',
                                 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'});
    writeBytes(dir / "G.WAD", gapped);
    const std::size_t oldSize = gapped.size();

    WadFile in, out;
    std::string error;
    ASSERT_TRUE(wad_open(in, (dir / "G.WAD").string(), true, false, error));
    ASSERT_TRUE(wad_open(out, (dir / "G.WAD").string(), false, true, error));
    out.kind = kWad;
    resource_update(in, 0, bytes("AAAAAAAAAA"));  // grows by 6 past its gap of 4
    ASSERT_TRUE(wad_write(out, in, 0, error)) << error;

    auto result = readBytes(dir / "G.WAD");
    auto d = directoryOf(result);
    ASSERT_EQ(d.size(), 3u);
    // A's slot was 8 bytes, its 4 and the gap. The 10 new bytes use up the gap and move B and C
    // only 2 further, from 20 to 22 and from 28 to 30.
    EXPECT_EQ(d[0].offset, 12);
    EXPECT_EQ(d[1].offset, 22);  // 12 + max(10, 8)
    EXPECT_EQ(d[2].offset, 30);
    EXPECT_EQ(lumpOf(result, d[0]), bytes("AAAAAAAAAA"));
    EXPECT_EQ(lumpOf(result, d[1]), bytes("bbbbbbbb"));
    EXPECT_EQ(lumpOf(result, d[2]), bytes("cc"));
    EXPECT_GE(result.size(), oldSize) << "the file is not shortened";
    // The next pass reads the lumps as they now are.
    ASSERT_TRUE(wad_read(in, 0, 3, error));
    EXPECT_EQ(in.entries[0].data, bytes("AAAAAAAAAA"));
    EXPECT_EQ(in.entries[1].data, bytes("bbbbbbbb"));
}

TEST(WadWrite, InPlaceWritesKeptInMemoryGoOverOneAnother) {
    fs::path dir = testDir("wadio");
    // No gaps: A at 12, B at 16, C at 24, the directory at 26.
    writeBytes(dir / "L.WAD", makeWad({{"A", bytes("aaaa")}, {"B", bytes("bbbbbbbb")}, {"C", bytes("cc")}}));
    // The modes differ only in when bytes reach the disk: after each write, at the final flush, or
    // A early through wad_settle. The resulting file must be the same.
    enum Mode { kFlushEachTime, kKeepInMemory, kSettleFirst };
    auto expectedAfter = [&](Mode mode) {
        WadFile in, out;
        std::string error;
        writeBytes(dir / "M.WAD", readBytes(dir / "L.WAD"));
        EXPECT_TRUE(wad_open(in, (dir / "M.WAD").string(), true, false, error));
        EXPECT_TRUE(wad_open(out, (dir / "M.WAD").string(), false, true, error));
        out.kind = kWad;
        // The first write moves B and C 2 bytes on; the second shrinks B,
        // which leaves the end of its first copy in the gap after it.
        resource_update(in, 0, bytes("AAAAAA"));
        EXPECT_TRUE(wad_write(out, in, 0, error, mode == kFlushEachTime)) << error;
        // A is final: its bytes go to the new file before B changes.
        if (mode == kSettleFirst) {
            // Settling stops at entry 0, because B is still to change and a settled entry can no
            // longer be rewritten.
            EXPECT_TRUE(wad_settle(out, in, 0, error)) << error;
        }
        resource_update(in, 1, bytes("BB"));
        EXPECT_TRUE(wad_write(out, in, 0, error, mode == kFlushEachTime)) << error;
        EXPECT_TRUE(wad_flush(out, in, error)) << error;
        return readBytes(dir / "M.WAD");
    };
    const auto flushedEachTime = expectedAfter(kFlushEachTime);
    // Whole files are compared, so the leftover bytes in gaps must agree as well as the lumps.
    EXPECT_EQ(expectedAfter(kKeepInMemory), flushedEachTime);
    EXPECT_EQ(expectedAfter(kSettleFirst), flushedEachTime);
    // 12: AAAAAA, 18: BB + "bbbbbb" left by the first write, 26: cc, then
    // the directory; the first write's directory lay at 28 and is covered.
    ASSERT_GE(flushedEachTime.size(), 28u + 48u);
    EXPECT_EQ(std::string(flushedEachTime.begin() + 12, flushedEachTime.begin() + 28),
              "AAAAAABBbbbbbbcc");
    auto d = directoryOf(flushedEachTime);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[1].offset, 18);
    EXPECT_EQ(d[1].size, 2);
    EXPECT_EQ(d[2].offset, 26);
    EXPECT_EQ(get32(flushedEachTime, 8), 28);
}

TEST(WadWrite, AFlushWritesTheLastWriteEvenWhenLumpsChangedSince) {
    fs::path dir = testDir("wadio");
    writeBytes(dir / "IN.WAD", makeWad({{"A", bytes("aaaa")}, {"B", bytes("bb")}}));
    WadFile in, out;
    std::string error;
    ASSERT_TRUE(wad_open(in, (dir / "IN.WAD").string(), true, false, error));
    ASSERT_TRUE(wad_open(out, (dir / "OUT.WAD").string(), false, false, error));
    out.kind = kWad;
    resource_update(in, 0, bytes("AAAA"));
    // Without a flush the output is only a plan that refers to the lump contents of this moment.
    ASSERT_TRUE(wad_write(out, in, 0, error, false)) << error;
    // A later step changes both lumps and then fails: the output is the
    // file as the last write made it.
    resource_update(in, 0, bytes("xxxxxxxx"));
    // B was not replaced at the time of the write, so the flush must take its bytes from the input
    // file and not from this update.
    resource_update(in, 1, bytes("yyyyyy"));
    ASSERT_TRUE(wad_flush(out, in, error)) << error;
    auto result = readBytes(dir / "OUT.WAD");
    auto d = directoryOf(result);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(lumpOf(result, d[0]), bytes("AAAA"));
    EXPECT_EQ(lumpOf(result, d[1]), bytes("bb"));
    EXPECT_EQ(result.size(), 12u + 6u + 32u);
}

TEST(WadWrite, InPlaceWithLumpsOutOfFileOrderReadsEveryLumpBeforeOverwritingIt) {
    fs::path dir = testDir("wadio");
    // Entry 0's data lies after entry 1's: rewriting moves entry 0 back over
    // where entry 1 was, and entry 1's new bytes over where entry 0 was.
    auto wad = makeWad({{"B", bytes("bbbb")}, {"A", bytes("aaaa")}});
    std::size_t d = static_cast<std::size_t>(get32(wad, 8));
    // Swaps just the 8-byte names at the end of the two directory entries; the offsets are then
    // set crosswise, so entry 0 is A at 16 and entry 1 is B at 12. Both sizes are 4 and need no
    // swap.
    std::swap_ranges(wad.begin() + static_cast<long>(d) + 8, wad.begin() + static_cast<long>(d) + 16,
                     wad.begin() + static_cast<long>(d) + 24);
    put32(wad, d, 16);
    put32(wad, d + 16, 12);
    writeBytes(dir / "R.WAD", wad);
    WadFile in, out;
    std::string error;
    ASSERT_TRUE(wad_open(in, (dir / "R.WAD").string(), true, false, error));
    ASSERT_EQ(entryName(in.entries[0].name), "A");
    ASSERT_TRUE(wad_open(out, (dir / "R.WAD").string(), false, true, error));
    out.kind = kWad;
    resource_update(in, 1, bytes("BBBBBBBB"));
    ASSERT_TRUE(wad_write(out, in, 0, error)) << error;
    auto result = readBytes(dir / "R.WAD");
    auto e = directoryOf(result);
    ASSERT_EQ(e.size(), 2u);
    // The read offsets descend, so there is no gap to keep: A goes right after the header and B
    // follows at 12 + 4.
    EXPECT_EQ(e[0].offset, 12);
    EXPECT_EQ(lumpOf(result, e[0]), bytes("aaaa"));
    EXPECT_EQ(e[1].offset, 16);
    EXPECT_EQ(lumpOf(result, e[1]), bytes("BBBBBBBB"));
}

TEST(WadWrite, InPlaceZeroSizeEntriesPlaceNothingWhateverTheirOffsets) {
    fs::path dir = testDir("wadio");
    // A zero-size label between two lumps and one at the end, their offsets
    // bent to each value; the lump before them grows by 2.
    const std::int32_t offsets[] = {1500000000, 0x7ffffff0, -7, 0, 3, 1 << 20};
    for (std::int32_t bogus : offsets) {
        auto wad = makeWad({{"A", bytes("aaaa")}, {"F_START", {}}, {"B", bytes("bbbbbb")}, {"F_END", {}}});
        const auto d = static_cast<std::size_t>(get32(wad, 8));
        put32(wad, d + 16, bogus);
        put32(wad, d + 48, bogus);
        writeBytes(dir / "Z.WAD", wad);
        WadFile in, out;
        std::string error;
        ASSERT_TRUE(wad_open(in, (dir / "Z.WAD").string(), true, false, error)) << error;
        ASSERT_TRUE(wad_open(out, (dir / "Z.WAD").string(), false, true, error));
        out.kind = kWad;
        resource_update(in, 0, bytes("AAAAAA"));
        ASSERT_TRUE(wad_write(out, in, 0, error)) << bogus << ": " << error;
        auto result = readBytes(dir / "Z.WAD");
        // Lumps 12 + 6 + 6 bytes, then the directory; the old file lies below.
        EXPECT_EQ(result.size(), std::max<std::size_t>(wad.size(), 12 + 12 + 64)) << bogus;
        auto e = directoryOf(result);
        ASSERT_EQ(e.size(), 4u);
        EXPECT_EQ(lumpOf(result, e[0]), bytes("AAAAAA"));
        // An empty entry takes the running position without advancing it: F_START shares 18 with
        // B, and F_END shares 24 with the directory.
        EXPECT_EQ(e[1].offset, 18) << bogus;
        EXPECT_EQ(e[2].offset, 18) << bogus;
        EXPECT_EQ(lumpOf(result, e[2]), bytes("bbbbbb"));
        EXPECT_EQ(e[3].offset, 24) << bogus;
        EXPECT_EQ(get32(result, 8), 24) << bogus;
    }
}

TEST(WadWrite, InPlaceBentOffsetsOfLumpsMadeAnewLeaveNoGap) {
    fs::path dir = testDir("wadio");
    // B was empty and C was never read; both are made anew. Their offsets
    // as read point far into (or past) the file.
    auto wad = makeWad({{"A", bytes("aaaa")}, {"B", {}}, {"C", bytes("cc")}, {"D", bytes("dddd")}});
    const auto d = static_cast<std::size_t>(get32(wad, 8));
    // B points at the last byte of the 86-byte file and C far past it. C still has its size of 2,
    // but as its bytes are replaced before the write, nothing needs to be read there.
    put32(wad, d + 16, static_cast<std::int32_t>(wad.size()) - 1);
    put32(wad, d + 32, 1500000000);
    writeBytes(dir / "N.WAD", wad);
    WadFile in, out;
    std::string error;
    ASSERT_TRUE(wad_open(in, (dir / "N.WAD").string(), true, false, error)) << error;
    ASSERT_TRUE(wad_open(out, (dir / "N.WAD").string(), false, true, error));
    out.kind = kWad;
    resource_update(in, 1, bytes("BB"));
    resource_update(in, 2, bytes("CCC"));
    ASSERT_TRUE(wad_write(out, in, 0, error)) << error;
    auto result = readBytes(dir / "N.WAD");
    auto e = directoryOf(result);
    ASSERT_EQ(e.size(), 4u);
    // The bent offsets must not count as slots: A ends at 16, B takes 16 to 18, C 18 to 21, D 21
    // to 25, and the directory ends at 89.
    EXPECT_EQ(e[1].offset, 16);
    EXPECT_EQ(e[2].offset, 18);
    EXPECT_EQ(lumpOf(result, e[2]), bytes("CCC"));
    EXPECT_EQ(lumpOf(result, e[3]), bytes("dddd"));
    EXPECT_EQ(e[3].offset, 21);
    EXPECT_EQ(result.size(), std::max<std::size_t>(wad.size(), 25 + 64));
}

TEST(WadWrite, NewFilePacksLumpsAndWritesReplacedOnes) {
    fs::path dir = testDir("wadio");
    writeBytes(dir / "IN.WAD", makeWad({{"A", bytes("aaaa")}, {"B", bytes("bb")}}, "IWAD"));
    WadFile in, out;
    std::string error;
    ASSERT_TRUE(wad_open(in, (dir / "IN.WAD").string(), true, false, error));
    ASSERT_TRUE(wad_open(out, (dir / "OUT.WAD").string(), false, false, error));
    out.kind = kWad;
    resource_update(in, 1, bytes("BBBBBB"));
    ASSERT_TRUE(wad_write(out, in, 0, error)) << error;
    auto result = readBytes(dir / "OUT.WAD");
    EXPECT_EQ(std::string(result.begin(), result.begin() + 4), "IWAD");
    auto d = directoryOf(result);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(lumpOf(result, d[0]), bytes("aaaa"));
    EXPECT_EQ(lumpOf(result, d[1]), bytes("BBBBBB"));
    // A new file has no old layout to keep: A fills 12 to 16, B 16 to 22, and the directory
    // follows with 32 bytes.
    EXPECT_EQ(d[1].offset, 16);
    EXPECT_EQ(get32(result, 8), 22);
    EXPECT_EQ(result.size(), 22u + 32u);
    // The input is untouched.
    EXPECT_EQ(directoryOf(readBytes(dir / "IN.WAD"))[1].size, 2);
}

TEST(WadWrite, FailureLeavesTheOldFileWhole) {
    fs::path dir = testDir("wadio");
    auto wad = makeWad({{"A", bytes("aaaa")}, {"B", bytes("bb")}});
    // B lies outside the file: copying it cannot succeed.
    put32(wad, static_cast<std::size_t>(get32(wad, 8)) + 16, 1 << 24);
    writeBytes(dir / "X.WAD", wad);
    WadFile in, out;
    std::string error;
    // The range of B is not checked at open, so the failure comes only when the write needs its
    // bytes.
    ASSERT_TRUE(wad_open(in, (dir / "X.WAD").string(), true, false, error));
    ASSERT_TRUE(wad_open(out, (dir / "X.WAD").string(), false, true, error));
    out.kind = kWad;
    resource_update(in, 0, bytes("AAAAAAAA"));
    EXPECT_FALSE(wad_write(out, in, 0, error));
    EXPECT_EQ(readBytes(dir / "X.WAD"), wad);
}

TEST(PatchOpen, SynthesisesTheLevelDirectory) {
    fs::path dir = testDir("wadio");
    struct Case {
        const char* header;
        const char* marker;
    };
    // The first two header numbers count from zero: 0 8 gives episode 1, map 9, and 2 1 gives
    // E3M2. A first number of 3 selects the MAP names, so 3 0 gives MAP01. Lines starting with ;
    // or # before the header are skipped.
    const Case cases[] = {{"3 0 1 1.10\r\n", "MAP01"}, {"0 8 1 1.00\r\n", "E1M9"}, {"; c\r\n# c\r\n2 1 1 1.0\r\n", "E3M2"}};
    for (const Case& c : cases) {
        std::string text = c.header;
        writeBytes(dir / "P.TXT", bytes(text));
        WadFile f;
        std::string error;
        ASSERT_TRUE(wad_open(f, (dir / "P.TXT").string(), true, false, error));
        EXPECT_EQ(f.kind, kPatch) << c.header;
        // A patch has no directory of its own, so the marker and its ten lump names are made up
        // from the header line alone.
        ASSERT_EQ(f.entryCount(), 11);
        EXPECT_EQ(entryName(f.entries[0].name), c.marker);
        EXPECT_EQ(entryName(f.entries[kBlockmap].name), "BLOCKMAP");
    }
    writeBytes(dir / "N.TXT", bytes("hello world\n"));
    WadFile f;
    std::string error;
    // An unknown file is no error: the open succeeds and the kind alone tells the caller.
    ASSERT_TRUE(wad_open(f, (dir / "N.TXT").string(), true, false, error));
    EXPECT_EQ(f.kind, kNotRecognised);
}

}  // namespace
}  // namespace korvex
