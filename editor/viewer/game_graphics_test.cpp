/*
 * Checks palette, picture, flat and texture decoding and the lump-name helpers against small lumps
 * built byte by byte in memory, so that expected pixels can be worked out by hand. The builders
 * write the binary forms, the code under test draws them on a Canvas, and the tests read single
 * pixels back. A picture or flat that is refused must return false and leave the canvas blank.
 * Only the marker-range test goes through a WAD file on disk.
 */
#include "editor/viewer/game_graphics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/wad.h"

namespace viewer {
namespace {

using Blob = std::vector<std::byte>;

struct Post {
    int top;
    std::vector<int> pixels;
};

// A picture lump: header, column pointers, then each column's posts.
Blob picture(int left, int top, const std::vector<std::vector<Post>>& columns) {
    Blob b;
    const int w = static_cast<int>(columns.size());
    wad::putI16(b, static_cast<std::int16_t>(w));
    // The height is the lowest row a post reaches. In smallPicture column 0's second post starts
    // at row 4 with one pixel, so h is 5.
    int h = 0;
    for (const auto& c : columns)
        for (const Post& p : c) h = std::max(h, p.top + static_cast<int>(p.pixels.size()));
    wad::putI16(b, static_cast<std::int16_t>(h));
    wad::putI16(b, static_cast<std::int16_t>(left));
    wad::putI16(b, static_cast<std::int16_t>(top));
    const std::size_t table = b.size();
    // Room for the pointers is made first and filled in later, since a column's start is known
    // only once the columns before it are written. For smallPicture the table takes bytes 8 to 15,
    // column 0 starts at 16 and column 1 at 28.
    b.resize(table + 4 * columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c) {
        Blob at;
        wad::putI32(at, static_cast<std::int32_t>(b.size()));
        std::copy(at.begin(), at.end(), b.begin() + static_cast<long>(table + 4 * c));
        for (const Post& p : columns[c]) {
            // A post is its top row, its pixel count, a pad byte, the pixels and a second pad
            // byte. A top of 255 can't be used, because that value ends the column.
            b.push_back(std::byte(p.top));
            b.push_back(std::byte(p.pixels.size()));
            b.push_back(std::byte(0));
            for (int px : p.pixels) b.push_back(std::byte(px));
            b.push_back(std::byte(0));
        }
        b.push_back(std::byte(255));
    }
    return b;
}

// Two columns: column 0 rows 0..1 = 5, 6 and row 4 = 7; column 1 row 1 = 9.
Blob smallPicture() { return picture(0, 0, {{{0, {5, 6}}, {4, {7}}}, {{1, {9}}}}); }

// Relies on a new canvas holding zeros, so a lump needs non-zero pixels for a stray draw to show.
bool untouched(const Canvas& c) {
    for (std::uint8_t p : c.pixels)
        if (p != 0) return false;
    return true;
}

TEST(GameGraphics, PaletteIsScaledToRegisterRangeAndMustHoldOnePalette) {
    Blob lump(768);
    // Colour n takes bytes 3n to 3n + 2, and 8 bits are cut to 6: byte 255 becomes 63 and byte 3
    // becomes 0.
    for (std::size_t i = 0; i < lump.size(); ++i) lump[i] = std::byte(i & 255);
    Palette6 pal;
    std::string e;
    ASSERT_TRUE(decodePalette(lump, pal, e));
    EXPECT_EQ(pal[1].r, 3 >> 2);
    EXPECT_EQ(pal[85].r, 255 >> 2);  // byte 255 of the lump
    EXPECT_EQ(pal[255].b, (767 & 255) >> 2);
    lump.resize(767);
    EXPECT_FALSE(decodePalette(lump, pal, e));
    EXPECT_NE(e.find("PLAYPAL"), std::string::npos);
}

TEST(GameGraphics, PictureDrawsItsPostsAtTheOrigin) {
    Canvas c;
    std::string e;
    ASSERT_TRUE(drawPicture(smallPicture(), c, 10, 20, e)) << e;
    EXPECT_EQ(c.at(10, 20), 5);
    EXPECT_EQ(c.at(10, 21), 6);
    // Row 2 lies between column 0's two posts, and such gaps leave the canvas as it was.
    EXPECT_EQ(c.at(10, 22), 0);
    EXPECT_EQ(c.at(10, 24), 7);
    EXPECT_EQ(c.at(11, 21), 9);
    EXPECT_EQ(c.at(11, 20), 0);
}

TEST(GameGraphics, PictureIsClippedToTheClipArea) {
    Canvas c;
    c.clipTo(11, 22);
    std::string e;
    // Placed partly left of and above the area: only the inside is drawn.
    ASSERT_TRUE(drawPicture(smallPicture(), c, -1, -1, e));
    // Shifted by -1, column 1 lands on x 0 and its row 1 on y 0. Column 0 falls off the left edge,
    // so its 7 must not turn up at (0, 3).
    EXPECT_EQ(c.at(0, 0), 9);
    EXPECT_EQ(c.at(0, 3), 0);
    ASSERT_TRUE(drawPicture(smallPicture(), c, 10, 20, e));
    EXPECT_EQ(c.at(10, 20), 5);
    EXPECT_EQ(c.at(10, 21), 6);
    EXPECT_EQ(c.at(10, 22), 0);  // below the clip height
}

TEST(GameGraphics, HostilePicturesDrawNothing) {
    // Takes the lump by value, so each case changes its own copy. The low byte goes first; at
    // offset 8 this replaces the lower half of column 0's 4-byte pointer.
    auto withI16 = [](Blob b, std::size_t at, int v) {
        b[at] = std::byte(v & 255);
        b[at + 1] = std::byte((v >> 8) & 255);
        return b;
    };
    const Blob good = smallPicture();
    Blob noTerminator = good;
    noTerminator.pop_back();
    Blob longPost = good;
    // Column 1 ends the 34-byte lump with top, count, pad, pixel, pad and 255, which puts the
    // count at offset 29.
    longPost[longPost.size() - 5] = std::byte(200);  // column 1's pixel count
    struct Case {
        const char* what;
        Blob lump;
    } cases[] = {
        {"shorter than the header", Blob(good.begin(), good.begin() + 7)},
        {"negative width", withI16(good, 0, -2)},
        {"pointers past the end", withI16(good, 0, 30000)},
        {"column pointer past the end", withI16(good, 8, 5000)},
        {"post past the end", longPost},
        {"no column terminator", noTerminator},
    };
    for (const Case& k : cases) {
        Canvas c;
        std::string e;
        EXPECT_FALSE(drawPicture(k.lump, c, 0, 0, e)) << k.what;
        EXPECT_FALSE(e.empty()) << k.what;
        // In the last two cases column 0 is valid and only column 1 is broken, so no part of a
        // refused picture may be left behind.
        EXPECT_TRUE(untouched(c)) << k.what;
    }
}

TEST(GameGraphics, FlatIsTiledFourAcrossTwoDownAndMustBeWhole) {
    Blob flat(4096);
    for (std::size_t i = 0; i < flat.size(); ++i) flat[i] = std::byte((i * 7) & 255);
    Canvas c;
    std::string e;
    ASSERT_TRUE(drawFlat(flat, c, e));
    // Pixel (70, 65) falls in the second flat across and down, at its column 6 and row 1: offset
    // 70, value 490 & 255 = 234.
    EXPECT_EQ(c.at(70, 65), static_cast<std::uint8_t>(((1 * 64 + 6) * 7) & 255));
    EXPECT_EQ(c.at(255, 127), static_cast<std::uint8_t>((4095 * 7) & 255));
    EXPECT_EQ(c.at(0, 128), 0);  // nothing below two rows of flats
    flat.resize(4095);
    Canvas d;
    EXPECT_FALSE(drawFlat(flat, d, e));
    EXPECT_TRUE(untouched(d));
}

// A 22-byte header is followed by 10 bytes for each patch. A `claimed` of zero or more replaces
// the stored patch count, so that it can disagree with the patches written.
Blob textureRecord(const char* name, int w, int h, const std::vector<wad::TexturePatch>& patches, int claimed = -1) {
    Blob b(8);
    for (int i = 0; i < 8 && name[i]; ++i) b[static_cast<std::size_t>(i)] = std::byte(name[i]);
    wad::putI32(b, 0);
    wad::putI16(b, static_cast<std::int16_t>(w));
    wad::putI16(b, static_cast<std::int16_t>(h));
    wad::putI32(b, 0);
    wad::putI16(b, static_cast<std::int16_t>(claimed >= 0 ? claimed : static_cast<int>(patches.size())));
    for (const auto& p : patches) {
        wad::putI16(b, p.xOrigin);
        wad::putI16(b, p.yOrigin);
        wad::putI16(b, static_cast<std::int16_t>(p.patch));
        wad::putI16(b, 1);
        wad::putI16(b, 0);
    }
    return b;
}

TEST(GameGraphics, TextureRecordPatchCountMustFitTheRecord) {
    wad::TextureDef t;
    std::string e;
    ASSERT_TRUE(parseTextureRecord(textureRecord("wall", 64, 72, {{-3, 4, 2}}), t, e)) << e;
    EXPECT_EQ(wad::nameText(t.name), "WALL");
    EXPECT_EQ(t.width, 64);
    ASSERT_EQ(t.patches.size(), 1u);
    EXPECT_EQ(t.patches[0].xOrigin, -3);
    // Two patches would need 22 + 20 bytes, but the record has 32.
    EXPECT_FALSE(parseTextureRecord(textureRecord("WALL", 64, 72, {{0, 0, 0}}, 2), t, e));
    // The mask makes this 65531, which passes the `claimed >= 0` test; cut to 16 bits it is stored
    // as -5.
    EXPECT_FALSE(parseTextureRecord(textureRecord("WALL", 64, 72, {}, -5 & 0xFFFF), t, e));
    EXPECT_FALSE(parseTextureRecord(Blob(21), t, e));
}

TEST(GameGraphics, ComposeSkipsBadPatchesAndLaterPatchesCoverEarlier) {
    const Blob a = picture(0, 0, {{{0, {1, 1, 1}}}, {{0, {1, 1, 1}}}});
    const Blob b = picture(0, 0, {{{0, {2}}}});
    const Blob bad = Blob(5);
    PatchLookup lookup = [&](int n) -> Bytes {
        if (n == 0) return a;
        if (n == 1) return b;
        if (n == 2) return bad;
        return {};
    };
    wad::TextureDef t;
    t.width = 2;
    t.height = 2;
    // Each entry is x, y and patch number. Patch 0 fills the texture with 1, then patch 1 puts a
    // single 2 at (1, 1), so the order decides that pixel.
    t.patches = {{0, 0, 0}, {1, 1, 1}, {0, 0, 2}, {0, 0, 3}, {0, 0, 700}};
    Canvas c;
    std::vector<std::string> errors;
    composeTexture(t, 4, lookup, c, errors);
    EXPECT_EQ(c.at(0, 0), 1);
    EXPECT_EQ(c.at(1, 1), 2);
    EXPECT_EQ(c.at(0, 2), 0);  // outside the texture's height
    EXPECT_EQ(errors.size(), 3u);  // the short lump, the missing lump, the number past PNAMES

    // The patches stay in place, so a blank canvas shows that the size alone stops the drawing.
    for (auto [w, h] : {std::pair{0, 10}, {10, 0}, {-4, -4}}) {
        t.width = static_cast<std::int16_t>(w);
        t.height = static_cast<std::int16_t>(h);
        Canvas z;
        composeTexture(t, 4, lookup, z, errors);
        EXPECT_TRUE(untouched(z));
    }
}

TEST(GameGraphics, AnimatedFlatsNormaliseToTheFirstFrame) {
    const struct {
        const char* name;
        const char* normal;
        bool animated;
    } cases[] = {
        {"NUKAGE3", "NUKAGE1", true},  {"nukage2", "NUKAGE1", true}, {"SLIME11", "SLIME09", true},
        {"SLIME10", "SLIME09", true},  {"SLIME12", "SLIME09", true}, {"SLIME09", "SLIME09", true},
        {"SLIME07", "SLIME05", true},  {"SLIME03", "SLIME01", true}, {"RROCK07", "RROCK05", true},
        {"FLTFLWW3", "FLTFLWW1", true}, {"LAVA4", "LAVA1", true},     {"F_SKY2", "F_SKY1", true},
        {"BLOOD5", "BLOOD5", false},   {"RROCK04", "RROCK04", false}, {"SLIME13", "SLIME13", false},
        {"FLOOR4_8", "FLOOR4_8", false}, {"NUKAGE", "NUKAGE", false},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(normaliseFlatName(k.name), k.normal) << k.name;
        EXPECT_EQ(isAnimatedFlat(k.name), k.animated) << k.name;
    }
}

TEST(GameGraphics, MarkedRangesSkipSubMarkersAndNeedTheirEnd) {
    const auto dir = [](std::vector<const char*> names) {
        wad::WadWriter w;
        for (const char* n : names) w.add(n, {});
        const std::string path = testing::TempDir() + "/ranges.wad";
        // EXPECT is needed here because a fatal ASSERT can't be used in a function that returns a
        // value.
        EXPECT_EQ(w.write(path), 0);
        wad::WadFile f;
        EXPECT_EQ(f.open(path), wad::OpenError::None);
        return f;
    };
    wad::WadFile f = dir({"PLAYPAL", "S_START", "TROOA1", "SS_START", "POSSA1", "SS_END", "S_END", "F_START", "X"});
    // Lump numbers count from PLAYPAL as 0, so TROOA1 is 2 and POSSA1 is 4; the SS_ markers at 3
    // and 5 are left out.
    EXPECT_EQ(lumpsBetween(f, "S_START", "S_END"), (std::vector<int>{2, 4}));
    EXPECT_TRUE(lumpsBetween(f, "F_START", "F_END").empty());
    EXPECT_TRUE(lumpsBetween(f, "P_START", "P_END").empty());
}

}  // namespace
}  // namespace viewer
