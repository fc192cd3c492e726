/*
 * Checks reading and writing of WAD files: the errors of a failed open, the second try in a game
 * directory, lump lookup and reading, and the search through a list of WADs. Damaged files are
 * built byte by byte with header and addEntry, which accept impossible values, while sound ones
 * come from WadWriter. The last test needs an installed Freedoom and is skipped without it.
 */
#include "common/wad.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/wad_testing.h"

using namespace wad;
using namespace wad::testing;

namespace {

std::vector<std::byte> raw(std::initializer_list<int> v) {
    std::vector<std::byte> b;
    for (int x : v) b.push_back(static_cast<std::byte>(x));
    return b;
}

// Count and offset are written as given, even when negative or past the end, so that a test can
// make a header that lies.
std::vector<std::byte> header(std::string_view type, std::int32_t count, std::int32_t offset) {
    std::vector<std::byte> b = bytesOf(type);
    putI32(b, count);
    putI32(b, offset);
    return b;
}

// The name is not normalised here: a short one is filled with zeros and a long one is cut at eight
// bytes.
void addEntry(std::vector<std::byte>& b, std::int32_t offset, std::int32_t size, std::string_view name) {
    putI32(b, offset);
    putI32(b, size);
    std::string n(name);
    n.resize(8, '\0');
    auto nb = bytesOf(n);
    b.insert(b.end(), nb.begin(), nb.end());
}

}  // namespace

TEST(WadFile, OpenFailuresGiveTheirTexts) {
    // A type that is cut short or unknown is Invalid, and a count that is cut short or negative is
    // Error. A directory offset that is negative or past the end is Incomplete: 5000 in a file of
    // 12 bytes. XWAD opens although PWAB does not.
    struct Case { std::string file; std::vector<std::byte> data; OpenError want; } cases[] = {
        {"t_short_type.wad", bytesOf("PW"), OpenError::Invalid},
        {"t_bad_type.wad", header("PWAB", 0, 12), OpenError::Invalid},
        {"t_short_count.wad", bytesOf("PWAD\x01\x00"), OpenError::Error},
        {"t_neg_count.wad", header("PWAD", -5, 12), OpenError::Error},
        {"t_far_dir.wad", header("PWAD", 1, 5000), OpenError::Incomplete},
        {"t_neg_dir.wad", header("PWAD", 1, -16), OpenError::Incomplete},
        {"t_xwad.wad", header("XWAD", 0, 12), OpenError::None},
    };
    for (auto& c : cases) {
        std::string path = tempPath(c.file);
        writeBytes(path, c.data);
        WadFile w;
        EXPECT_EQ(w.open(path), c.want) << c.file;
        // isOpen has to agree with the result, so a failed open must not leave the object looking
        // usable.
        EXPECT_EQ(w.isOpen(), c.want == OpenError::None) << c.file;
    }
    WadFile w;
    EXPECT_EQ(w.open(tempPath("t_no_such_file.wad")), OpenError::NotFound);
    EXPECT_EQ(openErrorText(OpenError::NotFound), "File does not exist: ");
    EXPECT_EQ(openErrorText(OpenError::Invalid), "Invalid PWAD file: ");
    EXPECT_EQ(openErrorText(OpenError::Error), "Error in PWAD file: ");
    EXPECT_EQ(openErrorText(OpenError::Incomplete), "Incomplete PWAD file: ");
}

