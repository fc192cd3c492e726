/*
 * Turns the bytes of PNAMES and of the texture lumps into names and definitions. Both parsers
 * check the count against the lump's size before they reserve or read anything, and they return
 * false with a message at the first thing that does not fit.
 */
#include "common/wad_textures.h"

#include "common/wad.h"

namespace wad {

bool parsePatchNames(std::span<const std::byte> lump, std::vector<LumpName>& names, std::string& error) {
    names.clear();
    if (lump.size() < 4) {
        error = "PNAMES is too short to hold its count";
        return false;
    }
    std::int32_t count = getI32(lump, 0);
    // The room is divided rather than the count multiplied, so a huge count cannot overflow. A
    // lump of 20 bytes has room for (20 - 4) / 8 = 2 names.
    if (count < 0 || static_cast<std::uint64_t>(count) > (lump.size() - 4) / 8) {
        error = "PNAMES says " + std::to_string(count) + " names but holds room for " +
                std::to_string((lump.size() - 4) / 8);
        return false;
    }
    names.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i)
        names.push_back(normaliseName(lump.subspan(4 + static_cast<std::size_t>(i) * 8).first<8>()));
    return true;
}

bool parseTextures(std::span<const std::byte> lump, std::vector<TextureDef>& textures, std::string& error) {
    textures.clear();
    if (lump.size() < 4) {
        error = "texture lump is too short to hold its count";
        return false;
    }
    std::int32_t count = getI32(lump, 0);
    if (count < 0 || static_cast<std::uint64_t>(count) > (lump.size() - 4) / 4) {
        error = "texture lump says " + std::to_string(count) + " textures but has no room for their offsets";
        return false;
    }
    textures.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t at = getI32(lump, 4 + static_cast<std::size_t>(i) * 4);
        // The sum is made in 64 bits, and the fixed 22 bytes must fit before any field is read.
        if (at < 0 || static_cast<std::uint64_t>(at) + kTextureHeaderSize > lump.size()) {
            error = "texture " + std::to_string(i) + " lies outside the lump (offset " + std::to_string(at) + ")";
            return false;
        }
        auto rec = lump.subspan(static_cast<std::size_t>(at));
        TextureDef t;
        t.name = normaliseName(rec.first<8>());
        t.width = getI16(rec, 12);
        t.height = getI16(rec, 14);
        t.recordOffset = static_cast<std::uint32_t>(at);
        std::int16_t n = getI16(rec, 20);
        // The room runs to the end of the lump, not to the next definition: 42 bytes left allow
        // two patches.
        if (n < 0 || kTextureHeaderSize + static_cast<std::size_t>(n) * kTexturePatchSize > rec.size()) {
            error = "texture " + nameText(t.name) + " says " + std::to_string(n) + " patches that do not fit the lump";
            return false;
        }
        t.patches.resize(static_cast<std::size_t>(n));
        for (std::size_t p = 0; p < t.patches.size(); ++p) {
            auto pr = rec.subspan(kTextureHeaderSize + p * kTexturePatchSize);
            t.patches[p].xOrigin = getI16(pr, 0);
            t.patches[p].yOrigin = getI16(pr, 2);
            // The number is unsigned in the result, so a stored -1 becomes 65535.
            t.patches[p].patch = static_cast<std::uint16_t>(getI16(pr, 4));
        }
        // Definitions read before a bad one stay in the vector when the function returns false.
        textures.push_back(std::move(t));
    }
    return true;
}

}  // namespace wad
