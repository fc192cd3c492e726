/*
 * Brings lump names to one eight-byte form and sorts them into map labels, other labels and map
 * data names. The tests on a LumpName compare upper-case letters and rely on NUL padding, so a
 * name must pass through normaliseName before it reaches them.
 */
#include "common/lump_name.h"

#include <algorithm>

namespace wad {

LumpName normaliseName(std::string_view raw) {
    // Starts as eight NUL bytes, so leaving the loop early needs no further padding.
    LumpName out{};
    for (std::size_t i = 0; i < raw.size() && i < 8; ++i) {
        auto c = static_cast<unsigned char>(raw[i]);
        if (c == 0 || c == ' ') break;
        // The range runs past 'z', so '{' (123) becomes '[' (91).
        if (c >= 97 && c <= 127) c = static_cast<unsigned char>(c - 32);
        out[i] = static_cast<char>(c);
    }
    return out;
}

LumpName normaliseName(std::span<const std::byte, 8> raw) {
    return normaliseName(std::string_view(reinterpret_cast<const char*>(raw.data()), 8));
}

bool namesEqual(std::string_view a, std::string_view b) { return normaliseName(a) == normaliseName(b); }

static std::size_t nameLength(const LumpName& n) {
    // A full eight-character name has no NUL; find then returns end() and the length is 8.
    return static_cast<std::size_t>(std::find(n.begin(), n.end(), '\0') - n.begin());
}

std::string nameText(const LumpName& name) { return std::string(name.data(), nameLength(name)); }

std::string nameColumn(const LumpName& name) {
    std::string s(name.data(), 8);
    for (char& c : s)
        if (c == '\0') c = ' ';
    return s;
}

bool isMapLabel(const LumpName& n) {
    std::size_t len = nameLength(n);
    if (len == 4 && n[0] == 'E' && n[2] == 'M') return true;
    return len == 5 && n[0] == 'M' && n[1] == 'A' && n[2] == 'P';
}

bool isLabel(const LumpName& n) {
    if (isMapLabel(n)) return true;
    std::string s = nameText(n);
    if (s == "S_START" || s == "S_END" || s == "P_START" || s == "P_END" || s == "F_START" || s == "F_END")
        return true;
    if (s.size() >= 2 && (s[0] == 'P' || s[0] == 'F')) {
        // Skips the letter and whatever character follows it: P1_START leaves "_START".
        std::string_view rest = std::string_view(s).substr(2);
        return rest == "_START" || rest == "_END";
    }
    return false;
}

bool isMapDataName(const LumpName& n) {
    static constexpr std::string_view names[] = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
                                                 "SSECTORS", "NODES",    "SECTORS",  "BLOCKMAP", "REJECT"};
    std::string s = nameText(n);
    return std::find(std::begin(names), std::end(names), s) != std::end(names);
}

static bool isDigit(char c) { return c >= '0' && c <= '9'; }

int mapNumberOf(const LumpName& n) {
    if (!isMapLabel(n)) return 0;
    if (n[0] == 'E') {
        if (!isDigit(n[1]) || !isDigit(n[3])) return 0;
        // E2M1 gives (2 - 1) * 9 + 1 = 10. An episode digit of 0 is not refused: E0M1 gives -8.
        return (n[1] - '0' - 1) * 9 + (n[3] - '0');
    }
    if (!isDigit(n[3]) || !isDigit(n[4])) return 0;
    return (n[3] - '0') * 10 + (n[4] - '0');
}

}  // namespace wad
