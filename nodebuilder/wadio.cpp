#include "nodebuilder/wadio.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>

#include "nodebuilder/patch.h"
#include "platform/clock.h"
#include "common/dos_error_text.h"
#include "common/wad_output.h"
#include "platform/dosfs.h"

namespace korvex {

struct InputHandle {
    platform::dosfs::File file;
    std::mutex lock;  // a seek and its read go together
};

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

bool readAt(platform::dosfs::File& file, std::int64_t offset, std::span<std::uint8_t> out) {
    if (out.empty()) return true;
    if (file.seek(offset) != 0) return false;
    return file.readExact(std::span<std::byte>(reinterpret_cast<std::byte*>(out.data()), out.size()));
}

}  // namespace

bool wad_read_bytes(const WadFile& file, std::int64_t offset, std::span<std::uint8_t> out) {
    if (out.empty()) return true;
    if (!file.handle || offset < 0 || offset + static_cast<std::int64_t>(out.size()) > file.fileSize) return false;
    std::lock_guard<std::mutex> hold(file.handle->lock);
    return readAt(file.handle->file, offset, out);
}

std::string entryName(const wad::LumpName& name) {
    std::size_t n = 0;
    while (n < 8 && name[n] != '\0') ++n;
    return std::string(name.data(), n);
}

void setEntryName(wad::LumpName& name, std::string_view text) {
    name = {};
    std::memcpy(name.data(), text.data(), std::min<std::size_t>(8, text.size()));
}

bool sameName(const wad::LumpName& a, const wad::LumpName& b) { return std::strncmp(a.data(), b.data(), 8) == 0; }

int recordSizeForName(const wad::LumpName& name) {
    for (int i = 1; i < kLevelEntries; ++i) {
        wad::LumpName want;
        setEntryName(want, kLevelLumpNames[i]);
        if (sameName(name, want)) return kLevelRecordSizes[i];
    }
    return 1;
}

std::int32_t resource_count(const Entry& entry) {
    return entry.size / recordSizeForName(entry.name);
}

bool levelNumbers(const wad::LumpName& name, int& episode, int& map) {
    char text[9] = {};
    std::memcpy(text, name.data(), 8);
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

    auto handle = std::make_shared<InputHandle>();
    platform::dosfs::File& in = handle->file;
    if (in.open(path, platform::dosfs::OpenMode::Read) != 0) {
        error = "cannot read the file";
        return false;
    }
    const std::int64_t size = in.size();
    if (size < 0 || size > std::numeric_limits<std::int32_t>::max()) {
        error = "cannot read the file";
        return false;
    }
    file.fileSize = size;
    file.open = true;

    std::uint8_t head[12] = {};
    const bool wadHeader = size >= 12 && readAt(in, 0, head) &&
                           (std::memcmp(head, "PWAD", 4) == 0 || std::memcmp(head, "IWAD", 4) == 0);
    if (wadHeader) {
        file.kind = kWad;
        std::memcpy(file.identification, head, 4);
        file.headerCount = readInt32(head + 4);
        file.directoryOffset = readInt32(head + 8);
        if (file.headerCount < 0 ||
            !inFile(file.directoryOffset, std::int64_t{file.headerCount} * 16, static_cast<std::size_t>(size))) {
            error = "damaged WAD directory (" + std::to_string(file.headerCount) +
                    " entries at offset " + std::to_string(file.directoryOffset) +
                    ", file size " + std::to_string(size) + ")";
            file.kind = kNotRecognised;
            return false;
        }
        std::vector<std::uint8_t> directory(static_cast<std::size_t>(file.headerCount) * 16);
        if (!readAt(in, file.directoryOffset, directory)) {
            error = "cannot read the file";
            file.kind = kNotRecognised;
            return false;
        }
        file.entries.resize(static_cast<std::size_t>(file.headerCount));
        for (int i = 0; i < file.headerCount; ++i) {
            const std::uint8_t* p = directory.data() + i * 16;
            Entry& e = file.entries[static_cast<std::size_t>(i)];
            e.readOffset = readInt32(p);
            e.readSize = readInt32(p + 4);
            e.size = e.readSize;
            std::memcpy(e.name.data(), p + 8, 8);
            e.count = resource_count(e);
        }
        file.handle = std::move(handle);
        return true;
    }

    // Anything else may be a patch file: its text is read whole.
    file.image.resize(static_cast<std::size_t>(size));
    if (size && !readAt(in, 0, file.image)) {
        error = "cannot read the file";
        file.image.clear();
        return false;
    }
    in.close();
    const auto& img = file.image;
    std::string_view text(reinterpret_cast<const char*>(img.data()), img.size());
    int episode = 0, map = 0;
    double version = 0;
    if (patch_detect(text, episode, map, version)) {
        if (!patch_header_in_range(episode, map, error)) return false;
        file.kind = kPatch;
        file.episode = episode;
        file.map = map;
        file.version = version;
        std::memcpy(file.identification, "PWAD", 4);
        file.headerCount = kLevelEntries;
        file.entries.resize(kLevelEntries);
        char marker[16];
        if (episode + 1 == 4)
            std::snprintf(marker, sizeof marker, "MAP%02d", map + 1);
        else
            std::snprintf(marker, sizeof marker, "E%dM%d", episode + 1, map + 1);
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
        if (e.readSize != 0 && !inFile(e.readOffset, e.readSize, static_cast<std::size_t>(file.fileSize))) {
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
        if (e.loaded && e.data.size() == static_cast<std::size_t>(e.readSize)) continue;
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(e.readSize));
        if (!wad_read_bytes(file, e.readOffset, bytes)) {
            error = "cannot read lump " + entryName(e.name) + " (entry " + std::to_string(markerIndex + i) + ")";
            return false;
        }
        e.data = std::move(bytes);
        e.loaded = true;
        e.size = e.readSize;
        e.count = resource_count(e);
    }
    return true;
}

