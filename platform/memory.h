// Conventional-memory accounting. The editor decides things on "largest free
// block" and "free memory"; this keeps a budget the counted allocations draw
// on (default generous, TARVO_CONVMEM shrinks it for tests).
#pragma once
#include <cstdint>

namespace platform::memory {

std::uint32_t budget();
void setBudget(std::uint32_t bytes);
std::uint32_t freeBytes();
std::uint32_t largestFreeBlock();
// Takes `bytes` from the budget; false (and nothing taken) when it does not fit.
bool reserve(std::uint32_t bytes);
void release(std::uint32_t bytes);

// For a batch program whose peak use matters: every thread allocates from
// one heap, and large blocks go back to the system as soon as they are freed.
void keepHeapLean();

}  // namespace platform::memory
