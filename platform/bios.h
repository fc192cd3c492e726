// The BIOS data area: keyboard flags (0040:0017) and the keyboard ring
// buffer (0040:001A-003D), as a 256-byte record that outlives a program when
// a launcher run has placed it beside the shared block.
#pragma once
#include <cstdint>
#include <optional>

namespace platform::bios {

// Keyboard flag bits at 0040:0017.
enum : std::uint8_t {
    kRightShift = 0x01, kLeftShift = 0x02, kCtrl = 0x04, kAlt = 0x08,
    kScrollLock = 0x10, kNumLock = 0x20, kCapsLock = 0x40, kInsert = 0x80,
};

constexpr std::uint16_t kBufferStart = 0x001E;
constexpr std::uint16_t kBufferEnd = 0x003E;

std::uint8_t keyboardFlags();
void setKeyboardFlags(std::uint8_t flags);

// Raw access to the data area's words (offsets within segment 0040h).
std::uint16_t readWord(std::uint16_t offset);
void writeWord(std::uint16_t offset, std::uint16_t value);

// A keystroke word: low byte character, high byte scan code.
bool pushKey(std::uint16_t key);            // false when the ring is full
std::optional<std::uint16_t> popKey();      // nothing waiting: empty
std::optional<std::uint16_t> peekKey();
void clearKeys();

// Places the record in the file at `path` (created when absent, mode 0600)
// so that the next program of the run sees what this one typed ahead. The
// path goes to the programs this one starts through TARVO_BIOS_FILE, which
// they attach on first use; the launcher's shared block attaches its own
// record. Without it the record lives in this process only.
bool attachFile(const char* path);
void detach();

}  // namespace platform::bios
