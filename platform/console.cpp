/*
 * Writes code page 437 text to stdout and stderr as UTF-8 while counting each stream's cursor
 * column, and turns keystrokes into BIOS key words. readKeyWord drains the BIOS ring first, then
 * reads a terminal in raw mode or, failing that, plain bytes from stdin. Terminal bytes are
 * gathered into a sequence that decodeTerminalKey maps to a scan code. readKey splits an extended
 * key over two calls and keeps the second half in gPendingScan between them.
 */
#include "platform/console.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "platform/bios.h"

namespace platform::console {
namespace {

// Unicode values of bytes 128 to 255, indexed by the byte minus 128. The order is that of the code
// page, so entries cannot be moved.
constexpr char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,};

struct StreamState {
    int column = 1;
};
// Indexed by the Stream value: Out is 0, Err is 1.
StreamState gState[2];
// -1 when nothing is pending. readKey hands it out before looking at any source, and flushKeys
// drops it.
int gPendingScan = -1;  // second half of an extended key

std::FILE* fileOf(Stream s) { return s == Err ? stderr : stdout; }

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Three bytes are the longest form needed, as the table holds 16-bit values: 0x2500
        // becomes E2 94 80.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Expects the code page 437 text, not its UTF-8 form, because each ordinary byte counts as one
// column.
void track(StreamState& st, std::string_view text) {
    for (char ch : text) {
        switch (ch) {
            case '\n':
            case '\r': st.column = 1; break;
            case '\b':
                if (st.column > 1) --st.column;
                break;
            // Tab stops are at columns 1, 9, 17 and so on: from column 2, (1 / 8 + 1) * 8 + 1
            // gives 9.
            case '\t': st.column = ((st.column - 1) / 8 + 1) * 8 + 1; break;
            case '\a': break;
            default: ++st.column; break;
        }
    }
}

void rawWrite(Stream s, std::string_view bytes) {
    std::FILE* f = fileOf(s);
    if (s == Err) std::fflush(stdout);  // keep the two streams in order on one screen
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    if (s == Err) std::fflush(f);
}

// PC scan codes of the printable ASCII characters on a US keyboard.
unsigned char scanOfChar(unsigned char c) {
    // Each string lists neighbouring keys in scan code order, starting at the code in firsts. 'd'
    // is third in the row that starts at 30, so it gets 32, and 'D' gets the same from the shifted
    // row.
    static const char* rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
    static const unsigned char firsts[] = {2, 16, 30, 43};
    static const char* shifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?"};
    for (int r = 0; r < 4; ++r) {
        const char* a = std::strchr(rows[r], c);
        // strchr also matches the terminating zero, so without the test of c a NUL would get the
        // code just past the row.
        if (a && c) return static_cast<unsigned char>(firsts[r] + (a - rows[r]));
        const char* b = std::strchr(shifted[r], c);
        if (b && c) return static_cast<unsigned char>(firsts[r] + (b - shifted[r]));
    }
    switch (c) {
        case 13: return 28;
        case 27: return 1;
        case 8: return 14;
        case 9: return 15;
        case ' ': return 57;
        default: return 0;
    }
}

// Alt + letter or digit: the key's own scan code (digits 120..129).
std::uint16_t altOf(unsigned char c) {
    if (c >= '1' && c <= '9') return static_cast<std::uint16_t>((120 + c - '1') << 8);
    if (c == '0') return static_cast<std::uint16_t>(129 << 8);
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    unsigned char sc = scanOfChar(c);
    // 0 tells the caller that the character has no key here, which decodeTerminalKey passes on as
    // no key.
    return sc ? static_cast<std::uint16_t>(sc << 8) : 0;
}

std::uint16_t ext(int scan) { return static_cast<std::uint16_t>(scan << 8); }

// Scan codes of the editing keys: plain, Shift, Ctrl, Alt.
struct EditKey {
    // Each value goes into the high byte of a key word through ext; the character byte stays 0,
    // which marks the key as extended.
    int plain, shift, ctrl, alt;
};
constexpr EditKey kUp{72, 72, 141, 152}, kDown{80, 80, 145, 160}, kRight{77, 77, 116, 157},
    kLeft{75, 75, 115, 155}, kHome{71, 71, 119, 151}, kEnd{79, 79, 117, 159},
    kInsert{82, 82, 146, 162}, kDelete{83, 83, 147, 163}, kPgUp{73, 73, 132, 153},
    kPgDn{81, 81, 118, 161};

std::uint16_t withMods(const EditKey& k, int mod) {
    // xterm modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl)
    int m = mod > 1 ? mod - 1 : 0;
    // A key word holds one modifier only, so Ctrl wins over Alt and Alt over Shift. Parameter 6 is
    // Ctrl with Shift: m is 5 and the Ctrl code is taken.
    if (m & 4) return ext(k.ctrl);
    if (m & 2) return ext(k.alt);
    if (m & 1) return ext(k.shift);
    return ext(k.plain);
}

std::uint16_t functionKey(int n, int mod) {  // n 1..12
    int m = mod > 1 ? mod - 1 : 0;
    if (n <= 10) {
        if (m & 4) return ext(93 + n);   // Ctrl-F1 94
        if (m & 2) return ext(103 + n);  // Alt-F1 104
        if (m & 1) return ext(83 + n);   // Shift-F1 84
        return ext(58 + n);              // F1 59
    }
    // F11 and F12 lie outside the runs of ten used above and have pairs of codes instead: Ctrl-F12
    // is 137 + 1 = 138.
    int base = n == 11 ? 0 : 1;
    if (m & 4) return ext(137 + base);
    if (m & 2) return ext(139 + base);
    if (m & 1) return ext(135 + base);
    return ext(133 + base);
}

// The numbers skip 16 and 22, so the amount subtracted grows with each group: 15 is F5, 17 is F6,
// 21 is F10 and 23 is F11.
std::uint16_t tildeKey(int code, int mod) {
    switch (code) {
        case 1:
        case 7: return withMods(kHome, mod);
        case 2: return withMods(kInsert, mod);
        case 3: return withMods(kDelete, mod);
        case 4:
        case 8: return withMods(kEnd, mod);
        case 5: return withMods(kPgUp, mod);
        case 6: return withMods(kPgDn, mod);
        case 11: case 12: case 13: case 14: case 15: return functionKey(code - 10, mod);
        case 17: case 18: case 19: case 20: case 21: return functionKey(code - 11, mod);
        case 23: case 24: return functionKey(code - 12, mod);
        default: return 0;
    }
}

std::uint16_t letterKey(char c, int mod) {
    switch (c) {
        case 'A': return withMods(kUp, mod);
        case 'B': return withMods(kDown, mod);
        case 'C': return withMods(kRight, mod);
        case 'D': return withMods(kLeft, mod);
        case 'H': return withMods(kHome, mod);
        case 'F': return withMods(kEnd, mod);
        // F1 to F4 come as letters, either after ESC O or, with a modifier, at the end of a CSI
        // sequence.
        case 'P': return functionKey(1, mod);
        case 'Q': return functionKey(2, mod);
        case 'R': return functionKey(3, mod);
        case 'S': return functionKey(4, mod);
        case 'Z': return ext(15);  // Shift-Tab
        default: return 0;
    }
}

// ---- raw terminal ----

class RawMode {
public:
    // The terminal is raw for the lifetime of the object. If stdin is no terminal or the change
    // fails, active_ stays false and the destructor restores nothing.
    RawMode() {
        if (::tcgetattr(STDIN_FILENO, &saved_) != 0) return;
        termios raw = saved_;
        // Ctrl-C arrives as a key; readKey turns it into a break itself,
        // after the terminal is back in order.
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
        // With ICRNL off, Enter arrives as 13 and can be told from Ctrl-J; with IXON off, Ctrl-S
        // and Ctrl-Q arrive as keys instead of stopping and starting output.
        raw.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IXON));
        // A read returns as soon as one byte is there. Time limits are left to the poll in
        // readByte.
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        active_ = ::tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0;
    }
    ~RawMode() {
        if (active_) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    }
    RawMode(const RawMode&) = delete;
    RawMode& operator=(const RawMode&) = delete;

