// Test helpers: small WAD files built in memory and written to the test
// directory with the standard library (so fixtures do not depend on the code
// under test to reach the disk).
#pragma once
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/wad.h"

namespace wad::testing {

inline std::vector<std::byte> bytesOf(std::string_view text) {
    std::vector<std::byte> b(text.size());
    if (!text.empty()) std::memcpy(b.data(), text.data(), text.size());
    return b;
}

inline std::string tempPath(std::string_view name) {
#ifdef TARVO_TEST_TMP
    std::filesystem::path dir(TARVO_TEST_TMP);
#else
    std::filesystem::path dir = std::filesystem::temp_directory_path();
#endif
    std::filesystem::create_directories(dir);
    return (dir / std::string(name)).string();
}

inline void writeBytes(const std::string& path, const std::vector<std::byte>& data) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

// Writes the writer's WAD to the test directory and returns its path.
inline std::string writeWad(std::string_view name, const WadWriter& w) {
    std::string path = tempPath(name);
    writeBytes(path, w.bytes());
    return path;
}

}  // namespace wad::testing