// A name already inside the directory is not joined with it a second time
// (the IWAD's default name is join(gameDirectory, "DOOM2.WAD") already).
TEST(WadFile, RetryNameNeverDoublesTheDirectory) {
    struct Case {
        const char* dir;
        const char* name;
        const char* retry;
    };
    // An empty retry means there is no second name to try. The directory is recognised whatever
    // its case or slash, but only as a whole component: "gamer\" merely begins like "game" and is
    // still joined. A name with a drive, or an empty directory, gives no retry.
    const Case cases[] = {
        {"game", "DOOM2.WAD", "game\\DOOM2.WAD"},
        {"game\\", "DOOM2.WAD", "game\\DOOM2.WAD"},
        {"game", "game\\DOOM2.WAD", ""},
        {"GAME", "game/DOOM2.WAD", ""},
        {"game\\", "game\\DOOM2.WAD", ""},
        {"game", "gamer\\DOOM2.WAD", "game\\gamer\\DOOM2.WAD"},
        {"game", "game", "game\\game"},
        {"", "DOOM2.WAD", ""},
        {"game", "C:DOOM2.WAD", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(retryName(c.dir, c.name), c.retry) << c.dir << " + " << c.name;
}

TEST(WadFile, XwadKeepsItsTypeBytes) {
    std::string path = tempPath("t_xwad2.wad");
    writeBytes(path, header("XWAD", 0, 12));
    WadFile w;
    ASSERT_EQ(w.open(path), OpenError::None);
    EXPECT_EQ(w.type(), "XWAD");
    EXPECT_FALSE(w.isIwad());
}

TEST(WadFile, RetriesInTheGivenDirectory) {
    std::string dir = tempPath("t_dir");
    std::filesystem::create_directories(dir);
    WadWriter ww;
    ww.add("PLAYPAL", bytesOf("abc"));
    // The file is written only inside dir, so the plain name has to fail before the joined one is
    // tried. fileName then reports the name that worked, joined with a backslash.
    writeBytes(dir + "/INDIR.WAD", ww.bytes());
    WadFile w;
    ASSERT_EQ(w.open("INDIR.WAD", dir), OpenError::None);
    EXPECT_EQ(w.fileName(), dir + "\\INDIR.WAD");
    EXPECT_EQ(w.entryCount(), 1);
}

TEST(WadFile, ReadsLumpsAndFindsTheFirstMatch) {
    WadWriter ww;
    ww.addLabel("MAP01");
    ww.add("THINGS", bytesOf("0123456789"));
    ww.add("playpal", bytesOf("first"));
    ww.add("PLAYPAL", bytesOf("second"));
    std::string path = writeWad("t_read.wad", ww);
    WadFile w;
    ASSERT_EQ(w.open(path), OpenError::None);
    EXPECT_EQ(w.headerCount(), 4);
    ASSERT_EQ(w.entryCount(), 4);
    // Entry 2 was added in small letters and still matches, ahead of the equal name at 3. A search
    // that starts at 3 passes it by.
    EXPECT_EQ(w.find("PLAYPAL"), 2);
    EXPECT_EQ(w.find("PLAYPAL", 3), 3);
    EXPECT_EQ(w.find("things"), 1);
    EXPECT_EQ(w.find("NOPE"), -1);
    std::vector<std::byte> out;
    ASSERT_TRUE(w.readLump(2, out));
    EXPECT_EQ(out, bytesOf("first"));
    ASSERT_TRUE(w.readLump(0, out));
    // A label has size 0: reading it succeeds and must clear the bytes left from the lump before.
    EXPECT_TRUE(out.empty());
    std::string err;
    // With four entries the last index is 3, so 4 is the first one out of range.
    EXPECT_FALSE(w.readLump(4, out, &err));
    EXPECT_FALSE(err.empty());
}

TEST(WadFile, DirectoryIsCutAtTheFileEndAndTheCount) {
    // Count says 1000 but only two entries are in the file.
    std::vector<std::byte> b = header("PWAD", 1000, 12);
    // The file has 45 bytes: 33 follow the header, room for two entries of 16 and one byte over.
    // headerCount keeps the claim of 1000 while entryCount gives what was read.
    addEntry(b, 0, 0, "A");
    addEntry(b, 0, 0, "B");
    b.push_back(std::byte{7});  // part of a third entry
    std::string path = tempPath("t_lying_count.wad");
    writeBytes(path, b);
    WadFile w;
    ASSERT_EQ(w.open(path), OpenError::None);
    EXPECT_EQ(w.headerCount(), 1000);
    EXPECT_EQ(w.entryCount(), 2);

    // Entries beyond the count are never looked at.
    std::vector<std::byte> c = header("PWAD", 1, 12);
    addEntry(c, 0, 0, "A");
    addEntry(c, 0, 0, "HIDDEN");
    path = tempPath("t_beyond_count.wad");
    writeBytes(path, c);
    // The same object is opened again, so the directory of the first file must be gone.
    ASSERT_EQ(w.open(path), OpenError::None);
    EXPECT_EQ(w.entryCount(), 1);
    EXPECT_EQ(w.find("HIDDEN"), -1);
}

TEST(WadFile, LumpsOutsideTheFileAreRefused) {
    // The directory starts at 16, behind the header and the four data bytes that GOOD covers.
    std::vector<std::byte> b = header("PWAD", 5, 16);
    b.insert(b.end(), {std::byte{1}, std::byte{2}, std::byte{3}, std::byte{4}});
    addEntry(b, 12, 4, "GOOD");
    addEntry(b, 12, 5000, "TOOBIG");
    addEntry(b, -4, 4, "NEGOFS");
    addEntry(b, 12, -1, "NEGSIZE");
    // Offset and size add up to 0xFFFFFFE0, which is -32 in 32 signed bits; a check made in that
    // width would take the lump for one inside the file.
    addEntry(b, 0x7FFFFFF0, 0x7FFFFFF0, "WRAP");
    std::string path = tempPath("t_outside.wad");
    writeBytes(path, b);
    WadFile w;
    ASSERT_EQ(w.open(path), OpenError::None);
    std::vector<std::byte> out;
    EXPECT_TRUE(w.readLump(0, out));
    EXPECT_EQ(out, raw({1, 2, 3, 4}));
    for (int i = 1; i < 5; ++i) {
        std::string err;
        EXPECT_FALSE(w.lumpInFile(i)) << i;
        EXPECT_FALSE(w.readLump(i, out, &err)) << i;
        // The vector held GOOD's bytes or was empty before, and a refusal has to leave it empty.
        // The message must name the lump.
        EXPECT_TRUE(out.empty());
        EXPECT_NE(err.find(nameText(w.entry(i).name)), std::string::npos) << err;
    }
}

TEST(WadList, LaterWadsWinAndTheIndexIsCut) {
    WadWriter iw("IWAD"), p1, p2;
    iw.add("PLAYPAL", bytesOf("iwad"));
    iw.add("COLORMAP", bytesOf("iwad"));
    p1.add("PLAYPAL", bytesOf("p1"));
    p2.add("PLAYPAL", bytesOf("p2"));
    p2.add("ENDOOM", bytesOf("p2"));
    WadFile w0, w1, w2;
    ASSERT_EQ(w0.open(writeWad("t_l0.wad", iw)), OpenError::None);
    ASSERT_EQ(w1.open(writeWad("t_l1.wad", p1)), OpenError::None);
    ASSERT_EQ(w2.open(writeWad("t_l2.wad", p2)), OpenError::None);
    WadFile* list[] = {&w0, &w1, &w2};
    LumpRef r;
    // The limit 99 is cut to the last WAD, 2, and the search goes from there towards the front.
    // Limit 1 hides the third WAD, and COLORMAP is found only on reaching the IWAD at 0.
    ASSERT_TRUE(findInList(list, "playpal", 99, r));
    EXPECT_EQ(r.wad, 2);
    ASSERT_TRUE(findInList(list, "PLAYPAL", 1, r));
    EXPECT_EQ(r.wad, 1);
    ASSERT_TRUE(findInList(list, "COLORMAP", 2, r));
    EXPECT_EQ(r.wad, 0);
    EXPECT_FALSE(findInList(list, "ENDOOM", 1, r));
    // ENDOOM is only in WAD 2, beyond the limit; a failed search resets the reference, which still
    // held 0.
    EXPECT_EQ(r.wad, -1);
}

TEST(WadWriter, WritesAFileThatReadsBack) {
    WadWriter ww("PWAD");
    ww.addLabel("E1M1");
    ww.add("THINGS", raw({9, 8, 7}));
    auto b = ww.bytes();
    // 12 header bytes, 3 of data and two entries of 16 make 47. The directory begins at 12 + 3 =
    // 15, since the label adds no data.
    EXPECT_EQ(b.size(), 12u + 3u + 2u * 16u);
    EXPECT_EQ(getI32(b, 4), 2);
    EXPECT_EQ(getI32(b, 8), 15);
    std::string path = tempPath("t_writer.wad");
    ASSERT_EQ(ww.write(path), 0);
    WadFile w;
    ASSERT_EQ(w.open(path), OpenError::None);
    ASSERT_EQ(w.entryCount(), 2);
    EXPECT_EQ(nameText(w.entry(0).name), "E1M1");
    EXPECT_EQ(w.entry(0).size, 0);
    std::vector<std::byte> out;
    ASSERT_TRUE(w.readLump(1, out));
    EXPECT_EQ(out, raw({9, 8, 7}));
}

TEST(WadFile, FreedoomIwad) {
    const char* path = "/usr/share/games/doom/freedoom2.wad";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no Freedoom";
    WadFile w;
    ASSERT_EQ(w.open(path), OpenError::None);
    EXPECT_TRUE(w.isIwad());
    EXPECT_EQ(w.entryCount(), w.headerCount());
    int map = w.find("MAP01");
    ASSERT_GE(map, 0);
    // A map's lumps follow its marker, with THINGS first.
    EXPECT_EQ(nameText(w.entry(map + 1).name), "THINGS");
    int pal = w.find("PLAYPAL");
    ASSERT_GE(pal, 0);
    std::vector<std::byte> out;
    ASSERT_TRUE(w.readLump(pal, out));
    EXPECT_EQ(out.size(), 14u * 768u);
    for (int i = 0; i < w.entryCount(); ++i) EXPECT_TRUE(w.lumpInFile(i)) << i;
}