private:
    termios saved_{};
    bool active_ = false;
};

// A negative timeout waits without limit. Timeout, end of input and error all give -1, so only a
// call without a timeout can take -1 as the end.
int readByte(int timeoutMs) {
    if (timeoutMs >= 0) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        int r;
        do {
            r = ::poll(&p, 1, timeoutMs);
        } while (r < 0 && errno == EINTR);
        if (r <= 0) return -1;
    }
    unsigned char c;
    ssize_t n;
    do {
        // Reads the descriptor directly, past stdio: a stdio buffer could swallow bytes that poll
        // would then no longer report.
        n = ::read(STDIN_FILENO, &c, 1);
    } while (n < 0 && errno == EINTR);
    return n == 1 ? c : -1;
}

// Sequences that decode to 0 are skipped and the wait goes on, so a result of 0 means that input
// has ended.
std::uint16_t readTerminalKey() {
    RawMode raw;
    for (;;) {
        int c = readByte(-1);
        if (c < 0) return 0;
        std::string seq(1, static_cast<char>(c));
        if (c == 27) {
            // The rest of an escape sequence arrives at once; a lone Escape does not.
            int d = readByte(50);
            if (d >= 0) {
                seq += static_cast<char>(d);
                if (d == '[' || d == 'O') {
                    for (;;) {
                        int e = readByte(50);
                        if (e < 0) break;
                        seq += static_cast<char>(e);
                        // Parameter digits and semicolons lie below 0x40, so the first byte from
                        // 0x40 to 0x7E ends the sequence. The '[' is in that range too, which is
                        // why it is taken before this loop.
                        if (e >= 0x40 && e <= 0x7E) break;
                    }
                }
            }
        }
        std::uint16_t key = decodeTerminalKey(seq);
        if (key != 0) return key;
    }
}

}  // namespace

