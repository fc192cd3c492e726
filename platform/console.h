// The console: stdout and stderr as the DOS programs saw them.
#pragma once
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

bool isTerminal(Stream s = Out);

}  // namespace platform::console
