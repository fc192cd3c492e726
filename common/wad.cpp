/*
 * Reads WAD files through WadFile, looks lumps up by name in one file or a list of them, and
 * builds new ones through WadWriter. WadFile::open() has to succeed first: it fills entries_ and
 * fileSize_, which the lookups, bounds checks and reads rely on. Names are normalised both when
 * the directory is loaded and when a search starts, so matching is a plain comparison. WadWriter
 * gathers data and directory in memory through add(); bytes() then returns the image, while
 * write() passes the same parts to WadOutput.
 */
#include "common/wad.h"

#include <algorithm>
#include <array>

#include "common/wad_output.h"

namespace wad {

using platform::dosfs::File;
using platform::dosfs::OpenMode;

std::string_view openErrorText(OpenError e) {
    switch (e) {
        case OpenError::None: return "";
        case OpenError::NotFound: return "File does not exist: ";
        case OpenError::Invalid: return "Invalid PWAD file: ";
        case OpenError::Error: return "Error in PWAD file: ";
        case OpenError::Incomplete: return "Incomplete PWAD file: ";
    }
    // Reached only by a value that is none of the enumerators, such as one made by a cast.
    return "";
}

std::string joinPath(std::string_view directory, std::string_view name) {
    // A colon means the name carries its own drive, so a directory in front of it would not make a
    // valid path.
    if (directory.empty() || name.find(':') != std::string_view::npos) return std::string(name);
    std::string out(directory);
    char last = out.back();
    if (last != '\\' && last != '/' && last != ':') out += '\\';
    out += name;
    return out;
}

std::string retryName(std::string_view directory, std::string_view name) {
    if (directory.empty() || name.find(':') != std::string_view::npos) return {};
    // Compares as DOS does: either slash matches the other, and ASCII letters match in either
    // case.
    auto same = [](char a, char b) {
        if (a == '/') a = '\\';
        if (b == '/') b = '\\';
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
        if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
        return a == b;
    };
    // Trailing separators go so that name[dir.size()] is the separator after the directory. With
    // directory "WADS\" and name "wads/a.wad", dir becomes "WADS", name[4] is '/' and the four
    // letters match, so the result is empty.
    std::string_view dir = directory;
    while (dir.size() > 1 && (dir.back() == '\\' || dir.back() == '/')) dir.remove_suffix(1);
    // The length test comes first because it keeps both the index and std::equal inside name.
    // Asking for a separator stops "WADS" from matching "WADS2\a.wad".
    if (name.size() > dir.size() && (name[dir.size()] == '\\' || name[dir.size()] == '/') &&
        std::equal(dir.begin(), dir.end(), name.begin(), same))
        return {};
    return joinPath(directory, name);
}

void WadFile::close() {
    file_.close();
    entries_.clear();
    headerCount_ = 0;
    directoryOffset_ = 0;
    fileSize_ = 0;
    type_.clear();
}

OpenError WadFile::open(std::string_view name, std::string_view directoryToTry) {
    close();
    fileName_ = std::string(name);
    if (file_.open(name, OpenMode::Read) != 0) {
        const std::string retry = retryName(directoryToTry, name);
        if (retry.empty()) return OpenError::NotFound;
        fileName_ = retry;
        if (file_.open(fileName_, OpenMode::Read) != 0) return OpenError::NotFound;
    }
    // Failures after the file has opened pass through here, so no entries remain, but type_ and
    // the header fields keep what was read until the next close().
    auto fail = [this](OpenError e) {
        file_.close();
        entries_.clear();
        return e;
    };
    fileSize_ = file_.size();
    std::array<std::byte, kHeaderSize> header{};
    std::size_t got = 0;
    // The type is read apart from the rest so that a wrong type gives Invalid, while a file ending
    // within the next eight bytes gives Error.
    if (file_.read(std::span(header).first(4), got) != 0 || got < 4) return fail(OpenError::Invalid);
    type_.assign(reinterpret_cast<const char*>(header.data()), 4);
    if (type_.substr(1) != "WAD") return fail(OpenError::Invalid);
    if (file_.read(std::span(header).subspan(4, 8), got) != 0 || got < 8) return fail(OpenError::Error);
    headerCount_ = getI32(header, 4);
    directoryOffset_ = getI32(header, 8);
    // A negative count cannot be read as a directory at all.
    if (headerCount_ < 0) return fail(OpenError::Error);
    if (directoryOffset_ < 0 || directoryOffset_ > fileSize_ || file_.seek(directoryOffset_) != 0)
        return fail(OpenError::Incomplete);

    // Only the entries that fit in the file are read, whatever the count says.
    std::int64_t fit = (fileSize_ - directoryOffset_) / kDirEntrySize;
    // With 120 bytes and the directory at 56, 64 bytes remain and 4 entries fit, so a header count
    // of 1000 allocates 64 bytes, not 16000.
    std::int64_t n = std::min<std::int64_t>(headerCount_, fit);
    std::vector<std::byte> raw(static_cast<std::size_t>(n) * kDirEntrySize);
    if (n > 0) {
        if (file_.read(raw, got) != 0) return fail(OpenError::Error);
        // After a short read the whole entries are kept and a partial last one is dropped.
        n = static_cast<std::int64_t>(got / kDirEntrySize);
    }
    entries_.resize(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        std::span<const std::byte> e(raw.data() + i * kDirEntrySize, kDirEntrySize);
        entries_[i].offset = getI32(e, 0);
        entries_[i].size = getI32(e, 4);
        entries_[i].name = normaliseName(e.subspan<8, 8>());
    }
    return OpenError::None;
}

int WadFile::find(const LumpName& name, int from) const {
    LumpName want = normaliseName(name);
    for (int i = std::max(from, 0); i < entryCount(); ++i)
        if (entries_[static_cast<std::size_t>(i)].name == want) return i;
    return -1;
}

int WadFile::find(std::string_view name, int from) const { return find(normaliseName(name), from); }

bool WadFile::lumpInFile(int i) const {
    if (i < 0 || i >= entryCount()) return false;
    const Entry& e = entry(i);
    // An empty lump passes whatever its offset, as there is no data to reach.
    if (e.size == 0) return true;
    // Widened to 64 bits before adding, since two large 32-bit values would overflow.
    return e.offset >= 0 && e.size > 0 && static_cast<std::int64_t>(e.offset) + e.size <= fileSize_;
}

bool WadFile::readAt(std::int64_t offset, std::size_t length, std::vector<std::byte>& out) {
    out.clear();
    // The offset is bounded before the subtraction, so the difference is not negative when it is
    // compared as unsigned.
    if (!file_.isOpen() || offset < 0 || offset > fileSize_ ||
        length > static_cast<std::uint64_t>(fileSize_ - offset))
        return false;
    if (length == 0) return true;
    if (file_.seek(offset) != 0) return false;
    out.resize(length);
    if (!file_.readExact(out)) {
        out.clear();
        return false;
    }
    return true;
}

bool WadFile::readLump(int i, std::vector<std::byte>& out, std::string* error) {
    out.clear();
    if (i < 0 || i >= entryCount()) {
        if (error) *error = "No lump number " + std::to_string(i) + " in " + fileName_;
        return false;
    }
    const Entry& e = entry(i);
    if (!lumpInFile(i)) {
        if (error)
            *error = "Lump " + nameText(e.name) + " lies outside " + fileName_ + " (offset " +
                     std::to_string(e.offset) + ", size " + std::to_string(e.size) + ")";
        return false;
    }
    // Returns before readAt(), which would refuse an empty lump whose offset lies outside the
    // file.
    if (e.size == 0) return true;
    if (!readAt(e.offset, static_cast<std::size_t>(e.size), out)) {
        if (error) *error = "Cannot read lump " + nameText(e.name) + " of " + fileName_;
        return false;
    }
    return true;
}

bool findInList(std::span<WadFile* const> wads, std::string_view name, int highest, LumpRef& out) {
    out = {};
    if (wads.empty()) return false;
    LumpName want = normaliseName(name);
    // A highest below 0 leaves the loop nothing to try, so the result is false.
    int top = std::min(highest, static_cast<int>(wads.size()) - 1);
    for (int w = top; w >= 0; --w) {
        const WadFile* f = wads[static_cast<std::size_t>(w)];
        if (!f || !f->isOpen()) continue;
        int i = f->find(want);
        if (i >= 0) {
            out = {w, i};
            return true;
        }
    }
    return false;
}

void WadWriter::add(std::string_view name, std::span<const std::byte> data) {
    Entry e;
    e.name = normaliseName(name);
    e.size = static_cast<std::int32_t>(data.size());
    // Offsets count from the start of the finished file: a first lump of 10 bytes gets 12 and the
    // next gets 22.
    e.offset = data.empty() ? 0 : static_cast<std::int32_t>(kHeaderSize + data_.size());
    data_.insert(data_.end(), data.begin(), data.end());
    dir_.push_back(e);
}

std::vector<std::byte> WadWriter::bytes() const {
    std::vector<std::byte> out;
    out.reserve(kHeaderSize + data_.size() + dir_.size() * kDirEntrySize);
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::byte>(k < static_cast<int>(type_.size()) ? type_[k] : ' '));
    putI32(out, static_cast<std::int32_t>(dir_.size()));
    putI32(out, static_cast<std::int32_t>(kHeaderSize + data_.size()));
    out.insert(out.end(), data_.begin(), data_.end());
    for (const Entry& e : dir_) {
        putI32(out, e.offset);
        putI32(out, e.size);
        for (char c : e.name) out.push_back(static_cast<std::byte>(c));
    }
    return out;
}

int WadWriter::write(std::string_view dosPath) const {
    WadOutput out;
    // WadOutput::open() reserves the header's 12 bytes, so data_ lands where the offsets from
    // add() point. Later errors are held in out and returned by finish().
    if (int err = out.open(dosPath); err != 0) return err;
    out.put(data_);
    for (const Entry& e : dir_) out.entry(e);
    return out.finish(type_);
}

}  // namespace wad
