// The launcher's shared block: a 1237-byte record in a private runtime
// directory, memory-mapped so that every program of a run sees the same bytes.
// Its address on the command line is the launcher's process id and a random
// cookie, two decimal numbers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::sharedblock {

constexpr std::size_t kSize = 1237;

class Block {
public:
    Block() = default;
    ~Block();
    Block(Block&&) noexcept;
    Block& operator=(Block&&) noexcept;
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    // The launcher: makes a new zero-filled block, owned and removed by this object.
    bool create();
    // A child: opens the block named by the two decimal address parameters.
    // Refuses links, other owners and a wrong size. The mark is the caller's check.
    bool open(std::string_view segment, std::string_view offset);
    // A private block in this process only ("/OVERRIDE").
    void makePrivate();

    std::uint8_t* data() { return data_; }
    const std::uint8_t* data() const { return data_; }
    bool valid() const { return data_ != nullptr; }
    std::uint32_t segment() const { return segment_; }
    std::uint32_t offset() const { return offset_; }
    // A file beside the block for the run's other state (the BIOS record, the
    // script position): the block's name with `suffix` (".bios", ".script";
    // a missing leading dot is added). Empty for a private block. The
    // launcher's block removes all of them when it goes.
    std::string runtimeFile(std::string_view suffix) const;

private:
    void reset();
    std::uint8_t* data_ = nullptr;
    std::uint32_t segment_ = 0;
    std::uint32_t offset_ = 0;
    bool owner_ = false;
    bool mapped_ = false;
    std::string path_;
    std::uint8_t privateBytes_[kSize] = {};
};

std::string runtimeDirectory();  // $XDG_RUNTIME_DIR or /tmp/tarvo-UID, mode 0700
// The directory the block is made in, for messages: the one runtimeDirectory
// chose, or, when none could be had, the one it would have made.
std::string runtimeDirectoryPlace();

}  // namespace platform::sharedblock
