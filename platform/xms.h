// The XMS driver: handles to blocks of extended memory counted in KB.
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform::xms {

// XMS error codes the editor reports.
enum Error : std::uint8_t {
    kOk = 0,
    kNotImplemented = 0x80,
    kOutOfMemory = 0xA0,
    kOutOfHandles = 0xA1,
    kInvalidHandle = 0xA2,
    kInvalidSourceHandle = 0xA3,
    kInvalidSourceOffset = 0xA4,
    kInvalidDestHandle = 0xA5,
    kInvalidDestOffset = 0xA6,
    kInvalidLength = 0xA7,
};

bool present();                     // false when capacity is 0 ("/X")
void setCapacityKB(std::uint32_t kb);  // also read from TARVO_XMS_KB
std::uint32_t freeKB();             // total free
std::uint32_t largestFreeKB();
// Allocates `kb` kilobytes; 0 handle and the error on failure.
std::uint16_t allocate(std::uint32_t kb, std::uint8_t& error);
std::uint8_t release(std::uint16_t handle);

// The driver's move record: handle 0 means conventional memory, and the
// offset is then a real pointer into this process.
struct MoveRecord {
    std::uint32_t length;  // bytes, must be even
    std::uint16_t sourceHandle;
    std::uintptr_t sourceOffset;
    std::uint16_t destHandle;
    std::uintptr_t destOffset;
};
std::uint8_t move(const MoveRecord& record);

}  // namespace platform::xms
