#include "nodebuilder/wadio.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdio>
#include <limits>

#include "nodebuilder/patch.h"
#include "platform/dosfs.h"

namespace korvex {

static_assert(std::endian::native == std::endian::little,
              "lump records are copied as they lie in the file");

const char* const kLevelLumpNames[kLevelEntries] = {
    "",     "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
    "SSECTORS", "NODES", "SECTORS", "REJECT", "BLOCKMAP"};
const int kLevelRecordSizes[kLevelEntries] = {1, 10, 14, 30, 4, 12, 4, 28, 26, 1, 2};

namespace {

std::int32_t readInt32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) |
                                     (static_cast<std::uint32_t>(p[1]) << 8) |
                                     (static_cast<std::uint32_t>(p[2]) << 16) |
                                     (static_cast<std::uint32_t>(p[3]) << 24));
}

void writeInt32(std::uint8_t* p, std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    p[0] = static_cast<std::uint8_t>(u);
    p[1] = static_cast<std::uint8_t>(u >> 8);
    p[2] = static_cast<std::uint8_t>(u >> 16);
    p[3] = static_cast<std::uint8_t>(u >> 24);
}

// Whether [offset, offset + size) lies inside a file of `fileSize` bytes.
bool inFile(std::int64_t offset, std::int64_t size, std::size_t fileSize) {
    return offset >= 0 && size >= 0 && offset + size <= static_cast<std::int64_t>(fileSize);
}

int writeImage(const std::string& path, const std::vector<std::uint8_t>& image) {
    return platform::dosfs::replaceFile(
        path, std::span<const std::byte>(reinterpret_cast<const std::byte*>(image.data()),
                                         image.size()));
}

}  // namespace

std::string entryName(const char name[8]) {
    std::size_t n = 0;
    while (n < 8 && name[n] != '\0') ++n;
    return std::string(name, n);
}

void setEntryName(char name[8], std::string_view text) {
    std::memset(name, 0, 8);
    std::memcpy(name, text.data(), std::min<std::size_t>(8, text.size()));
}

bool sameName(const char a[8], const char b[8]) { return std::strncmp(a, b, 8) == 0; }

int recordSizeForName(const char name[8]) {
    for (int i = 1; i < kLevelEntries; ++i) {
        char want[8];
        setEntryName(want, kLevelLumpNames[i]);
        if (sameName(name, want)) return kLevelRecordSizes[i];
    }
    return 1;
}

std::int32_t resource_count(const Entry& entry) {
    return entry.size / recordSizeForName(entry.name);
}

bool levelNumbers(const char name[8], int& episode, int& map) {
    char text[9] = {};
    std::memcpy(text, name, 8);
    int e = 0, m = 0;
    if (std::sscanf(text, "E%dM%d", &e, &m) == 2) {
        episode = e;
        map = m;
        return true;
    }
    if (std::sscanf(text, "MAP%d", &m) == 1) {
        episode = 4;
        map = m;
        return true;
    }
    return false;
}

bool wad_open(WadFile& file, std::string_view path, bool forReading, bool sameAsInput,
              std::string& error) {
    file = WadFile{};
    file.path = std::string(path);
    file.forReading = forReading;
    file.sameAsInput = sameAsInput;
    if (!forReading) {
        // The output is written whole at each write; check now that the
        // place can take a file, so a bad name is reported before any work.
        if (!sameAsInput && !platform::dosfs::exists(path)) {
            platform::dosfs::File probe;
            if (probe.open(path, platform::dosfs::OpenMode::Create) != 0) {
                error = "cannot create the file";
                return false;
            }
            probe.close();
            platform::dosfs::removeFile(path);
        }
        file.open = true;
        return true;
    }

    platform::dosfs::File in;
    if (in.open(path, platform::dosfs::OpenMode::Read) != 0) {
        error = "cannot read the file";
        return false;
    }
    const std::int64_t size = in.size();
    if (size < 0 || size > std::numeric_limits<std::int32_t>::max()) {
        error = "cannot read the file";
        return false;
    }
    // Room for the level lumps to grow when the file is rewritten in place.
    const auto length = static_cast<std::size_t>(size);
    file.image.reserve(length + length / 4 + 65536);
    file.image.resize(length);
    if (length && !in.readExact(std::span<std::byte>(reinterpret_cast<std::byte*>(file.image.data()), length))) {
        error = "cannot read the file";
        file.image.clear();
        return false;
    }
    in.close();
    file.open = true;

    const auto& img = file.image;
    if (img.size() >= 12 && (std::memcmp(img.data(), "PWAD", 4) == 0 ||
                             std::memcmp(img.data(), "IWAD", 4) == 0)) {
        file.kind = kWad;
        std::memcpy(file.identification, img.data(), 4);
        file.headerCount = readInt32(img.data() + 4);
        file.directoryOffset = readInt32(img.data() + 8);
        if (file.headerCount < 0 ||
            !inFile(file.directoryOffset, std::int64_t{file.headerCount} * 16, img.size())) {
            error = "damaged WAD directory (" + std::to_string(file.headerCount) +
                    " entries at offset " + std::to_string(file.directoryOffset) +
                    ", file size " + std::to_string(img.size()) + ")";
            file.kind = kNotRecognised;
            return false;
        }
        file.entries.resize(static_cast<std::size_t>(file.headerCount));
        for (int i = 0; i < file.headerCount; ++i) {
            const std::uint8_t* p = img.data() + file.directoryOffset + i * 16;
            Entry& e = file.entries[static_cast<std::size_t>(i)];
            e.readOffset = readInt32(p);
            e.readSize = readInt32(p + 4);
            e.size = e.readSize;
            std::memcpy(e.name, p + 8, 8);
            e.count = resource_count(e);
        }
        return true;
    }

    std::string_view text(reinterpret_cast<const char*>(img.data()), img.size());
    int episode = 0, map = 0;
    double version = 0;
    if (patch_detect(text, episode, map, version)) {
        file.kind = kPatch;
        file.episode = episode;
        file.map = map;
        file.version = version;
        std::memcpy(file.identification, "PWAD", 4);
        file.headerCount = kLevelEntries;
        file.entries.resize(kLevelEntries);
        char marker[16];
        if (episode + 1 == 4)
            std::snprintf(marker, sizeof marker, "MAP%02d", (map + 1) % 100);
        else
            std::snprintf(marker, sizeof marker, "E%dM%d", (episode + 1) % 10, (map + 1) % 10);
        setEntryName(file.entries[0].name, marker);
        for (int i = 1; i < kLevelEntries; ++i) setEntryName(file.entries[i].name, kLevelLumpNames[i]);
        return true;
    }
    // Not recognised: the driver reports it.
    return true;
}

