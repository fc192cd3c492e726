/*
 * Checks the PNAMES and texture parsers with lumps built in memory, first well formed and then
 * with a count or an offset that lies, or with the end cut off. textureRecord makes one
 * definition, and textureLump puts the count and offset table in front of several. The last test
 * parses Freedoom's own lumps, when installed, and checks that the two agree.
 */
#include "common/wad_textures.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/wad.h"
#include "common/wad_testing.h"

using namespace wad;

namespace {

void putName(std::vector<std::byte>& b, std::string_view n) {
    std::string s(n);
    s.resize(8, '\0');
    for (char c : s) b.push_back(static_cast<std::byte>(c));
}

// One texture definition with the given patches (x, y, patch).
std::vector<std::byte> textureRecord(std::string_view name, std::int16_t w, std::int16_t h,
                                     std::vector<std::array<std::int16_t, 3>> patches, std::int16_t claimed = -1) {
    // claimed replaces the true patch count when it is not negative, so a record can say 500 while
    // only one patch follows.
    std::vector<std::byte> b;
    putName(b, name);
    putI32(b, 0);
    putI16(b, w);
    putI16(b, h);
    putI32(b, 0);
    putI16(b, claimed >= 0 ? claimed : static_cast<std::int16_t>(patches.size()));
    for (auto& p : patches) {
        putI16(b, p[0]);
        putI16(b, p[1]);
        putI16(b, p[2]);
        // Step direction and colour map fill the patch out to 10 bytes; the parser does not read
        // them.
        putI16(b, 1);
        putI16(b, 0);
    }
    return b;
}

std::vector<std::byte> textureLump(const std::vector<std::vector<std::byte>>& recs) {
    std::vector<std::byte> b;
    putI32(b, static_cast<std::int32_t>(recs.size()));
    // Offsets count from the start of the lump. With two records the first lies at 4 + 8 = 12; if
    // it has one patch it takes 32 bytes, and the second lies at 44.
    std::int32_t at = 4 + 4 * static_cast<std::int32_t>(recs.size());
    for (auto& r : recs) {
        putI32(b, at);
        at += static_cast<std::int32_t>(r.size());
    }
    for (auto& r : recs) b.insert(b.end(), r.begin(), r.end());
    return b;
}

}  // namespace

TEST(WadTextures, PatchNames) {
    std::vector<std::byte> b;
    putI32(b, 2);
    putName(b, "wall00_1");
    putName(b, "DOOR2_4");
    std::vector<LumpName> names;
    std::string err;
    ASSERT_TRUE(parsePatchNames(b, names, err));
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(nameText(names[0]), "WALL00_1");
    EXPECT_EQ(nameText(names[1]), "DOOR2_4");
    // Counts that lie.
    for (std::int32_t bad : {3, -1, 0x7FFFFFFF}) {
        // The lump keeps its 20 bytes and only the count changes: 3 names would need 28.
        std::vector<std::byte> c = b;
        c[0] = c[1] = c[2] = c[3] = std::byte{0};
        std::vector<std::byte> head;
        putI32(head, bad);
        std::copy(head.begin(), head.end(), c.begin());
        EXPECT_FALSE(parsePatchNames(c, names, err)) << bad;
        // names still held two entries from the good call, so this shows that a failure clears
        // them.
        EXPECT_TRUE(names.empty());
    }
    EXPECT_FALSE(parsePatchNames(std::span(b).first(3), names, err));
}

TEST(WadTextures, DefinitionsAndTheirChecks) {
    auto good = textureLump({textureRecord("STARTAN2", 128, 128, {{0, 0, 1}}),
                             textureRecord("bigdoor1", 64, 72, {{0, 0, 0}, {-8, 4, 1}})});
    std::vector<TextureDef> t;
    std::string err;
    ASSERT_TRUE(parseTextures(good, t, err)) << err;
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(nameText(t[1].name), "BIGDOOR1");
    EXPECT_EQ(t[1].width, 64);
    EXPECT_EQ(t[1].height, 72);
    ASSERT_EQ(t[1].patches.size(), 2u);
    EXPECT_EQ(t[1].patches[1].xOrigin, -8);
    EXPECT_EQ(t[1].patches[1].yOrigin, 4);
    EXPECT_EQ(t[1].patches[1].patch, 1);
    // One count and two offsets of four bytes come before the first record.
    EXPECT_EQ(t[0].recordOffset, 12u);

    // A patch count that runs past the end of the lump.
    auto lying = textureLump({textureRecord("X", 8, 8, {{0, 0, 0}}, 500)});
    EXPECT_FALSE(parseTextures(lying, t, err));
    EXPECT_NE(err.find("X"), std::string::npos);
    // An offset outside the lump.
    auto far = good;
    // The first offset was 12; its two low bytes now make it 0xFFF0, or 65520, far past the end.
    far[4] = std::byte{0xF0};
    far[5] = std::byte{0xFF};
    EXPECT_FALSE(parseTextures(far, t, err));
    // A count with no room for its offsets.
    auto many = good;
    // The count goes from 2 to 65538, whose offsets alone would need 262152 bytes.
    many[2] = std::byte{1};
    EXPECT_FALSE(parseTextures(many, t, err));
    // Cut short inside the second definition.
    EXPECT_FALSE(parseTextures(std::span(good).first(good.size() - 3), t, err));
}

TEST(WadTextures, FreedoomTexturesReferToListedPatches) {
    const char* path = "/usr/share/games/doom/freedoom2.wad";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no Freedoom";
    WadFile w;
    ASSERT_EQ(w.open(path), OpenError::None);
    std::vector<std::byte> pn, tx;
    ASSERT_TRUE(w.readLump(w.find("PNAMES"), pn));
    ASSERT_TRUE(w.readLump(w.find("TEXTURE1"), tx));
    std::vector<LumpName> names;
    std::vector<TextureDef> defs;
    std::string err;
    ASSERT_TRUE(parsePatchNames(pn, names, err)) << err;
    ASSERT_TRUE(parseTextures(tx, defs, err)) << err;
    EXPECT_GT(defs.size(), 100u);
    for (const auto& d : defs) {
        EXPECT_GT(d.width, 0);
        // A patch number is an index into the names, so it must be below their count.
        for (const auto& p : d.patches) EXPECT_LT(p.patch, names.size()) << nameText(d.name);
    }
}