std::string toUtf8(std::string_view cp437) {
    std::string out;
    out.reserve(cp437.size());
    for (char ch : cp437) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 128)
            out += ch;
        else
            appendUtf8(out, kCp437High[c - 128]);
    }
    return out;
}

void write(std::string_view text, Stream s) {
    rawWrite(s, toUtf8(text));
    // Tracking uses the unconverted text; counting the UTF-8 bytes would move the column by up to
    // three for one character.
    track(gState[s], text);
}

void writeLine(std::string_view text, Stream s) {
    write(text, s);
    write("\n", s);
}

void endLineIfNeeded(Stream s) {
    if (gState[s].column != 1) write("\n", s);
}

int cursorColumn(Stream s) { return gState[s].column; }

void flush() {
    std::fflush(stdout);
    std::fflush(stderr);
}

bool isTerminal(Stream s) { return ::isatty(s == Err ? STDERR_FILENO : STDOUT_FILENO) == 1; }

void resetTextMode(int rows) {
    if (isTerminal(Out)) {
        char buf[32];
        // The literal is split after \x1b because 'c' is a hex digit and would be read as part of
        // the escape.
        std::snprintf(buf, sizeof buf, "\x1b" "c\x1b[8;%d;80t", rows);
        rawWrite(Out, buf);
        std::fflush(stdout);
    }
    gState[Out].column = 1;
}

void setColour(int attribute, Stream s) {
    if (!isTerminal(s)) return;
    static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // DOS colour order to ANSI
    int fg = attribute & 15;
    bool blink = (attribute & 0x90) != 0;  // 16 as a text colour, 128 in an attribute
    char buf[24];
    // The leading 0 clears earlier attributes, so blinking does not carry over. Attribute 12 gives
    // 90 + kAnsi[4] = 91, light red; 23 gives 37 with blinking.
    std::snprintf(buf, sizeof buf, "\x1b[0;%d%sm", fg >= 8 ? 90 + kAnsi[fg - 8] : 30 + kAnsi[fg],
                  blink ? ";5" : "");
    rawWrite(s, buf);
}

void resetColour(Stream s) {
    if (isTerminal(s)) rawWrite(s, "\x1b[0m");
}

std::uint16_t keyWordForChar(unsigned char c) {
    return static_cast<std::uint16_t>(scanOfChar(c) << 8 | c);
}

