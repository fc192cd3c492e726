/*
 * Writes a WAD front to back through a 64 KB buffer, with the header put in last. open() reserves
 * the header's place, put(), zeros() and lump() append, and finish() or finishWithHeader() ends
 * the file. position_ tracks the offset in the finished file, buffered bytes included. The first
 * error sticks in error_: later writes are skipped and the file is abandoned instead of committed.
 */
#include "common/wad_output.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace wad {
namespace {

constexpr std::size_t kBuffer = std::size_t{1} << 16;
// Reported for a WAD too large for its offsets and for an image shorter than a header.
constexpr int kWriteFault = 29;

}  // namespace

WadOutput::WadOutput() = default;
WadOutput::~WadOutput() = default;

int WadOutput::open(std::string_view dosPath) {
    error_ = file_.open(dosPath);
    used_ = 0;
    position_ = 0;
    directory_.clear();
    buffer_.assign(kBuffer, std::byte{0});
    zeros(kHeaderSize);  // the header's place, filled last
    return error_;
}

// The pointer holds only until the next call, which may drain or reallocate the buffer.
std::byte* WadOutput::room(std::size_t n) {
    if (used_ + n > buffer_.size()) drain();
    if (n > buffer_.size()) buffer_.resize(n);
    std::byte* at = buffer_.data() + used_;
    used_ += n;
    position_ += static_cast<std::int64_t>(n);
    return at;
}

void WadOutput::put(std::span<const std::byte> data) {
    if (data.size() < buffer_.size()) {
        if (!data.empty()) std::memcpy(room(data.size()), data.data(), data.size());
        return;
    }
    // Too large to buffer: straight to the file, after what is buffered.
    drain();
    if (error_ == 0) fail(file_.write(data));
    position_ += static_cast<std::int64_t>(data.size());
}

void WadOutput::zeros(std::size_t n) {
    while (n > 0) {
        // Steps of at most kBuffer keep room() from enlarging the buffer.
        const std::size_t step = std::min(n, kBuffer);
        std::memset(room(step), 0, step);
        n -= step;
    }
}

void WadOutput::lump(const LumpName& name, std::span<const std::byte> data) {
    Entry e;
    e.name = name;
    // Taken before put(), which moves position_ past the data.
    e.offset = static_cast<std::int32_t>(position_);
    e.size = static_cast<std::int32_t>(data.size());
    directory_.push_back(e);
    put(data);
}

void WadOutput::fail(int code) {
    // A code of 0 changes nothing, so results can be passed in unchecked.
    if (error_ == 0) error_ = code;
}

int WadOutput::flush() {
    drain();
    return error_;
}

void WadOutput::drain() {
    if (used_ && error_ == 0) fail(file_.write(std::span<const std::byte>(buffer_.data(), used_)));
    // Emptied even after an error, so that room() can go on handing out space.
    used_ = 0;
}

int WadOutput::finish(std::string_view type) {
    // Must be taken before the directory is appended, as the header stores where it starts.
    const std::int64_t dirAt = position_;
    if (dirAt + static_cast<std::int64_t>(directory_.size()) * kDirEntrySize > std::numeric_limits<std::int32_t>::max())
        fail(kWriteFault);  // beyond what a WAD's 32-bit offsets reach
    std::vector<std::byte> bytes;
    bytes.reserve(directory_.size() * kDirEntrySize);
    for (const Entry& e : directory_) {
        putI32(bytes, e.offset);
        putI32(bytes, e.size);
        for (char c : e.name) bytes.push_back(static_cast<std::byte>(c));
    }
    put(bytes);
    std::vector<std::byte> header;
    for (int k = 0; k < 4; ++k)
        header.push_back(static_cast<std::byte>(k < static_cast<int>(type.size()) ? type[static_cast<std::size_t>(k)] : ' '));
    putI32(header, static_cast<std::int32_t>(directory_.size()));
    putI32(header, static_cast<std::int32_t>(dirAt));
    return finishWithHeader(header);
}

int WadOutput::finishWithHeader(std::span<const std::byte> header) {
    // Buffered data goes out before the header and commit. A failed commit sets error_ too, so it
    // also ends in abandon().
    drain();
    if (error_ == 0) fail(file_.writeAt(0, header.first(std::min<std::size_t>(header.size(), kHeaderSize))));
    if (error_ == 0) fail(file_.commit());
    if (error_ != 0) file_.abandon();
    buffer_.clear();
    buffer_.shrink_to_fit();
    return error_;
}

int writeWadImage(std::string_view dosPath, std::span<const std::byte> image) {
    WadOutput out;
    if (int err = out.open(dosPath); err != 0) return err;
    if (image.size() < kHeaderSize) {
        out.fail(kWriteFault);
        // error_ is already set, so the empty header is not written and the file is abandoned.
        return out.finishWithHeader({});
    }
    out.put(image.subspan(kHeaderSize));
    return out.finishWithHeader(image.first(kHeaderSize));
}

}  // namespace wad
