// Writing a WAD file, for every program that writes one. The bytes go to a
// new file beside the target in file order, behind room for the header; the
// directory follows the lumps and the header is written last. The new file
// takes the target's name only when every byte is on disk, so a failure (or
// a killed program) leaves the old file whole. Only a small buffer is held:
// large pieces go to the file as they come.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "common/wad.h"

namespace wad {

class WadOutput {
public:
    WadOutput();
    ~WadOutput();
    WadOutput(const WadOutput&) = delete;
    WadOutput& operator=(const WadOutput&) = delete;

    // Starts the new file; a DOS error code (0 when ready).
    int open(std::string_view dosPath);
    // Where the next byte goes (the header's 12 bytes come first).
    std::int64_t position() const { return position_; }

    // A lump at the current position and its directory entry (an empty lump
    // points at the current position).
    void lump(const LumpName& name, std::span<const std::byte> data);
    // A directory entry as given, for writers that place lumps themselves.
    void entry(const Entry& e) { directory_.push_back(e); }
    // Bytes and zero filler at the current position.
    void put(std::span<const std::byte> data);
    void zeros(std::size_t n);
    // Room for n bytes at the current position, to be filled by the caller.
    std::byte* room(std::size_t n);

    // The directory at the current position, then the header ("PWAD" or
    // "IWAD", the entry count, the directory's offset); the file is put in
    // place. A DOS error code (0 when written).
    int finish(std::string_view type);
    // For a writer that put its own directory: only the header is written.
    int finishWithHeader(std::span<const std::byte> header);
    // Records a failure; finishing then removes the new file.
    void fail(int code);
    int error() const { return error_; }
    // Writes what is buffered now; the error so far (0 when none).
    int flush();

private:
    void drain();

    platform::dosfs::FileReplacement file_;
    std::vector<std::byte> buffer_;
    std::size_t used_ = 0;
    std::int64_t position_ = 0;
    std::vector<Entry> directory_;
    int error_ = 0;
};

// A whole file made in memory (header, lumps, directory), written as above.
int writeWadImage(std::string_view dosPath, std::span<const std::byte> image);

}  // namespace wad
