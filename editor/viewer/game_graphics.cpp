/*
 * Decodes the game's palettes, pictures, flats and texture definitions from raw lump bytes, and
 * draws them into a clipped 8-bit canvas. Sizes and offsets are checked before the reads that
 * depend on them, and failures come back as texts. drawPicture runs checkPicture over the whole
 * lump first, so its drawing loop needs no checks of its own. composeTexture takes a definition
 * such as parseTextureRecord fills, fetches each patch through the lookup and draws it with
 * drawPicture. The rest maps animated flat names to their first frame and lists the lumps between
 * two markers.
 */
#include "editor/viewer/game_graphics.h"

#include <algorithm>
#include <cctype>

namespace viewer {

namespace {

// Neither reader checks the position, so callers must do it first. u32 makes the signed value
// unsigned: a negative column offset turns into a huge one and fails the size test.
int u8(Bytes b, std::size_t at) { return static_cast<int>(b[at]); }
std::uint32_t u32(Bytes b, std::size_t at) { return static_cast<std::uint32_t>(wad::getI32(b, at)); }

constexpr std::size_t kPictureHead = 8;

}  // namespace

// A negative size becomes 0, and put() then accepts no pixel.
void Canvas::clipTo(int width, int height) {
    clipWidth = std::clamp(width, 0, kWidth);
    clipHeight = std::clamp(height, 0, kHeight);
}

// Shifting by 2 takes 0..255 to 0..63, so 255 gives 63 and 128 gives 32. Only the first 768 bytes
// are used, and a short lump leaves `out` untouched.
bool decodePalette(Bytes lump, Palette6& out, std::string& error) {
    if (lump.size() < 768) {
        error = "PLAYPAL holds " + std::to_string(lump.size()) + " bytes, fewer than one palette";
        return false;
    }
    for (std::size_t i = 0; i < 256; ++i)
        out[i] = {static_cast<std::uint8_t>(u8(lump, i * 3) >> 2), static_cast<std::uint8_t>(u8(lump, i * 3 + 1) >> 2),
                  static_cast<std::uint8_t>(u8(lump, i * 3 + 2) >> 2)};
    return true;
}

// The header is filled before the checks on it, so `h` is only meaningful when the result is true.
// A width of 0 passes with no columns to walk.
bool checkPicture(Bytes lump, PictureHeader& h, std::string& error) {
    if (lump.size() < kPictureHead) {
        error = "picture shorter than its header";
        return false;
    }
    h = {wad::getI16(lump, 0), wad::getI16(lump, 2), wad::getI16(lump, 4), wad::getI16(lump, 6)};
    if (h.width < 0 || h.height < 0) {
        error = "picture of negative size";
        return false;
    }
    // The cast is sound only because negative widths have already been refused.
    if (kPictureHead + 4 * static_cast<std::size_t>(h.width) > lump.size()) {
        error = "picture's column pointers run past its end";
        return false;
    }
    for (int c = 0; c < h.width; ++c) {
        std::size_t p = u32(lump, kPictureHead + 4 * static_cast<std::size_t>(c));
        // Each post moves the position on, so this ends within the lump.
        while (true) {
            if (p >= lump.size()) {
                error = "picture column " + std::to_string(c) + " runs past its end";
                return false;
            }
            if (u8(lump, p) == 255) break;
            if (p + 1 >= lump.size()) {
                error = "picture column " + std::to_string(c) + " runs past its end";
                return false;
            }
            const std::size_t n = static_cast<std::size_t>(u8(lump, p + 1));
            // A post is a start row, a count n, one skipped byte, n pixels and another skipped
            // byte. With n = 3 at p = 20 the pixels are bytes 23 to 25 and the next post starts at
            // 27. The last skipped byte is not tested here, but if it is missing the next round
            // finds p past the end.
            if (p + 3 + n > lump.size()) {
                error = "picture post in column " + std::to_string(c) + " runs past its end";
                return false;
            }
            p += 4 + n;
        }
    }
    return true;
}

bool drawPicture(Bytes lump, Canvas& canvas, int columnOrigin, int rowOrigin, std::string& error) {
    PictureHeader h;
    if (!checkPicture(lump, h, error)) return false;
    for (int c = 0; c < h.width; ++c) {
        const int x = columnOrigin + c;
        // Columns outside the clip are skipped whole; rows are left to put(), so either origin may
        // be negative.
        if (x < 0 || x >= canvas.clipWidth) continue;
        std::size_t p = u32(lump, kPictureHead + 4 * static_cast<std::size_t>(c));
        while (u8(lump, p) != 255) {
            const int top = u8(lump, p);
            const int n = u8(lump, p + 1);
            for (int i = 0; i < n; ++i)
                canvas.put(x, rowOrigin + top + i, static_cast<std::uint8_t>(u8(lump, p + 3 + static_cast<std::size_t>(i))));
            p += 4 + static_cast<std::size_t>(n);
        }
    }
    return true;
}

// Four by two copies cover 256 by 128 pixels, so with the full clip the lowest 16 rows of the
// canvas keep what they held. Pixel (65, 3) reads byte 3 * 64 + 1 = 193.
bool drawFlat(Bytes lump, Canvas& canvas, std::string& error) {
    if (lump.size() < kFlatBytes) {
        error = "flat of " + std::to_string(lump.size()) + " bytes, fewer than 4096";
        return false;
    }
    for (int y = 0; y < 2 * kFlatSize; ++y)
        for (int x = 0; x < 4 * kFlatSize; ++x)
            canvas.put(x, y, static_cast<std::uint8_t>(u8(lump, static_cast<std::size_t>((y % kFlatSize) * kFlatSize + x % kFlatSize))));
    return true;
}

bool parseTextureRecord(Bytes r, wad::TextureDef& out, std::string& error) {
    if (r.size() < wad::kTextureHeaderSize) {
        error = "texture definition shorter than its head";
        return false;
    }
    out = {};
    std::copy_n(reinterpret_cast<const char*>(r.data()), 8, out.name.data());
    out.name = wad::normaliseName(out.name);
    out.width = wad::getI16(r, 12);
    out.height = wad::getI16(r, 14);
    const int count = wad::getI16(r, 20);
    // textureRecordSize counts a negative number as 0 patches, so the size test alone would let it
    // through. Two patches need 22 + 2 * 10 = 42 bytes.
    if (count < 0 || textureRecordSize(count) > r.size()) {
        error = "texture " + wad::nameText(out.name) + " lists " + std::to_string(count) + " patches past its end";
        return false;
    }
    for (int k = 0; k < count; ++k) {
        const std::size_t at = wad::kTextureHeaderSize + wad::kTexturePatchSize * static_cast<std::size_t>(k);
        // Only the first 6 of a patch's 10 bytes are used. The number is made unsigned so that
        // values above 32767 do not turn negative.
        out.patches.push_back({wad::getI16(r, at), wad::getI16(r, at + 2), static_cast<std::uint16_t>(wad::getI16(r, at + 4))});
    }
    return true;
}

// The canvas is not cleared here, and its clip stays at the texture's size afterwards;
// Canvas::clear resets both. Later patches paint over earlier ones.
void composeTexture(const wad::TextureDef& t, int patchNameCount, const PatchLookup& lookup, Canvas& canvas,
                    std::vector<std::string>& errors) {
    canvas.clipTo(t.width, t.height);
    if (canvas.clipWidth == 0 || canvas.clipHeight == 0) return;
    for (const wad::TexturePatch& p : t.patches) {
        if (p.patch >= patchNameCount) {
            errors.push_back("patch number " + std::to_string(p.patch) + " outside PNAMES (" +
                             std::to_string(patchNameCount) + " names)");
            continue;
        }
        const Bytes lump = lookup(p.patch);
        if (lump.empty()) {
            errors.push_back("patch " + std::to_string(p.patch) + " not found");
            continue;
        }
        std::string e;
        if (!drawPicture(lump, canvas, p.xOrigin, p.yOrigin, e)) errors.push_back(e);
    }
}

namespace {

// The '?' in a pattern stands for the one character that changes from frame to frame, and the
// first of `frames` names the first frame.
struct Animation {
    std::string_view pattern;
    std::string_view frames;  // the four frame characters
    bool special = false;     // SLIME09..SLIME12 all normalise to SLIME09
};
constexpr Animation kAnimations[] = {
    {"BLOOD?", "1234"},   {"F_SKY?", "1234"},   {"FWATER?", "1234"},        {"LAVA?", "1234"},
    {"NUKAGE?", "1234"},  {"RROCK0?", "5678"},  {"SLIME0?", "1234"},        {"SLIME0?", "5678"},
    {"SLIME0?", "999", true}, {"SLIME1?", "012", true}, {"FLTFLWW?", "1233"}, {"FLTLAVA?", "1234"},
    {"FLTWAWA?", "1233"}, {"FLTSLUD?", "1233"}, {"FLTTELE?", "1234"},       {"FLATHUH?", "1234"},
};

std::string upper(std::string_view s) {
    return wad::nameText(wad::normaliseName(s));
}

// framePos is set for every row tried, so it only means something when a row is returned. The
// equal length guarantees that name[framePos] exists. SLIME07 fails the first SLIME0? row, which
// lacks a 7, and matches the second.
const Animation* animationOf(const std::string& name, std::size_t& framePos) {
    for (const Animation& a : kAnimations) {
        framePos = a.pattern.find('?');
        if (name.size() != a.pattern.size() || name.compare(0, framePos, a.pattern.substr(0, framePos)) != 0) continue;
        if (a.frames.find(name[framePos]) != std::string_view::npos) return &a;
    }
    return nullptr;
}

}  // namespace

bool isAnimatedFlat(std::string_view name) {
    std::size_t pos = 0;
    return animationOf(upper(name), pos) != nullptr;
}

std::string normaliseFlatName(std::string_view name) {
    std::string n = upper(name);
    std::size_t pos = 0;
    const Animation* a = animationOf(n, pos);
    if (!a) return n;
    // SLIME10 to SLIME12 differ from SLIME09 in two characters, so replacing one, as below, could
    // not produce the name.
    if (a->special) return "SLIME09";
    n[pos] = a->frames[0];
    return n;
}

std::vector<int> lumpsBetween(const wad::WadFile& file, std::string_view start, std::string_view end) {
    std::vector<int> out;
    const int s = file.find(start);
    if (s < 0) return out;
    // Without its end marker nothing tells where the range stops.
    const int e = file.find(end, s + 1);
    // A missing end marker gives a negative `e`, so the loop does not run and the list stays
    // empty.
    for (int i = s + 1; i < e; ++i) {
        const std::string n = wad::nameText(file.entry(i).name);
        if (n.find("_START") != std::string::npos || n.find("_END") != std::string::npos) continue;
        out.push_back(i);
    }
    return out;
}

}  // namespace viewer
