// Lump names: eight bytes, upper case, padded with NUL bytes. Every name the
// suite compares or writes goes through normaliseName first.
#pragma once
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace wad {

using LumpName = std::array<char, 8>;

// At most 8 characters are taken; the name ends at the first NUL or space;
// characters 97..127 lose 32 (a..z become A..Z); the rest is NUL.
LumpName normaliseName(std::string_view raw);
// The 8 raw bytes of a directory entry.
LumpName normaliseName(std::span<const std::byte, 8> raw);
inline LumpName normaliseName(const LumpName& raw) { return normaliseName(std::string_view(raw.data(), 8)); }

// Compares the normalised forms.
bool namesEqual(std::string_view a, std::string_view b);

// The name as text, up to its first NUL (at most 8 characters).
std::string nameText(const LumpName& name);
// The name as 8 characters with NUL bytes shown as spaces (directory listing).
std::string nameColumn(const LumpName& name);

// E?M? or MAP?? (any characters in the ? places, nothing after them).
bool isMapLabel(const LumpName& name);
// Map labels, P?_START, P?_END, F?_START, F?_END, S_START, S_END, P_START,
// P_END, F_START, F_END.
bool isLabel(const LumpName& name);
// THINGS, LINEDEFS, SIDEDEFS, VERTEXES, SEGS, SSECTORS, NODES, SECTORS,
// BLOCKMAP, REJECT.
bool isMapDataName(const LumpName& name);

// The map number of a map label: ExMy gives (x - 1) * 9 + y, MAPxy the number
// xy. 0 when the name is not a map label with digits in its number places.
// The result may fall outside 1..32 (E4M6, MAP33); callers decide.
int mapNumberOf(const LumpName& name);

// The data lumps of a map in the order the editor writes them.
inline constexpr std::array<std::string_view, 10> kMapDataLumps = {
    "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
    "SSECTORS", "NODES", "SECTORS", "REJECT", "BLOCKMAP"};

}  // namespace wad
