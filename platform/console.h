// The console: stdout and stderr as the DOS programs saw them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::console {

enum Stream { Out, Err };

// Writes text; characters 128-255 are code page 437 and come out as UTF-8.
void write(std::string_view text, Stream s = Out);
void writeLine(std::string_view text = {}, Stream s = Out);
// A line end only when the cursor is not in column 1.
void endLineIfNeeded(Stream s = Out);
int cursorColumn(Stream s = Out);  // 1-based
void flush();

// Text colour by DOS attribute (7 grey, 12 light red, 15 white, 23 blinking);
// ANSI only when the stream is a terminal.
void setColour(int attribute, Stream s = Out);
void resetColour(Stream s = Out);

// One key, no Enter: the BIOS keyboard buffer first, then the terminal in raw
// mode, then stdin. Returns the character (0 for extended keys, then the scan
// code on the next call), or -1 at end of input.
int readKey();
// Discards keys already typed at the terminal.
void flushKeys();
// A key already typed, without waiting, as readKeyWord gives it (0 when none):
// the BIOS buffer, then a terminal, looked at in raw mode so that a lone
// Escape counts without Enter. A piped stdin is left for later prompts.
std::uint16_t pollKeyWord();

bool isTerminal(Stream s = Out);

// Back to a plain text screen of 80 columns by `rows` lines: on a terminal
// it is reset and asked for that size; the cursor is in column 1 after it.
void resetTextMode(int rows);

// One keystroke as the BIOS stores it (scan code high byte, character low
// byte), from the same sources as readKey; 0 at end of input.
std::uint16_t readKeyWord();
// Code page 437 text as UTF-8 (bytes 128-255 become their characters).
std::string toUtf8(std::string_view cp437);
// The BIOS key word for a plain character (its scan code on a US keyboard).
std::uint16_t keyWordForChar(unsigned char c);
// Decodes one terminal key sequence (an escape sequence or one byte) into a
// BIOS key word; 0 for a sequence that means no key the suite knows.
std::uint16_t decodeTerminalKey(std::string_view bytes);

}  // namespace platform::console
