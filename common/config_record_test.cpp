/*
 * Exercises the configuration record from several sides: the default bytes by offset, the texture
 * sets per game, files written and read back, fields outside their range, file names and the
 * palette file. The tests that touch the disk each take a directory of their own from tempDir and
 * work on real files there. bytesOf turns a record into its raw image, so that a comparison also
 * covers reserved bytes and unused string room, which comparing fields as text would miss.
 * writeRaw makes the files of odd length that writeConfig does not produce.
 */
#include "common/config_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;
using namespace tarvo;

namespace {

// The directory is emptied first, so a file left by an earlier run cannot affect the result: the
// palette test, for one, needs MINE.PAL to be absent before its first call. Each caller passes a
// different name, so the tests do not share files.
fs::path tempDir(const char* name) {
    fs::path d = fs::path(TARVO_TEST_TMP) / "config_record" / name;
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

// The record is packed and has no padding, so two images are equal exactly when all fields,
// reserved bytes and string rooms agree.
std::vector<std::uint8_t> bytesOf(const ConfigRecord& r) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&r);
    return std::vector<std::uint8_t>(p, p + sizeof r);
}

// The stream is a temporary and closes at the end of the statement, so the file is complete on
// return. Opening it truncates an existing file, which the palette test needs when it replaces 48
// bytes by 47.
void writeRaw(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
}

// Low byte first: 0x00 then 0x03 gives 768. Building the word from single bytes also works at odd
// offsets such as 363, where a direct 16-bit load would be misaligned.
std::uint16_t wordAt(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

}  // namespace

