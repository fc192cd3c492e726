// Test support: reads the levels of a WAD file into Level records, and
// builds small levels from rooms drawn as polygons.
#pragma once
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "nodebuilder/level.h"

namespace korvex::testing {

struct NamedLevel {
    std::string name;
    Level level;
};

template <class T>
inline std::vector<T> lumpRecords(const std::vector<char>& file, std::uint32_t offset,
                                  std::uint32_t size) {
    std::vector<T> out;
    if (offset > file.size() || size > file.size() - offset) return out;
    out.resize(size / sizeof(T));
    if (!out.empty()) std::memcpy(out.data(), file.data() + offset, out.size() * sizeof(T));
    return out;
}

inline bool isLevelName(const std::string& n) {
    return (n.size() == 4 && n[0] == 'E' && n[2] == 'M') ||
           (n.size() == 5 && n.compare(0, 3, "MAP") == 0);
}

// Every level of the WAD at path, in directory order; empty when unreadable.
// With withNodes the level's own SEGS, SSECTORS, NODES, REJECT and BLOCKMAP
// are read as well.
inline std::vector<NamedLevel> readWadLevels(const std::string& path, bool withNodes = false) {
    std::vector<NamedLevel> levels;
    std::ifstream in(path, std::ios::binary);
    if (!in) return levels;
    std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < 12) return levels;
    std::uint32_t count, dir;
    std::memcpy(&count, file.data() + 4, 4);
    std::memcpy(&dir, file.data() + 8, 4);
    if (dir > file.size() || count > (file.size() - dir) / 16) return levels;
    struct Entry {
        std::uint32_t offset, size;
        std::string name;
    };
    std::vector<Entry> entries(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const char* e = file.data() + dir + 16 * i;
        std::memcpy(&entries[i].offset, e, 4);
        std::memcpy(&entries[i].size, e + 4, 4);
        entries[i].name.assign(e + 8, strnlen(e + 8, 8));
    }
    for (std::uint32_t i = 0; i + 10 < count; ++i) {
        if (!isLevelName(entries[i].name)) continue;
        NamedLevel l;
        l.name = entries[i].name;
        auto at = [&](int k) -> const Entry& { return entries[i + k]; };
        l.level.things = lumpRecords<Thing>(file, at(1).offset, at(1).size);
        l.level.lineDefs = lumpRecords<LineDef>(file, at(2).offset, at(2).size);
        l.level.sideDefs = lumpRecords<SideDef>(file, at(3).offset, at(3).size);
        l.level.vertices = lumpRecords<Vertex>(file, at(4).offset, at(4).size);
        l.level.sectors = lumpRecords<Sector>(file, at(8).offset, at(8).size);
        if (withNodes) {
            l.level.segs = lumpRecords<Seg>(file, at(5).offset, at(5).size);
            l.level.subSectors = lumpRecords<SubSector>(file, at(6).offset, at(6).size);
            l.level.nodes = lumpRecords<Node>(file, at(7).offset, at(7).size);
            l.level.reject = lumpRecords<std::uint8_t>(file, at(9).offset, at(9).size);
            l.level.blockmap = lumpRecords<std::int16_t>(file, at(10).offset, at(10).size);
        }
        levels.push_back(std::move(l));
    }
    return levels;
}

// Adds a closed room of one-sided walls, running clockwise so the room lies
// on their right sides, as the game expects; returns its sector.
inline int addRoom(Level& level, const std::vector<std::pair<int, int>>& corners) {
    const int sector = static_cast<int>(level.sectors.size());
    level.sectors.push_back(Sector{0, 128, {}, {}, 160, 0, 0});
    const int first = static_cast<int>(level.vertices.size());
    for (const auto& [x, y] : corners)
        level.vertices.push_back({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)});
    const int n = static_cast<int>(corners.size());
    for (int k = 0; k < n; ++k) {
        const auto side = static_cast<std::int16_t>(level.sideDefs.size());
        level.sideDefs.push_back(SideDef{0, 0, {}, {}, {}, static_cast<std::int16_t>(sector)});
        level.lineDefs.push_back(LineDef{static_cast<std::int16_t>(first + k),
                                         static_cast<std::int16_t>(first + (k + 1) % n), 1, 0, 0,
                                         side, -1});
    }
    return sector;
}

// Joins the sector on the left of LineDef `line` (a one-sided wall so far)
// to `sector`: the wall becomes two-sided.
inline void openWall(Level& level, int line, int sector) {
    const auto side = static_cast<std::int16_t>(level.sideDefs.size());
    level.sideDefs.push_back(SideDef{0, 0, {}, {}, {}, static_cast<std::int16_t>(sector)});
    level.lineDefs[line].side2 = side;
    level.lineDefs[line].flags = 4;
}

}  // namespace korvex::testing