void resource_update(WadFile& file, int index, std::vector<std::uint8_t> data) {
    Entry& e = file.entries[static_cast<std::size_t>(index)];
    if (e.pinned && (e.replaced || file.kind == kPatch))
        file.retired.push_back({index, e.version, std::move(e.data)});
    ++e.version;
    e.pinned = false;
    e.data = std::move(data);
    e.size = static_cast<std::int32_t>(e.data.size());
    e.count = resource_count(e);
    e.loaded = true;
    e.replaced = true;
}

namespace {

// Where one stretch of an output WAD's bytes comes from.
struct Piece {
    enum Kind { kZero, kInput, kContent, kDirectory };
    std::int64_t at = 0, length = 0;
    Kind kind = kZero;
    std::int64_t from = 0;  // the input file offset, or the offset into the content
    int index = 0;          // the entry (kContent) or the layer (kDirectory)
    std::uint32_t version = 0;
    int layer = -1;  // the write it comes from, if any
};

// The bytes an entry held at `version` when they are in memory; null when
// they are the entry's lump in the input file.
const std::vector<std::uint8_t>* contentInMemory(const WadFile& input, int index, std::uint32_t version) {
    const Entry& e = input.entries[static_cast<std::size_t>(index)];
    if (e.version == version) return (e.replaced || input.kind == kPatch) ? &e.data : nullptr;
    for (const RetiredContent& r : input.retired)
        if (r.index == index && r.version == version) return &r.data;
    return nullptr;
}

std::int64_t directoryEnd(const OutputLayer& layer) {
    return layer.directoryOffset + static_cast<std::int64_t>(layer.directory.size());
}

// The stretches of the output from `from` (past the header) to its end, in
// file order: each byte comes from the last write that put something there;
// below them lies the input (in place) or nothing (zero bytes).
std::vector<Piece> outputPieces(const WadFile& output, const WadFile& input, bool overInput, std::int64_t from) {
    const std::int64_t length = output.extent;
    std::vector<Piece> pieces;
    std::vector<std::pair<std::int64_t, std::int64_t>> open, next;
    if (from < length) open.emplace_back(from, length);
    for (std::size_t l = output.layers.size(); l-- > 0 && !open.empty();) {
        const OutputLayer& layer = output.layers[l];
        const auto& places = layer.places;
        // The lumps that place bytes, in file order: a label may lie anywhere.
        std::vector<std::int32_t> lumps;
        for (std::size_t k = 0; k < places.size(); ++k)
            if (places[k].size > 0) lumps.push_back(static_cast<std::int32_t>(k));
        next.clear();
        for (const auto& [a, b] : open) {
            std::int64_t pos = a;
            // Takes [start, end) of this layer's piece based at `base`, as
            // far as it lies in what is still open.
            auto cover = [&](std::int64_t start, std::int64_t end, std::int64_t base, Piece::Kind kind,
                             int index, std::uint32_t version) {
                start = std::max(start, pos);
                end = std::min(end, b);
                if (start >= end) return;
                if (start > pos) next.emplace_back(pos, start);
                Piece p;
                p.at = start;
                p.length = end - start;
                p.kind = kind;
                p.from = start - base;
                p.index = index;
                p.version = version;
                p.layer = static_cast<int>(l);
                pieces.push_back(p);
                pos = end;
            };
            auto first = std::partition_point(lumps.begin(), lumps.end(), [&](std::int32_t k) {
                const OutputLayer::Place& p = places[static_cast<std::size_t>(k)];
                return std::int64_t{p.offset} + p.size <= pos;
            });
            for (auto it = first; it != lumps.end() && places[static_cast<std::size_t>(*it)].offset < b; ++it) {
                const OutputLayer::Place& p = places[static_cast<std::size_t>(*it)];
                cover(p.offset, std::int64_t{p.offset} + p.size, p.offset, Piece::kContent, *it, p.version);
            }
            cover(layer.directoryOffset, directoryEnd(layer), layer.directoryOffset, Piece::kDirectory,
                  static_cast<int>(l), 0);
            if (pos < b) next.emplace_back(pos, b);
        }
        open.swap(next);
    }
    for (const auto& [a, b] : open) {
        Piece p;
        p.at = a;
        p.length = b - a;
        if (overInput && a < input.fileSize) {
            p.kind = Piece::kInput;
            p.length = std::min(b, input.fileSize) - a;
            p.from = a;
            pieces.push_back(p);
            if (b <= input.fileSize) continue;
            p.at = input.fileSize;
            p.length = b - input.fileSize;
        }
        p.kind = Piece::kZero;
        pieces.push_back(p);
    }
    std::sort(pieces.begin(), pieces.end(), [](const Piece& x, const Piece& y) { return x.at < y.at; });
    return pieces;
}

constexpr int kReadFault = 30;
constexpr int kWriteFault = 29;

// The new file of a WAD output, opened at the output's first write; its
// header's place is left for the end.
bool startStream(WadFile& output, std::string& error) {
    if (output.stream) return true;
    auto stream = std::make_unique<wad::WadOutput>();
    if (int rc = stream->open(output.path); rc != 0) {
        stream->finishWithHeader({});
        error = dos_error::text(rc);
        return false;
    }
    output.stream = std::move(stream);
    output.streamed = wad::kHeaderSize;
    return true;
}

// Puts the pieces' bytes below `upTo` in the stream, in order; the pieces
// (or parts of them) at or past it are left in `pieces`.
void putPieces(WadFile& output, const WadFile& input, std::vector<Piece>& pieces, std::int64_t upTo) {
    wad::WadOutput& out = *output.stream;
    constexpr std::int64_t kStep = std::int64_t{1} << 16;
    // Copies [from, from + count) of the input file.
    auto copyInput = [&](std::int64_t from, std::int64_t count) {
        while (count > 0 && out.error() == 0) {
            const std::int64_t step = std::min(count, kStep);
            auto* to = reinterpret_cast<std::uint8_t*>(out.room(static_cast<std::size_t>(step)));
            if (!wad_read_bytes(input, from, std::span<std::uint8_t>(to, static_cast<std::size_t>(step))))
                out.fail(kReadFault);
            from += step;
            count -= step;
        }
    };
    auto put = [&](const std::uint8_t* data, std::size_t n) {
        out.put(std::span<const std::byte>(reinterpret_cast<const std::byte*>(data), n));
    };
    std::size_t done = 0;
    for (; done < pieces.size() && pieces[done].at < upTo && out.error() == 0; ++done) {
        Piece& p = pieces[done];
        if (p.at + p.length > upTo) {
            // Split: the part past `upTo` stays for later.
            Piece rest = p;
            const std::int64_t cut = upTo - p.at;
            rest.at += cut;
            rest.from += cut;
            rest.length -= cut;
            p.length = cut;
            pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(done) + 1, rest);
        }
        const auto size = static_cast<std::size_t>(p.length);
        switch (p.kind) {
            case Piece::kZero: out.zeros(size); break;
            case Piece::kInput: copyInput(p.from, p.length); break;
            case Piece::kDirectory:
                put(output.layers[static_cast<std::size_t>(p.index)].directory.data() + p.from, size);
                break;
            case Piece::kContent: {
                const std::vector<std::uint8_t>* memory = contentInMemory(input, p.index, p.version);
                if (!memory) {
                    copyInput(input.entries[static_cast<std::size_t>(p.index)].readOffset + p.from, p.length);
                    break;
                }
                // Bytes past the end of the content are left zero.
                const std::size_t have = p.from < static_cast<std::int64_t>(memory->size())
                                             ? std::min(size, memory->size() - static_cast<std::size_t>(p.from))
                                             : 0;
                if (have) put(memory->data() + p.from, have);
                out.zeros(size - have);
                break;
            }
        }
        output.streamed = p.at + p.length;
    }
    pieces.erase(pieces.begin(), pieces.begin() + static_cast<std::ptrdiff_t>(done));
}

