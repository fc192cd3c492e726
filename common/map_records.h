// The five map records (THINGS, LINEDEFS, SIDEDEFS, VERTEXES, SECTORS), laid
// out exactly as the map lumps hold them, and their little-endian encoding.
// Every program of the suite that reads or writes map lumps uses these: the
// editor's store, KORVEX (which copies whole lumps into arrays of them) and
// the tools.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "common/lump_name.h"

namespace map_records {

// A texture or flat name in a record: 8 bytes, NUL-padded.
using LumpName8 = wad::LumpName;

// The members stand in the order of the lump's bytes here and in the records below; reordering
// them breaks code that copies whole lumps into arrays, even where the size stays the same.
struct Thing {
    std::int16_t x = 0, y = 0, angle = 0, type = 0, flags = 0;
};
struct LineDef {
    std::int16_t start = 0, end = 0, flags = 0, action = 0, tag = 0;
    // -1 is the map format's mark for no sidedef; a default of 0 would refer to the first sidedef
    // instead.
    std::int16_t side1 = -1, side2 = -1;
};
struct SideDef {
    std::int16_t xOffset = 0, yOffset = 0;
    // The order is upper, lower, middle. Swapping two of these names would pass the size and
    // offset checks below, since all three are eight bytes long.
    LumpName8 upper{}, lower{}, middle{};
    std::int16_t sector = 0;
};
struct Vertex {
    std::int16_t x = 0, y = 0;
};
struct Sector {
    std::int16_t floor = 0, ceiling = 0;
    LumpName8 floorFlat{}, ceilingFlat{};
    std::int16_t light = 0, type = 0, tag = 0;
};

// On-disk record sizes.
inline constexpr std::size_t kThingBytes = 10;
// Seven 16-bit words.
inline constexpr std::size_t kLineDefBytes = 14;
// Two offsets, three names and the sector: 4 + 24 + 2 = 30.
inline constexpr std::size_t kSideDefBytes = 30;
inline constexpr std::size_t kVertexBytes = 4;
// Two heights, two names and three words: 4 + 16 + 6 = 26.
inline constexpr std::size_t kSectorBytes = 26;

// The records have no padding: an array of them is the lump's bytes on a
// little-endian machine.
static_assert(sizeof(Thing) == kThingBytes && sizeof(LineDef) == kLineDefBytes && sizeof(SideDef) == kSideDefBytes &&
              sizeof(Vertex) == kVertexBytes && sizeof(Sector) == kSectorBytes);
// Pins the fields behind the names as well as the total size: sector follows 4 + 3 * 8 bytes,
// light follows 4 + 2 * 8, and side2 is the seventh word.
static_assert(offsetof(SideDef, sector) == 28 && offsetof(Sector, light) == 20 && offsetof(LineDef, side2) == 12);

namespace le {
// Joins the bytes as unsigned values and converts to signed only at the end, so FF FF gives 65535
// and then -1. Reading byte by byte works at any alignment and on any byte order.
inline std::int16_t get16(const std::byte* p) {
    return static_cast<std::int16_t>(std::to_integer<unsigned>(p[0]) |
                                     (std::to_integer<unsigned>(p[1]) << 8));
}
inline void put16(std::byte* p, std::int16_t v) {
    // Going through the unsigned type makes the shift below bring in zeros for negative values: -2
    // is 0xFFFE and is stored as FE FF.
    auto u = static_cast<std::uint16_t>(v);
    p[0] = static_cast<std::byte>(u & 0xFF);
    p[1] = static_cast<std::byte>(u >> 8);
}
// Each byte is widened to 32 unsigned bits before its shift; as a plain int, a top byte of 0x80 or
// more would be shifted into the sign bit.
inline std::uint32_t get32(const std::byte* p) {
    return std::to_integer<std::uint32_t>(p[0]) | (std::to_integer<std::uint32_t>(p[1]) << 8) |
           (std::to_integer<std::uint32_t>(p[2]) << 16) | (std::to_integer<std::uint32_t>(p[3]) << 24);
}
inline void put32(std::byte* p, std::uint32_t v) {
    // The lowest byte goes first: 0x12345678 is stored as 78 56 34 12.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::byte>((v >> (8 * i)) & 0xFF);
}
// Names are copied as they lie, without upper-casing or clearing bytes behind a NUL, so decoding
// and encoding a record gives back the same bytes.
inline void getName(const std::byte* p, LumpName8& n) { std::memcpy(n.data(), p, 8); }
inline void putName(std::byte* p, const LumpName8& n) { std::memcpy(p, n.data(), 8); }
}  // namespace le

// The decode and encode overloads take no length: the caller must provide the full on-disk size of
// the record at p, here kThingBytes. Each pair has to use the same offsets, so a change to one
// side needs the same change in the other.
inline void decode(const std::byte* p, Thing& t) {
    t.x = le::get16(p); t.y = le::get16(p + 2); t.angle = le::get16(p + 4);
    t.type = le::get16(p + 6); t.flags = le::get16(p + 8);
}
inline void encode(std::byte* p, const Thing& t) {
    le::put16(p, t.x); le::put16(p + 2, t.y); le::put16(p + 4, t.angle);
    le::put16(p + 6, t.type); le::put16(p + 8, t.flags);
}
inline void decode(const std::byte* p, LineDef& l) {
    l.start = le::get16(p); l.end = le::get16(p + 2); l.flags = le::get16(p + 4);
    l.action = le::get16(p + 6); l.tag = le::get16(p + 8);
    l.side1 = le::get16(p + 10); l.side2 = le::get16(p + 12);
}
inline void encode(std::byte* p, const LineDef& l) {
    le::put16(p, l.start); le::put16(p + 2, l.end); le::put16(p + 4, l.flags);
    le::put16(p + 6, l.action); le::put16(p + 8, l.tag);
    le::put16(p + 10, l.side1); le::put16(p + 12, l.side2);
}
inline void decode(const std::byte* p, SideDef& s) {
    // The two words fill bytes 0 to 3, so the names start at 4, 12 and 20 and the sector number at
    // 28.
    s.xOffset = le::get16(p); s.yOffset = le::get16(p + 2);
    le::getName(p + 4, s.upper); le::getName(p + 12, s.lower); le::getName(p + 20, s.middle);
    s.sector = le::get16(p + 28);
}
inline void encode(std::byte* p, const SideDef& s) {
    le::put16(p, s.xOffset); le::put16(p + 2, s.yOffset);
    le::putName(p + 4, s.upper); le::putName(p + 12, s.lower); le::putName(p + 20, s.middle);
    le::put16(p + 28, s.sector);
}
inline void decode(const std::byte* p, Vertex& v) { v.x = le::get16(p); v.y = le::get16(p + 2); }
inline void encode(std::byte* p, const Vertex& v) { le::put16(p, v.x); le::put16(p + 2, v.y); }
inline void decode(const std::byte* p, Sector& s) {
    s.floor = le::get16(p); s.ceiling = le::get16(p + 2);
    le::getName(p + 4, s.floorFlat); le::getName(p + 12, s.ceilingFlat);
    s.light = le::get16(p + 20); s.type = le::get16(p + 22); s.tag = le::get16(p + 24);
}
inline void encode(std::byte* p, const Sector& s) {
    le::put16(p, s.floor); le::put16(p + 2, s.ceiling);
    le::putName(p + 4, s.floorFlat); le::putName(p + 12, s.ceilingFlat);
    le::put16(p + 20, s.light); le::put16(p + 22, s.type); le::put16(p + 24, s.tag);
}

// A texture or flat name from text: at most 8 characters, NUL-padded.
inline LumpName8 name8(const char* text) {
    // Zeroed first, so a shorter text needs no padding step.
    LumpName8 n{};
    // The bound is tested before the character, so nothing past the eighth is read and a longer
    // text is cut. Unlike wad::normaliseName this keeps lower case and spaces.
    for (std::size_t i = 0; i < 8 && text[i] != '\0'; ++i) n[i] = text[i];
    return n;
}

inline bool operator==(const Thing& a, const Thing& b) {
    return a.x == b.x && a.y == b.y && a.angle == b.angle && a.type == b.type && a.flags == b.flags;
}
inline bool operator==(const LineDef& a, const LineDef& b) {
    return a.start == b.start && a.end == b.end && a.flags == b.flags && a.action == b.action &&
           a.tag == b.tag && a.side1 == b.side1 && a.side2 == b.side2;
}
// Names are compared over all eight bytes here and for sectors, so two that read alike but differ
// behind the first NUL count as unequal.
inline bool operator==(const SideDef& a, const SideDef& b) {
    return a.xOffset == b.xOffset && a.yOffset == b.yOffset && a.upper == b.upper &&
           a.lower == b.lower && a.middle == b.middle && a.sector == b.sector;
}
inline bool operator==(const Vertex& a, const Vertex& b) { return a.x == b.x && a.y == b.y; }
inline bool operator==(const Sector& a, const Sector& b) {
    return a.floor == b.floor && a.ceiling == b.ceiling && a.floorFlat == b.floorFlat &&
           a.ceilingFlat == b.ceilingFlat && a.light == b.light && a.type == b.type && a.tag == b.tag;
}

}  // namespace map_records
