// The editor's two bitmap fonts, drawn straight into the VGA planes.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ui {

constexpr int kFontBytes = 1536;  // 128 glyphs of 12 bytes

// Reads a font file into slot 0 (normal) or 1 (small). An empty name means
// "ptx2s.dat". On failure returns false with "Bad or missing file: NAME"
// or "Bad font height" in `error`; the slot keeps what it had.
bool loadFont(const std::string& path, int slot, std::string& error);
// Puts font bytes into a slot directly (tests, built-in fallbacks).
bool setFontBytes(int slot, const std::array<std::uint8_t, kFontBytes>& bytes, std::string& error);
// Makes the slot current; does nothing when it is current already. False
// (with "Bad font height") when the slot's height is outside 5..16.
bool selectFont(int slot, std::string* error = nullptr);
int currentFont();
int fontHeight(int slot);

// The text cursor: position, left margin (the x of the last positioning) and colour.
void setTextPosition(int x, int y);
void setTextColour(int colour);
int textX();
int textY();
int textColour();

// Sum of the advance widths; characters 128 to 255 count 7.
int textWidth(std::string_view s);
// Draws at the text position and advances x. Pixels are only set, in the
// planes of the text colour; nothing is written outside the screen.
void drawText(std::string_view s);
// Draws, then moves to the left margin one font height down.
void drawLine(std::string_view s);
void drawChar(unsigned char c);

}  // namespace ui