// Offsets are written out as numbers rather than taken from offsetof, so moving a field fails here
// even when the record keeps its size.
TEST(ConfigRecord, DefaultRecordHasTheDocumentedBytes) {
    const auto b = bytesOf(defaultConfig());
    ASSERT_EQ(b.size(), 479u);
    // version: length 4 then "1.40", room zero
    EXPECT_EQ(b[0], 4);
    EXPECT_EQ(std::string(b.begin() + 1, b.begin() + 5), "1.40");
    EXPECT_EQ(b[5], 0);
    // `word` selects a two-byte read at `at`. The offsets follow from the packed layout: version
    // fills 0 to 5, four flags 6 to 9, and six strings of 51 bytes run from 10 to 315, so
    // playMapEnabled lies at 316.
    struct { std::size_t at; unsigned value; bool word; } cases[] = {
        {6, 0, false}, {7, 1, false}, {8, 1, false}, {316, 1, false}, {320, 7, false},
        {321, 4, false}, {323, 1, false}, {325, 1, false}, {326, 1, false},
        {329, 0, false}, {330, 3, true}, {332, 768, true}, {338, 1, false},
        {340, 1, true}, {346, 50, true}, {348, 1, true}, {350, 1, false},
        {354, 8, true}, {356, 16, true}, {358, 64, true}, {361, 1, false},
        {363, 32767, true}, {365, 246, true}, {367, 100, false}, {370, 8, false},
        {371, 64, true}, {389, 1, false}, {391, 1, false}, {392, 1, false},
        {434, 1, false}, {453, 16, true}, {455, 32, true}, {457, 128, true},
        {459, 8, false}, {462, 1, false}, {463, 1, false}, {464, 90, true},
        {466, 90, true}, {477, 8, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.word ? wordAt(b, c.at) : b[c.at], c.value) << "offset " << c.at;
    // Name8 fields zero-padded, no length byte
    EXPECT_EQ(std::memcmp(&b[373], "?\0\0\0\0\0\0\0", 8), 0);
    // This name fills all eight bytes and leaves no terminating zero, so the comparison needs a
    // fixed length; a C string compare would run on into the next field.
    EXPECT_EQ(std::memcmp(&b[409], "BIGDOOR2", 8), 0);
    EXPECT_EQ(std::memcmp(&b[425], "CEIL5_1\0", 8), 0);
    EXPECT_EQ(std::memcmp(&b[468], "GATE3\0\0\0", 8), 0);
    // every string room and every reserved byte is zero
    for (std::size_t at : {10u, 61u, 112u, 163u, 214u, 265u})
        for (std::size_t i = 0; i < 51; ++i) EXPECT_EQ(b[at + i], 0) << at + i;
    // The two reserved words at 334 and 336 are listed byte by byte, so both halves of each are
    // checked.
    for (std::size_t at : {318u, 322u, 334u, 335u, 336u, 337u, 339u}) EXPECT_EQ(b[at], 0) << at;
}

TEST(ConfigRecord, HereticTexturesReplaceAllEight) {
    ConfigRecord r = defaultConfig();
    setGameTextures(r, kEngineHeretic);
    EXPECT_EQ(r.liftSideTexture.str(), "METL2");
    EXPECT_EQ(r.liftFloorFlat.str(), "FLAT504");
    EXPECT_EQ(r.doorTexture.str(), "DOORSTON");
    EXPECT_EQ(r.doorSillTexture.str(), "METL2");
    EXPECT_EQ(r.doorBottomFlat.str(), "FLOOR30");
    EXPECT_EQ(r.stairTopFlat.str(), "FLOOR30");
    EXPECT_EQ(r.stairSideTexture.str(), "METL2");
    EXPECT_EQ(r.telePadFlat.str(), "FLTTELE1");
    // a shorter name after a longer one leaves no tail behind
    EXPECT_EQ(std::memcmp(r.telePadFlat.bytes, "FLTTELE1", 8), 0);
    // GATE3 has five characters, so bytes 5 to 7, which held "LE1" from FLTTELE1, must now be
    // zero.
    setGameTextures(r, kEngineDoom);
    EXPECT_EQ(std::memcmp(r.telePadFlat.bytes, "GATE3\0\0\0", 8), 0);
}

TEST(ConfigRecord, Name8UpperCasesAndCuts) {
    Name8 n;
    // The cut leaves eight characters and no zero byte, so str() must stop at the end of the
    // field.
    n.assign("startan3longer");
    EXPECT_EQ(n.str(), "STARTAN3");
}

TEST(ConfigRecord, WriteThenReadKeepsEveryByteIncludingReservedAndRoom) {
    const fs::path dir = tempDir("roundtrip");
    ConfigRecord r = defaultConfig();
    // The reserved fields get values other than their default zero; a writer that cleared them or
    // carried over only the fields it knows would fail the byte comparison below.
    r.reserved318 = 0x5A;
    r.reserved336 = -2;
    r.gameDirectory.assign("/usr/games");
    r.gameDirectory.text[30] = 'x';  // behind the text: kept as it lies
    r.lastViewX = -1234;
    const std::string name = (dir / "MINE.CFG").string();
    ASSERT_EQ(writeConfig(name, r), 0);
    EXPECT_EQ(fs::file_size(name), 479u);
    // Starts from the defaults, which differ from r, so a read that reports success without
    // filling the record is noticed.
    ConfigRecord back = defaultConfig();
    ASSERT_EQ(readConfig(name, back), 0);
    EXPECT_EQ(bytesOf(back), bytesOf(r));
    EXPECT_EQ(back.gameDirectory.str(), "/usr/games");
    EXPECT_EQ(back.lastViewX, -1234);
}

TEST(ConfigRecord, ReadingSizesFollowEachProgramsRule) {
    const fs::path dir = tempDir("sizes");
    auto raw = bytesOf(defaultConfig());
    // Engine 2 in the file against 0 in defaultConfig() shows afterwards whether the record was
    // filled.
    raw[329] = 2;
    struct { std::size_t size; int loose; int exact; } cases[] = {
        {478, kReadFault, kReadFault}, {479, 0, 0}, {480, 0, kReadFault}, {0, kReadFault, kReadFault}};
    for (const auto& c : cases) {
        std::vector<std::uint8_t> bytes(raw);
        // Cuts the image to 478 or 0 bytes, or adds one 0xEE byte for 480. The marker at offset
        // 329 is still inside the 478-byte file, so a short read copied into the record before the
        // failure was noticed would show as 2.
        bytes.resize(c.size, 0xEE);
        const fs::path p = dir / ("S" + std::to_string(c.size) + ".CFG");
        writeRaw(p, bytes);
        ConfigRecord r = defaultConfig();
        EXPECT_EQ(readConfig(p.string(), r), c.loose) << c.size;
        EXPECT_EQ(r.gameEngine, c.loose == 0 ? 2 : 0) << "record untouched on failure";
        ConfigRecord e = defaultConfig();
        EXPECT_EQ(readConfig(p.string(), e, true), c.exact) << c.size;
    }
    ConfigRecord r;
    EXPECT_EQ(readConfig((dir / "NONE.CFG").string(), r), 2);
}

TEST(ConfigRecord, VersionMustMatchExactly) {
    ConfigRecord r = defaultConfig();
    EXPECT_TRUE(versionMatches(r));
    // "1.40 " still fits the five-character room, so it is stored whole and must differ by its
    // length, not be cut to a match.
    for (const char* v : {"1.4", "1.40 ", "1.41", ""}) {
        r.version.assign(v);
        EXPECT_FALSE(versionMatches(r)) << '"' << v << '"';
    }
    r.version.assign("1.40");
    // The text bytes still spell 1.40 here; only the length byte can cause the mismatch.
    r.version.length = 200;  // a length byte beyond the room never matches
    EXPECT_FALSE(versionMatches(r));
}

TEST(ConfigRecord, OutOfRangeFieldsReadAsTheirDefaults) {
    ConfigRecord r = defaultConfig();
    // The rows hold the lowest allowed values, the highest, one step below, one step above, and
    // extremes. The engine is a set and not a range: 3 lies in the gap between 2 and 10 and must
    // read as 0.
    struct { std::uint8_t grid, snap; std::int16_t mode, zoom; std::uint8_t engine;
             int wantGrid, wantSnap, wantMode, wantZoom, wantEngine; } cases[] = {
        {4, 1, 1, 5, 1, 4, 1, 1, 5, 1},
        {8, 6, 4, 100, 10, 8, 6, 4, 100, 10},
        {3, 0, 0, 4, 3, 7, 4, 1, 50, 0},
        {9, 7, 5, 101, 255, 7, 4, 1, 50, 0},
        {255, 255, -1, -32768, 11, 7, 4, 1, 50, 0},
    };
    for (const auto& c : cases) {
        r.gridSizeIndex = c.grid;
        r.snapSizeIndex = c.snap;
        r.lastEditMode = c.mode;
        r.lastZoom = c.zoom;
        r.gameEngine = c.engine;
        EXPECT_EQ(r.gridIndex(), c.wantGrid);
        EXPECT_EQ(r.snapIndex(), c.wantSnap);
        EXPECT_EQ(r.editMode(), c.wantMode);
        EXPECT_EQ(r.zoom(), c.wantZoom);
        EXPECT_EQ(r.engine(), c.wantEngine);
        // The largest index, 8, is the last of the nine table entries.
        EXPECT_LT(static_cast<std::size_t>(r.gridIndex()), kGridSnapSizes.size());
    }
    // The room is 50, so a length of 51 makes str() and empty() both treat the field as empty
    // although its text is intact. A length of 50 is the largest valid one, and str() then returns
    // the zero bytes behind "/data" as well.
    r.dataDirectory.assign("/data");
    r.dataDirectory.length = 51;
    EXPECT_EQ(r.dataDirectory.str(), "");
    EXPECT_TRUE(r.dataDirectory.empty());
    r.dataDirectory.length = 50;
    EXPECT_EQ(r.dataDirectory.str().size(), 50u);
}

TEST(ConfigRecord, CountedStringAssignCutsToRoom) {
    ConfigRecord r = defaultConfig();
    // The stored length must be the cut 50 and not the 80 characters offered.
    r.pwadDirectory.assign(std::string(80, 'p'));
    EXPECT_EQ(r.pwadDirectory.length, 50);
    EXPECT_EQ(r.buildParameters.length, 0) << "the next field is untouched";
}

TEST(ConfigRecord, FileNames) {
    // A dot in a directory part does not count as an extension, so "maps.dir/mine" still gets one,
    // while "a.b" already has its own. The extension is passed in lower case and must come out in
    // upper case.
    struct { const char* in; const char* out; } ext[] = {
        {"mine", "MINE.CFG"}, {"MINE.CFG", "MINE.CFG"}, {"a.b", "A.B"},
        {"maps.dir/mine", "MAPS.DIR/MINE.CFG"}, {"C:\\TARVO\\X", "C:\\TARVO\\X.CFG"},
    };
    for (const auto& c : ext) EXPECT_EQ(addDefaultExtension(c.in, "cfg"), c.out) << c.in;
    // Unlike addDefaultExtension, companionName keeps the case of the path it is given, and a name
    // without an extension gains the new one.
    struct { const char* cfg; const char* ext; const char* out; } comp[] = {
        {"TARVO.CFG", "PAL", "TARVO.PAL"}, {"MINE.CFG", "ADD", "MINE.ADD"},
        {"MINE.CFG", "INS", "MINE.INS"}, {"A.B", "PAL", "A.PAL"},
        {"maps.dir/MINE", "PAL", "maps.dir/MINE.PAL"},
    };
    for (const auto& c : comp) EXPECT_EQ(companionName(c.cfg, c.ext), c.out) << c.cfg;
}

TEST(ConfigRecord, PaletteFileIsCreatedOnceAndNeverOverwritten) {
    const fs::path dir = tempDir("palette");
    const std::string cfg = (dir / "MINE.CFG").string();
    ASSERT_EQ(createPaletteFile(cfg), 0);
    const fs::path pal = dir / "MINE.PAL";
    ASSERT_EQ(fs::file_size(pal), 48u);
    Palette p{};
    ASSERT_EQ(readPalette(pal.string(), p), 0);
    EXPECT_EQ(p.colours[0], (std::array<std::uint8_t, 3>{5, 10, 35}));
    EXPECT_EQ(p.colours[11], (std::array<std::uint8_t, 3>{2, 13, 13}));
    EXPECT_EQ(p.colours[15], (std::array<std::uint8_t, 3>{45, 45, 45}));

    // The file now differs from the default palette; the next createPaletteFile call must report 0
    // and leave these bytes alone.
    std::vector<std::uint8_t> mine(48, 0xFF);  // 255 masks to the DAC's 63
    writeRaw(pal, mine);
    ASSERT_EQ(createPaletteFile(cfg), 0);
    ASSERT_EQ(readPalette(pal.string(), p), 0);
    EXPECT_EQ(p.colours[3][1], 63);

    // One byte short of the 16 * 3 = 48 a palette needs.
    writeRaw(pal, std::vector<std::uint8_t>(47, 1));
    EXPECT_EQ(readPalette(pal.string(), p), kReadFault);
}
