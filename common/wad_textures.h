// PNAMES and TEXTURE1/TEXTURE2: the wall texture lumps, parsed with every
// count and offset checked against the lump before it is used.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/lump_name.h"

namespace wad {

// PNAMES: a 32-bit count followed by count names of 8 bytes. The names are
// normalised. False with a message when the count does not fit the lump.
bool parsePatchNames(std::span<const std::byte> lump, std::vector<LumpName>& names, std::string& error);

struct TexturePatch {
    std::int16_t xOrigin = 0;
    std::int16_t yOrigin = 0;
    std::uint16_t patch = 0;  // index into PNAMES
};

struct TextureDef {
    LumpName name{};
    std::int16_t width = 0;
    std::int16_t height = 0;
    std::uint32_t recordOffset = 0;  // position of the definition inside the lump
    std::vector<TexturePatch> patches;
};

// TEXTURE1/TEXTURE2: a 32-bit count, count 32-bit offsets into the lump, and
// at each offset a definition: name (8), masked (4), width (2), height (2),
// column directory (4), patch count (2), then 10 bytes per patch (x, y,
// patch number, step direction, colour map). False with a message naming
// the first bad definition when anything lies outside the lump.
bool parseTextures(std::span<const std::byte> lump, std::vector<TextureDef>& textures, std::string& error);

inline constexpr std::size_t kTextureHeaderSize = 22;
inline constexpr std::size_t kTexturePatchSize = 10;

}  // namespace wad
