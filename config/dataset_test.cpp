/*
 * Builds the data files from real Freedoom IWADs, small handmade WADs and short text files, then
 * reads them back and checks their bytes. The fixture gives a test its own directory tree, makes
 * it the current directory, and hands Builder a config record and an Io that writes into out_ and
 * takes keys from keys_. Tests prepare config_ and the inputs first, run one Builder step or the
 * whole buildDataSet, then compare files and messages. The last tests start the tarvocfg program
 * as a separate process and judge it by exit status, log and output files.
 */
#include "config/dataset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/wad_testing.h"
#include "platform/clock.h"
#include "platform/dosfs.h"

namespace {

namespace stdfs = std::filesystem;
using tarvocfg::Builder;

const char* kFreedoom1 = "/usr/share/games/doom/freedoom1.wad";
const char* kFreedoom2 = "/usr/share/games/doom/freedoom2.wad";

// A file that cannot be opened gives an empty vector, so a missing output shows up in the callers'
// size checks.
std::vector<std::byte> readAll(const stdfs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::vector<char> c((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<std::byte> b(c.size());
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!c.empty()) std::memcpy(b.data(), c.data(), c.size());
    return b;
}

void writeText(const stdfs::path& p, std::string_view text) {
    // Binary mode keeps line ends exactly as the tests spell them, and the offsets expected from
    // the indexes depend on that.
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << text;
}

// Reads a length-prefixed string: the byte at `at` is the count and the text starts one byte
// later. The count is capped at room, the width of the text field, so a wrong count cannot pull in
// the fields that follow.
std::string counted(const std::vector<std::byte>& b, std::size_t at, std::size_t room) {
    std::size_t n = std::min<std::size_t>(static_cast<std::uint8_t>(b[at]), room);
    return std::string(reinterpret_cast<const char*>(b.data()) + at + 1, n);
}

std::string name8(const std::vector<std::byte>& b, std::size_t at) {
    std::string s(reinterpret_cast<const char*>(b.data()) + at, 8);
    // A name of eight full characters has no NUL; find then returns npos and substr keeps all
    // eight.
    return s.substr(0, s.find('\0'));
}

// A scratch tree per test: a game directory, a data directory, and the
// current directory switched into the tree for the duration.
class DataSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = stdfs::path(TARVO_TEST_TMP) / ("dataset_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Leftovers of an earlier run have to go first, because create_symlink and copy_file fail
        // when their target already exists.
        stdfs::remove_all(root_);
        stdfs::create_directories(root_ / "game");
        stdfs::create_directories(root_ / "data");
        // Saved before the switch so that TearDown can leave the tree again. Relative names in the
        // tests, such as "T.DAT", resolve inside root_.
        old_ = stdfs::current_path();
        stdfs::current_path(root_);
        tarvo::loadDefaults(config_);
        config_.gameDirectory.assign("game");
        config_.dataDirectory.assign("data");
        io_.write = [this](std::string_view t) { out_ += t; };
        // Colour 8 leaves a visible mark in the captured text, which lets a test check that a
        // progress dot was drawn dim.
        io_.colour = [this](int a) { if (a == 8) out_ += "<dim>"; };
        // With no keys set the reader gets -1. Otherwise keys are handed out in order, and once
        // they run out keyAt_ stays at the string's size, where indexing a std::string yields a
        // NUL character.
        io_.readKey = [this]() { return keys_.empty() ? -1 : keys_[keyAt_ < keys_.size() ? keyAt_++ : keyAt_]; };
    }
    void TearDown() override {
        stdfs::current_path(old_);
        // Ends the fixed date that a test may have set, so that it does not carry over into the
        // next test in the same process.
        platform::clock::setFixedDate(0, 0, 0);
    }
    void useGame(int engine, const char* iwad, const char* asName) {
        config_.gameEngine = static_cast<std::uint8_t>(engine);
        // A link lets the Freedoom file appear under the name the game uses, while the checks go
        // on reading it by its own path.
        stdfs::create_symlink(iwad, root_ / "game" / asName);
    }
    void copyDataFiles() {
        for (const char* f : {"TEXTLIST.TXT", "HELP.TXT", "ACTIONS.TXT", "FLORLIST.TXT"})
            stdfs::copy_file(stdfs::path(TARVO_DATA_DIR) / f, root_ / "data" / f);
    }
    stdfs::path data(const char* f) const { return root_ / "data" / f; }

    stdfs::path root_, old_;
    tarvo::ConfigRecord config_{};
    tarvocfg::Io io_;
    std::string out_;
    std::string keys_;
    // Index of the next key in keys_. A test that refills keys_ has to set this back to 0 as well.
    std::size_t keyAt_ = 0;
};

bool haveFreedoom() { return stdfs::exists(kFreedoom1) && stdfs::exists(kFreedoom2); }

// The compiled texture list of a real IWAD: every entry names the texture
// definition it points at, the list is sorted, and the trailer is the IWAD's stamp.
void checkWallList(const stdfs::path& listPath, const char* iwadPath) {
    const auto list = readAll(listPath);
    const auto iwad = readAll(iwadPath);
    // The list is a run of 16-byte records and a 4-byte stamp, so two records make 36 bytes. An
    // empty file fails here too, since 0 - 4 wraps around to a value with remainder 12. A failed
    // ASSERT leaves this helper but not the test that called it.
    ASSERT_EQ((list.size() - 4) % 16, 0u);
    const std::size_t n = (list.size() - 4) / 16;
    // Guards against a nearly empty list, for which the loop below would prove very little.
    ASSERT_GT(n, 100u);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t at = i * 16;
        const std::int32_t pos = wad::getI32(list, at + 8);
        // The position is a file offset into the IWAD. Both bounds are checked before the header
        // is read through it; 22 bytes is the fixed part of a texture definition, up to and
        // including its patch count.
        ASSERT_GE(pos, 0);
        ASSERT_LE(static_cast<std::size_t>(pos) + 22, iwad.size());
        EXPECT_EQ(name8(list, at), wad::nameText(wad::normaliseName(std::span<const std::byte, 8>(iwad.data() + pos, 8))));
        // Bytes 12 and 20 of the definition are the low bytes of the width and the patch count.
        // The list keeps one byte of each, at 12 and 14 of its record.
        EXPECT_EQ(static_cast<std::uint8_t>(list[at + 12]), static_cast<std::uint8_t>(iwad[pos + 12]));
        EXPECT_EQ(static_cast<std::uint8_t>(list[at + 14]), static_cast<std::uint8_t>(iwad[pos + 20]));
        if (i > 0) {
            // Compares the raw eight name bytes of neighbouring records. Equal names are allowed,
            // so a texture defined twice does not fail the check.
            EXPECT_LE(std::memcmp(list.data() + at - 16, list.data() + at, 8), 0) << "unsorted at " << i;
        }
    }
    std::uint32_t stamp = 0;
    ASSERT_EQ(platform::dosfs::fileStamp(iwadPath, stamp), 0);
    EXPECT_EQ(static_cast<std::uint32_t>(wad::getI32(list, n * 16)), stamp);
}

