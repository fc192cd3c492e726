// The viewer through the real launcher and editor on Freedoom II: wall
// textures, flats and sprites compared pixel for pixel with the same images
// composed here from the lumps, and the editor's screen after closing it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/wad.h"
#include "editor/shell/shell_testing.h"

using namespace tarvo::shell::testing;
using platform::png::testing::Image;

namespace {

// Size in pixels of the compared area, which starts at the top left corner of the shot.
constexpr int kAreaW = 256, kAreaH = 144;

// The image area as palette indices, drawn here without the viewer's code.
struct Area {
    // Rows are kAreaW apart whatever the clip size, and pixels not drawn stay at index 0. The clip
    // must not exceed the area, or a wide row would run into the next.
    std::array<int, kAreaW * kAreaH> px{};
    int clipW = kAreaW, clipH = kAreaH;
    void set(int x, int y, int c) {
        if (x >= 0 && y >= 0 && x < clipW && y < clipH) px[static_cast<std::size_t>(y * kAreaW + x)] = c;
    }
};

// An absent name gives an empty lump, which callers such as textures test for.
struct Iwad {
    wad::WadFile f;
    std::vector<std::byte> lump(const std::string& name) {
        std::vector<std::byte> out;
        const int i = f.find(name);
        if (i >= 0) f.readLump(i, out);
        return out;
    }
    std::vector<std::byte> lump(int i) {
        std::vector<std::byte> out;
        f.readLump(i, out);
        return out;
    }
};

// at() throws when the index is out of range, so a malformed lump fails the test and no stray
// memory is read.
int b(const std::vector<std::byte>& d, std::size_t i) { return static_cast<int>(d.at(i)); }
// The cast restores the sign: bytes 0xFD 0xFF give -3.
int s16(const std::vector<std::byte>& d, std::size_t i) { return static_cast<std::int16_t>(b(d, i) | (b(d, i + 1) << 8)); }
int s32(const std::vector<std::byte>& d, std::size_t i) {
    // The lower half is masked because s16 extends its sign; a low half of 0x8000 would otherwise
    // set the upper 16 bits too.
    return static_cast<int>(static_cast<std::uint32_t>(s16(d, i) & 0xFFFF) | (static_cast<std::uint32_t>(s16(d, i + 2)) << 16));
}
// A name of eight characters has no zero after it, so the length is limited as well.
std::string name8(const std::vector<std::byte>& d, std::size_t i) {
    std::string n;
    for (std::size_t k = 0; k < 8 && b(d, i + k) != 0; ++k) n += static_cast<char>(std::toupper(b(d, i + k)));
    return n;
}

void drawPatch(const std::vector<std::byte>& p, int x0, int y0, Area& a) {
    const int w = s16(p, 0);
    for (int c = 0; c < w; ++c) {
        // The column pointers follow the 8-byte header and count from the start of the lump.
        std::size_t at = static_cast<std::size_t>(s32(p, 8 + 4 * static_cast<std::size_t>(c)));
        while (b(p, at) != 255) {
            const int top = b(p, at), n = b(p, at + 1);
            for (int k = 0; k < n; ++k) a.set(x0 + c, y0 + top + k, b(p, at + 3 + static_cast<std::size_t>(k)));
            // Moves over top, count, two pad bytes and the pixels. A post of 2 pixels has them at
            // offsets 3 and 4, and the next post starts at 6.
            at += static_cast<std::size_t>(n) + 4;
        }
    }
}

struct Texture {
    std::string name;
    int width = 0, height = 0;
    std::vector<std::array<int, 3>> patches;  // x, y, PNAMES number
};

// The position in the result has to equal the position in the viewer's wall list, because keysTo
// steps to a texture by its index. The sort is stable, so equal names stay in file order.
std::vector<Texture> textures(Iwad& w) {
    std::vector<Texture> out;
    for (const char* lumpName : {"TEXTURE1", "TEXTURE2"}) {
        const std::vector<std::byte> d = w.lump(lumpName);
        if (d.empty()) continue;
        for (int t = 0; t < s32(d, 0); ++t) {
            // The table of record offsets follows the 4-byte count. In a record the width is at
            // 12, the height at 14, the patch count at 20 and the 10-byte patches from 22 on.
            const std::size_t at = static_cast<std::size_t>(s32(d, 4 + 4 * static_cast<std::size_t>(t)));
            Texture x{name8(d, at), s16(d, at + 12), s16(d, at + 14), {}};
            for (int k = 0; k < s16(d, at + 20); ++k) {
                const std::size_t p = at + 22 + 10 * static_cast<std::size_t>(k);
                x.patches.push_back({s16(d, p), s16(d, p + 2), s16(d, p + 4)});
            }
            out.push_back(x);
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const Texture& a, const Texture& b) { return a.name < b.name; });
    return out;
}

Area composeWall(Iwad& w, const Texture& t) {
    const std::vector<std::byte> pn = w.lump("PNAMES");
    Area a;
    // Patches may stick out of the texture, so the clip is the texture's own size, limited to the
    // area.
    a.clipW = std::min(t.width, kAreaW);
    a.clipH = std::min(t.height, kAreaH);
    // Drawn in record order, so later patches cover earlier ones. PNAMES has a 4-byte count and
    // then 8-byte names: number 2 is at byte 20.
    for (const auto& p : t.patches) drawPatch(w.lump(name8(pn, 4 + 8 * static_cast<std::size_t>(p[2]))), p[0], p[1], a);
    return a;
}

// Lumps between two markers, sub-markers left out, sorted by name.
std::vector<std::pair<std::string, int>> marked(Iwad& w, const char* start, const char* end) {
    std::vector<std::pair<std::string, int>> out;
    const int s = w.f.find(start), e = w.f.find(end);
    for (int i = s + 1; i < e; ++i) {
        const std::string n = wad::nameText(w.f.entry(i).name);
        if (n.find("_START") == std::string::npos && n.find("_END") == std::string::npos) out.push_back({n, i});
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

Area composeFlat(const std::vector<std::byte>& f) {
    Area a;
    if (f.size() < 4096) return a;
    // Two rows of four 64 x 64 flats; rows 128 to 143 stay at index 0.
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 256; ++x) a.set(x, y, b(f, static_cast<std::size_t>((y % 64) * 64 + x % 64)));
    return a;
}

Area composeSprite(const std::vector<std::byte>& p) {
    Area a;
    const int left = s16(p, 4), top = s16(p, 6);
    // With a left offset of zero or more, the sprite's origin sits where two lines in colour 240
    // cross, at (128, 112), and the sprite covers the lines: a left offset of 20 starts it at x
    // 108. A negative one gets no lines: offsets of -100 and -80 place it at (68, 24).
    if (left >= 0) {
        for (int x = 0; x < kAreaW; ++x) a.set(x, 112, 240);
        for (int y = 0; y < kAreaH; ++y) a.set(128, y, 240);
        drawPatch(p, 128 - left, 112 - top, a);
    } else {
        drawPatch(p, -left - 32, -top - 56, a);
    }
    return a;
}

// Where the shot differs from the composed area (-1, -1 when nowhere).
std::pair<int, int> firstDifference(const Image& shot, const Area& a, const std::vector<std::byte>& playpal) {
    auto rgb = [&](int i) {
        // Repeats the loss of the 6-bit colour registers before widening to 8 bits: 200 becomes 50
        // and then 202, so comparing with the PLAYPAL byte itself would fail.
        auto c = [&](int k) { return static_cast<std::uint32_t>(((b(playpal, static_cast<std::size_t>(i * 3 + k)) >> 2) * 255) / 63); };
        return (c(0) << 16) | (c(1) << 8) | c(2);
    };
    for (int y = 0; y < kAreaH; ++y)
        for (int x = 0; x < kAreaW; ++x)
            if (shot.at(x, y) != rgb(a.px[static_cast<std::size_t>(y * kAreaW + x)])) return {x, y};
    return {-1, -1};
}

// Keys that go from the first entry to entry k.
std::string keysTo(int k) {
    // Home makes the result independent of where the last shot left the list. A page is taken as
    // 16 entries, so k = 37 gives two PgDn and five Down.
    std::string s = "key Home\n";
    for (int i = 0; i < k / 16; ++i) s += "key PgDn\n";
    for (int i = 0; i < k % 16; ++i) s += "key Down\n";
    return s + "wait 2\n";
}

TEST(ViewerEndToEnd, ShowsFreedoomTexturesFlatsAndSpritesAsComposedFromTheLumpsAndRestoresTheEditor) {
    Dir d("viewer");
    if (!d.editorOnFreedoom2()) GTEST_SKIP() << "Freedoom is not installed";
    Iwad w;
    ASSERT_EQ(w.f.open(kFreedoom2.string()), wad::OpenError::None);
    const std::vector<std::byte> playpal = w.lump("PLAYPAL");

    // Walls: the first, the widest, one with a patch left of or above its
    // origin, and one of many patches.
    const std::vector<Texture> walls = textures(w);
    ASSERT_GT(walls.size(), 100u);
    std::vector<int> wallPicks = {0};
    // Adds the first texture that fits and then stops; when none fits, nothing is added and the
    // test runs with fewer shots.
    auto pickFirst = [&](auto pred) {
        for (std::size_t i = 0; i < walls.size(); ++i)
            if (pred(walls[i])) return wallPicks.push_back(static_cast<int>(i));
    };
    // Wider than the area, and in the next pick taller, so that clipping at its edges is compared
    // too.
    pickFirst([](const Texture& t) { return t.width > 256; });
    pickFirst([](const Texture& t) { return t.height > 144; });
    pickFirst([](const Texture& t) {
        return std::any_of(t.patches.begin(), t.patches.end(), [](const auto& p) { return p[0] < 0 || p[1] < 0; });
    });
    pickFirst([](const Texture& t) { return t.patches.size() >= 4; });
    const auto flats = marked(w, "F_START", "F_END");
    const auto sprites = marked(w, "S_START", "S_END");
    ASSERT_FALSE(flats.empty());
    ASSERT_FALSE(sprites.empty());
    const std::vector<int> flatPicks = {0, static_cast<int>(flats.size()) / 2, static_cast<int>(flats.size()) - 1};
    std::vector<int> spritePicks = {0, static_cast<int>(sprites.size()) / 3};
    // Looks for one sprite with a negative left offset, to cover the second placement in
    // composeSprite.
    for (std::size_t i = 0; i < sprites.size(); ++i)
        if (s16(w.lump(sprites[i].second), 4) < 0) {
            spritePicks.push_back(static_cast<int>(i));
            break;
        }

    std::string s = "wait 3\nshot before.png\nkey F10\nwait 2\n";
    // The number in the file name is the index into the picks, and the checks below rely on the
    // same numbering.
    for (std::size_t k = 0; k < wallPicks.size(); ++k) s += keysTo(wallPicks[k]) + "shot wall" + std::to_string(k) + ".png\n";
    // Right moves on from walls to flats, and later from flats to sprites, so the three groups
    // have to stay in this order.
    s += "key Right\nwait 2\n";
    for (std::size_t k = 0; k < flatPicks.size(); ++k) s += keysTo(flatPicks[k]) + "shot flat" + std::to_string(k) + ".png\n";
    s += "key Right\nwait 2\n";
    for (std::size_t k = 0; k < spritePicks.size(); ++k)
        s += keysTo(spritePicks[k]) + "shot sprite" + std::to_string(k) + ".png\n";
    s += "key Esc\nwait 3\nshot after.png\n";
    writeFile(d.path / "script.txt", s);
    std::string out;
    ASSERT_EQ(d.run("env TARVO_SCRIPT=script.txt ./tarvo", "", "", out), 0) << out;

    // A failed ASSERT leaves only this lambda, so the remaining shots are still compared.
    auto check = [&](const std::string& file, const Area& a, const std::string& what) {
        Image shot;
        ASSERT_TRUE(platform::png::testing::readShot((d.path / file).string(), shot)) << file << "\n" << out;
        ASSERT_EQ(shot.width, 320) << file;
        const auto [x, y] = firstDifference(shot, a, playpal);
        EXPECT_EQ(x, -1) << what << " differs at (" << x << ", " << y << ")";
    };
    for (std::size_t k = 0; k < wallPicks.size(); ++k) {
        const Texture& t = walls[static_cast<std::size_t>(wallPicks[k])];
        check("wall" + std::to_string(k) + ".png", composeWall(w, t), "wall texture " + t.name);
    }
    for (std::size_t k = 0; k < flatPicks.size(); ++k) {
        const auto& f = flats[static_cast<std::size_t>(flatPicks[k])];
        check("flat" + std::to_string(k) + ".png", composeFlat(w.lump(f.second)), "flat " + f.first);
    }
    for (std::size_t k = 0; k < spritePicks.size(); ++k) {
        const auto& f = sprites[static_cast<std::size_t>(spritePicks[k])];
        check("sprite" + std::to_string(k) + ".png", composeSprite(w.lump(f.second)), "sprite " + f.first);
    }

    Image before, after;
    ASSERT_TRUE(platform::png::testing::readShot((d.path / "before.png").string(), before));
    ASSERT_TRUE(platform::png::testing::readShot((d.path / "after.png").string(), after));
    ASSERT_EQ(before.width, 640);
    // Compares the whole 640-wide screen, so a plane or colour not put back on closing shows up
    // here.
    EXPECT_TRUE(before.rgb == after.rgb);
}

}  // namespace