// Forgets the writes and contents the bytes still to be streamed (`rest`)
// no longer come from: older layers wholly covered or already on disk, and
// the memory of replaced lumps up to `settled` already written.
void release(WadFile& output, WadFile& input, const std::vector<Piece>& rest, int settled) {
    std::vector<bool> layerUsed(output.layers.size(), false);
    layerUsed.back() = true;  // the next write places its lumps from it
    std::vector<std::pair<int, std::uint32_t>> contents;
    for (const Piece& p : rest) {
        if (p.layer >= 0) layerUsed[static_cast<std::size_t>(p.layer)] = true;
        if (p.kind == Piece::kContent) contents.emplace_back(p.index, p.version);
    }
    std::sort(contents.begin(), contents.end());
    auto used = [&](int index, std::uint32_t version) {
        return std::binary_search(contents.begin(), contents.end(), std::make_pair(index, version));
    };
    // A layer that gives no byte still to come gives none later either:
    // later writes only cover more.
    std::vector<OutputLayer> kept;
    for (std::size_t l = 0; l < output.layers.size(); ++l)
        if (layerUsed[l]) kept.push_back(std::move(output.layers[l]));
    output.layers = std::move(kept);
    std::erase_if(input.retired, [&](const RetiredContent& r) { return !used(r.index, r.version); });
    for (int k = 0; k <= settled && k < input.entryCount(); ++k) {
        Entry& e = input.entries[static_cast<std::size_t>(k)];
        if (!e.replaced || !e.loaded || used(k, e.version)) continue;
        e.data.clear();
        e.data.shrink_to_fit();
        e.loaded = false;
    }
}

