/*
 * Checks the listing text character by character, first on a small WAD built with WadWriter and
 * then on the Freedoom IWAD when it is installed. smallPwad() writes the sample and list() returns
 * its listing for a set of letters. For the IWAD, readRaw() and rawIsLabel() work out the expected
 * rows without WadFile or isLabel(), so a mistake shared by the library's reader and its listing
 * would still show.
 */
#include "common/wad_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "common/wad_testing.h"

using namespace wad;
using namespace wad::testing;

namespace {

// MAP01 (label), THINGS 10 bytes at 12, LINEDEFS 14 at 22, PLAYPAL 20 at 36;
// the directory at 56, 120 bytes in all.
std::string smallPwad(std::string_view file, std::string_view type = "PWAD") {
    // The order and sizes of these lumps fix the positions, percentages and file size the tests
    // expect, so a change here means changing those strings too.
    WadWriter w(type);
    w.addLabel("MAP01");
    w.add("THINGS", bytesOf(std::string(10, 'x')));
    w.add("LINEDEFS", bytesOf(std::string(14, 'x')));
    w.add("PLAYPAL", bytesOf(std::string(20, 'x')));
    return writeWad(file, w);
}

// The empty directory rules out a second attempt under another path, so the path must open as
// given.
std::string list(std::string_view letters, const std::string& path) {
    std::string out, fatal;
    EXPECT_TRUE(listOneWad(path, "", parseListingLetters(letters), out, fatal)) << fatal;
    return out;
}

}  // namespace

// The percentages are shares of the whole 120-byte file, header and directory included: 10 bytes
// give 8.333, 14 give 11.667 and 20 give 16.667. MAP01 shows position 0 because WadWriter::add()
// stores that offset for empty lumps.
TEST(WadListing, DefaultColumns) {
    std::string p = smallPwad("L_DEF.WAD");
    EXPECT_EQ(list("", p),
              "Directory of PWAD " + p + "\n"
              " entry #  name       size position    %file\n"
              " -------  -------- ------ --------  -------\n"
              "   1/4    MAP01         -        0\n"
              "   2/4    THINGS       10       12   8.333%\n"
              "   3/4    LINEDEFS     14       22  11.667%\n"
              "   4/4    PLAYPAL      20       36  16.667%\n");
}

// Covers letters in both cases and in any order. With "MBHS" THINGS and LINEDEFS vanish as map
// data, while PLAYPAL stays because M removes nothing else.
TEST(WadListing, LettersChooseColumnsAndRows) {
    std::string p = smallPwad("L_LET.WAD");
    // Labels only, with percentages: the label shows none.
    EXPECT_EQ(list("lc", p),
              "Directory of PWAD " + p + "\n"
              " name        %file\n"
              " --------  -------\n"
              " MAP01   \n");
    // Map headings only, brief, no headings.
    EXPECT_EQ(list("MBHS", p),
              " MAP01         -\n"
              " PLAYPAL      20\n");
    // Verbose.
    EXPECT_EQ(list("VHP", p),
              "Directory of PWAD " + p + "\n"
              "4 entries at 56\n"
              " MAP01           0\n"
              " THINGS         12\n"
              " LINEDEFS       22\n"
              " PLAYPAL        36\n"
              "  total file size:    120 bytes\n");
}

TEST(WadListing, LetterParsing) {
    ListingLetters d = parseListingLetters("");
    EXPECT_TRUE(d.n && d.s && d.p && d.c);
    EXPECT_FALSE(d.l || d.b || d.v || d.i || d.m || d.h);
    // Naming any letter replaces the default set, so N and S are off here.
    ListingLetters v = parseListingLetters("vi");
    EXPECT_TRUE(v.v && v.i);
    EXPECT_FALSE(v.n || v.s);
    // Only the first ten characters count.
    EXPECT_FALSE(parseListingLetters("XXXXXXXXXXV").v);
}

