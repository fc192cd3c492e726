/*
 * Takes one budget through reserving, refusing and releasing, and checks the free figure after the
 * steps.
 */
#include "platform/memory.h"

#include <gtest/gtest.h>

namespace platform::memory {
namespace {

TEST(Memory, BudgetIsDrawnOnAndGivenBack) {
    setBudget(60000);
    EXPECT_EQ(budget(), 60000u);
    std::uint32_t start = freeBytes();
    ASSERT_TRUE(reserve(40000));
    EXPECT_EQ(freeBytes(), start - 40000);
    EXPECT_EQ(largestFreeBlock(), freeBytes());
    EXPECT_FALSE(reserve(start));  // does not fit: nothing taken
    EXPECT_EQ(freeBytes(), start - 40000);
    release(40000);
    EXPECT_EQ(freeBytes(), start);
    release(1u << 30);  // more than taken never wraps around
    EXPECT_EQ(freeBytes(), 60000u);
    // Nothing is in use here, so 11 fails against 10 and 10 fits exactly.
    setBudget(10);
    EXPECT_FALSE(reserve(11));
    EXPECT_TRUE(reserve(10));
    EXPECT_EQ(freeBytes(), 0u);
    // The total outlives the test, so the last 10 go back.
    release(10);
}

}  // namespace
}  // namespace platform::memory
