// Keystrokes as a PC keyboard sends them: a word of character (low byte) and
// scan code (high byte) for each key and Shift/Ctrl/Alt combination.
#pragma once
#include <cstdint>
#include <string_view>

namespace platform::display {

enum Modifier : int { kModShift = 1, kModCtrl = 2, kModAlt = 4 };

// The word a key (by its PC scan code, 1..88) sends with the modifiers held;
// 0 when the combination sends nothing. Caps Lock turns letters around.
std::uint16_t keyWord(int scan, int mods, bool capsLock = false);
// The key word for a name of the script language ("A", "a", "Enter",
// "Ctrl-F9", "Shift-Tab", "Alt-X", ...); 0 when the name is unknown.
std::uint16_t keyWordForName(std::string_view name);
// The key word for a typed character (as `text` types it); 0 when no key
// of the keyboard types it.
std::uint16_t keyWordForChar(char c);

}  // namespace platform::display
