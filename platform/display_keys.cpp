/*
 * Turns a key, given by scan code, by script name or as a typed character, into the 16-bit word a
 * PC keyboard would send. keyWord() makes the central choice: it looks in the character table
 * first, then in the named keys, and picks the word for the held modifiers. keyWordForName()
 * strips modifier prefixes, finds the scan code and hands both to keyWord(), while
 * keyWordForChar() reads the character table directly. The tables are constant, so the calls share
 * no changing state and need no order.
 */
#include "platform/display_keys.h"

#include <array>
#include <cctype>
#include <string>

namespace platform::display {
namespace {

// The words are stored whole because the scan half can change with the modifier: F1 sends 59
// alone, 84 with Shift, 94 with Ctrl and 104 with Alt.
struct KeyDef {
    const char* name;  // script name, nullptr for keys named by their character
    std::uint8_t scan;
    std::uint16_t normal, shifted, ctrl, alt;
};

// The mask keeps a negative char from spreading its sign bits into the scan half. Scan 30 with 'a'
// gives 0x1E61.
constexpr std::uint16_t w(int scan, int ch) { return static_cast<std::uint16_t>((scan << 8) | (ch & 0xFF)); }

// Keys that type characters on a US layout: scan, unshifted, shifted.
struct CharKey {
    std::uint8_t scan;
    char normal, shifted;
};
constexpr CharKey kCharKeys[] = {
    {2, '1', '!'},  {3, '2', '@'},  {4, '3', '#'},  {5, '4', '$'},  {6, '5', '%'},
    {7, '6', '^'},  {8, '7', '&'},  {9, '8', '*'},  {10, '9', '('}, {11, '0', ')'},
    {12, '-', '_'}, {13, '=', '+'}, {16, 'q', 'Q'}, {17, 'w', 'W'}, {18, 'e', 'E'},
    {19, 'r', 'R'}, {20, 't', 'T'}, {21, 'y', 'Y'}, {22, 'u', 'U'}, {23, 'i', 'I'},
    {24, 'o', 'O'}, {25, 'p', 'P'}, {26, '[', '{'}, {27, ']', '}'}, {30, 'a', 'A'},
    {31, 's', 'S'}, {32, 'd', 'D'}, {33, 'f', 'F'}, {34, 'g', 'G'}, {35, 'h', 'H'},
    {36, 'j', 'J'}, {37, 'k', 'K'}, {38, 'l', 'L'}, {39, ';', ':'}, {40, '\'', '"'},
    {41, '`', '~'}, {43, '\\', '|'}, {44, 'z', 'Z'}, {45, 'x', 'X'}, {46, 'c', 'C'},
    {47, 'v', 'V'}, {48, 'b', 'B'}, {49, 'n', 'N'}, {50, 'm', 'M'}, {51, ',', '<'},
    {52, '.', '>'}, {53, '/', '?'}, {57, ' ', ' '},
};

// Keys with names: normal, Shift, Ctrl and Alt words.
const KeyDef kNamedKeys[] = {
    {"Esc", 1, w(1, 27), w(1, 27), w(1, 27), w(1, 0)},
    {"Backspace", 14, w(14, 8), w(14, 8), w(14, 127), w(14, 0)},
    {"Tab", 15, w(15, 9), w(15, 0), w(148, 0), w(165, 0)},
    {"Enter", 28, w(28, 13), w(28, 13), w(28, 10), w(166, 0)},
    {"Space", 57, w(57, 32), w(57, 32), w(57, 32), w(57, 32)},
    {"F1", 59, w(59, 0), w(84, 0), w(94, 0), w(104, 0)},
    {"F2", 60, w(60, 0), w(85, 0), w(95, 0), w(105, 0)},
    {"F3", 61, w(61, 0), w(86, 0), w(96, 0), w(106, 0)},
    {"F4", 62, w(62, 0), w(87, 0), w(97, 0), w(107, 0)},
    {"F5", 63, w(63, 0), w(88, 0), w(98, 0), w(108, 0)},
    {"F6", 64, w(64, 0), w(89, 0), w(99, 0), w(109, 0)},
    {"F7", 65, w(65, 0), w(90, 0), w(100, 0), w(110, 0)},
    {"F8", 66, w(66, 0), w(91, 0), w(101, 0), w(111, 0)},
    {"F9", 67, w(67, 0), w(92, 0), w(102, 0), w(112, 0)},
    {"F10", 68, w(68, 0), w(93, 0), w(103, 0), w(113, 0)},
    {"F11", 87, w(133, 0), w(135, 0), w(137, 0), w(139, 0)},
    {"F12", 88, w(134, 0), w(136, 0), w(138, 0), w(140, 0)},
    {"Home", 71, w(71, 0), w(71, 0), w(119, 0), w(151, 0)},
    {"Up", 72, w(72, 0), w(72, 0), w(141, 0), w(152, 0)},
    {"PgUp", 73, w(73, 0), w(73, 0), w(132, 0), w(153, 0)},
    {"Left", 75, w(75, 0), w(75, 0), w(115, 0), w(155, 0)},
    {"Right", 77, w(77, 0), w(77, 0), w(116, 0), w(157, 0)},
    {"End", 79, w(79, 0), w(79, 0), w(117, 0), w(159, 0)},
    {"Down", 80, w(80, 0), w(80, 0), w(145, 0), w(160, 0)},
    {"PgDn", 81, w(81, 0), w(81, 0), w(118, 0), w(161, 0)},
    {"Insert", 82, w(82, 0), w(82, 0), w(146, 0), w(162, 0)},
    {"Delete", 83, w(83, 0), w(83, 0), w(147, 0), w(163, 0)},
};

const CharKey* charKeyByScan(int scan) {
    for (const CharKey& k : kCharKeys)
        if (k.scan == scan) return &k;
    return nullptr;
}

// Letters give 1 to 26, so Ctrl-C on scan 46 is 0x2E03. Keys outside the cases, such as the digit
// 5, give 0.
std::uint16_t ctrlWordForChar(const CharKey& k) {
    const char c = k.normal;
    if (c >= 'a' && c <= 'z') return w(k.scan, c - 'a' + 1);
    switch (c) {
        case '[': return w(k.scan, 27);
        case '\\': return w(k.scan, 28);
        case ']': return w(k.scan, 29);
        case '-': return w(k.scan, 31);
        // The character is 0 here, but scan code 3 makes the word 0x0300, which stays distinct
        // from the 0 that means no word.
        case '2': return w(k.scan, 0);
        case '6': return w(k.scan, 30);
        case ' ': return w(k.scan, 32);
        default: return 0;
    }
}

std::uint16_t altWordForChar(const CharKey& k) {
    if (k.scan >= 2 && k.scan <= 13) return w(k.scan + 118, 0);  // Alt-1 .. Alt-= are 120..131
    if (k.normal == ' ') return w(k.scan, 32);
    return w(k.scan, 0);
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // tolower() is undefined for negative values other than EOF, hence the casts to unsigned char.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

// Alt wins over Ctrl, and Ctrl over Shift, when several are held. Space stands in both tables; the
// character table answers for it, being searched first.
std::uint16_t keyWord(int scan, int mods, bool capsLock) {
    if (const CharKey* k = charKeyByScan(scan)) {
        if (mods & kModAlt) return altWordForChar(*k);
        if (mods & kModCtrl) return ctrlWordForChar(*k);
        bool shifted = (mods & kModShift) != 0;
        // Caps Lock inverts Shift for letters alone, so both together give the small letter, while
        // digits and punctuation ignore it.
        if (capsLock && std::isalpha(static_cast<unsigned char>(k->normal))) shifted = !shifted;
        return w(k->scan, shifted ? k->shifted : k->normal);
    }
    for (const KeyDef& k : kNamedKeys) {
        if (k.scan != scan) continue;
        if (mods & kModAlt) return k.alt;
        if (mods & kModCtrl) return k.ctrl;
        if (mods & kModShift) return k.shifted;
        return k.normal;
    }
    return 0;
}

std::uint16_t keyWordForChar(char c) {
    for (const CharKey& k : kCharKeys) {
        if (k.normal == c) return w(k.scan, c);
        if (k.shifted == c) return w(k.scan, c);
    }
    if (c == '\t') return w(15, 9);
    if (c == '\n' || c == '\r') return w(28, 13);
    return 0;
}

std::uint16_t keyWordForName(std::string_view name) {
    int mods = 0;
    for (;;) {
        // The size must exceed the prefix so that something is left to look up: "Ctrl--" loses
        // five characters and finds the minus key, giving 0x0C1F. Prefixes may come in any order,
        // and a repeated one changes nothing.
        if (name.size() > 6 && equalsIgnoreCase(name.substr(0, 6), "Shift-")) {
            mods |= kModShift;
            name.remove_prefix(6);
        } else if (name.size() > 5 && equalsIgnoreCase(name.substr(0, 5), "Ctrl-")) {
            mods |= kModCtrl;
            name.remove_prefix(5);
        } else if (name.size() > 4 && equalsIgnoreCase(name.substr(0, 4), "Alt-")) {
            mods |= kModAlt;
            name.remove_prefix(4);
        } else {
            break;
        }
    }
    if (name.empty()) return 0;
    for (const KeyDef& k : kNamedKeys)
        if (equalsIgnoreCase(name, k.name)) return keyWord(k.scan, mods);
    if (equalsIgnoreCase(name, "Escape")) return keyWord(1, mods);
    if (equalsIgnoreCase(name, "Del")) return keyWord(83, mods);
    if (equalsIgnoreCase(name, "Ins")) return keyWord(82, mods);
    if (name.size() == 1) {
        const char c = name[0];
        for (const CharKey& k : kCharKeys) {
            if (k.normal != c && k.shifted != c) continue;
            // Ctrl and Alt words depend on the key and not on the letter's case, so "Alt-x" and
            // "Alt-X" both give 0x2D00.
            if (mods & (kModCtrl | kModAlt)) return keyWord(k.scan, mods);
            // A character from the shifted column implies Shift, so "A", "Shift-a" and "Shift-A"
            // give the same 0x1E41.
            const bool shifted = k.normal != c || (mods & kModShift);
            return keyWord(k.scan, shifted ? kModShift : 0);
        }
    }
    return 0;
}

}  // namespace platform::display
