/*
 * Turns the text of a headless script into lists of commands, one list for each part. parse takes
 * the text line by line, splits off the verb, and has the small helpers check names, numbers and
 * ranges before the command joins the last part. Verbs must match exactly, while modifier, lock
 * and button names match in any case. The first bad line ends the parse with a numbered message;
 * commands read before it stay in the output, so the result counts only when parse returns true.
 */
#include "platform/script.h"

#include <cctype>
#include <charconv>

#include "platform/bios.h"
#include "platform/display_keys.h"
#include "platform/mouse.h"

namespace platform::script {
namespace {

// The result is a view into the caller's text, empty when s is all blanks. The casts matter
// because isspace is undefined for negative char values.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    while (true) {
        // Trimming on each turn skips runs of blanks and lets trailing blanks end the loop instead
        // of adding an empty word.
        s = trim(s);
        if (s.empty()) break;
        std::size_t n = 0;
        while (n < s.size() && !std::isspace(static_cast<unsigned char>(s[n]))) ++n;
        out.push_back(s.substr(0, n));
        s.remove_prefix(n);
    }
    return out;
}

bool lower(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The whole word must be a number within lo to hi: 1.5 fails because from_chars stops at the
// point. On failure out keeps its old value.
bool number(std::string_view s, int& out, int lo, int hi) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || v < lo || v > hi) return false;
    out = v;
    return true;
}

bool modifiers(std::string_view s, int& mods) {
    mods = 0;
    std::size_t start = 0;
    // The test is <= so that the empty piece after a trailing separator is still looked at:
    // "Shift-" has size 6, start reaches 6, and the empty name is refused.
    while (start <= s.size()) {
        std::size_t end = s.find_first_of("-,+", start);
        if (end == std::string_view::npos) end = s.size();
        const std::string_view m = s.substr(start, end - start);
        if (lower(m, "shift"))
            mods |= display::kModShift;
        else if (lower(m, "ctrl"))
            mods |= display::kModCtrl;
        else if (lower(m, "alt"))
            mods |= display::kModAlt;
        else
            return false;
        start = end + 1;
    }
    return mods != 0;
}

bool button(std::string_view s, int& out, bool allowMiddle) {
    if (lower(s, "left")) out = mouse::kPrimary;
    else if (lower(s, "right")) out = mouse::kSecondary;
    else if (allowMiddle && lower(s, "middle")) out = mouse::kMiddle;
    else return false;
    return true;
}

}  // namespace

bool parse(std::string_view text, Script& out, std::string& error) {
    // A script without --- still has one part, and a --- on the last line leaves an empty part at
    // the end.
    out.parts.assign(1, {});
    int lineNo = 0;
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        std::string_view raw = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        ++lineNo;
        // The carriage return must leave raw as well as line, because the text verb copies from
        // raw.
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        std::string_view line = trim(raw);
        // A # counts as a comment just at the start of a line, so "text #1" still types it.
        if (line.empty() || line.front() == '#') continue;
        if (line == "---") {
            out.parts.emplace_back();
            continue;
        }
        // Returning false from here lets a caller set the message and leave parse in one
        // statement.
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            return false;
        };
        const std::size_t sp = line.find_first_of(" \t");
        const std::string_view verb = line.substr(0, sp);
        const std::string_view rest = sp == std::string_view::npos ? std::string_view{} : line.substr(sp + 1);
        const auto args = words(rest);
        Command c;
        c.line = lineNo;
        if (verb == "key") {
            if (args.size() != 1) return fail("key takes one key name");
            c.kind = Command::Kind::Key;
            c.key = display::keyWordForName(args[0]);
            if (c.key == 0)
                return fail("unknown key " + std::string(args[0]) +
                            " (key names are like A, a, Enter, Esc, F1, Ctrl-F9, Alt-X, Shift-Tab)");
        } else if (verb == "text") {
            // The text runs to the end of the line after one separating blank.
            c.kind = Command::Kind::Text;
            // Taking the text from raw keeps extra leading and trailing blanks, which line has
            // lost. Only blanks can precede the verb, so find hits the verb itself. A verb
            // followed by nothing but blanks has no sp and types nothing.
            std::string_view t = sp == std::string_view::npos ? std::string_view{} : raw.substr(raw.find(verb) + verb.size() + 1);
            for (char ch : t)
                if (display::keyWordForChar(ch) == 0)
                    return fail(std::string("no key types the character '") + ch + "'");
            c.text = std::string(t);
        } else if (verb == "hold" || verb == "release") {
            c.kind = verb == "hold" ? Command::Kind::Hold : Command::Kind::Release;
            if (args.size() != 1 || !modifiers(args[0], c.mods)) return fail("expected Shift, Ctrl or Alt");
        } else if (verb == "lock") {
            c.kind = Command::Kind::Lock;
            if (args.size() != 2) return fail("lock takes a lock name and on or off");
            if (lower(args[0], "ScrollLock")) c.lockBit = bios::kScrollLock;
            else if (lower(args[0], "NumLock")) c.lockBit = bios::kNumLock;
            else if (lower(args[0], "CapsLock")) c.lockBit = bios::kCapsLock;
            else return fail("unknown lock " + std::string(args[0]));
            if (lower(args[1], "on")) c.on = true;
            else if (lower(args[1], "off")) c.on = false;
            else return fail("lock state is on or off");
        } else if (verb == "mouse") {
            c.kind = Command::Kind::Mouse;
            if (args.size() != 2 || !number(args[0], c.x1, 0, 639) || !number(args[1], c.y1, 0, 479))
                return fail("mouse takes X (0-639) and Y (0-479)");
        } else if (verb == "click") {
            c.kind = Command::Kind::Click;
            if (args.size() < 2 || args.size() > 3 || !number(args[0], c.x1, 0, 639) ||
                !number(args[1], c.y1, 0, 479))
                return fail("click takes X (0-639), Y (0-479) and a button");
            // Without a third word the button keeps the default from Command, which is 1.
            if (args.size() == 3 && !button(args[2], c.button, true)) return fail("button is left, right or middle");
        } else if (verb == "drag") {
            c.kind = Command::Kind::Drag;
            if (args.size() < 4 || args.size() > 5 || !number(args[0], c.x1, 0, 639) ||
                !number(args[1], c.y1, 0, 479) || !number(args[2], c.x2, 0, 639) || !number(args[3], c.y2, 0, 479))
                return fail("drag takes X1 Y1 X2 Y2 and a button");
            if (args.size() == 5 && !button(args[4], c.button, false)) return fail("button is left or right");
        } else if (verb == "wait") {
            c.kind = Command::Kind::Wait;
            if (args.size() != 1 || !number(args[0], c.count, 0, 1000000))
                return fail("wait takes a whole number of main-loop passes (0 to 1000000)");
        } else if (verb == "wheel") {
            c.kind = Command::Kind::Wheel;
            // Zero lies inside the range given to number, so it needs its own test.
            if (args.size() != 1 || !number(args[0], c.count, -100, 100) || c.count == 0)
                return fail("wheel takes a number of notches (1 to 100 away from you, -1 to -100 towards you)");
        } else if (verb == "shot") {
            c.kind = Command::Kind::Shot;
            if (rest.empty() || trim(rest).empty()) return fail("shot takes a file name");
            // The name comes from rest and not from args, so blanks inside a file name survive.
            c.text = std::string(trim(rest));
        } else {
            return fail("unknown command " + std::string(verb));
        }
        out.parts.back().push_back(std::move(c));
    }
    return true;
}

}  // namespace platform::script