std::uint16_t decodeTerminalKey(std::string_view b) {
    if (b.empty()) return 0;
    auto c0 = static_cast<unsigned char>(b[0]);
    if (b.size() == 1) {
        // Terminals send 127 or 8 for Backspace; both become the word with character 8.
        if (c0 == 127 || c0 == 8) return keyWordForChar(8);
        if (c0 == '\n') return keyWordForChar(13);
        // The word joins the letter's scan code with the control character: 3 is Ctrl-C, 'c' has
        // scan code 46, and the result is 0x2E03, which readKey tests for. Tab and Enter share
        // codes with Ctrl-I and Ctrl-M and keep their own keys.
        if (c0 >= 1 && c0 <= 26 && c0 != 9 && c0 != 13)  // Ctrl + letter
            return static_cast<std::uint16_t>(scanOfChar(static_cast<unsigned char>('a' + c0 - 1)) << 8 | c0);
        return keyWordForChar(c0);
    }
    if (c0 != 27) return 0;
    // Escape followed by one more byte is how terminals send Alt with a key.
    if (b.size() == 2) return altOf(static_cast<unsigned char>(b[1]));
    char kind = b[1];
    if (kind == 'O') return letterKey(b[2], 1);
    if (kind != '[') return 0;
    // CSI parameters final
    int params[2] = {0, 1};
    // The defaults stand for no number and no modifier, so "ESC [ A" decodes as a plain arrow key.
    int count = 0;
    std::size_t i = 2;
    int value = 0;
    bool have = false;
    for (; i < b.size(); ++i) {
        char ch = b[i];
        if (ch >= '0' && ch <= '9') {
            value = value * 10 + (ch - '0');
            // The limit stops a long run of digits from overflowing value.
            if (value > 1000) return 0;
            have = true;
        } else if (ch == ';') {
            // Parameters after the second are counted but not stored, which keeps the index inside
            // params.
            if (count < 2) params[count] = have ? value : (count == 0 ? 0 : 1);
            ++count;
            value = 0;
            have = false;
        } else {
            break;
        }
    }
    // The sequence broke off before its final byte, as when readTerminalKey runs out of time
    // partway.
    if (i >= b.size()) return 0;
    if (count < 2) params[count] = have ? value : (count == 0 ? 0 : 1);
    char fin = b[i];
    // "ESC [ 20 ; 5 ~" calls tildeKey(20, 5), which is Ctrl-F9: 93 + 9 = 102, or 0x6600.
    if (fin == '~') return tildeKey(params[0], params[1]);
    // "ESC [ 1 ; 5 A": the first parameter is 1, the second the modifier.
    return letterKey(fin, params[1]);
}

std::uint16_t readKeyWord() {
    // A zero word in the ring is skipped, since returning it would look like end of input.
    while (auto k = bios::popKey())
        if (*k != 0) return *k;
    // Shows a prompt that has no line end before the wait for a key begins.
    flush();
    if (::isatty(STDIN_FILENO) == 1) return readTerminalKey();
    int c = readByte(-1);
    if (c < 0) return 0;
    if (c == '\n') c = 13;
    return keyWordForChar(static_cast<unsigned char>(c));
}

int readKey() {
    if (gPendingScan >= 0) {
        int s = gPendingScan;
        gPendingScan = -1;
        return s;
    }
    std::uint16_t k = readKeyWord();
    if (k == 0) return -1;
    // readKeyWord has returned by now, so its RawMode is gone and the terminal is restored before
    // the signal. If a handler returns, the key goes on to the caller as character 3.
    if (k == 0x2E03 && ::isatty(STDIN_FILENO) == 1) {
        // Ctrl-C at a prompt breaks the program, as it did under DOS.
        flush();
        std::raise(SIGINT);
    }
    int ch = k & 0xFF;
    // A character byte of 0xE0 also marks an extended key and is reported as 0. F1, 0x3B00, gives
    // 0 now and 59 on the next call.
    if (ch == 0 || ch == 0xE0) {
        gPendingScan = k >> 8;
        return 0;
    }
    return ch;
}

std::uint16_t pollKeyWord() {
    while (auto k = bios::popKey())
        if (*k != 0) return *k;
    // From the background the terminal is not ours to switch (it would stop us).
    if (::isatty(STDIN_FILENO) != 1 || ::tcgetpgrp(STDIN_FILENO) != ::getpgrp()) return 0;
    // Raw mode must come before the poll, as a terminal in line mode reports nothing until Enter.
    // readTerminalKey nests a second RawMode, which saves and restores the raw settings; this
    // outer one puts back the original ones.
    RawMode raw;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return 0;
    return readTerminalKey();
}

// Clears the pending half key and the terminal's unread input. The BIOS ring and piped input stay
// as they are.
void flushKeys() {
    gPendingScan = -1;
    if (::isatty(STDIN_FILENO) == 1) ::tcflush(STDIN_FILENO, TCIFLUSH);
}

}  // namespace platform::console
