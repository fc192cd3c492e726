// The headless script: input for a run without a window, one command a line.
//
//   key NAME            one keystroke (A, a, Enter, Ctrl-F9, Shift-Tab, Alt-X, ...)
//   text STRING         each character typed as a key
//   hold MODS / release MODS   Shift, Ctrl, Alt (several joined by '-' or ',')
//   lock ScrollLock|NumLock|CapsLock on|off
//   mouse X Y           move the pointer to a screen pixel
//   click X Y [left|right|middle]
//   drag X1 Y1 X2 Y2 [left|right]
//   wait N              N passes with no input
//   wheel N             the mouse wheel turned N notches (+ away from the user)
//   shot FILE           the presented screen as a PNG file
//   ---                 ends the part for one editor run
// '#' starts a comment.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::script {

struct Command {
    enum class Kind { Key, Text, Hold, Release, Lock, Mouse, Click, Drag, Wait, Shot, Wheel };
    Kind kind = Kind::Wait;
    std::uint16_t key = 0;  // Key
    std::string text;       // Text, Shot
    int mods = 0;           // Hold, Release (display::Modifier bits)
    int lockBit = 0;        // Lock: a bios flag bit
    bool on = false;        // Lock
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int button = 1;         // Click, Drag: mouse button bit
    int count = 0;          // Wait; Wheel: notches
    int line = 0;           // line in the file, for messages
};

struct Script {
    std::vector<std::vector<Command>> parts;  // at least one part
};

// Parses a whole script; on a bad line returns false with "line N: ..." in error.
bool parse(std::string_view text, Script& out, std::string& error);

}  // namespace platform::script