TEST_F(DataSetTest, RebuildCompilesTheWholeDataSetFromFreedoomAsDoom2) {
    if (!haveFreedoom()) GTEST_SKIP() << "Freedoom is not installed";
    useGame(tarvo::kEngineDoom2, kFreedoom2, "DOOM2.WAD");
    copyDataFiles();
    Builder b(config_, io_);
    // Starts as true so that the check below proves buildDataSet itself cleared it.
    bool aborted = true;
    ASSERT_TRUE(b.buildDataSet(true, aborted)) << b.error();
    EXPECT_FALSE(aborted);
    checkWallList(data("WALLLST2.DAT"), kFreedoom2);
    // This IWAD has no TEXTURE2: no word about it.
    EXPECT_NE(out_.find("TEXTURE1 found."), std::string::npos);
    EXPECT_EQ(out_.find("TEXTURE2"), std::string::npos);

    // Every patch record points at the lump of its PNAMES name.
    wad::WadFile iwad;
    ASSERT_EQ(iwad.open(kFreedoom2), wad::OpenError::None);
    std::vector<std::byte> pnames;
    ASSERT_TRUE(iwad.readLump(iwad.find("PNAMES"), pnames));
    const auto idx = readAll(data("PATCIDX2.DAT"));
    const std::int32_t count = wad::getI32(pnames, 0);
    // One 8-byte record of offset and size for each PNAMES name, in PNAMES order, and one closing
    // record.
    ASSERT_EQ(idx.size(), static_cast<std::size_t>(count + 1) * 8);
    int found = 0;
    for (int p = 0; p < count; ++p) {
        const std::int32_t pos = wad::getI32(idx, p * 8), size = wad::getI32(idx, p * 8 + 4);
        // A record of two zeros stands for a name without a patch lump. Such names are tolerated
        // here and limited by the count below.
        if (pos == 0 && size == 0) continue;
        ++found;
        bool match = false;
        // Goes through the whole directory because a name can occur more than once; one entry has
        // to agree in offset, size and name together.
        for (const wad::Entry& e : iwad.entries())
            if (e.offset == pos && e.size == size &&
                e.name == wad::normaliseName(std::span<const std::byte, 8>(pnames.data() + 4 + p * 8, 8)))
                match = true;
        EXPECT_TRUE(match) << "patch " << p;
    }
    // Without this floor an index made of nothing but zero records would pass the loop.
    EXPECT_GT(found, count / 2);
    // The closing record holds 0 and the size of the WAD file the index was made from.
    EXPECT_EQ(wad::getI32(idx, count * 8), 0);
    EXPECT_EQ(wad::getI32(idx, count * 8 + 4), static_cast<std::int32_t>(stdfs::file_size(kFreedoom2)));

    // Flats of DOOM and DOOM II, none of HERETIC.
    const auto flats = readAll(data("FLORLST2.DAT"));
    // A flat record is 35 bytes: an 8-byte name, a count byte and 26 bytes of description.
    ASSERT_EQ(flats.size() % 35, 0u);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < flats.size(); i += 35) names.push_back(name8(flats, i));
    EXPECT_NE(std::find(names.begin(), names.end(), "RROCK01"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "FLOOR4_8"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "FLTLAVA1"), names.end());

    EXPECT_TRUE(stdfs::exists(data("TEXTINDX.DAT")));
    EXPECT_TRUE(stdfs::exists(data("HELPINDX.DAT")));
    EXPECT_TRUE(stdfs::exists(data("ACTSLIST.DAT")));
}

