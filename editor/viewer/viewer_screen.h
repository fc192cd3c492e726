// Drawing on the 320x200 256-colour screen: bars, lines, the image area and
// text in the viewer's own font (PTX-6.DAT: 256 glyphs of 9 bytes, a width
// and six rows, drawn opaque).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "editor/viewer/game_graphics.h"

namespace viewer {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr std::size_t kFontBytes = 2304;

class ViewerFont {
public:
    // False when the file is missing or short; the font is then blank.
    bool load(const std::string& path);
    void set(const std::array<std::uint8_t, kFontBytes>& data) { data_ = data; }
    int width(std::uint8_t c) const;
    std::uint8_t row(std::uint8_t c, int r) const { return data_[c * 9u + 1u + static_cast<unsigned>(r)]; }

private:
    std::array<std::uint8_t, kFontBytes> data_{};
};

class Screen320 {
public:
    explicit Screen320(std::uint8_t* pixels) : px_(pixels) {}
    void put(int x, int y, std::uint8_t c) {
        if (x >= 0 && y >= 0 && x < kScreenWidth && y < kScreenHeight) px_[y * kScreenWidth + x] = c;
    }
    void bar(int x1, int y1, int x2, int y2, std::uint8_t c);
    void rectangle(int x1, int y1, int x2, int y2, std::uint8_t c);
    // Copies the canvas to the image area (columns 0..255, rows 0..143).
    void image(const Canvas& canvas);
    // Returns the pen position after the text.
    int text(const ViewerFont& font, int x, int y, std::string_view s, std::uint8_t fg, std::uint8_t bg);

private:
    std::uint8_t* px_;
};

}  // namespace viewer
