/*
 * Tests the handle table, the KB accounting and the checks of move(). Each test starts from an
 * empty 64 KB driver, because setCapacityKB() also drops all blocks, and the default size is put
 * back afterwards for other users of the shared state.
 */
#include "platform/xms.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace platform::xms {
namespace {

std::uintptr_t addr(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

class Xms : public ::testing::Test {
protected:
    void SetUp() override { setCapacityKB(64); }
    void TearDown() override { setCapacityKB(65536); }
};

TEST_F(Xms, AllocateFreeAndQuery) {
    EXPECT_TRUE(present());
    std::uint8_t err = 0xFF;
    std::uint16_t a = allocate(2, err);
    EXPECT_EQ(err, kOk);
    EXPECT_NE(a, 0);
    std::uint16_t b = allocate(60, err);
    EXPECT_NE(b, 0);
    EXPECT_NE(a, b);
    // 64 - 2 - 60 leaves 2 KB, so the request for 3 below must fail.
    EXPECT_EQ(freeKB(), 2u);
    EXPECT_EQ(largestFreeKB(), 2u);
    EXPECT_EQ(allocate(3, err), 0);
    EXPECT_EQ(err, kOutOfMemory);
    EXPECT_EQ(release(b), kOk);
    EXPECT_EQ(freeKB(), 62u);
    // A second release finds the slot empty and must not give the 60 KB back twice.
    EXPECT_EQ(release(b), kInvalidHandle);
    EXPECT_EQ(release(0), kInvalidHandle);
    EXPECT_EQ(release(9999), kInvalidHandle);
}

TEST_F(Xms, MoveRoundTripsThroughABlock) {
    std::uint8_t err = 0;
    std::uint16_t h = allocate(2, err);
    ASSERT_NE(h, 0);
    std::array<std::uint8_t, 1920> page{}, back{};
    // The pattern repeats only after 256 bytes, so a copy from a wrong offset such as 0 instead of
    // 60 shows up.
    for (std::size_t i = 0; i < page.size(); ++i) page[i] = static_cast<std::uint8_t>(i * 7);
    EXPECT_EQ(move({1920, 0, addr(page.data()), h, 0}), kOk);
    EXPECT_EQ(move({30, h, 60, 0, addr(back.data())}), kOk);  // one 30-byte record
    EXPECT_TRUE(std::equal(back.begin(), back.begin() + 30, page.begin() + 60));
    EXPECT_EQ(move({1920, h, 0, 0, addr(back.data())}), kOk);
    EXPECT_EQ(back, page);
    // Block to block.
    std::uint16_t g = allocate(2, err);
    // 2048 bytes are the whole 2 KB block, the largest length allowed at offset 0.
    EXPECT_EQ(move({2048, h, 0, g, 0}), kOk);
    back.fill(0);
    EXPECT_EQ(move({1920, g, 0, 0, addr(back.data())}), kOk);
    EXPECT_EQ(back, page);
}

TEST_F(Xms, MoveErrors) {
    std::uint8_t err = 0;
    std::uint16_t h = allocate(1, err);
    std::array<std::uint8_t, 2048> buf{};
    // Block h holds 1024 bytes and handle 77 was not given out. Offset 1026 lies past the end,
    // while 1024 is a valid offset with no room for 2 bytes, so the length is blamed. Where the
    // other end is conventional memory, it points at a real buffer, except in the last case, whose
    // null source is the error.
    struct Case {
        MoveRecord r;
        std::uint8_t want;
    } cases[] = {
        {{3, 0, addr(buf.data()), h, 0}, kInvalidLength},
        {{2, 77, 0, h, 0}, kInvalidSourceHandle},
        {{2, 0, addr(buf.data()), 77, 0}, kInvalidDestHandle},
        {{2, h, 1026, 0, addr(buf.data())}, kInvalidSourceOffset},
        {{2, 0, addr(buf.data()), h, 1026}, kInvalidDestOffset},
        {{1026, 0, addr(buf.data()), h, 0}, kInvalidLength},
        {{2, h, 1024, 0, addr(buf.data())}, kInvalidLength},
        {{1024, 0, addr(buf.data()), h, 0}, kOk},
        {{2, 0, 0, h, 0}, kInvalidSourceOffset},
    };
    for (const Case& c : cases) EXPECT_EQ(move(c.r), c.want) << c.r.length;
    // After the release the same number must be refused as a source.
    release(h);
    EXPECT_EQ(move({2, h, 0, 0, addr(buf.data())}), kInvalidSourceHandle);
}

TEST_F(Xms, NoDriverWithZeroCapacity) {
    setCapacityKB(0);
    EXPECT_FALSE(present());
    std::uint8_t err = 0;
    EXPECT_EQ(allocate(2, err), 0);
    EXPECT_EQ(err, kNotImplemented);
    EXPECT_EQ(freeKB(), 0u);
}

}  // namespace
}  // namespace platform::xms