bool wad_read(WadFile& file, int markerIndex, std::uint32_t mask, std::string& error) {
    if (!file.open) {
        error = "file not open";
        return false;
    }
    if (markerIndex < 0 || markerIndex >= file.entryCount()) {
        error = "no such entry";
        return false;
    }
    int highest = 0;
    for (int i = 0; i < 32; ++i)
        if (mask & (1u << i)) highest = i;
    if (markerIndex + highest >= file.entryCount()) {
        error = entryName(file.entries[static_cast<std::size_t>(markerIndex)].name) +
                " has fewer than " + std::to_string(highest) + " entries after it";
        return false;
    }
    if (file.kind == kPatch) return patch_read(file, markerIndex, mask, error);

    // Check every entry first so that a failure loads nothing.
    for (int i = 0; i <= highest; ++i) {
        if (!(mask & (1u << i))) continue;
        const Entry& e = file.entries[static_cast<std::size_t>(markerIndex + i)];
        if (e.replaced) continue;
        if (e.readSize != 0 && !inFile(e.readOffset, e.readSize, file.image.size())) {
            error = "lump " + entryName(e.name) + " (entry " + std::to_string(markerIndex + i) +
                    ") lies outside the file";
            return false;
        }
        if (e.readSize < 0) {
            error = "lump " + entryName(e.name) + " has a negative size";
            return false;
        }
    }
    for (int i = 0; i <= highest; ++i) {
        if (!(mask & (1u << i))) continue;
        Entry& e = file.entries[static_cast<std::size_t>(markerIndex + i)];
        if (e.replaced) continue;  // the new bytes are the level as it now is
        e.data.assign(file.image.begin() + (e.readSize ? e.readOffset : 0),
                      file.image.begin() + (e.readSize ? e.readOffset + e.readSize : 0));
        e.loaded = true;
        e.size = e.readSize;
        e.count = resource_count(e);
    }
    return true;
}

void resource_update(WadFile& file, int index, std::vector<std::uint8_t> data) {
    Entry& e = file.entries[static_cast<std::size_t>(index)];
    e.data = std::move(data);
    e.size = static_cast<std::int32_t>(e.data.size());
    e.count = resource_count(e);
    e.loaded = true;
    e.replaced = true;
}

bool wad_flush(WadFile& output, const WadFile& input, std::string& error) {
    if (!output.hasPending) return true;
    const auto& image = output.pendingFromInput ? input.image : output.pending;
    int rc = writeImage(output.path, image);
    output.hasPending = false;
    output.pendingFromInput = false;
    output.pending.clear();
    output.pending.shrink_to_fit();
    if (rc != 0) {
        error = "DOS error " + std::to_string(rc);
        return false;
    }
    return true;
}

