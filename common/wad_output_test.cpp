/*
 * Checks WadOutput and writeWadImage against files read back from disk: the exact bytes of a small
 * WAD, a target that survives failures, and lumps of up to a megabyte. The expected bytes are put
 * together by hand or by WadWriter, so the streaming writer is compared with a second
 * construction. A test opens the output, sends its lumps and finishes before it reads the result.
 */
#include "common/wad_output.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/wad_testing.h"

using namespace wad;
using namespace wad::testing;

namespace {

std::vector<std::byte> fileBytes(const std::string& path) {
    std::vector<std::byte> out;
    platform::dosfs::readFile(path, out);
    return out;
}

// Entries of the directory beside `path` other than `keep`.
int othersBeside(const std::string& path) {
    const auto dir = std::filesystem::path(path).parent_path();
    int n = 0;
    // The tests share this directory, so an entry counts only when its name contains the target's
    // file name; the target itself is left out.
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string().find(std::filesystem::path(path).filename().string()) != std::string::npos &&
            e.path() != std::filesystem::path(path))
            ++n;
    return n;
}

}  // namespace

TEST(WadOutput, LumpsThenDirectoryWithTheHeaderInFront) {
    const std::string path = tempPath("out_layout.wad");
    WadOutput out;
    ASSERT_EQ(out.open(path), 0);
    out.lump(normaliseName("MAP01"), {});
    out.lump(normaliseName("THINGS"), bytesOf("0123456789"));
    out.lump(normaliseName("SEGS"), {});
    out.lump(normaliseName("sectors"), bytesOf("ab"));
    // 12 bytes of header plus 10 and 2 bytes of data; the two empty lumps do not move the
    // position.
    EXPECT_EQ(out.position(), 24);
    ASSERT_EQ(out.finish("PWAD"), 0);

    std::vector<std::byte> want = bytesOf("PWAD");
    putI32(want, 4);
    putI32(want, 24);
    const auto data = bytesOf("0123456789ab");
    want.insert(want.end(), data.begin(), data.end());
    // An empty lump points where the next data begins.
    const std::pair<std::int32_t, std::int32_t> at[] = {{12, 0}, {12, 10}, {22, 0}, {22, 2}};
    const char* names[] = {"MAP01", "THINGS", "SEGS", "SECTORS"};
    // An entry is offset, size and eight name bytes. The lump sent as "sectors" is expected in
    // capitals, because its name was normalised.
    for (int i = 0; i < 4; ++i) {
        putI32(want, at[i].first);
        putI32(want, at[i].second);
        const auto n = normaliseName(names[i]);
        for (char c : n) want.push_back(static_cast<std::byte>(c));
    }
    EXPECT_EQ(fileBytes(path), want);
    EXPECT_EQ(othersBeside(path), 0) << "no scratch file is left";
}

TEST(WadOutput, AFailureLeavesTheOldFileWhole) {
    const std::string path = tempPath("out_fail.wad");
    WadWriter old;
    old.add("OLD", bytesOf("old"));
    ASSERT_EQ(old.write(path), 0);
    const auto before = fileBytes(path);
    // Header, one lump of 3 bytes and one entry of 16 make 31, which shows the fixture is complete
    // before it serves as the reference.
    ASSERT_EQ(before.size(), 12u + 3u + 16u);

    WadOutput out;
    ASSERT_EQ(out.open(path), 0);
    out.lump(normaliseName("NEW"), bytesOf("new data"));
    // The failure comes after a lump was accepted, and finish must give back this very code.
    out.fail(29);
    EXPECT_EQ(out.finish("PWAD"), 29);
    EXPECT_EQ(fileBytes(path), before);
    // A whole image shorter than a header is refused the same way.
    EXPECT_NE(writeWadImage(path, bytesOf("PWAD")), 0);
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(othersBeside(path), 0);
    // An image is written as it is.
    WadWriter w;
    w.add("A", bytesOf("xyz"));
    ASSERT_EQ(writeWadImage(path, w.bytes()), 0);
    EXPECT_EQ(fileBytes(path), w.bytes());
}

TEST(WadOutput, LumpsLargerThanTheBufferKeepTheirPlaceAmongSmallOnes) {
    const std::string path = tempPath("out_large.wad");
    // The seed shifts the pattern, so lumps written in the wrong order show up: seed 1 starts 1,
    // 32, 63 and seed 2 starts 2, 33, 64.
    auto pattern = [](std::size_t n, int seed) {
        std::vector<std::byte> v(n);
        for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::byte>((i * 31 + static_cast<std::size_t>(seed)) & 0xff);
        return v;
    };
    // A small lump stands before each large one, so bytes still waiting in the buffer must reach
    // the file ahead of the large piece.
    const std::pair<const char*, std::vector<std::byte>> lumps[] = {
        {"SMALL", pattern(100, 1)}, {"BIG", pattern(300000, 2)}, {"AFTER", pattern(3, 3)}, {"BIGGER", pattern(1 << 20, 4)}};
    WadWriter want;
    WadOutput out;
    ASSERT_EQ(out.open(path), 0);
    for (const auto& [name, data] : lumps) {
        want.add(name, data);
        out.lump(normaliseName(name), data);
    }
    ASSERT_EQ(out.finish("PWAD"), 0);
    EXPECT_EQ(fileBytes(path), want.bytes());
    // A whole image larger than the buffer is written as it is.
    ASSERT_EQ(writeWadImage(path, want.bytes()), 0);
    EXPECT_EQ(fileBytes(path), want.bytes());
}
