/*
 * Checks both checksums against known values, then takes an encoded image apart by hand and
 * compares its lengths, blocks and pixels with the input.
 */
#include "platform/png.h"

#include <gtest/gtest.h>

#include <string>

namespace png = platform::png;

TEST(Png, ChecksumsMatchKnownValues) {
    const std::string s = "123456789";
    const std::span<const std::uint8_t> d(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
    EXPECT_EQ(png::crc32(d), 0xCBF43926u);
    const std::string w = "Wikipedia";
    EXPECT_EQ(png::adler32({reinterpret_cast<const std::uint8_t*>(w.data()), w.size()}), 0x11E60398u);
}

TEST(Png, StoredBlocksCarryTheRawScanlines) {
    // 200x120 RGB makes 72120 raw bytes: two stored blocks.
    const int w = 200, h = 120;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
    // Since 7 is odd, the byte values repeat after 256 steps and no sooner, so shifted data shows
    // up.
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 7);
    const auto file = png::encodeRgb(w, h, rgb);
    ASSERT_GT(file.size(), 8u + 25u);
    EXPECT_EQ(file[1], 'P');
    EXPECT_EQ(file[12], 'I');
    EXPECT_EQ(file[16 + 3], 200);   // width
    EXPECT_EQ(file[20 + 3], 120);   // height
    // IDAT follows IHDR (8 + 25 bytes); unpack its stored blocks.
    std::size_t at = 8 + 25;
    const std::uint32_t len = (file[at] << 24) | (file[at + 1] << 16) | (file[at + 2] << 8) | file[at + 3];
    ASSERT_EQ(std::string(file.begin() + at + 4, file.begin() + at + 8), "IDAT");
    const std::uint8_t* z = &file[at + 8];
    EXPECT_EQ(z[0], 0x78);
    std::vector<std::uint8_t> raw;
    std::size_t p = 2;
    bool last = false;
    while (!last) {
        last = z[p] & 1;
        const int n = z[p + 1] | (z[p + 2] << 8);
        const int nn = z[p + 3] | (z[p + 4] << 8);
        // The second length is the complement of the first; a mismatch stops here, before the
        // offset runs astray.
        ASSERT_EQ(n ^ 0xFFFF, nn);
        raw.insert(raw.end(), z + p + 5, z + p + 5 + n);
        p += 5 + n;
    }
    // p now stands at the Adler-32, whose 4 bytes end the chunk: 2 + 5 + 65535 + 5 + 6585 + 4 =
    // 72136.
    EXPECT_EQ(p + 4, len);
    ASSERT_EQ(raw.size(), static_cast<std::size_t>(h) * (w * 3 + 1));
    EXPECT_EQ(raw[0], 0);
    EXPECT_EQ(raw[1 + 5], rgb[5]);
    // Row 7, byte 9: the file's rows are one byte longer for the filter type.
    EXPECT_EQ(raw[(w * 3 + 1) * 7 + 1 + 9], rgb[w * 3 * 7 + 9]);
    const std::uint32_t adler = (z[p] << 24) | (z[p + 1] << 16) | (z[p + 2] << 8) | z[p + 3];
    EXPECT_EQ(adler, png::adler32(raw));
}
