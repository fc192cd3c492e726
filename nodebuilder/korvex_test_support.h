// Small fixtures for KORVEX's tests: WADs made in memory, written to a
// per-test temporary directory, and the korvex program run as a child.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "nodebuilder/level.h"

namespace korvex::testing {

namespace fs = std::filesystem;

// The first 8 bytes of the name go into the directory entry; anything longer is cut off there.
struct TestLump {
    std::string name;
    std::vector<std::uint8_t> data;
};

// The records are copied as they lie in memory, so T must have the exact layout of its lump,
// without padding, on a machine that stores the low byte first as WADs do.
template <typename T>
std::vector<std::uint8_t> toBytes(const std::vector<T>& records) {
    std::vector<std::uint8_t> out(records.size() * sizeof(T));
    // The data pointer of an empty vector may be null, which memcpy must not be given even for
    // zero bytes.
    if (!out.empty()) std::memcpy(out.data(), records.data(), out.size());
    return out;
}

// The low byte goes first whatever the machine's own order: 1 << 20 becomes 00 00 10 00. The four
// bytes must already exist, as nothing is appended.
inline void put32(std::vector<std::uint8_t>& out, std::size_t at, std::int32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

inline std::int32_t get32(const std::vector<std::uint8_t>& in, std::size_t at) {
    // The bytes are joined unsigned so that a high byte of 0x80 or more does not overflow an int.
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(in[at + i]) << (8 * i);
    return static_cast<std::int32_t>(v);
}

// A WAD with the lumps one after another from offset 12, then the directory.
inline std::vector<std::uint8_t> makeWad(const std::vector<TestLump>& lumps, const char* type = "PWAD") {
    // Room for the header: type, lump count and directory offset, 4 bytes each. The offset is
    // known only once the lumps are in place.
    std::vector<std::uint8_t> out(12);
    std::memcpy(out.data(), type, 4);
    std::vector<std::int32_t> offsets;
    for (const TestLump& l : lumps) {
        // An empty lump gets the offset at which the next one starts.
        offsets.push_back(static_cast<std::int32_t>(out.size()));
        out.insert(out.end(), l.data.begin(), l.data.end());
    }
    put32(out, 4, static_cast<std::int32_t>(lumps.size()));
    // The directory begins where the lumps end, so the size has to be taken before the loop below
    // makes the vector grow.
    put32(out, 8, static_cast<std::int32_t>(out.size()));
    for (std::size_t i = 0; i < lumps.size(); ++i) {
        std::size_t at = out.size();
        // The new bytes are zero, which pads names shorter than 8.
        out.resize(at + 16);
        put32(out, at, offsets[i]);
        put32(out, at + 4, static_cast<std::int32_t>(lumps[i].data.size()));
        std::memcpy(out.data() + at + 8, lumps[i].name.data(), std::min<std::size_t>(8, lumps[i].name.size()));
    }
    return out;
}

// A directory entry of a WAD in memory.
struct TestEntry {
    std::string name;
    std::int32_t offset, size;
};
inline std::vector<TestEntry> directoryOf(const std::vector<std::uint8_t>& wad) {
    std::vector<TestEntry> out;
    // Count and offset are used without a check against the file's size, so this is for WADs that
    // were written whole.
    std::int32_t count = get32(wad, 4), dir = get32(wad, 8);
    for (std::int32_t i = 0; i < count; ++i) {
        std::size_t at = static_cast<std::size_t>(dir) + static_cast<std::size_t>(i) * 16;
        const char* n = reinterpret_cast<const char*>(wad.data() + at + 8);
        // A name of 8 letters, such as LINEDEFS, has no terminating zero, so the length is capped
        // at 8.
        out.push_back({std::string(n, strnlen(n, 8)), get32(wad, at), get32(wad, at + 4)});
    }
    return out;
}
inline std::vector<std::uint8_t> lumpOf(const std::vector<std::uint8_t>& wad, const TestEntry& e) {
    return {wad.begin() + e.offset, wad.begin() + e.offset + e.size};
}
// The reverse of toBytes. The division drops bytes at the end that do not fill a whole record.
template <typename T>
std::vector<T> recordsIn(const std::vector<std::uint8_t>& bytes) {
    std::vector<T> out(bytes.size() / sizeof(T));
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
    return out;
}

// The level whose marker is the directory's entry i, read from the file's bytes.
inline Level levelAt(const std::vector<std::uint8_t>& wad, const std::vector<TestEntry>& d, std::size_t i) {
    // Lumps are taken by their place after the marker and not by name, so all ten must be there in
    // the order levelLumps gives them.
    Level l;
    l.things = recordsIn<Thing>(lumpOf(wad, d[i + 1]));
    l.lineDefs = recordsIn<LineDef>(lumpOf(wad, d[i + 2]));
    l.sideDefs = recordsIn<SideDef>(lumpOf(wad, d[i + 3]));
    l.vertices = recordsIn<Vertex>(lumpOf(wad, d[i + 4]));
    l.segs = recordsIn<Seg>(lumpOf(wad, d[i + 5]));
    l.subSectors = recordsIn<SubSector>(lumpOf(wad, d[i + 6]));
    l.nodes = recordsIn<Node>(lumpOf(wad, d[i + 7]));
    l.sectors = recordsIn<Sector>(lumpOf(wad, d[i + 8]));
    l.reject = lumpOf(wad, d[i + 9]);
    l.blockmap = recordsIn<std::int16_t>(lumpOf(wad, d[i + 10]));
    return l;
}

// What a shell command prints on its standard output.
inline std::string runCapture(const std::string& command) {
    std::string out;
    // If the command cannot be started, the result is an empty string.
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

inline SideDef side(std::int16_t sector) {
    // Starting from zeros pads the one-letter names, while STARTAN3 fills 8 bytes and gets no
    // terminator.
    SideDef s{};
    std::memcpy(s.upper.data(), "-", 1);
    std::memcpy(s.lower.data(), "-", 1);
    std::memcpy(s.middle.data(), "STARTAN3", 8);
    s.sector = sector;
    return s;
}

inline Sector sector(std::int16_t floor, std::int16_t ceiling, std::int16_t special = 0, std::int16_t tag = 0) {
    Sector s{};
    s.floor = floor;
    s.ceiling = ceiling;
    std::memcpy(s.floorFlat.data(), "FLOOR4_8", 8);
    std::memcpy(s.ceilingFlat.data(), "CEIL3_5", 7);
    s.light = 160;
    s.type = special;
    s.tag = tag;
    return s;
}

// Two square rooms joined by a two-sided wall: x 0..256 and 256..512,
// y 0..256; LineDef 3 is the shared wall. Shifted by (ox, oy).
inline Level twoRooms(std::int16_t ox = 0, std::int16_t oy = 0) {
    Level l;
    auto v = [&](int x, int y) { l.vertices.push_back({static_cast<std::int16_t>(x + ox), static_cast<std::int16_t>(y + oy)}); };
    v(0, 0), v(256, 0), v(256, 256), v(0, 256), v(512, 0), v(512, 256);
    l.sectors = {sector(0, 128), sector(16, 128, 9, 3)};
    // Sides 0 to 3 go to sector 0 and 4 to 7 to sector 1. Then 3 and 7 swap, because the shared
    // wall has side 3 facing room 1 and side 7 facing room 0.
    for (int i = 0; i < 8; ++i) l.sideDefs.push_back(side(i < 4 ? 0 : 1));
    l.sideDefs[3].sector = 1;
    l.sideDefs[7].sector = 0;
    // Outer walls run clockwise so that the room is on their right: LineDef 0 goes from (256,0) to
    // (0,0) with room 0 above it. The last field is -1 where there is no second side.
    l.lineDefs = {
        {1, 0, 1, 0, 0, 0, -1}, {0, 3, 1, 0, 0, 1, -1}, {3, 2, 1, 0, 0, 2, -1},
        {1, 2, 4, 0, 0, 3, 7},  // the shared wall: room 1 on its right
        {2, 5, 1, 0, 0, 4, -1}, {5, 4, 1, 0, 0, 5, -1}, {4, 1, 1, 12, 3, 6, -1},
    };
    // One thing stands in each room. They hold their own coordinates, so the offset is added to
    // them separately.
    l.things = {{64, 64, 90, 1, 7}, {300, 100, 0, 3001, 7}};
    for (auto& t : l.things) t.x = static_cast<std::int16_t>(t.x + ox), t.y = static_cast<std::int16_t>(t.y + oy);
    return l;
}

// The eleven entries of a level with empty node lumps.
inline std::vector<TestLump> levelLumps(const std::string& marker, const Level& l) {
    return {{marker, {}},
            {"THINGS", toBytes(l.things)},
            {"LINEDEFS", toBytes(l.lineDefs)},
            {"SIDEDEFS", toBytes(l.sideDefs)},
            {"VERTEXES", toBytes(l.vertices)},
            {"SEGS", toBytes(l.segs)},
            {"SSECTORS", toBytes(l.subSectors)},
            {"NODES", toBytes(l.nodes)},
            {"SECTORS", toBytes(l.sectors)},
            {"REJECT", l.reject},
            {"BLOCKMAP", toBytes(l.blockmap)}};
}

inline std::vector<std::uint8_t> readBytes(const fs::path& p) {
    // A file that cannot be opened gives an empty vector, not an error.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
inline std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
inline void writeBytes(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
    // The temporary stream closes at the end of the statement, so a child started next finds all
    // the bytes.
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
}

// A fresh directory for the running test.
inline fs::path testDir(const char* group) {
    // A current test exists only while one runs, so this must be called from inside a test.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    fs::path dir = fs::path(TARVO_TEST_TMP) / group / (std::string(info->test_suite_name()) + "." + info->name());
    // Files left by an earlier run would upset checks that an output file does not exist.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

inline std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        // A single quote cannot stand inside single quotes, so the string is closed, an escaped
        // quote added and the string opened again: a'b becomes 'a'\''b'.
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

struct ChildResult {
    // This value also stands for a shell that did not exit normally, so it cannot be mistaken for
    // the program's own 0 or 1.
    int status = -1;
    std::string out, err;
};

// Runs build/bin/korvex with the arguments in `dir`, stdin from /dev/null
// (or the given text).
// `shell` runs first in the same shell (limits for the child).
inline ChildResult runKorvex(const fs::path& dir, const std::vector<std::string>& args, const std::string& input = {},
                             const std::string& shell = {}) {
    // The steps are joined by && in one shell, so korvex inherits the limits and does not start if
    // a step fails. The shell argument is left unquoted because it holds commands.
    std::string cmd = "cd " + quote(dir.string()) + " && " + (shell.empty() ? "" : shell + " && ") +
                      quote(std::string(TARVO_BIN_DIR) + "/korvex");
    for (const std::string& a : args) cmd += " " + quote(a);
    fs::path in = dir / "stdin.txt";
    // Without input this file is empty, so the child's first read meets its end at once.
    writeBytes(in, std::vector<std::uint8_t>(input.begin(), input.end()));
    cmd += " <" + quote(in.string()) + " >" + quote((dir / "stdout.txt").string()) + " 2>" +
           quote((dir / "stderr.txt").string());
    ChildResult r;
    int rc = std::system(cmd.c_str());
    r.status = (rc != -1 && WIFEXITED(rc)) ? WEXITSTATUS(rc) : -1;
    r.out = readText(dir / "stdout.txt");
    r.err = readText(dir / "stderr.txt");
    return r;
}

}  // namespace korvex::testing
