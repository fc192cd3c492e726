// A small PNG writer: 8-bit RGB, no filtering, zlib "stored" blocks.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform::png {

std::uint32_t crc32(std::span<const std::uint8_t> data, std::uint32_t crc = 0);
std::uint32_t adler32(std::span<const std::uint8_t> data);
// The PNG file for an RGB image (3 bytes a pixel, rows top first).
std::vector<std::uint8_t> encodeRgb(int width, int height, std::span<const std::uint8_t> rgb);
// Writes it beside `path` and renames it over; false when it could not be written.
bool writeRgb(const std::string& path, int width, int height, std::span<const std::uint8_t> rgb);

}  // namespace platform::png