TEST_F(DataSetTest, Doom1IwadWithTexture2MergesBothLumps) {
    if (!haveFreedoom()) GTEST_SKIP() << "Freedoom is not installed";
    useGame(tarvo::kEngineDoom, kFreedoom1, "DOOM.WAD");
    wad::WadFile iwad;
    ASSERT_EQ(iwad.open(kFreedoom1), wad::OpenError::None);
    if (iwad.find("TEXTURE2") < 0) GTEST_SKIP() << "this Freedoom has no TEXTURE2";
    Builder b(config_, io_);
    // Calls the texture step alone on an already open IWAD, so no text files need to be copied for
    // this test.
    ASSERT_TRUE(b.buildTextureList(iwad, data("WALLLST1.DAT").string(), false)) << b.error();
    EXPECT_NE(out_.find("TEXTURE2 found."), std::string::npos);
    checkWallList(data("WALLLST1.DAT"), kFreedoom1);
}

TEST_F(DataSetTest, RebuildWithEverythingPresentAsksAndRebuildsOnB) {
    if (!haveFreedoom()) GTEST_SKIP() << "Freedoom is not installed";
    useGame(tarvo::kEngineDoom2, kFreedoom2, "DOOM2.WAD");
    copyDataFiles();
    {
        Builder first(config_, io_);
        bool aborted = false;
        ASSERT_TRUE(first.buildDataSet(true, aborted)) << first.error();
    }
    // Three bytes are enough to make the files exist, and any real output is longer. The checks
    // below therefore read a size above 3 as rebuilt.
    for (const char* f : {"WALLLST2.DAT", "PATCIDX2.DAT", "FLORLST2.DAT"}) writeText(data(f), "old");
    // Keep the text indexes current so that nothing is made before the question.
    const auto later = platform::dosfs::packDosStamp(std::time(nullptr) + 3600);
    for (const char* f : {"TEXTINDX.DAT", "HELPINDX.DAT", "ACTSLIST.DAT"})
        platform::dosfs::setFileStamp(data(f).string(), later);

    struct Case {
        char key;
        bool aborted;
        bool rebuilt;
    };
    // The order matters: 'A' has to leave the three-byte files alone so that 'B' still finds them
    // old. The other way round, the files would already be full size when 'A' is checked.
    for (Case c : {Case{'A', true, false}, Case{'B', false, true}}) {
        out_.clear();
        keys_ = std::string(1, c.key);
        // After the first case keyAt_ is 1, so without this reset the second case would read a NUL
        // instead of 'B'.
        keyAt_ = 0;
        Builder b(config_, io_);
        bool aborted = false;
        ASSERT_TRUE(b.buildDataSet(true, aborted)) << b.error();
        EXPECT_NE(out_.find("All DOOM-II data files already exist."), std::string::npos);
        EXPECT_NE(out_.find("Abort, Build? "), std::string::npos);
        EXPECT_EQ(aborted, c.aborted);
        EXPECT_EQ(stdfs::file_size(data("WALLLST2.DAT")) > 3, c.rebuilt) << c.key;
        EXPECT_EQ(stdfs::file_size(data("PATCIDX2.DAT")) > 3, c.rebuilt) << c.key;
        EXPECT_EQ(stdfs::file_size(data("FLORLST2.DAT")) > 3, c.rebuilt) << c.key;
    }
}

TEST_F(DataSetTest, TextIndexTakesOnlyTheFirstQuotedStringOfALine) {
    writeText("T.TXT", "1 \"one\" \"not this\"\r\n; comment\r\n2 \"two words\"\r\n");
    Builder b(config_, io_);
    ASSERT_TRUE(b.buildTextIndex("T.TXT", "T.DAT")) << b.error();
    const auto idx = readAll("T.DAT");
    // Two records of two 16-bit values, the offset of the text after its opening quote and its
    // length. The comment line gets no record.
    ASSERT_EQ(idx.size(), 8u);
    EXPECT_EQ(wad::getI16(idx, 0), 3);
    EXPECT_EQ(wad::getI16(idx, 2), 3);
    // The first line takes 20 bytes with its line end and the comment 11, so the third starts at
    // 31. Its digit, space and quote put the text at 34.
    EXPECT_EQ(wad::getI16(idx, 4), 34);
    EXPECT_EQ(wad::getI16(idx, 6), 9);
}

