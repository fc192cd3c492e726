// Reads back the PNG files the display writes (stored deflate blocks, filter
// type 0), so that tests of whole programs can look at their screenshots.
#pragma once
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace platform::png::testing {

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    // The colour at (x, y) as 0xRRGGBB.
    std::uint32_t at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
        return (std::uint32_t{rgb[i]} << 16) | (std::uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
    }
};

// False when the file is missing or not one of ours.
inline bool readShot(const std::string& path, Image& out) {
    std::ifstream f(path, std::ios::binary);
    const std::vector<std::uint8_t> d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (d.size() < 33) return false;
    auto be32 = [&](std::size_t p) {
        return (std::uint32_t{d[p]} << 24) | (std::uint32_t{d[p + 1]} << 16) | (std::uint32_t{d[p + 2]} << 8) | d[p + 3];
    };
    std::vector<std::uint8_t> z;
    std::size_t p = 8;
    while (p + 12 <= d.size()) {
        const std::uint32_t len = be32(p);
        const std::string type(d.begin() + static_cast<long>(p + 4), d.begin() + static_cast<long>(p + 8));
        if (p + 12 + len > d.size()) return false;
        if (type == "IHDR") {
            out.width = static_cast<int>(be32(p + 8));
            out.height = static_cast<int>(be32(p + 12));
        } else if (type == "IDAT") {
            z.insert(z.end(), d.begin() + static_cast<long>(p + 8), d.begin() + static_cast<long>(p + 8 + len));
        }
        p += 12 + len;
    }
    // zlib header, then stored blocks: a header byte, LEN, NLEN, the bytes.
    std::vector<std::uint8_t> raw;
    std::size_t q = 2;
    while (q + 5 <= z.size()) {
        const bool last = z[q] & 1;
        const std::size_t n = z[q + 1] | (z[q + 2] << 8);
        q += 5;
        if (q + n > z.size()) return false;
        raw.insert(raw.end(), z.begin() + static_cast<long>(q), z.begin() + static_cast<long>(q + n));
        q += n;
        if (last) break;
    }
    const std::size_t stride = static_cast<std::size_t>(out.width) * 3 + 1;
    if (out.width <= 0 || raw.size() < stride * static_cast<std::size_t>(out.height)) return false;
    out.rgb.clear();
    for (int y = 0; y < out.height; ++y)
        out.rgb.insert(out.rgb.end(), raw.begin() + static_cast<long>(stride * static_cast<std::size_t>(y) + 1),
                       raw.begin() + static_cast<long>(stride * static_cast<std::size_t>(y + 1)));
    return true;
}

}  // namespace platform::png::testing
