// The game's graphics formats as the viewer reads them: PLAYPAL, pictures
// (patches and sprites), flats, single TEXTURE1/TEXTURE2 definitions, and
// the animated-flat table. Every lump is untrusted: sizes, offsets and
// counts are checked against the lump before anything is read, and a bad
// lump gives an error text with nothing drawn.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/wad.h"
#include "common/wad_textures.h"

namespace viewer {

using Bytes = std::span<const std::byte>;

// 8-bit pixels with clipping to a width and height inside the buffer.
struct Canvas {
    static constexpr int kWidth = 256;
    static constexpr int kHeight = 144;
    std::array<std::uint8_t, kWidth * kHeight> pixels{};
    int clipWidth = kWidth;
    int clipHeight = kHeight;
    void clear(std::uint8_t colour = 0) {
        pixels.fill(colour);
        clipWidth = kWidth;
        clipHeight = kHeight;
    }
    // Sets the clip to the given size, cut to the buffer (never negative).
    void clipTo(int width, int height);
    std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * kWidth + x)]; }
    void put(int x, int y, std::uint8_t c) {
        if (x >= 0 && y >= 0 && x < clipWidth && y < clipHeight) pixels[static_cast<std::size_t>(y * kWidth + x)] = c;
    }
};

// PLAYPAL's first palette in the 0..63 range of the colour registers.
struct Colour6 {
    std::uint8_t r = 0, g = 0, b = 0;
};
using Palette6 = std::array<Colour6, 256>;
bool decodePalette(Bytes lump, Palette6& out, std::string& error);

struct PictureHeader {
    int width = 0, height = 0, left = 0, top = 0;
};
// Checks the whole picture (header, column pointers, every post) against the
// lump; false with the reason when anything lies outside it.
bool checkPicture(Bytes lump, PictureHeader& header, std::string& error);
// Draws a picture with its top-left at (columnOrigin, rowOrigin), clipped to
// the canvas's clip area. A picture that fails the check draws nothing.
bool drawPicture(Bytes lump, Canvas& canvas, int columnOrigin, int rowOrigin, std::string& error);

inline constexpr int kFlatSize = 64;
inline constexpr std::size_t kFlatBytes = 4096;
// The 64x64 flat repeated 4 across and 2 down; a lump shorter than a flat
// draws nothing.
bool drawFlat(Bytes lump, Canvas& canvas, std::string& error);

// One texture definition (as it lies at its position in TEXTURE1/TEXTURE2):
// the 22-byte head, then 10 bytes per patch. `available` bytes follow the
// position in the file; the patch count must fit them.
bool parseTextureRecord(Bytes record, wad::TextureDef& out, std::string& error);
// The bytes a definition with `patchCount` patches takes.
inline std::size_t textureRecordSize(int patchCount) {
    return wad::kTextureHeaderSize + wad::kTexturePatchSize * static_cast<std::size_t>(patchCount < 0 ? 0 : patchCount);
}

// A patch's lump by its PNAMES number; an empty span when there is none.
using PatchLookup = std::function<Bytes(int patchNumber)>;
// Draws the texture's patches in order into the canvas, clipped to the
// texture's size (at most the canvas). Patch numbers at or past
// `patchNameCount` and bad patches are skipped; their errors are collected.
void composeTexture(const wad::TextureDef& texture, int patchNameCount, const PatchLookup& lookup, Canvas& canvas,
                    std::vector<std::string>& errors);

// The animated-flat table: whether a name is a frame of an animated flat,
// and the name of that animation's first frame (other names as given,
// upper-cased).
bool isAnimatedFlat(std::string_view name);
std::string normaliseFlatName(std::string_view name);

// Lumps strictly between the markers `start` and `end` of one WAD (the first
// start marker, the first end marker after it), without sub-range markers;
// none when the end marker is missing.
std::vector<int> lumpsBetween(const wad::WadFile& file, std::string_view start, std::string_view end);

}  // namespace viewer