// The type's first letter is free, but its second must be 'W'. "Directory of XWAD " is 18
// characters long, hence the length given to substr().
TEST(WadListing, XwadHeadingAndFailures) {
    std::string p = smallPwad("L_X.WAD", "XWAD");
    EXPECT_EQ(list("H", p).substr(0, 18 + p.size()), "Directory of XWAD " + p);
    std::string out, fatal;
    EXPECT_FALSE(listOneWad(tempPath("L_MISSING.WAD"), "", parseListingLetters(""), out, fatal));
    EXPECT_EQ(fatal, "*** " + tempPath("L_MISSING.WAD") + " does not exist.");
    std::string bad = tempPath("L_BAD.WAD");
    // The 'X' in second place is what gets this file refused; it opens normally, so the message
    // differs from that of the missing file.
    writeBytes(bad, bytesOf("PXAD\0\0\0\0\0\0\0\0"));
    EXPECT_FALSE(listOneWad(bad, "", parseListingLetters(""), out, fatal));
    EXPECT_EQ(fatal, "*** " + bad + " is not a WAD file.");
}

TEST(WadListing, TheWholeListing) {
    std::string p1 = smallPwad("L_P1.WAD"), p2 = smallPwad("L_P2.WAD");
    std::string out, fatal;
    EXPECT_FALSE(directoryListing(parseListingLetters("I"), "NOIWAD.WAD", "", {}, "", out, fatal));
    out.clear();
    // The same missing IWAD does no harm without I, since only the hint is printed. out is cleared
    // between calls because directoryListing() appends.
    ASSERT_TRUE(directoryListing(parseListingLetters(""), "NOIWAD.WAD", "", {}, "", out, fatal));
    EXPECT_EQ(out, " directory listing\n\nNo PWADs specified.\nUse TARVO /DI[..] to list the IWAD.\n");
    out.clear();
    ASSERT_TRUE(directoryListing(parseListingLetters("VLB"), "", "", {p1, p2}, "", out, fatal));
    // Both files have the same contents, so one block serves for each; only the numbered heading
    // with the path differs.
    std::string one = "4 entries at 56\n name    \n --------\n MAP01   \n  total file size:    120 bytes\n";
    EXPECT_EQ(out, " directory listing\n\n--- [1/2] " + p1 + " ---\n" + one + "\n--- [2/2] " + p2 + " ---\n" + one);
    out.clear();
    ASSERT_TRUE(directoryListing(parseListingLetters("IBH"), p1, "", {}, "", out, fatal));
    EXPECT_EQ(out.substr(0, 30), " directory listing\n\n MAP01   \n");
}

TEST(WadListing, FreedoomIwadListsEveryEntry) {
    const char* path = "/usr/share/games/doom/freedoom1.wad";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no Freedoom";
    WadFile w;
    ASSERT_EQ(w.open(path), OpenError::None);
    std::string out = list("NSPCH", path);
    std::size_t lines = static_cast<std::size_t>(std::count(out.begin(), out.end(), '\n'));
    // H removes the column headings but the "Directory of" line stays, which accounts for the one
    // extra line.
    EXPECT_EQ(lines, static_cast<std::size_t>(w.entryCount()) + 1);
    std::string last = "/" + std::to_string(w.entryCount());
    // The last row must read "N/N" with N the entry count, which shows that numbering starts at 1
    // and reaches the end.
    EXPECT_NE(out.find(std::to_string(w.entryCount()) + last), std::string::npos);
    // A label's dash is right-aligned in seven columns after the eight-character name, so ten
    // spaces follow E1M1.
    EXPECT_NE(out.find(" E1M1          -"), std::string::npos);
    std::string maps = list("MLH", path);
    EXPECT_EQ(maps.find("THINGS"), std::string::npos);
    EXPECT_NE(maps.find(" E1M1    \n"), std::string::npos);
}