bool wad_write(WadFile& output, WadFile& input, int markerIndex, std::string& error, bool flush) {
    if (output.kind == kPatch) {
        std::string text = patch_text(input, markerIndex);
        output.pending.assign(text.begin(), text.end());
        output.pendingFromInput = false;
        output.hasPending = true;
        return !flush || wad_flush(output, input, error);
    }

    const bool inPlace = output.sameAsInput && input.kind == kWad;
    const auto n = input.entries.size();
    std::vector<std::int64_t> offsets(n);
    std::int64_t end = 12;
    for (std::size_t k = 0; k < n; ++k) {
        const Entry& e = input.entries[k];
        if (k == 0) {
            offsets[k] = 12;
        } else {
            const Entry& prev = input.entries[k - 1];
            std::int64_t step = prev.size;
            if (inPlace && prev.readOffset != 0)
                step = std::max<std::int64_t>(step, std::int64_t{e.readOffset} - prev.readOffset);
            offsets[k] = offsets[k - 1] + step;
        }
        end = offsets[k] + e.size;
        if (end > std::numeric_limits<std::int32_t>::max()) {
            error = "output larger than a WAD can address";
            return false;
        }
    }
    const std::int64_t dirOffset = n ? end : 12;
    const std::int64_t dirEnd = dirOffset + static_cast<std::int64_t>(n) * 16;
    if (dirEnd > std::numeric_limits<std::int32_t>::max()) {
        error = "output larger than a WAD can address";
        return false;
    }

    // Lumps neither loaded nor replaced are copied from the input file; they
    // must lie inside it.
    for (std::size_t k = 0; k < n; ++k) {
        const Entry& e = input.entries[k];
        bool fromMemory = e.replaced || input.kind == kPatch;
        if (!fromMemory && e.size != 0 && !inFile(e.readOffset, e.readSize, input.image.size())) {
            error = "lump " + entryName(e.name) + " (entry " + std::to_string(k) +
                    ") lies outside the file";
            return false;
        }
    }

    auto fromMemory = [&](const Entry& e) { return e.replaced || input.kind == kPatch; };
    // Rewriting in place works on the input's own image when no lump is
    // written over bytes still to be read (lumps moving towards the end of
    // the file, the usual case); otherwise on a copy of it.
    bool direct = inPlace;
    if (direct) {
        std::int64_t sourceEnd = 0;  // the furthest source byte of the entries before
        for (std::size_t k = 0; k < n && direct; ++k) {
            const Entry& e = input.entries[k];
            const bool writes = fromMemory(e) ? e.size != 0 : (offsets[k] != e.readOffset && e.size != 0);
            if (writes && offsets[k] < sourceEnd) direct = false;
            if (!fromMemory(e) && e.size != 0)
                sourceEnd = std::max<std::int64_t>(sourceEnd, std::int64_t{e.readOffset} + e.readSize);
        }
    }
    std::vector<std::uint8_t> copy;
    if (inPlace && !direct) copy = input.image;
    if (!inPlace) copy.assign(static_cast<std::size_t>(dirEnd), 0);
    // What rewriting the file in place leaves: the old bytes, with the moved
    // and replaced lumps, the directory and the header over them.
    std::vector<std::uint8_t>& image = direct ? input.image : copy;
    if (static_cast<std::int64_t>(image.size()) < dirEnd) image.resize(static_cast<std::size_t>(dirEnd), 0);
    // From the last entry to the first, as the file is rewritten in place.
    for (std::size_t k = n; k-- > 0;) {
        const Entry& e = input.entries[k];
        auto* dst = image.data() + offsets[k];
        if (fromMemory(e)) {
            std::size_t len = std::min<std::size_t>(e.data.size(), static_cast<std::size_t>(e.size));
            if (len) std::memcpy(dst, e.data.data(), len);
        } else if (!(inPlace && offsets[k] == e.readOffset) && e.size != 0) {
            std::memmove(dst, input.image.data() + e.readOffset, static_cast<std::size_t>(e.readSize));
        }
    }
    for (std::size_t k = 0; k < n; ++k) {
        const Entry& e = input.entries[k];
        std::uint8_t* p = image.data() + dirOffset + static_cast<std::int64_t>(k) * 16;
        writeInt32(p, static_cast<std::int32_t>(offsets[k]));
        writeInt32(p + 4, e.size);
        std::memcpy(p + 8, e.name, 8);
    }
    if (input.kind == kPatch)
        std::memcpy(image.data(), "PWAD", 4);
    else
        std::memcpy(image.data(), input.identification, 4);
    writeInt32(image.data() + 4, static_cast<std::int32_t>(n));
    writeInt32(image.data() + 8, static_cast<std::int32_t>(dirOffset));

    output.hasPending = true;
    output.pendingFromInput = inPlace;
    if (!inPlace) output.pending = std::move(copy);

    if (inPlace) {
        // The next level's pass starts from the file as it now is.
        if (!direct) input.image = std::move(copy);
        input.headerCount = static_cast<std::int32_t>(n);
        input.directoryOffset = static_cast<std::int32_t>(dirOffset);
        for (std::size_t k = 0; k < n; ++k) {
            Entry& e = input.entries[k];
            e.readOffset = static_cast<std::int32_t>(offsets[k]);
            e.readSize = e.size;
            e.replaced = false;
            e.loaded = false;
            e.data.clear();
            e.data.shrink_to_fit();
        }
    }
    return !flush || wad_flush(output, input, error);
}

void wad_close(WadFile& file) { file = WadFile{}; }

}  // namespace korvex
