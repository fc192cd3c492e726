/*
 * Writes palette indices into a pixel buffer that the caller supplies and has to keep alive. Text
 * takes widths and row bits from the loaded font and sets its pixels through the clipped put().
 * Bars and the image area write to the buffer directly, so bar() clamps its corners first.
 */
#include "editor/viewer/viewer_screen.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/dosfs.h"

namespace viewer {

bool ViewerFont::load(const std::string& path) {
    data_.fill(0);
    std::vector<std::byte> bytes;
    if (platform::dosfs::readFile(path, bytes) != 0 || bytes.size() < kFontBytes) return false;
    std::memcpy(data_.data(), bytes.data(), kFontBytes);
    return true;
}

// A row is one byte, so a glyph has at most 8 pixels; a larger width in the file is cut to 8.
int ViewerFont::width(std::uint8_t c) const { return std::min<int>(data_[c * 9u], 8); }

void Screen320::bar(int x1, int y1, int x2, int y2, std::uint8_t c) {
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, kScreenWidth - 1);
    y2 = std::min(y2, kScreenHeight - 1);
    // A bar wholly off the screen ends up here with its start beyond its end and draws nothing.
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) px_[y * kScreenWidth + x] = c;
}

void Screen320::rectangle(int x1, int y1, int x2, int y2, std::uint8_t c) {
    for (int x = x1; x <= x2; ++x) put(x, y1, c), put(x, y2, c);
    for (int y = y1; y <= y2; ++y) put(x1, y, c), put(x2, y, c);
}

void Screen320::image(const Canvas& canvas) {
    for (int y = 0; y < Canvas::kHeight; ++y)
        std::memcpy(px_ + y * kScreenWidth, canvas.pixels.data() + y * Canvas::kWidth, Canvas::kWidth);
}

int Screen320::text(const ViewerFont& font, int x, int y, std::string_view s, std::uint8_t fg, std::uint8_t bg) {
    for (char ch : s) {
        const auto c = static_cast<std::uint8_t>(ch);
        if (c == 0) continue;
        const int w = font.width(c);
        for (int r = 0; r < 6; ++r) {
            const std::uint8_t bits = font.row(c, r);
            for (int i = 0; i < w; ++i) put(x + i, y + r, (bits & (0x80 >> i)) ? fg : bg);
        }
        x += w;
    }
    return x;
}

}  // namespace viewer