TEST_F(DataSetTest, HelpIndexOfThreeTopicsHasHeaderThenTopicsByName) {
    // The topics are out of order, their separators differ in length, and one name is the
    // beginning of another, so that sorting and topic detection are both put to work.
    const std::string text =
        "preamble\r\n"
        "==========\r\nzebra\r\n---\r\nZ text\r\n"
        "=====\r\nAlpha\r\n---\r\nA text\r\n"
        "==========\r\nAlp\r\n---\r\nshort\r\n";
    writeText("H.TXT", text);
    Builder b(config_, io_);
    ASSERT_TRUE(b.buildHelpIndex("H.TXT", "H.DAT")) << b.error();
    const auto idx = readAll("H.DAT");
    // A header record and three topics. The 37 bytes are a count, 30 bytes of name, a 32-bit
    // position at 31 and a 16-bit length at 35.
    ASSERT_EQ(idx.size(), 4u * 37);
    EXPECT_EQ(counted(idx, 0, 30), "*** HELP INDEX FILE ***");
    // Names are stored in capitals, and the shorter of two names with the same beginning comes
    // first.
    EXPECT_EQ(counted(idx, 37, 30), "ALP");
    EXPECT_EQ(counted(idx, 74, 30), "ALPHA");
    EXPECT_EQ(counted(idx, 111, 30), "ZEBRA");
    auto body = [&](std::size_t rec) {
        const std::int32_t pos = wad::getI32(idx, rec * 37 + 31);
        const std::int16_t len = wad::getI16(idx, rec * 37 + 35);
        return text.substr(static_cast<std::size_t>(pos), static_cast<std::size_t>(len));
    };
    // A body followed by a separator stops before the last line feed, so "Z text" is stored with
    // length 7 from offset 34. The last topic runs to the end of the file and keeps its full line
    // end.
    EXPECT_EQ(body(3), "Z text\r");
    EXPECT_EQ(body(2), "A text\r");
    EXPECT_EQ(body(1), "short\r\n");
    // The header record covers the text before the first separator, at position 0.
    EXPECT_EQ(body(0), "preamble\r");
}

TEST_F(DataSetTest, ActionListRecordsFlagsAndCutsDescriptions) {
    writeText("A.TXT",
              "; comment\n"
              "1  --RDM`Door: open;Manual door\n"
              "99  2SRSR`Door: blue key, fast, and a very long tail;" + std::string(70, 'v') + "\n"
              "7  HS-SStair: build;Stairs\n");
    Builder b(config_, io_);
    ASSERT_TRUE(b.buildActionList("A.TXT", "A.DAT")) << b.error();
    const auto a = readAll("A.DAT");
    // A record is 97 bytes: the number, four flag bytes, a count with 30 bytes of brief text, and
    // a count with 60 bytes of long text.
    ASSERT_EQ(a.size(), 3u * 97);
    struct Row { int number, doom2, heretic, repeat, sw; const char* brief; };
    // The four characters before the text are flag columns: '2' or 'H' in the first, 'R' in the
    // third, 'S' in the fourth. In "2SRSR`Door" the second 'R' already belongs to the text. The
    // 'S' in the second column sets none of the flags checked here. The brief of 99 ends after
    // exactly 30 characters, trailing space included.
    const Row rows[] = {{1, 0, 0, 1, 0, "M`Door: open"}, {99, 1, 0, 1, 1, "R`Door: blue key, fast, and a "}, {7, 0, 1, 0, 1, "Stair: build"}};
    for (int i = 0; i < 3; ++i) {
        const std::size_t at = static_cast<std::size_t>(i) * 97;
        EXPECT_EQ(static_cast<int>(a[at]), rows[i].number);
        EXPECT_EQ(static_cast<int>(a[at + 1]), rows[i].doom2);
        EXPECT_EQ(static_cast<int>(a[at + 2]), rows[i].heretic);
        EXPECT_EQ(static_cast<int>(a[at + 3]), rows[i].repeat);
        EXPECT_EQ(static_cast<int>(a[at + 4]), rows[i].sw);
        EXPECT_EQ(counted(a, at + 5, 30), rows[i].brief);
    }
    // The long text of the second record starts with its count at byte 36; 70 letters were given
    // and 60 are kept.
    EXPECT_EQ(counted(a, 97 + 36, 60), std::string(60, 'v'));
}

TEST_F(DataSetTest, ActionListRefusesABadNumberNamingTheLine) {
    writeText("A.TXT", "; c\n1  ----ok;fine\nx2  ----bad;bad\n");
    Builder b(config_, io_);
    EXPECT_FALSE(b.buildActionList("A.TXT", "A.DAT"));
    EXPECT_EQ(b.error(), "Invalid number in ACTIONS.TXT, line 3.");
    // The valid line before the bad one must not leave a partial file behind.
    EXPECT_FALSE(stdfs::exists("A.DAT"));
}

