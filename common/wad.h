// The WAD container for every program of the suite: header, directory, lump
// lookup and bounded lump reads. WAD files are untrusted input: every count,
// offset and size is checked against the file before anything is allocated
// or read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/lump_name.h"
#include "platform/dosfs.h"

namespace wad {

inline constexpr int kHeaderSize = 12;
inline constexpr int kDirEntrySize = 16;

// Why an open failed. The texts are followed by the file name.
enum class OpenError {
    None,
    NotFound,    // "File does not exist: "
    Invalid,     // "Invalid PWAD file: " (type is not ?WAD, or a short read of it)
    Error,       // "Error in PWAD file: " (short read of the count or offset, bad count)
    Incomplete,  // "Incomplete PWAD file: " (directory offset outside the file)
};
std::string_view openErrorText(OpenError e);

struct Entry {
    LumpName name{};        // normalised
    std::int32_t offset = 0;
    std::int32_t size = 0;
};

// One open WAD file. The directory is read once when the file is opened:
// entries up to the header's count and no further than the file's end.
class WadFile {
public:
    WadFile() = default;
    WadFile(WadFile&&) noexcept = default;
    WadFile& operator=(WadFile&&) noexcept = default;

    // Opens `name` as supplied; when that fails and `directoryToTry` is not
    // empty, join(directoryToTry, name). fileName() is the name that opened.
    OpenError open(std::string_view name, std::string_view directoryToTry = {});
    void close();
    bool isOpen() const { return file_.isOpen(); }

    const std::string& fileName() const { return fileName_; }
    // The four type bytes ("IWAD", "PWAD"; only the last three are checked).
    const std::string& type() const { return type_; }
    bool isIwad() const { return type_ == "IWAD"; }
    std::int32_t headerCount() const { return headerCount_; }
    std::int32_t directoryOffset() const { return directoryOffset_; }
    std::int64_t fileSize() const { return fileSize_; }

    // The directory entries present in the file (at most headerCount()).
    int entryCount() const { return static_cast<int>(entries_.size()); }
    const Entry& entry(int i) const { return entries_[static_cast<std::size_t>(i)]; }
    const std::vector<Entry>& entries() const { return entries_; }

    // The first entry at or after `from` whose name equals `name`
    // (normalised); -1 when none.
    int find(std::string_view name, int from = 0) const;
    int find(const LumpName& name, int from = 0) const;

    // Whether the entry's data lies wholly inside the file.
    bool lumpInFile(int i) const;
    // Reads an entry's data. False, with a message naming the lump, when the
    // index is out of range, the data lies outside the file or a read fails;
    // `out` is then empty.
    bool readLump(int i, std::vector<std::byte>& out, std::string* error = nullptr);
    // Reads `length` bytes at `offset` of the file, checked against its size.
    bool readAt(std::int64_t offset, std::size_t length, std::vector<std::byte>& out);

private:
    platform::dosfs::File file_;
    std::string fileName_;
    std::string type_;
    std::int32_t headerCount_ = 0;
    std::int32_t directoryOffset_ = 0;
    std::int64_t fileSize_ = 0;
    std::vector<Entry> entries_;
};

// Joins a directory and a file name with a backslash unless the directory
// already ends in one (or in '/' or ':'); an empty directory gives the name.
std::string joinPath(std::string_view directory, std::string_view name);
// The name to try an open again with after `name` failed: join(directory,
// name), or "" when that adds nothing (no directory, a name with a drive, or
// a name that already begins with the directory, which would only double it).
std::string retryName(std::string_view directory, std::string_view name);

// Lookup across a list of WADs (the IWAD first): tries the WADs from
// `highest` (cut to the last one) down to 0; the first that has the lump
// wins. Returns false when none has it.
struct LumpRef {
    int wad = -1;
    int index = -1;
};
bool findInList(std::span<WadFile* const> wads, std::string_view name, int highest, LumpRef& out);

// Builds a WAD in memory and writes it in one piece: to a new file beside
// the target, renamed over it only when every write succeeded.
class WadWriter {
public:
    explicit WadWriter(std::string_view type = "PWAD") : type_(type) {}
    void add(std::string_view name, std::span<const std::byte> data);
    void addLabel(std::string_view name) { add(name, {}); }
    int lumpCount() const { return static_cast<int>(dir_.size()); }
    // The complete file: header, lump data, then the directory.
    std::vector<std::byte> bytes() const;
    // Returns the DOS error code, 0 when written.
    int write(std::string_view dosPath) const;

private:
    std::string type_;
    std::vector<std::byte> data_;
    std::vector<Entry> dir_;
};

// Little-endian helpers for lump data.
inline std::int16_t getI16(std::span<const std::byte> b, std::size_t at) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(b[at]) |
                                     (static_cast<std::uint16_t>(b[at + 1]) << 8));
}
inline std::int32_t getI32(std::span<const std::byte> b, std::size_t at) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[at]) |
                                     (static_cast<std::uint32_t>(b[at + 1]) << 8) |
                                     (static_cast<std::uint32_t>(b[at + 2]) << 16) |
                                     (static_cast<std::uint32_t>(b[at + 3]) << 24));
}
inline void putI16(std::vector<std::byte>& b, std::int16_t v) {
    auto u = static_cast<std::uint16_t>(v);
    b.push_back(static_cast<std::byte>(u & 0xFF));
    b.push_back(static_cast<std::byte>(u >> 8));
}
inline void putI32(std::vector<std::byte>& b, std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::byte>((u >> (8 * k)) & 0xFF));
}

}  // namespace wad
