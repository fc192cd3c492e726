// The editor's keys by name. A key is a key code (the typed character,
// upper-cased, or a control code; 0 for an extended key; 1 for a menu-only
// command) and a scan code (the extended key, or the menu-only command). The
// numbers are written here and nowhere else.
#pragma once
#include <cstdint>

namespace keys {

// Key codes.
enum Code : std::uint8_t {
    MenuCommand = 1,
    CtrlC = 3,
    CtrlE = 5,
    CtrlF = 6,
    CtrlG = 7,
    Backspace = 8,
    Tab = 9,
    CtrlEnter = 10,
    CtrlL = 12,
    Enter = 13,
    CtrlO = 15,
    CtrlP = 16,
    CtrlS = 19,
    CtrlV = 22,
    CtrlY = 25,
    CtrlZ = 26,
    Escape = 27,
    Space = 32,
    Plus = 43,
    Comma = 44,
    Minus = 45,
    Period = 46,
    Less = 60,
    Greater = 62,
    Question = 63,
    LetterR = 82,
    LetterX = 88,
    LetterZ = 90,
    CtrlBackspace = 127,
};

// Scan codes of extended keys (key code 0).
enum Scan : std::uint8_t {
    ShiftTab = 15,
    AltT = 20,
    AltA = 30,
    AltS = 31,
    AltD = 32,
    AltL = 38,
    AltX = 45,
    F1 = 59,
    F2 = 60,
    F3 = 61,
    F4 = 62,
    F5 = 63,
    F7 = 65,
    F8 = 66,
    F9 = 67,
    F10 = 68,
    Home = 71,
    Up = 72,
    PgUp = 73,
    Left = 75,
    Right = 77,
    End = 79,
    Down = 80,
    PgDn = 81,
    Insert = 82,
    Delete = 83,
    ShiftF3 = 86,
    ShiftF8 = 91,
    CtrlF2 = 95,
    CtrlF3 = 96,
    CtrlF4 = 97,
    CtrlF5 = 98,
    CtrlF8 = 101,
    CtrlF9 = 102,
    AltF3 = 106,
    AltF8 = 111,
    AltF9 = 112,
    AltEquals = 131,
    // Raised by Num Lock when it opens the calculator.
    NumLock = 255,
};

// The keyboard buffer's word of an extended key: the scan code high.
constexpr std::uint16_t biosWord(Scan s) { return static_cast<std::uint16_t>(s << 8); }

// One key as the dispatcher sees it.
struct Stroke {
    std::uint8_t code = 0;
    std::uint8_t scan = 0;
    constexpr Stroke() = default;
    constexpr Stroke(Code c) : code(c) {}
    constexpr Stroke(Scan s) : scan(s) {}
    constexpr Stroke(std::uint8_t c, std::uint8_t s) : code(c), scan(s) {}
    constexpr bool none() const { return code == 0 && scan == 0; }
    friend constexpr bool operator==(Stroke, Stroke) = default;
};

// Menu-only command n.
constexpr Stroke menuCommand(std::uint8_t n) { return Stroke(MenuCommand, n); }

}  // namespace keys