// Puts the rest of the output in the stream and the header last; the new
// file then replaces the target.
bool finishStream(WadFile& output, const WadFile& input, std::string& error) {
    const bool overInput = output.sameAsInput && input.kind == kWad;
    if (!startStream(output, error)) return false;
    std::vector<Piece> pieces = outputPieces(output, input, overInput, output.streamed);
    putPieces(output, input, pieces, output.extent);
    wad::WadOutput& out = *output.stream;
    if (!pieces.empty() || out.position() != output.extent) out.fail(kWriteFault);
    std::array<std::byte, wad::kHeaderSize> header{};
    std::memcpy(header.data(), output.layers.back().header, header.size());
    const int rc = out.finishWithHeader(header);
    // A write after this one makes the whole file again from the layers.
    output.stream.reset();
    output.streamed = 0;
    if (rc != 0) {
        error = dos_error::text(rc);
        return false;
    }
    return true;
}

// Gives up the output: its new file is removed and the target left as it was.
void abandonStream(WadFile& output) {
    if (output.stream) {
        output.stream->fail(kWriteFault);
        output.stream->finishWithHeader({});
        output.stream.reset();
    }
    output.layers.clear();
    output.hasPending = false;
}

}  // namespace

bool wad_flush(WadFile& output, const WadFile& input, std::string& error) {
    if (!output.hasPending) return true;
    output.hasPending = false;
    if (output.kind == kPatch) {
        const int rc = platform::dosfs::replaceFile(
            output.path, std::span<const std::byte>(reinterpret_cast<const std::byte*>(output.pending.data()),
                                                    output.pending.size()));
        output.pending.clear();
        output.pending.shrink_to_fit();
        if (rc != 0) {
            error = dos_error::text(rc);
            return false;
        }
        return true;
    }
    return finishStream(output, input, error);
}

