/*
 * Feeds damaged PWADs to fuzz::exerciseAll and expects an empty string back each time. A seed is
 * built in memory, record by record or from a map of Freedoom's; run checks it unchanged, then one
 * mutated copy per iteration, all written over the same temporary file. A single Rng runs through
 * all the iterations, so a failing one is reproduced by starting again from the same seed value at
 * iteration 0.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "common/wad_testing.h"
#include "tests/fuzz/wad_fuzz_exercise.h"

using wad::WadWriter;
using namespace wad::testing;

namespace {

// xorshift64*: the same sequence on every run.
struct Rng {
    // Must start nonzero: a zero state survives the shifts and xors unchanged, and next() would
    // then return 0 for good.
    std::uint64_t s;
    std::uint64_t next() {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        return s * 2685821657736338717ULL;
    }
    std::size_t below(std::size_t n) { return n ? static_cast<std::size_t>(next() % n) : 0; }
};

void put16(std::vector<std::byte>& b, int v) { wad::putI16(b, static_cast<std::int16_t>(v)); }
void putName(std::vector<std::byte>& b, std::string_view n) {
    std::string s(n);
    s.resize(8, '\0');
    for (char c : s) b.push_back(static_cast<std::byte>(c));
}

// A small but complete PWAD: a square room as MAP01, patch names, a
// texture, a palette, a demo and a sprite range.
std::vector<std::byte> seedPwad() {
    std::vector<std::byte> things, lines, sides, verts, sectors, pnames, tex;
    for (int v : {32, 32, 90, 1, 7}) put16(things, v);
    // Corners in clockwise order, because a LineDef's first side is on its right: the first wall
    // runs north from (0, 0) to (0, 128) with the room to its east.
    const int xy[4][2] = {{0, 0}, {0, 128}, {128, 128}, {128, 0}};
    for (auto& p : xy) {
        put16(verts, p[0]);
        put16(verts, p[1]);
    }
    for (int i = 0; i < 4; ++i) {
        // Start and end vertex, flags, type, tag, first and second side. For i = 3 this is 3, 0,
        // 1, 0, 0, 3, -1: the modulus closes the square at vertex 0, and -1 means no second side.
        for (int v : {i, (i + 1) % 4, 1, 0, 0, i, -1}) put16(lines, v);
        put16(sides, 0);
        put16(sides, 0);
        putName(sides, "-");
        putName(sides, "-");
        putName(sides, "STARTAN3");
        put16(sides, 0);
    }
    put16(sectors, 0);
    put16(sectors, 128);
    putName(sectors, "FLOOR4_8");
    putName(sectors, "CEIL3_5");
    for (int v : {160, 0, 0}) put16(sectors, v);
    wad::putI32(pnames, 2);
    putName(pnames, "WALL00_1");
    putName(pnames, "DOOR2_4");
    wad::putI32(tex, 1);
    // Offset of the single texture from the start of the lump: 4 bytes of count plus the 4 bytes
    // of this offset.
    wad::putI32(tex, 8);
    putName(tex, "STARTAN3");
    wad::putI32(tex, 0);
    put16(tex, 64);
    put16(tex, 128);
    wad::putI32(tex, 0);
    put16(tex, 2);
    for (int p = 0; p < 2; ++p)
        for (int v : {p * 32, 0, p, 1, 0}) put16(tex, v);

    WadWriter w;
    w.addLabel("MAP01");
    w.add("THINGS", things);
    w.add("LINEDEFS", lines);
    w.add("SIDEDEFS", sides);
    w.add("VERTEXES", verts);
    w.add("SEGS", {});
    w.add("SSECTORS", {});
    w.add("NODES", {});
    w.add("SECTORS", sectors);
    w.add("REJECT", {});
    w.add("BLOCKMAP", {});
    w.add("PNAMES", pnames);
    w.add("TEXTURE1", tex);
    w.add("PLAYPAL", std::vector<std::byte>(48, std::byte{3}));
    w.add("DEMO2", std::vector<std::byte>{std::byte{109}, std::byte{2}});
    w.addLabel("S_START");
    w.add("TROOA1", bytesOf("sprite"));
    w.addLabel("S_END");
    w.add("WALL00_1", bytesOf("patch"));
    return w.bytes();
}

// DOOR2_4 is listed in seedPwad's PNAMES too, so the two files overlap in patch names, while the
// demos differ: DEMO1 here, DEMO2 there.
std::string fuzzIwad() {
    WadWriter w("IWAD");
    w.add("DEMO1", std::vector<std::byte>{std::byte{109}});
    std::vector<std::byte> pnames;
    wad::putI32(pnames, 1);
    putName(pnames, "DOOR2_4");
    w.add("PNAMES", pnames);
    return writeWad("FUZZ_IWAD.WAD", w);
}

// Mostly edges of 8-, 16- and 32-bit fields. 0x8000 stored in 16 bits reads back as -32768, and
// adding a 16-byte directory entry to 0x7FFFFFF0 overflows a signed 32-bit sum.
const std::int32_t kInteresting[] = {0, 1, -1, 2, 8, 12, 16, 0x7F, 0x80, 0xFF, 0x7FFF, 0x8000, 0xFFFF,
                                     0x10000, 0x7FFFFFFF, INT32_MIN, 0x7FFFFFF0};

// Writes little-endian and stops at the end of the buffer: a 4-byte write at the last byte changes
// that byte alone.
void putAt(std::vector<std::byte>& b, std::size_t at, std::int32_t v, int width) {
    for (int k = 0; k < width && at + static_cast<std::size_t>(k) < b.size(); ++k)
        b[at + static_cast<std::size_t>(k)] = static_cast<std::byte>((static_cast<std::uint32_t>(v) >> (8 * k)) & 0xFF);
}

// One to four changes of the kinds that break readers: header and directory
// fields, lump counts and record fields set to edge values, flipped bits,
// cut or lengthened files, directory entries copied over one another.
std::vector<std::byte> mutate(const std::vector<std::byte>& seed, Rng& rng) {
    std::vector<std::byte> b = seed;
    // Read once, before the changes, so that later ones still aim at the seed's real directory
    // after the header field has been overwritten.
    const std::int32_t dirOffset = b.size() >= 12 ? wad::getI32(b, 8) : 0;
    const std::size_t entries = b.size() > static_cast<std::size_t>(dirOffset) ? (b.size() - static_cast<std::size_t>(dirOffset)) / 16 : 0;
    int changes = 1 + static_cast<int>(rng.below(4));
    // A cut can leave no bytes at all; the loop ends then, since below(0) gives 0 and b[0] would
    // not exist.
    for (int c = 0; c < changes && !b.empty(); ++c) {
        std::int32_t value = kInteresting[rng.below(std::size(kInteresting))];
        // One time in four the value lands within 2 of the current size, where off-by-one bounds
        // checks show: a 1000-byte file gives 998 to 1002.
        if (rng.below(4) == 0) value = static_cast<std::int32_t>(b.size()) + static_cast<std::int32_t>(rng.below(5)) - 2;
        switch (rng.below(8)) {
            case 0:  // header count or directory offset
                putAt(b, 4 + 4 * rng.below(2), value, 4);
                break;
            case 1:  // a directory entry's offset or size
                // Hits bytes 0 to 3 or 4 to 7 of a 16-byte entry; the name in bytes 8 to 15 stays.
                if (entries) putAt(b, static_cast<std::size_t>(dirOffset) + 16 * rng.below(entries) + 4 * rng.below(2), value, 4);
                break;
            case 2:  // a 16- or 32-bit field inside the lump data
                putAt(b, 12 + rng.below(b.size() > 12 ? static_cast<std::size_t>(dirOffset) - 12 + 1 : 1), value,
                      rng.below(2) ? 2 : 4);
                break;
            case 3:
                b[rng.below(b.size())] ^= static_cast<std::byte>(1u << rng.below(8));
                break;
            case 4:
                b.resize(rng.below(b.size()));
                break;
            case 5:
                for (std::size_t k = 0, n = 1 + rng.below(40); k < n; ++k) b.push_back(static_cast<std::byte>(rng.next()));
                break;
            case 6:  // one directory entry over another
                if (entries > 1) {
                    std::size_t from = static_cast<std::size_t>(dirOffset) + 16 * rng.below(entries);
                    std::size_t to = static_cast<std::size_t>(dirOffset) + 16 * rng.below(entries);
                    for (int k = 0; k < 16; ++k) b[to + static_cast<std::size_t>(k)] = b[from + static_cast<std::size_t>(k)];
                }
                break;
            default:
                b[rng.below(b.size())] = static_cast<std::byte>(value);
                break;
        }
    }
    return b;
}

// A map of Freedoom's with its lumps, as a PWAD, when Freedoom is here.
std::vector<std::byte> freedoomSeed() {
    const char* path = "/usr/share/games/doom/freedoom2.wad";
    wad::WadFile f;
    if (!std::filesystem::exists(path) || f.open(path) != wad::OpenError::None) return {};
    WadWriter w;
    int label = f.find("MAP02");
    std::vector<std::byte> data;
    // The label and the ten lumps after it, eleven entries in all; a negative label copies none.
    for (int i = label; i >= 0 && i <= label + 10 && i < f.entryCount(); ++i) {
        if (!f.readLump(i, data)) return {};
        w.add(wad::nameText(f.entry(i).name), data);
    }
    return w.bytes();
}

// Returns void because ASSERT_EQ leaves the function with a plain return at the first failure.
void run(const std::vector<std::byte>& seed, std::uint64_t seedValue, int iterations) {
    const std::string iwad = fuzzIwad();
    const std::string path = tempPath("FUZZ_CASE.WAD");
    writeBytes(path, seed);
    ASSERT_EQ(fuzz::exerciseAll(iwad, path), "") << "the unmutated seed";
    Rng rng{seedValue};
    for (int it = 0; it < iterations; ++it) {
        // Mutates the seed again, not the last case, so damage does not pile up over the
        // iterations.
        writeBytes(path, mutate(seed, rng));
        std::string broken = fuzz::exerciseAll(iwad, path);
        ASSERT_EQ(broken, "") << "iteration " << it << " of seed " << seedValue;
    }
}

}  // namespace

TEST(WadFuzz, MutatedSmallPwads) { run(seedPwad(), 0x5EED1234ABCDULL, 1000); }

TEST(WadFuzz, MutatedFreedoomMap) {
    std::vector<std::byte> seed = freedoomSeed();
    if (seed.empty()) GTEST_SKIP() << "no Freedoom";
    run(seed, 0xF00D5EEDULL, 150);
}