TEST_F(DataSetTest, FlatListKeepsTheLinesOfTheGame) {
    writeText("F.TXT",
              "; flats\n"
              "PLAIN      Unmarked flat\n"
              "DOOM2ONLY [2] Second game\n"
              "HERFLAT\t[H]  *Heretic lava\n");
    struct Case { int engine; std::vector<std::string> names; std::string lastDescription; };
    // An unmarked line belongs to both DOOM games but not to HERETIC, "[2]" to DOOM II and "[H]"
    // to HERETIC. DOOM2ONLY has nine characters and is cut to eight, and the star before the
    // HERETIC description is dropped.
    for (const Case& c : {Case{tarvo::kEngineDoom, {"PLAIN"}, "Unmarked flat"},
                          Case{tarvo::kEngineDoom2, {"PLAIN", "DOOM2ONL"}, "Second game"},
                          Case{tarvo::kEngineHeretic, {"HERFLAT"}, "Heretic lava"}}) {
        config_.gameEngine = static_cast<std::uint8_t>(c.engine);
        Builder b(config_, io_);
        ASSERT_TRUE(b.buildFlatList("F.TXT", "F.DAT", nullptr)) << b.error();
        const auto f = readAll("F.DAT");
        ASSERT_EQ(f.size(), c.names.size() * 35) << c.engine;
        for (std::size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(name8(f, i * 35), c.names[i]);
        // The last record starts 35 bytes before the end, so its description count, at byte 8 of
        // the record, lies 27 bytes before the end.
        EXPECT_EQ(counted(f, f.size() - 27, 26), c.lastDescription);
    }
}

TEST_F(DataSetTest, PatchNameWithoutLumpGetsAnEmptyRecordAndADimDot) {
    wad::WadWriter w("IWAD");
    std::vector<std::byte> pn;
    wad::putI32(pn, 2);
    // The NULs are written out so that each literal really has the eight bytes the inner loop
    // copies.
    for (const char* n : {"PATCHA\0\0", "MISSING\0"})
        for (int k = 0; k < 8; ++k) pn.push_back(static_cast<std::byte>(n[k]));
    w.add("PNAMES", pn);
    w.addLabel("P_START");
    w.add("PATCHA", wad::testing::bytesOf("abcdef"));
    w.addLabel("P_END");
    // A lump of the right name placed after P_END. The zero record expected below shows that being
    // present in the WAD is not enough; a patch has to lie between the markers.
    w.add("MISSING", wad::testing::bytesOf("outside the markers"));
    const std::string path = (root_ / "P.WAD").string();
    wad::testing::writeBytes(path, w.bytes());
    wad::WadFile f;
    ASSERT_EQ(f.open(path), wad::OpenError::None);
    config_.gameEngine = tarvo::kEngineDoom;
    Builder b(config_, io_);
    ASSERT_TRUE(b.buildPatchIndex(f, nullptr, "P.DAT")) << b.error();
    const auto idx = readAll("P.DAT");
    // Two names and the closing record, 8 bytes each.
    ASSERT_EQ(idx.size(), 24u);
    EXPECT_EQ(wad::getI32(idx, 0), f.entry(f.find("PATCHA")).offset);
    EXPECT_EQ(wad::getI32(idx, 4), 6);
    EXPECT_EQ(wad::getI32(idx, 8), 0);
    EXPECT_EQ(wad::getI32(idx, 12), 0);
    EXPECT_EQ(wad::getI32(idx, 20), static_cast<std::int32_t>(f.fileSize()));
    EXPECT_NE(out_.find("P_START found. "), std::string::npos);
    // The plain dot belongs to PATCHA; the switch to colour 8 follows for the name that has no
    // patch.
    EXPECT_NE(out_.find(".<dim>"), std::string::npos);
}

TEST_F(DataSetTest, LyingTextureCountIsAnErrorAndWritesNothing) {
    wad::WadWriter w("IWAD");
    std::vector<std::byte> t1;
    wad::putI32(t1, 1000000);  // far more offsets than the lump holds
    // The only offset present, which makes the whole lump 8 bytes long.
    wad::putI32(t1, 8);
    w.add("TEXTURE1", t1);
    const std::string path = (root_ / "BAD.WAD").string();
    wad::testing::writeBytes(path, w.bytes());
    wad::WadFile f;
    ASSERT_EQ(f.open(path), wad::OpenError::None);
    config_.gameEngine = tarvo::kEngineDoom;
    Builder b(config_, io_);
    EXPECT_FALSE(b.buildTextureList(f, "W.DAT", false));
    // Searching backwards from position 0 tests for a prefix, so the number after "filepos:" is
    // left open. The name in the message is DOOM.WAD although the opened file is BAD.WAD.
    EXPECT_EQ(b.error().rfind("Error reading DOOM.WAD\nfilepos:", 0), 0u) << b.error();
    EXPECT_FALSE(stdfs::exists("W.DAT"));
}

TEST_F(DataSetTest, DebugFlatListSkipsFlatsTheIwadLacks) {
    wad::WadWriter w("IWAD");
    w.addLabel("F1_START");
    w.add("HAVE", wad::testing::bytesOf(std::string(4096, 'x')));
    w.addLabel("F1_END");
    const std::string path = (root_ / "F.WAD").string();
    wad::testing::writeBytes(path, w.bytes());
    wad::WadFile f;
    ASSERT_EQ(f.open(path), wad::OpenError::None);
    writeText("F.TXT", "HAVE [1] present\nLACK [1] absent\n");
    config_.gameEngine = tarvo::kEngineDoom;
    Builder b(config_, io_);
    b.setDebug(true);
    // Passing the WAD with debug on is what brings in the lookup; the flat list test above passes
    // a null pointer and keeps its lines without one. Both lines here are marked for this game, so
    // LACK drops out just for want of a lump.
    ASSERT_TRUE(b.buildFlatList("F.TXT", "F.DAT", &f)) << b.error();
    const auto flats = readAll("F.DAT");
    ASSERT_EQ(flats.size(), 35u);
    EXPECT_EQ(name8(flats, 0), "HAVE");
    EXPECT_NE(out_.find(".<dim>"), std::string::npos);
}

// Damaged texture and patch lumps: every build either succeeds or reports
// an error; nothing is read outside the file.
TEST_F(DataSetTest, CorruptedTextureAndPatchLumpsNeverReadOutOfBounds) {
    std::vector<std::byte> t1;
    // A count of 2 and two offsets take 12 bytes, so the two 32-byte definitions start at 12 and
    // 44.
    wad::putI32(t1, 2);
    wad::putI32(t1, 12);
    wad::putI32(t1, 12 + 32);
    for (int t = 0; t < 2; ++t) {
        for (int k = 0; k < 8; ++k) t1.push_back(static_cast<std::byte>("WALLNAME"[k]));
        for (int k = 0; k < 24; ++k) t1.push_back(static_cast<std::byte>(k));
    }
    std::vector<std::byte> pn;
    wad::putI32(pn, 3);
    for (int k = 0; k < 24; ++k) pn.push_back(static_cast<std::byte>('A' + k % 8));
    config_.gameEngine = tarvo::kEngineDoom2;
    // A fixed seed repeats the same damage on each run, so a failing round can be reproduced.
    std::uint32_t seed = 12345;
    // The low bits of such a generator repeat quickly, and the lowest one simply alternates.
    // Dropping eight bits keeps the small remainders taken below from following that pattern.
    auto rnd = [&seed] { seed = seed * 1103515245u + 12345u; return seed >> 8; };
    int failures = 0;
    for (int round = 0; round < 300; ++round) {
        // Fresh copies, so the damage of one round does not pile up in the next.
        std::vector<std::byte> a = t1, p = pn;
        for (int hits = 1 + static_cast<int>(rnd() % 4); hits > 0; --hits) {
            auto& target = rnd() % 2 ? a : p;
            target[rnd() % target.size()] = static_cast<std::byte>(rnd() & 0xFF);
        }
        // About one round in three also cuts the texture lump short, possibly down to nothing.
        if (rnd() % 3 == 0) a.resize(rnd() % a.size());
        wad::WadWriter w("IWAD");
        w.add("TEXTURE1", a);
        w.add("PNAMES", p);
        w.addLabel("P_START");
        w.add("AAAAAAAA", wad::testing::bytesOf("patch"));
        w.addLabel("P_END");
        const std::string path = (root_ / "FUZZ.WAD").string();
        wad::testing::writeBytes(path, w.bytes());
        wad::WadFile f;
        // The damage is inside the lumps while header and directory are written anew around them,
        // so opening has to succeed and the Builder steps are what gets tested.
        ASSERT_EQ(f.open(path), wad::OpenError::None);
        Builder b(config_, io_);
        if (!b.buildTextureList(f, "W.DAT", false)) {
            ++failures;
            EXPECT_FALSE(b.error().empty());
        }
        Builder c(config_, io_);
        if (!c.buildPatchIndex(f, nullptr, "P.DAT")) {
            EXPECT_FALSE(c.error().empty());
        }
        // Drops the messages of this round; 300 rounds would otherwise collect in one string.
        out_.clear();
    }
    // Shows that the damage reaches the error paths; with no failure at all the loop would have
    // tested little.
    EXPECT_GT(failures, 0);
}

TEST_F(DataSetTest, UpdateIfOutdatedComparesStampsOfTheTextFilesDirectory) {
    writeText(data("TEXTLIST.TXT"), "\"x\"\n");
    Builder b(config_, io_);
    EXPECT_TRUE(b.updateIfOutdated("TEXTINDX.DAT", "TEXTLIST.TXT", true));
    EXPECT_NE(out_.find("Creating TEXTINDX.DAT"), std::string::npos);
    // Makes sure an index exists whatever the call above left, so that the next call has two
    // stamps to compare.
    writeText(data("TEXTINDX.DAT"), "1234");
    const auto now = platform::dosfs::packDosStamp(std::time(nullptr));
    const auto earlier = platform::dosfs::packDosStamp(std::time(nullptr) - 7200);
    // The stamps are set after the last write, because writing a file renews its time.
    platform::dosfs::setFileStamp(data("TEXTLIST.TXT").string(), now);
    platform::dosfs::setFileStamp(data("TEXTINDX.DAT").string(), earlier);
    out_.clear();
    EXPECT_TRUE(b.updateIfOutdated("TEXTINDX.DAT", "TEXTLIST.TXT", true));
    EXPECT_NE(out_.find("Updating TEXTINDX.DAT"), std::string::npos);
    platform::dosfs::setFileStamp(data("TEXTINDX.DAT").string(), now);
    // Equal stamps count as up to date, so an index is remade when it is older than its text and
    // not when it is the same age.
    EXPECT_FALSE(b.updateIfOutdated("TEXTINDX.DAT", "TEXTLIST.TXT", true));
    // No text file anywhere: nothing to make.
    EXPECT_FALSE(b.updateIfOutdated("HELPINDX.DAT", "HELP.TXT", true));
}

TEST_F(DataSetTest, OldClockStillMakesMissingIndexes) {
    platform::clock::setFixedDate(1994, 6, 1);
    writeText(data("TEXTLIST.TXT"), "\"x\"\n");
    config_.gameEngine = tarvo::kEngineNone;
    Builder b(config_, io_);
    bool aborted = false;
    EXPECT_FALSE(b.buildDataSet(true, aborted));  // no game selected
    EXPECT_NE(out_.find("Incorrect internal clock; outdated files will not be checked."), std::string::npos);
    // The index exists although the build as a whole failed, so the text indexes are made before a
    // missing game ends the run. A wrong clock stops the age comparison, not the making of missing
    // files.
    EXPECT_TRUE(stdfs::exists(data("TEXTINDX.DAT")));
}

// The program itself, run as the editor runs it.
int runTarvocfg(const std::string& args, const stdfs::path& log) {
    // Input comes from /dev/null, so a wait for a key meets the end of input instead of hanging
    // the test. The log is overwritten by each run and takes both output streams.
    const std::string cmd = std::string(TARVO_BIN_DIR) + "/tarvocfg " + args + " </dev/null >" + log.string() + " 2>&1";
    const int rc = std::system(cmd.c_str());
    // Gives -1 when the shell did not exit normally, a value that cannot be mistaken for an exit
    // status.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::string slurp(const stdfs::path& p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST_F(DataSetTest, MakePatchForAPwadWithoutPnamesTakesTheIwadNames) {
    if (!haveFreedoom()) GTEST_SKIP() << "Freedoom is not installed";
    useGame(tarvo::kEngineDoom2, kFreedoom2, "DOOM2.WAD");
    // The child process sees nothing of config_ but this file, so it must be written after useGame
    // has set the engine. It lands in the current directory, which the child inherits.
    ASSERT_EQ(tarvo::writeConfig("TEST.CFG", config_), 0);
    wad::WadFile iwad;
    ASSERT_EQ(iwad.open(kFreedoom2), wad::OpenError::None);
    std::vector<std::byte> pnames;
    ASSERT_TRUE(iwad.readLump(iwad.find("PNAMES"), pnames));
    // The replacement takes the first PNAMES name, so its record is expected at index 0.
    const std::string firstName = wad::nameText(wad::normaliseName(std::span<const std::byte, 8>(pnames.data() + 4, 8)));
    wad::WadWriter w;
    w.addLabel("P_START");
    w.add(firstName, wad::testing::bytesOf("replacement patch"));
    w.addLabel("P_END");
    wad::testing::writeBytes((root_ / "MINE.WAD").string(), w.bytes());

    ASSERT_EQ(runTarvocfg("MAKEPATCH TEST MINE.PIX", root_ / "log.txt"), 0) << slurp(root_ / "log.txt");
    const auto pix = readAll(root_ / "MINE.PIX");
    const std::int32_t count = wad::getI32(pnames, 0);
    // The record count follows the IWAD's PNAMES, as MINE.WAD has none of its own.
    ASSERT_EQ(pix.size(), static_cast<std::size_t>(count + 1) * 8);
    wad::WadFile mine;
    ASSERT_EQ(mine.open((root_ / "MINE.WAD").string()), wad::OpenError::None);
    // Entry 0 is the P_START label, so the patch is entry 1; its text has 17 bytes.
    EXPECT_EQ(wad::getI32(pix, 0), mine.entry(1).offset);
    EXPECT_EQ(wad::getI32(pix, 4), 17);
    EXPECT_EQ(wad::getI32(pix, 12), 0);  // the others are not in this PWAD
    EXPECT_EQ(wad::getI32(pix, count * 8 + 4), static_cast<std::int32_t>(mine.fileSize()));
    EXPECT_NE(slurp(root_ / "log.txt").find("Creating external patch index file: MINE.PIX"), std::string::npos);
}

TEST_F(DataSetTest, MakeTextureWritesThePwadsSortedListOrNothingWithoutTexture1) {
    config_.gameEngine = tarvo::kEngineDoom2;
    ASSERT_EQ(tarvo::writeConfig("TEST.CFG", config_), 0);
    wad::WadWriter none;
    none.add("DEMO1", wad::testing::bytesOf("x"));
    wad::testing::writeBytes((root_ / "NOTEX.WAD").string(), none.bytes());
    // A WAD without TEXTURE1 is not an error: the exit status is 0 and no list is written.
    EXPECT_EQ(runTarvocfg("MAKETEXTURE TEST NOTEX.TIX", root_ / "log.txt"), 0) << slurp(root_ / "log.txt");
    EXPECT_FALSE(stdfs::exists(root_ / "NOTEX.TIX"));

    // Two textures, out of order, one of them a single listed patch (index 44).
    std::vector<std::byte> t1;
    wad::putI32(t1, 2);
    wad::putI32(t1, 12);
    wad::putI32(t1, 12 + 32);
    // Appends one 32-byte definition: 22 bytes of header with the patch count at 20, then one
    // 10-byte patch entry. The second offset above relies on that size.
    auto def = [&](const char* name, int w, int h, int patch) {
        for (int k = 0; k < 8; ++k) t1.push_back(static_cast<std::byte>(k < static_cast<int>(std::strlen(name)) ? name[k] : 0));
        wad::putI32(t1, 0);
        wad::putI16(t1, static_cast<std::int16_t>(w));
        wad::putI16(t1, static_cast<std::int16_t>(h));
        wad::putI32(t1, 0);
        wad::putI16(t1, 1);
        wad::putI16(t1, 0);
        wad::putI16(t1, 0);
        wad::putI16(t1, static_cast<std::int16_t>(patch));
        wad::putI16(t1, 1);
        wad::putI16(t1, 0);
    };
    def("ZWALL", 320, 128, 7);
    def("awall", 64, 72, 44);
    wad::WadWriter tex;
    tex.add("TEXTURE1", t1);
    wad::testing::writeBytes((root_ / "TEX.WAD").string(), tex.bytes());
    // The single quotes keep the shell from expanding $SHELL, so the program receives that text
    // itself.
    ASSERT_EQ(runTarvocfg("MAKETEXTURE TEST TEX.TIX '$SHELL'", root_ / "log.txt"), 0) << slurp(root_ / "log.txt");
    const auto tix = readAll(root_ / "TEX.TIX");
    ASSERT_EQ(tix.size(), 2u * 16 + 4);
    EXPECT_EQ(name8(tix, 0), "AWALL");
    // Positions count from the start of the WAD: 12 bytes of WAD header, then 44 into the lump,
    // gives 56.
    EXPECT_EQ(wad::getI32(tix, 8), 12 + 12 + 32);
    EXPECT_EQ(static_cast<int>(tix[12]), 64);
    EXPECT_EQ(static_cast<int>(tix[13]), 72);
    EXPECT_EQ(static_cast<int>(tix[14]), 1);
    EXPECT_EQ(static_cast<int>(tix[15]), 1);
    EXPECT_EQ(name8(tix, 16), "ZWALL");
    // Width has one byte in the record, so 320 is stored as 64.
    EXPECT_EQ(static_cast<int>(tix[16 + 12]), 320 & 0xFF);
    // Patch 7 leaves the last byte 0, while patch 44 set it to 1 in the record before.
    EXPECT_EQ(static_cast<int>(tix[16 + 15]), 0);
    std::uint32_t stamp = 0;
    platform::dosfs::fileStamp((root_ / "TEX.WAD").string(), stamp);
    EXPECT_EQ(static_cast<std::uint32_t>(wad::getI32(tix, 32)), stamp);
}

TEST_F(DataSetTest, FatalErrorFromTheEditorWaitsForAKey) {
    // The config does not exist, so the run has to end with status 1. The prompt is still printed
    // and passed, since the input is already at its end.
    ASSERT_EQ(runTarvocfg("REBUILD MISSING '$SHELL'", root_ / "log.txt"), 1);
    const std::string log = slurp(root_ / "log.txt");
    EXPECT_NE(log.find("ERROR:\nError opening file: MISSING.CFG\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Press any key to return..."), std::string::npos) << log;
}

}  // namespace