bool wad_settle(WadFile& output, WadFile& input, int lastIndex, std::string& error) {
    if (output.kind == kPatch || !output.hasPending || output.layers.empty()) return true;
    const OutputLayer& top = output.layers.back();
    // Later writes place the entries up to `lastIndex` where they are now,
    // and every later lump where it is now or further on: the bytes before
    // the first later lump are final.
    std::int64_t upTo = top.directoryOffset;
    for (std::size_t k = static_cast<std::size_t>(std::max(lastIndex + 1, 0)); k < top.places.size(); ++k)
        if (top.places[k].size > 0) upTo = std::min<std::int64_t>(upTo, top.places[k].offset);
    output.settled = std::max(output.settled, lastIndex);
    if (!startStream(output, error)) {
        abandonStream(output);
        return false;
    }
    const bool overInput = output.sameAsInput && input.kind == kWad;
    std::vector<Piece> pieces = outputPieces(output, input, overInput, output.streamed);
    if (upTo > output.streamed) putPieces(output, input, pieces, upTo);
    // A full disk shows now rather than at the end of the run.
    if (int rc = output.stream->flush(); rc != 0) {
        error = dos_error::text(rc);
        abandonStream(output);
        return false;
    }
    release(output, input, pieces, output.settled);
    return true;
}