namespace {

// The directory of a WAD read straight from its bytes, for comparison.
struct RawDir {
    // Both values as they stand in the header, at bytes 4 and 8.
    std::int32_t count = 0, offset = 0;
    std::int64_t size = 0;
    // Padded with spaces to eight characters, the width of the name column in the listing, so they
    // can be compared with rows directly.
    std::vector<std::string> names;
};

// Needs a complete WAD, because the header and entries are indexed straight out of the loaded
// bytes; callers test that the path exists first.
RawDir readRaw(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::vector<char> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    RawDir d;
    auto i32 = [&b](std::size_t at) {
        std::uint32_t v = 0;
        // Goes from the highest byte down, so the bytes 38 00 00 00 in hex give 56. The cast to
        // unsigned char stops bytes of 0x80 and above from being sign-extended.
        for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(k)]);
        return static_cast<std::int32_t>(v);
    };
    d.size = static_cast<std::int64_t>(b.size());
    d.count = i32(4);
    d.offset = i32(8);
    for (std::int32_t k = 0; k < d.count; ++k) {
        // Each entry takes 16 bytes, and the name follows 8 bytes of offset and size.
        std::string n(&b[static_cast<std::size_t>(d.offset + 16 * k + 8)], 8);
        for (char& c : n)
            if (c == '\0') c = ' ';
        d.names.push_back(n);
    }
    return d;
}

bool rawIsLabel(const std::string& n) {
    // Cuts the padding off; a name of eight full characters has no space, so find() gives npos and
    // the whole name is kept.
    std::string t = n.substr(0, n.find(' '));
    if ((t.size() == 4 && t[0] == 'E' && t[2] == 'M') || (t.size() == 5 && t.rfind("MAP", 0) == 0)) return true;
    for (const char* m : {"S_START", "S_END", "P_START", "P_END", "F_START", "F_END"})
        if (t == m) return true;
    // Accepts numbered markers such as "P1_START" and "F2_END", where the part after two
    // characters begins with the underscore.
    return t.size() >= 6 && (t[0] == 'P' || t[0] == 'F') && (t.substr(2) == "_START" || t.substr(2) == "_END");
}

}  // namespace

TEST(WadListing, FreedoomIwadWithVerboseLabelsAndBriefLetters) {
    const std::string path = "/usr/share/games/doom/freedoom1.wad";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no Freedoom";
    const RawDir d = readRaw(path);
    // Padded to eight characters to match the names from readRaw().
    const std::vector<std::string> dataNames = {"THINGS  ", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS    ",
                                                "SSECTORS", "NODES   ", "SECTORS ", "BLOCKMAP", "REJECT  "};
    std::string vi = " directory listing\n\nDirectory of IWAD " + path + "\n" + std::to_string(d.count) +
                     " entries at " + std::to_string(d.offset) + "\n name    \n --------\n";
    std::string lm = " directory listing\n\nDirectory of IWAD " + path + "\n name    \n --------\n";
    std::string bh = " directory listing\n\n";
    // VI and BHI list every entry, whereas LMI takes only labels that are not also map data names,
    // as listOneWad() applies both filters.
    for (const std::string& n : d.names) {
        vi += " " + n + "\n";
        bh += " " + n + "\n";
        bool data = std::find(dataNames.begin(), dataNames.end(), n) != dataNames.end();
        if (rawIsLabel(n) && !data) lm += " " + n + "\n";
    }
    std::string sz = std::to_string(d.size);
    // Repeats the seven-column right alignment of the size; a longer number gets no padding.
    vi += "  total file size:" + std::string(sz.size() < 7 ? 7 - sz.size() : 0, ' ') + sz + " bytes\n";
    // want is a reference, so vi, lm and bh must outlive the table, as they do here.
    struct Case { const char* letters; const std::string& want; } cases[] = {{"VI", vi}, {"LMI", lm}, {"BHI", bh}};
    for (const auto& c : cases) {
        std::string out, fatal;
        ASSERT_TRUE(directoryListing(parseListingLetters(c.letters), path, "", {}, "", out, fatal)) << fatal;
        EXPECT_EQ(out, c.want) << c.letters;
    }
}
