/*
 * Exercises the keyboard ring and flag byte through the key functions and through raw words of the
 * data area, then across a process boundary with a probe program run as a child. The ring is state
 * shared by the whole process, so the fixture empties it before and after each test and detaches
 * any record file before the last clear.
 */
#include "platform/bios.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/testprobe/testutil.h"

namespace platform::bios {
namespace {

using testutil::TempDir;

class Bios : public ::testing::Test {
protected:
    void SetUp() override { clearKeys(); }
    void TearDown() override {
        detach();
        clearKeys();
    }
};

TEST_F(Bios, RingHoldsFifteenKeysInOrder) {
    EXPECT_EQ(readWord(0x1A), kBufferStart);
    EXPECT_EQ(readWord(0x1C), kBufferStart);
    for (std::uint16_t i = 0; i < 15; ++i) EXPECT_TRUE(pushKey(0x1E00 + i)) << i;
    // The ring spans 0x1E to 0x3E, which is 16 words. Equal head and tail mean empty, so a
    // sixteenth key would make a full ring look empty.
    EXPECT_FALSE(pushKey(0x9999));  // one slot always stays free
    EXPECT_EQ(peekKey(), 0x1E00);
    for (std::uint16_t i = 0; i < 15; ++i) EXPECT_EQ(popKey(), 0x1E00 + i);
    EXPECT_FALSE(popKey().has_value());
    // Head and tail wrap around the end of the ring.
    for (int round = 0; round < 3; ++round) {
        // From slot 15, three rounds of ten move both pointers 30 slots, past the end of the
        // 16-slot ring twice.
        for (std::uint16_t i = 0; i < 10; ++i) ASSERT_TRUE(pushKey(i));
        for (std::uint16_t i = 0; i < 10; ++i) ASSERT_EQ(popKey(), i);
    }
    EXPECT_EQ(readWord(0x1A), readWord(0x1C));
}

TEST_F(Bios, KeysWrittenAsTheDataAreaLaysThemOut) {
    // What KEYPUSH does with the single word C.
    writeWord(0x1A, 0x1E);
    // Tail one word past head: exactly one key is waiting.
    writeWord(0x1C, 0x20);
    writeWord(0x1E, 'C');
    EXPECT_EQ(popKey(), 'C');
    EXPECT_FALSE(peekKey().has_value());
    setKeyboardFlags(kScrollLock | kCtrl);
    EXPECT_EQ(readWord(0x17) & 0xFF, kScrollLock | kCtrl);
}

TEST_F(Bios, PointersOutsideTheRingEmptyIt) {
    writeWord(0x1A, 0x80);
    // 0x80 lies beyond the ring and 0x1F is odd, so neither is the address of a slot.
    writeWord(0x1C, 0x1F);
    EXPECT_FALSE(popKey().has_value());
    EXPECT_TRUE(pushKey('x'));
    EXPECT_EQ(popKey(), 'x');
}

TEST_F(Bios, KeysTypedAheadReachTheNextProgram) {
    TempDir d;
    std::string rec = d / "run.bios";
    ASSERT_TRUE(attachFile(rec.c_str()));
    ASSERT_TRUE(pushKey('Y'));
    ASSERT_TRUE(pushKey(0x3B00));  // F1
    int code = 0;
    EXPECT_EQ(testutil::runProbe(d, "pop", &code), "0059\n3b00\n");
    EXPECT_FALSE(peekKey().has_value());  // the child took them
    EXPECT_EQ(testutil::runProbe(d, "push 'A!'", &code), "");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(popKey(), 'A');
    EXPECT_EQ(popKey(), '!');
    setKeyboardFlags(0x1F);
    EXPECT_EQ(testutil::runProbe(d, "flags"), "1f\n");
    detach();
    setKeyboardFlags(0);
    // Without the record file, a child has a buffer of its own.
    ASSERT_TRUE(pushKey('Q'));
    EXPECT_EQ(testutil::runProbe(d, "pop"), "");
}

TEST_F(Bios, RecordFileOfWrongSizeIsRefused) {
    TempDir d;
    testutil::writeText(d / "bad.bios", "too short");
    EXPECT_FALSE(attachFile((d / "bad.bios").c_str()));
    // A refused file must leave the ring usable.
    EXPECT_TRUE(pushKey('k'));
    EXPECT_EQ(popKey(), 'k');
}

}  // namespace
}  // namespace platform::bios
