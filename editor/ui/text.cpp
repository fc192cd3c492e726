/*
 * Holds two bitmap fonts and one text cursor in a single shared state, and draws glyphs by setting
 * bits in the VGA planes. Font bytes are checked before they enter a slot, and selectFont() then
 * picks the slot that measuring and drawing use. Each character moves the cursor on, so successive
 * calls continue the same line.
 */
#include "editor/ui/text.h"

#include <cstddef>
#include <vector>

#include "platform/dosfs.h"
#include "platform/vga.h"

namespace ui {
namespace {

// A `current` of -1 means nothing is selected yet; measuring and drawing then use slot 0.
struct Fonts {
    std::array<std::array<std::uint8_t, kFontBytes>, 2> slots{};
    int current = -1;
    int x = 0, y = 0, margin = 0;
    int colour = 15;
};

Fonts& fonts() {
    static Fonts f;
    return f;
}

// The first byte of a glyph is its advance width, but glyph 13's (byte 156) holds the font height.
int heightOf(const std::array<std::uint8_t, kFontBytes>& f) { return f[13 * 12]; }
bool heightOk(int h) { return h >= 5 && h <= 16; }

}  // namespace

bool loadFont(const std::string& path, int slot, std::string& error) {
    const std::string name = path.empty() ? std::string("ptx2s.dat") : path;
    std::vector<std::byte> data;
    // Longer files are accepted and only their first kFontBytes bytes used.
    if (platform::dosfs::readFile(name, data) != 0 || data.size() < kFontBytes) {
        // Only the file's own name goes into the message.
        const std::size_t cut = name.find_last_of("/\\");
        error = "Bad or missing file: " + (cut == std::string::npos ? name : name.substr(cut + 1));
        return false;
    }
    std::array<std::uint8_t, kFontBytes> bytes{};
    for (int i = 0; i < kFontBytes; ++i) bytes[i] = static_cast<std::uint8_t>(data[i]);
    return setFontBytes(slot, bytes, error);
}

bool setFontBytes(int slot, const std::array<std::uint8_t, kFontBytes>& bytes, std::string& error) {
    if (slot < 0 || slot > 1) {
        error = "Bad font height";
        return false;
    }
    if (!heightOk(heightOf(bytes))) {
        error = "Bad font height";
        return false;
    }
    fonts().slots[slot] = bytes;
    return true;
}

bool selectFont(int slot, std::string* error) {
    Fonts& f = fonts();
    if (slot == f.current) return true;
    // A slot that was never filled is all zero, so its height of 0 fails here.
    if (slot < 0 || slot > 1 || !heightOk(heightOf(f.slots[slot]))) {
        if (error) *error = "Bad font height";
        return false;
    }
    f.current = slot;
    return true;
}

int currentFont() { return fonts().current; }
int fontHeight(int slot) { return slot < 0 || slot > 1 ? 0 : heightOf(fonts().slots[slot]); }

void setTextPosition(int x, int y) {
    Fonts& f = fonts();
    f.x = x;
    f.y = y;
    f.margin = x;
}

void setTextColour(int colour) { fonts().colour = colour & 15; }
int textX() { return fonts().x; }
int textY() { return fonts().y; }
int textColour() { return fonts().colour; }

int textWidth(std::string_view s) {
    const Fonts& f = fonts();
    const int slot = f.current < 0 ? 0 : f.current;
    int w = 0;
    for (unsigned char c : s) w += c < 128 ? f.slots[slot][c * 12] : 7;
    return w;
}

void drawChar(unsigned char c) {
    Fonts& f = fonts();
    const int slot = f.current < 0 ? 0 : f.current;
    const auto& font = f.slots[slot];
    const int glyph = c & 127;
    const int advance = c < 128 ? font[glyph * 12] : 7;
    // Caps the rows at 10, so the highest index below is glyph * 12 + 11, the glyph's last byte. A
    // height of 8 gives 7 rows.
    const int rows = std::min(heightOf(font), 11) - 1;
    // Byte column and shift, rounding toward minus infinity for x < 0.
    const int col = f.x >= 0 ? f.x / 8 : -((-f.x + 7) / 8);
    // Always 0 to 7: x = 13 gives column 1 and shift 5, and x = -3 gives column -1 and shift 5, so
    // only the part reaching column 0 is drawn.
    const int shift = f.x - col * 8;
    for (int r = 1; r <= rows; ++r) {
        const std::uint8_t bits = font[glyph * 12 + 1 + r];
        const int y = f.y + r;
        if (bits == 0 || y < 0 || y >= platform::vga::kHeight) continue;
        const std::uint8_t left = static_cast<std::uint8_t>(bits >> shift);
        const std::uint8_t right = static_cast<std::uint8_t>(bits << (8 - shift));
        for (int p = 0; p < platform::vga::kPlanes; ++p) {
            if (!(f.colour & (1 << p))) continue;
            std::uint8_t* row = platform::vga::plane(p) + y * platform::vga::kBytesPerRow;
            if (col >= 0 && col < platform::vga::kBytesPerRow) row[col] |= left;
            if (shift != 0 && col + 1 >= 0 && col + 1 < platform::vga::kBytesPerRow) row[col + 1] |= right;
        }
    }
    // Advances even when the glyph was wholly off the screen, so later characters keep their
    // places.
    f.x += advance;
}

void drawText(std::string_view s) {
    for (unsigned char c : s) drawChar(c);
    // Called once per string; drawChar() alone does not call it.
    platform::vga::touch();
}

void drawLine(std::string_view s) {
    drawText(s);
    Fonts& f = fonts();
    f.x = f.margin;
    f.y += heightOf(f.slots[f.current < 0 ? 0 : f.current]);
}

}  // namespace ui
