// The maps of the monkey run: Freedoom II's MAP01 as a PWAD, and small maps
// with the damage hostile files carry.
#include <cstdint>
#include <string>
#include <vector>

#include "common/wad.h"
#include "tests/monkey/monkey.h"

namespace monkey {
namespace {

using Bytes = std::vector<std::byte>;

void i16(Bytes& b, int v) { wad::putI16(b, static_cast<std::int16_t>(v)); }
void name8(Bytes& b, const char* n) {
    const wad::LumpName l = wad::normaliseName(n);
    for (char c : l) b.push_back(static_cast<std::byte>(c));
}

// A map built record by record.
struct Map {
    Bytes things, lines, sides, verts, sectors;
    void vertex(int x, int y) { i16(verts, x), i16(verts, y); }
    void line(int a, int b, int flags, int s1, int s2) {
        for (int v : {a, b, flags, 0, 0, s1, s2}) i16(lines, v);
    }
    void side(int sector, const char* mid = "STARTAN3") {
        i16(sides, 0), i16(sides, 0), name8(sides, "-"), name8(sides, "-"), name8(sides, mid), i16(sides, sector);
    }
    void sector(int floor, int ceiling) {
        i16(sectors, floor), i16(sectors, ceiling), name8(sectors, "FLOOR4_8"), name8(sectors, "CEIL3_5");
        i16(sectors, 160), i16(sectors, 0), i16(sectors, 0);
    }
    void thing(int x, int y, int type) {
        for (int v : {x, y, 90, type, 7}) i16(things, v);
    }
    // A square room of sector s with corners from vertex v0, its LineDefs
    // facing in, one SideDef each.
    void room(int x, int y, int size, int s) {
        const int v0 = static_cast<int>(verts.size() / 4), d0 = static_cast<int>(sides.size() / 30);
        vertex(x, y), vertex(x, y + size), vertex(x + size, y + size), vertex(x + size, y);
        for (int i = 0; i < 4; ++i) {
            line(v0 + i, v0 + (i + 1) % 4, 1, d0 + i, -1);
            side(s);
        }
    }
    bool write(const fs::path& to) const {
        wad::WadWriter w;
        w.addLabel("MAP01");
        w.add("THINGS", things);
        w.add("LINEDEFS", lines);
        w.add("SIDEDEFS", sides);
        w.add("VERTEXES", verts);
        w.add("SEGS", {});
        w.add("SSECTORS", {});
        w.add("NODES", {});
        w.add("SECTORS", sectors);
        w.add("REJECT", {});
        w.add("BLOCKMAP", {});
        return w.write(to.string()) == 0;
    }
};

// References to objects that do not exist: a vertex, SideDefs, a sector; a
// LineDef with only a second side; a LineDef marked as deleted.
Map dangling() {
    Map m;
    m.room(0, 0, 256, 0);
    m.room(64, 64, 64, 1);
    m.sector(0, 128), m.sector(16, 112);
    m.thing(32, 32, 1);
    m.line(0, 4000, 1, 0, -1);
    m.line(1, 2, 5, 1, 900);
    m.line(2, 3, 4, -1, 2);
    m.line(-1, 3, 1, 3, -1);
    m.side(77);
    m.line(0, 2, 1, 8, -1);
    return m;
}

// Zero-length LineDefs, two LineDefs on the same vertices, two vertices in
// one place, a two-sided LineDef with one sector on both sides.
Map degenerate() {
    Map m;
    m.room(0, 0, 128, 0);
    m.sector(0, 128);
    m.thing(64, 64, 1);
    m.thing(64, 64, 3004);
    m.vertex(0, 0);
    m.vertex(64, 64);
    m.line(0, 0, 1, 0, -1);
    m.line(1, 0, 1, 1, -1);
    m.line(4, 1, 1, 2, -1);
    m.line(5, 5, 4, 0, 1);
    m.line(0, 2, 4, 0, 0);
    return m;
}

// The fewest records a map may have, and no things at all.
Map smallest() {
    Map m;
    m.vertex(0, 0), m.vertex(0, 64), m.vertex(64, 0);
    m.line(0, 1, 1, 0, -1), m.line(1, 2, 1, 1, -1), m.line(2, 0, 1, 2, -1);
    m.side(0), m.side(0), m.side(0);
    m.sector(0, 64);
    return m;
}

bool freedoomMap01(const fs::path& to) {
    wad::WadFile in;
    if (in.open("/usr/share/games/doom/freedoom2.wad") != wad::OpenError::None) return false;
    const int at = in.find("MAP01");
    if (at < 0) return false;
    wad::WadWriter out;
    out.addLabel("MAP01");
    for (int i = at + 1; i <= at + 10 && i < in.entryCount(); ++i) {
        Bytes data;
        if (!in.readLump(i, data)) return false;
        out.add(wad::nameText(in.entry(i).name), data);
    }
    return out.write(to.string()) == 0;
}

}  // namespace

const std::vector<std::string>& fixtureNames() {
    static const std::vector<std::string> names = {"FD01.WAD", "DANGLING.WAD", "DEGENERA.WAD", "SMALLEST.WAD"};
    return names;
}

bool writeFixtures(const fs::path& dir, std::string& error) {
    const bool ok = freedoomMap01(dir / "FD01.WAD") && dangling().write(dir / "DANGLING.WAD") &&
                    degenerate().write(dir / "DEGENERA.WAD") && smallest().write(dir / "SMALLEST.WAD");
    if (!ok) error = "the maps could not be written into " + dir.string();
    return ok;
}

}  // namespace monkey
