// KORVEX's view of one input or output file: a WAD (PWAD or IWAD) or a SALVU
// patch file holding one level. The directory and, per entry, the lump bytes
// loaded so far, the record count and whether the lump was replaced.
//
// The input is untrusted: the header, the directory and every lump's offset
// and size are checked against the file before anything is read or
// allocated. Output is always written to a new file beside the target and
// renamed over it once complete, so a failure never leaves a damaged file.
//
// A WAD's lumps are read from the file when they are needed, and the output
// is streamed to its new file as the levels are written: neither file is
// ever held whole in memory, nor every level's rebuilt lumps at once.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/lump_name.h"
#include "common/wad_output.h"

namespace korvex {

enum FileKind : int { kNotRecognised = 0, kWad = 1, kPatch = 2 };

// The ten lumps after a level marker, by their position after it.
enum LevelLump : int {
    kMarker = 0,
    kThings = 1,
    kLineDefs = 2,
    kSideDefs = 3,
    kVertexes = 4,
    kSegs = 5,
    kSubSectors = 6,
    kNodes = 7,
    kSectors = 8,
    kReject = 9,
    kBlockmap = 10,
};
constexpr int kLevelEntries = 11;  // the marker and its ten lumps

// Name and record size of each position of the level lump table.
extern const char* const kLevelLumpNames[kLevelEntries];
extern const int kLevelRecordSizes[kLevelEntries];

struct Entry {
    wad::LumpName name{};  // as read: compared exactly, never normalised
    std::int32_t readOffset = 0;  // the directory as read
    std::int32_t readSize = 0;
    std::int32_t size = 0;  // output size
    bool loaded = false;
    bool replaced = false;
    std::int32_t count = 0;  // records (or bytes) by the name's record size
    std::vector<std::uint8_t> data;
    // Bumped by every resource_update; an output still to be written refers
    // to the content by it (`pinned`: such a reference to this version exists).
    std::uint32_t version = 0;
    bool pinned = false;
};

// Bytes an entry held before resource_update replaced them while an output
// still to be written referred to them.
struct RetiredContent {
    int index = 0;
    std::uint32_t version = 0;
    std::vector<std::uint8_t> data;
};

// One wad_write of a WAD output: where each entry went, and which content.
struct OutputLayer {
    struct Place {
        std::int32_t offset = 0, size = 0;
        std::uint32_t version = 0;
    };
    std::vector<Place> places;  // per entry; offsets ascending but for empty entries
    std::vector<std::uint8_t> directory;  // 16 bytes per entry
    std::int64_t directoryOffset = 0;
    std::uint8_t header[12] = {};
};

struct InputHandle;  // the open input file

// The name of an entry as text, at most 8 characters, up to the first NUL.
std::string entryName(const wad::LumpName& name);
void setEntryName(wad::LumpName& name, std::string_view text);
bool sameName(const wad::LumpName& a, const wad::LumpName& b);  // compared on 8 characters

struct WadFile {
    std::string path;
    FileKind kind = kNotRecognised;
    bool forReading = true;
    bool sameAsInput = false;
    char identification[4] = {};
    std::int32_t headerCount = 0;
    std::int32_t directoryOffset = 0;
    std::vector<Entry> entries;
    int episode = 0;  // DOOM II levels: episode 4
    int map = 0;
    double version = 0.0;  // patch files: from the header
    // Patch files: the whole text. WADs are read lump by lump from `handle`.
    std::vector<std::uint8_t> image;
    std::shared_ptr<InputHandle> handle;
    std::int64_t fileSize = 0;
    bool open = false;
    std::vector<RetiredContent> retired;
    // Output: what the writes so far make of the file, not yet on disk
    // (`hasPending`). A patch output is its text; a WAD output the layers of
    // its writes: one for a new file, every one in place, where each write
    // goes over what the previous ones left.
    std::vector<std::uint8_t> pending;
    std::vector<OutputLayer> layers;
    bool hasPending = false;
    // A WAD output's new file, opened at the first write: the bytes before
    // `streamed` are in it. `extent`: the length of the output so far;
    // `settled`: the last entry no later write changes.
    std::unique_ptr<wad::WadOutput> stream;
    std::int64_t streamed = 0;
    std::int64_t extent = 0;
    int settled = -1;

    int entryCount() const { return static_cast<int>(entries.size()); }
};

// Record size for an entry name: one of the ten level lump names (the marker
// position has no name of its own: size 1), else 1.
int recordSizeForName(const wad::LumpName& name);
// The record count of an entry by that rule.
std::int32_t resource_count(const Entry& entry);

// Opens `path`. For reading: the file is read and recognised (kind WAD, patch
// or not recognised). For writing: only remembers the path; `sameAsInput`
// marks rewriting the input. False with `error` when the file cannot be
// opened or its WAD directory lies.
bool wad_open(WadFile& file, std::string_view path, bool forReading, bool sameAsInput,
              std::string& error);

// Loads the entries markerIndex + i for every bit i of `mask`. False with
// `error` when an entry lies past the directory or its data outside the file.
bool wad_read(WadFile& file, int markerIndex, std::uint32_t mask, std::string& error);

// Reads out.size() bytes at `offset` of a WAD input; may be called from any
// thread. False on a short read or a range outside the file.
bool wad_read_bytes(const WadFile& file, std::int64_t offset, std::span<std::uint8_t> out);

// Installs new bytes for an entry: its count by its name's record size, its
// output size, and the replaced flag.
void resource_update(WadFile& file, int index, std::vector<std::uint8_t> data);

// Writes everything the input holds to the output file. A patch output is
// the text of the level whose marker is `markerIndex`. With `flush` false the
// file is made in memory only, and the next write replaces it: a run that
// rewrites many levels puts only the last result on disk (wad_flush).
bool wad_write(WadFile& output, WadFile& input, int markerIndex, std::string& error, bool flush = true);

// Declares the input's entries up to `lastIndex` final (a level written and
// done with): the bytes of a WAD output that no later write can change go to
// its new file now, and the memory of what went there is released. False
// with `error` when the new file cannot be written; the output is then given
// up and the target left as it was. After a settle, the flush that completes
// the output is its last write.
bool wad_settle(WadFile& output, WadFile& input, int lastIndex, std::string& error);

// Puts the output made by the writes so far on disk: the rest of it into the
// new file beside the target, renamed over it when complete. `input` must
// still be open.
bool wad_flush(WadFile& output, const WadFile& input, std::string& error);

void wad_close(WadFile& file);

// The level name of an entry: "E%dM%d" gives episode and map, "MAP%d"
// episode 4 and the map. False when the name is no level.
bool levelNumbers(const wad::LumpName& name, int& episode, int& map);

// Typed copies of lump bytes and back (little-endian records).
template <typename T>
std::vector<T> recordsOf(const Entry& entry) {
    std::vector<T> out(entry.data.size() / sizeof(T));
    if (!out.empty()) std::memcpy(out.data(), entry.data.data(), out.size() * sizeof(T));
    return out;
}
template <typename T>
std::vector<std::uint8_t> bytesOf(const std::vector<T>& records) {
    std::vector<std::uint8_t> out(records.size() * sizeof(T));
    if (!out.empty()) std::memcpy(out.data(), records.data(), out.size());
    return out;
}

}  // namespace korvex
