/*
 * Keeps a grid of character and attribute cells in memory and draws it on a terminal by
 * differences. The drawing calls change only the cells; present() compares them with a copy of
 * what the terminal last got and sends those that differ. open() switches to the alternate screen,
 * takes the keyboard out of line mode and hooks program exit and four signals, so that the
 * terminal is restored however the form is left by those routes. All functions work on one static
 * Screen. When stdout is not a terminal the cells work the same and nothing is drawn.
 */
#include "platform/textscreen.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "platform/bios.h"

#include "platform/console.h"

namespace platform::textscreen {
namespace {

struct Screen {
    bool open = false;
    bool terminal = false;
    int rows = 25;
    std::vector<Cell> cells = std::vector<Cell>(kColumns * 25);
    std::vector<Cell> shown;  // what the terminal has, for drawing differences only
    bool fullRedraw = true;
    int cursorX = 0, cursorY = 0;
    bool cursorVisible = true;
    bool exitHook = false;
    bool keyboardTaken = false;  // stdin in no-echo, no-line mode while open
    termios savedTerminal{};
};

Screen& screen() {
    // Built on first use, which is before open() registers its exit hook, so the hook runs while
    // this object still exists.
    static Screen s;
    return s;
}

// The gate for access to a cell by position: it keeps the computed index within the vector for the
// current row count.
bool inside(int x, int y) { return x >= 0 && x < kColumns && y >= 0 && y < screen().rows; }

void emit(const std::string& s) {
    std::fwrite(s.data(), 1, s.size(), stdout);
}

// PC attributes have blue as bit 0 and red as bit 2, ANSI colours the reverse, hence the table.
// 0x1F gives foreground 90 + 7 and background 40 + 4, so "0;97;44". The leading 0 clears blinking
// left by an earlier cell.
std::string sgr(std::uint8_t attr) {
    static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    int fg = attr & 15, bg = (attr >> 4) & 7;
    std::string s = "\x1b[0;";
    s += std::to_string(fg >= 8 ? 90 + kAnsi[fg - 8] : 30 + kAnsi[fg]);
    s += ";" + std::to_string(40 + kAnsi[bg]);
    if (attr & 0x80) s += ";5";
    s += "m";
    return s;
}

void restoreAtExit() {
    if (screen().open) close();
}

// Resets colours, shows the cursor and leaves the alternate screen. A plain array lets the signal
// handler write it without building a string.
constexpr char kRestore[] = "\x1b[0m\x1b[?25h\x1b[?1049l";

// Keys typed while the form is busy (a disk search) are neither echoed nor
// held back until Enter, so Escape can be seen at once.
void takeKeyboard(Screen& s) {
    // The keyboardTaken test matters when open() is called twice: without it the second call would
    // save the altered mode as the one to restore.
    if (s.keyboardTaken || ::isatty(STDIN_FILENO) != 1 || ::tcgetattr(STDIN_FILENO, &s.savedTerminal) != 0) return;
    termios t = s.savedTerminal;
    // ISIG is not touched, so Ctrl-C still raises SIGINT and reaches restoreOnSignal().
    t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    s.keyboardTaken = ::tcsetattr(STDIN_FILENO, TCSANOW, &t) == 0;
}

void releaseKeyboard(Screen& s) {
    if (s.keyboardTaken) ::tcsetattr(STDIN_FILENO, TCSANOW, &s.savedTerminal);
    s.keyboardTaken = false;
}

// A program stopped by a signal leaves the terminal as it found it.
void restoreOnSignal(int sig) {
    if (screen().open && screen().terminal) {
        ssize_t ignored = ::write(STDOUT_FILENO, kRestore, sizeof kRestore - 1);
        (void)ignored;
    }
    releaseKeyboard(screen());
    // With the default action back, raising the signal again ends the program by that same signal,
    // so its parent sees the real cause.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

}  // namespace

void open(int rowCount) {
    Screen& s = screen();
    s.terminal = ::isatty(STDOUT_FILENO) == 1;
    s.open = true;
    setRows(rowCount);
    if (s.terminal) {
        // Pending console text goes out before the switch, so that it belongs to the normal
        // screen.
        console::flush();
        emit("\x1b[?1049h\x1b[H\x1b[2J");
        takeKeyboard(s);
        if (!s.exitHook) {
            s.exitHook = true;
            std::atexit(restoreAtExit);
            // signal() returns the previous handler. A signal that was ignored at the start, as
            // SIGHUP is under nohup, is set back to ignored.
            for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
                if (std::signal(sig, restoreOnSignal) == SIG_IGN) std::signal(sig, SIG_IGN);
        }
    }
    s.fullRedraw = true;
}

void close() {
    Screen& s = screen();
    if (!s.open) return;
    // From here on a second close() and the exit hook find nothing to do.
    s.open = false;
    if (s.terminal) {
        emit(kRestore);
        std::fflush(stdout);
        releaseKeyboard(s);
    }
}

bool isOpen() { return screen().open; }

int rows() { return screen().rows; }

void setRows(int rowCount) {
    Screen& s = screen();
    // There are only two sizes: 26 rows or more become 50, anything less becomes 25.
    s.rows = rowCount > 25 ? 50 : 25;
    s.cells.assign(static_cast<std::size_t>(kColumns * s.rows), Cell{});
    s.shown.clear();
    s.fullRedraw = true;
    s.cursorX = s.cursorY = 0;
}

void clear(std::uint8_t attr) {
    for (Cell& c : screen().cells) c = Cell{' ', attr};
}

void put(int x, int y, std::uint8_t ch, std::uint8_t attr) {
    if (inside(x, y)) screen().cells[static_cast<std::size_t>(y * kColumns + x)] = Cell{ch, attr};
}

// Each byte fills one cell and nothing wraps: four characters written at column 78 show only the
// first two.
void write(int x, int y, std::string_view text, std::uint8_t attr) {
    for (std::size_t i = 0; i < text.size(); ++i)
        put(x + static_cast<int>(i), y, static_cast<std::uint8_t>(text[i]), attr);
}

void writeText(int x, int y, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        int cx = x + static_cast<int>(i);
        if (inside(cx, y)) screen().cells[static_cast<std::size_t>(y * kColumns + cx)].ch =
                static_cast<std::uint8_t>(text[i]);
    }
}

void fill(int x, int y, int width, int height, std::uint8_t ch, std::uint8_t attr) {
    for (int r = y; r < y + height; ++r)
        for (int c = x; c < x + width; ++c) put(c, r, ch, attr);
}

void setAttr(int x, int y, int width, std::uint8_t attr) {
    for (int c = x; c < x + width; ++c)
        if (inside(c, y)) screen().cells[static_cast<std::size_t>(y * kColumns + c)].attr = attr;
}

Cell cell(int x, int y) {
    return inside(x, y) ? screen().cells[static_cast<std::size_t>(y * kColumns + x)] : Cell{};
}

void setCursor(int x, int y) {
    screen().cursorX = x;
    screen().cursorY = y;
}

void showCursor(bool visible) { screen().cursorVisible = visible; }

void present() {
    Screen& s = screen();
    if (!s.open || !s.terminal) return;
    std::string out;
    if (s.fullRedraw || s.shown.size() != s.cells.size()) {
        s.shown.assign(s.cells.size(), Cell{0, 0xFF});  // nothing matches: all drawn
        out += "\x1b[0m\x1b[2J";
        s.fullRedraw = false;
    }
    // -1 equals no attribute, so the first changed cell sends its colours. The value carries over
    // from row to row because moving the cursor does not change the colours.
    int lastAttr = -1;
    for (int y = 0; y < s.rows; ++y) {
        int at = -1;  // column the terminal cursor is at in this row, -1 unknown
        for (int x = 0; x < kColumns; ++x) {
            std::size_t i = static_cast<std::size_t>(y * kColumns + x);
            const Cell& c = s.cells[i];
            if (c.ch == s.shown[i].ch && c.attr == s.shown[i].attr) continue;
            // If columns 3, 4 and 9 differ, the cursor is moved for 3 and 9 only, as drawing 3
            // leaves it at 4. Terminal positions count from 1.
            if (at != x) out += "\x1b[" + std::to_string(y + 1) + ";" + std::to_string(x + 1) + "H";
            if (c.attr != lastAttr) {
                out += sgr(c.attr);
                lastAttr = c.attr;
            }
            // Control codes would act on the terminal instead of showing, so a blank is sent.
            // `shown` still records the real cell, or it would be sent again on every call.
            char b = static_cast<char>(c.ch < 32 || c.ch == 127 ? ' ' : c.ch);
            out += console::toUtf8(std::string_view(&b, 1));
            s.shown[i] = c;
            at = x + 1;
        }
    }
    // Drawing has moved the terminal's cursor, so it is placed last; a position outside the grid
    // hides it.
    if (s.cursorVisible && inside(s.cursorX, s.cursorY))
        out += "\x1b[" + std::to_string(s.cursorY + 1) + ";" + std::to_string(s.cursorX + 1) + "H\x1b[?25h";
    else
        out += "\x1b[?25l";
    emit(out);
    std::fflush(stdout);
}

std::string rowText(int y) {
    if (y < 0 || y >= screen().rows) return std::string();
    std::string r;
    // The bytes are returned as stored, without the UTF-8 conversion that present() makes.
    for (int x = 0; x < kColumns; ++x) r += static_cast<char>(cell(x, y).ch);
    while (!r.empty() && (r.back() == ' ' || r.back() == '\0')) r.pop_back();
    return r;
}

std::string text() {
    std::string t;
    for (int y = 0; y < screen().rows; ++y) {
        t += rowText(y);
        // Blank rows count too, so 25 rows give 25 line ends.
        t += '\n';
    }
    return t;
}

std::uint16_t readKey() {
    present();
    return console::readKeyWord();
}

std::uint16_t pollKey() {
    if (auto k = bios::popKey()) return *k;
    if (::isatty(STDIN_FILENO) != 1) return 0;
    // A zero timeout makes this a question only; the read below is reached when input, or its end,
    // is waiting.
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return 0;
    return console::readKeyWord();
}

}  // namespace platform::textscreen