bool wad_write(WadFile& output, WadFile& input, int markerIndex, std::string& error, bool flush) {
    if (output.kind == kPatch) {
        std::string text = patch_text(input, markerIndex);
        output.pending.assign(text.begin(), text.end());
        output.hasPending = true;
        return !flush || wad_flush(output, input, error);
    }

    // Settling released what was streamed: that new file is the only one.
    if (output.settled >= 0 && !output.stream) {
        error = "the output was already completed";
        return false;
    }
    const bool inPlace = output.sameAsInput && input.kind == kWad;
    const auto n = input.entries.size();
    // In place, the entries lie where the previous write put them.
    const OutputLayer* previous =
        inPlace && !output.layers.empty() && output.layers.back().places.size() == n ? &output.layers.back()
                                                                                     : nullptr;
    auto lying = [&](std::size_t k) -> std::int64_t {
        return previous ? previous->places[k].offset : input.entries[k].readOffset;
    };
    auto lyingSize = [&](std::size_t k) -> std::int64_t {
        return previous ? previous->places[k].size : input.entries[k].readSize;
    };
    // The length of what lies below an in-place write.
    const std::int64_t lyingLength = previous ? directoryEnd(*previous) : input.fileSize;
    // In place, the gaps between real lumps stay, so that lumps move only
    // when an earlier one has grown. An entry that lay with no size places
    // nothing and leaves no gap: a label keeps its place among the lumps only
    // when its offset lies inside the file after the last real lump, else it
    // goes where the output has got to.
    std::vector<std::int64_t> offsets(n);
    std::int64_t end = 12;
    bool anchored = false;  // a real lump has been placed
    std::int64_t anchorAt = 0, anchorWas = 0;  // its new and its lying offset
    for (std::size_t k = 0; k < n; ++k) {
        const Entry& e = input.entries[k];
        std::int64_t at = end;
        // A lump that lies in the file; one whose place is bent (a lump
        // replaced before it was ever read) goes where the output has got to.
        const bool real = inPlace && lyingSize(k) > 0 && lying(k) > 0 && lying(k) + lyingSize(k) <= lyingLength;
        const bool kept = real || (inPlace && e.size == 0 && lying(k) >= anchorWas && lying(k) <= lyingLength);
        if (kept && anchored) at = std::max(end, anchorAt + (lying(k) - anchorWas));
        if (real) {
            anchored = true;
            anchorAt = at;
            anchorWas = lying(k);
        }
        offsets[k] = at;
        if (e.size > 0 || real) end = at + e.size;
        if (end > std::numeric_limits<std::int32_t>::max()) {
            error = "output larger than a WAD can address";
            return false;
        }
    }
    const std::int64_t dirOffset = n ? end : 12;
    for (std::int64_t& at : offsets) at = std::min(at, dirOffset);  // a label past the last lump
    const std::int64_t dirEnd = dirOffset + static_cast<std::int64_t>(n) * 16;
    if (dirEnd > std::numeric_limits<std::int32_t>::max()) {
        error = "output larger than a WAD can address";
        return false;
    }

    // Lumps neither loaded nor replaced are copied from the input file; they
    // must lie inside it.
    for (std::size_t k = 0; k < n; ++k) {
        const Entry& e = input.entries[k];
        const bool fromMemory = e.replaced || input.kind == kPatch;
        if (!fromMemory && e.size != 0 && !inFile(e.readOffset, e.readSize, static_cast<std::size_t>(input.fileSize))) {
            error = "lump " + entryName(e.name) + " (entry " + std::to_string(k) + ") lies outside the file";
            return false;
        }
    }

    // What is already in the new file stays as it is (an empty entry puts
    // nothing there; its offset shows only in the directory).
    if (output.stream && !output.layers.empty()) {
        const OutputLayer& top = output.layers.back();
        for (std::size_t k = 0; k < n && static_cast<int>(k) <= output.settled; ++k) {
            const Entry& e = input.entries[k];
            const bool same = k < top.places.size() && top.places[k].size == e.size &&
                              top.places[k].version == e.version &&
                              (e.size == 0 || top.places[k].offset == offsets[k]);
            if (!same) {
                error = "lump " + entryName(e.name) + " (entry " + std::to_string(k) + ") changed after it was written";
                return false;
            }
        }
    }

    OutputLayer layer;
    layer.places.resize(n);
    layer.directory.resize(n * 16);
    layer.directoryOffset = dirOffset;
    for (std::size_t k = 0; k < n; ++k) {
        Entry& e = input.entries[k];
        layer.places[k] = {static_cast<std::int32_t>(offsets[k]), e.size, e.version};
        e.pinned = true;
        std::uint8_t* p = layer.directory.data() + k * 16;
        writeInt32(p, static_cast<std::int32_t>(offsets[k]));
        writeInt32(p + 4, e.size);
        std::memcpy(p + 8, e.name.data(), 8);
    }
    std::memcpy(layer.header, input.kind == kPatch ? "PWAD" : input.identification, 4);
    writeInt32(layer.header + 4, static_cast<std::int32_t>(n));
    writeInt32(layer.header + 8, static_cast<std::int32_t>(dirOffset));
    // A new file is made whole by each write; in place each write goes over
    // the file the previous ones left.
    if (!inPlace) output.layers.clear();
    output.extent = inPlace ? std::max({output.extent, input.fileSize, dirEnd}) : dirEnd;
    output.layers.push_back(std::move(layer));
    output.hasPending = true;

    if (inPlace) {
        input.headerCount = static_cast<std::int32_t>(n);
        input.directoryOffset = static_cast<std::int32_t>(dirOffset);
    }
    // Lumps read but not replaced are read again when needed.
    if (input.kind == kWad) {
        for (Entry& e : input.entries) {
            if (e.replaced || !e.loaded) continue;
            e.loaded = false;
            e.data.clear();
            e.data.shrink_to_fit();
        }
    }
    return !flush || wad_flush(output, input, error);
}

void wad_close(WadFile& file) { file = WadFile{}; }

}  // namespace korvex
