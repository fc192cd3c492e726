// Text video memory: 80 columns by 25 or 50 rows of character and attribute
// cells, for the full-screen text forms. On a terminal the buffer is shown
// with ANSI sequences on the alternate screen (code page 437 as UTF-8) and the
// terminal is restored on close; elsewhere it lives in memory only, and a
// test reads it back as text.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::textscreen {

constexpr int kColumns = 80;

struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;
};

// Starts full-screen text with `rows` lines (25 or 50), cleared to grey on black.
void open(int rows = 25);
void close();  // back to the normal terminal screen
bool isOpen();
int rows();
// Another row count (25 or 50); the screen is cleared.
void setRows(int rows);

// Coordinates are 0-based columns and rows; what falls outside is clipped.
void clear(std::uint8_t attr = 0x07);
void put(int x, int y, std::uint8_t ch, std::uint8_t attr);
void write(int x, int y, std::string_view text, std::uint8_t attr);
// Writes with the attribute already in each cell.
void writeText(int x, int y, std::string_view text);
void fill(int x, int y, int width, int height, std::uint8_t ch, std::uint8_t attr);
void setAttr(int x, int y, int width, std::uint8_t attr);
Cell cell(int x, int y);

void setCursor(int x, int y);
void showCursor(bool visible);

// Shows what changed since the last call (nothing to do off a terminal).
void present();

// The buffer read back: one row without trailing blanks, or every row
// joined with line ends.
std::string rowText(int y);
std::string text();

// One key as a BIOS key word (scan code high, character low): the BIOS
// buffer first, then the terminal in raw mode, or one byte of a piped stdin.
// 0 at end of input. The screen is presented first.
std::uint16_t readKey();
// A key already typed, without waiting: the BIOS buffer, then a terminal.
// 0 when none is waiting (and always 0 from a piped stdin, whose bytes are
// the keys of later prompts).
std::uint16_t pollKey();

}  // namespace platform::textscreen
