// The panels as a person uses them: the real launcher and editor, headless,
// with scripted keys on Freedoom II's MAP01 and on a HERETIC map; the saved
// PWAD's records are compared field for field with the edits expected, and
// undo takes every edit back.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "editor/panels/panels_e2e_testing.h"

using namespace tarvo::shell::testing;
using namespace panels::testing;

namespace {

std::string number(char rowKey, int value) {
    return std::string("key ") + rowKey + "\nwait 1\ntext " + std::to_string(value) + "\nkey Enter\nwait 1\n";
}
// A click on the line of panel row n (beside its key box).
std::string clickRow(int n) { return "click 50 " + std::to_string(12 * n + 220) + "\nwait 1\n"; }

// A tag that `count` records or more carry, and its first holder.
template <typename R>
int sharedTag(const std::vector<R>& v, int& holder) {
    std::map<int, int> n;
    for (const R& r : v) ++n[r.tag];
    for (int i = 0; i < static_cast<int>(v.size()); ++i) {
        const int t = v[static_cast<std::size_t>(i)].tag;
        if (t > 0 && n[t] >= 2 && n[t] < 255) return holder = i, t;
    }
    return -1;
}

TEST(PanelsEndToEnd, EveryKindOfRowOnFreedoomMap01SavesAndUndoes) {
    Dir d("panels");
    for (const char* p : {"tarvo", "tarvosys"}) linkProgram(p, d.path);
    if (!d.withDataSet()) GTEST_SKIP() << "Freedoom is not installed";
    d.config("TARVO.CFG", "gameEngine=2 proMode=1 " + kDataSetFields);
    writeFile(d.path / "script0.txt", "wait 2\n" + saveAs("BASE"));
    std::string out;
    ASSERT_EQ(d.run("env TARVO_SCRIPT=script0.txt ./tarvo", "", "", out), 0) << out;
    Records base;
    ASSERT_TRUE(readRecords(d.path / "BASE.WAD", "MAP01", base)) << out;

    // The objects: a two-sided LineDef, a sector and a monster of their own,
    // a vertex, and LineDefs and sectors that share a tag for multi-edit.
    const int line = first(base.lines, [](const auto& l, int) { return l.side2 >= 0 && l.tag == 0; }, 10);
    const int sector = first(base.sectors, [](const auto& s, int) {
        return s.tag == 0 && s.ceiling + 8 <= 1024 && s.floor - 8 >= -1024; }, 1);
    const int monster = first(base.things, [](const auto& t, int) { return t.type == 3004 || t.type == 9; });
    const int vertex = base.lines[0].start;
    int lineA = -1, sectorA = -1;
    const int lineTag = sharedTag(base.lines, lineA), sectorTag = sharedTag(base.sectors, sectorA);
    ASSERT_TRUE(line >= 0 && sector >= 0 && monster >= 0 && lineTag > 0 && sectorTag > 0);

    std::string script = "wait 2\nmouse 40 300\nwait 1\n";
    int steps = 0;
    // LineDef: flip, the first side's X offset in the SideDef panel, nine flags.
    script += "key PgUp\nwait 1\n" + gotoHere(line) + keys("Q");
    script += "key G\nwait 1\nkey X\nwait 1\ntext 12\nkey Enter\nwait 1\nkey Enter\nwait 2\n";
    script += keys("123456789");
    steps += 11;
    // Sector: ceiling, floor, light (its line clicked) and tag.
    const map_records::Sector& s0 = base.sectors[static_cast<std::size_t>(sector)];
    script += "key End\nwait 1\n" + gotoHere(sector) + number('1', s0.ceiling + 8) + number('3', s0.floor - 8) +
              clickRow(5) + "text 201\nkey Enter\nwait 1\n" + number('7', 55);
    steps += 4;
    // Thing: the five flags (deaf guard: a monster).
    script += "key PgDn\nwait 1\n" + gotoHere(monster) + keys("789") + keys("0B");
    steps += 5;
    // The record editor: bit 5 of the flags' low byte (byte 9) of another thing.
    const int other = monster == 0 ? 1 : 0;
    ui::testing::startScreen("");
    ui::openBox("x", 200, 10 * 10 + 56, false);
    const ui::Box box = ui::currentBox();
    platform::display::stop();
    script += gotoHere(other) + "key Space\nwait 1\nclick " + std::to_string(box.left + 84 + 12 * 2 + 3) + " " +
              std::to_string(box.top + 22 + 10 * 8 + 3) + "\nwait 1\nkey Enter\nwait 2\nmouse 40 300\nwait 1\n";
    steps += 1;
    // Vertex: the length of its first LineDef.
    std::vector<int> atVertex;
    for (int i = 0; i < static_cast<int>(base.lines.size()); ++i)
        if (base.lines[static_cast<std::size_t>(i)].start == vertex || base.lines[static_cast<std::size_t>(i)].end == vertex)
            atVertex.push_back(i);
    const map_records::LineDef& lv = base.lines[static_cast<std::size_t>(atVertex.front())];
    const map_records::Vertex a = base.vertices[static_cast<std::size_t>(lv.start)], b = base.vertices[static_cast<std::size_t>(lv.end)];
    const double length = std::hypot(double(b.x - a.x), double(b.y - a.y));
    const int newLength = static_cast<int>(std::nearbyint(length)) + 16;
    script += "key Home\nwait 1\n" + gotoHere(vertex) + number('G', newLength);
    steps += 1;
    // Multi-edit: the LineDefs and the sectors found by a shared tag.
    script += "key PgUp\nwait 1\n" + gotoHere(lineA) + "key Ctrl-F\nwait 1\nkey 1\nwait 1\ntext " +
              std::to_string(lineTag) + "\nkey Enter\nwait 2\n" + keys("51");
    steps += 2;
    int lowestFloor = 32767;
    for (const auto& s : base.sectors)
        if (s.tag == sectorTag) lowestFloor = std::min<int>(lowestFloor, s.floor);
    script += "key End\nwait 1\n" + gotoHere(sectorA) + "key Ctrl-F\nwait 1\nkey 4\nwait 1\ntext " +
              std::to_string(sectorTag) + "\nkey Enter\nwait 2\n" + number('5', 144) + number('3', lowestFloor - 8);
    steps += 2;
    script += "shot edited.png\n" + saveAs("EDITED");
    for (int i = 0; i < steps; ++i) script += "key Ctrl-Z\nwait 1\n";
    script += saveAs("UNDONE");
    writeFile(d.path / "script.txt", script);
    ASSERT_EQ(d.run("env TARVO_SCRIPT=script.txt ./tarvo", "", "", out), 0) << out;

    Records expected = base;
    map_records::LineDef& l = expected.lines[static_cast<std::size_t>(line)];
    std::swap(l.start, l.end);
    std::swap(l.side1, l.side2);
    expected.sides[static_cast<std::size_t>(l.side1)].xOffset = 12;
    l.flags = static_cast<std::int16_t>(l.flags ^ 0x1FF);
    map_records::Sector& s = expected.sectors[static_cast<std::size_t>(sector)];
    s.ceiling = static_cast<std::int16_t>(s.ceiling + 8);
    s.floor = static_cast<std::int16_t>(s.floor - 8);
    s.light = 201;
    s.tag = 55;
    map_records::Thing& t = expected.things[static_cast<std::size_t>(monster)];
    t.flags = static_cast<std::int16_t>(t.flags ^ 0x1F);
    expected.things[static_cast<std::size_t>(other)].flags ^= 32;
    const bool atEnd = lv.end == vertex;
    const double ux = (b.x - a.x) / length, uy = (b.y - a.y) / length;
    expected.vertices[static_cast<std::size_t>(vertex)] = map_records::Vertex{
        static_cast<std::int16_t>(std::nearbyint(atEnd ? a.x + newLength * ux : b.x - newLength * ux)),
        static_cast<std::int16_t>(std::nearbyint(atEnd ? a.y + newLength * uy : b.y - newLength * uy))};
    const int clicked = base.lines[static_cast<std::size_t>(lineA)].flags;
    for (auto& r : expected.lines)
        if (r.tag == lineTag) {
            r.flags = static_cast<std::int16_t>((clicked & 16) ? r.flags & ~16 : r.flags | 16);
            r.flags = static_cast<std::int16_t>((clicked & 1) ? r.flags & ~1 : r.flags | 1);
        }
    for (auto& r : expected.sectors)
        if (r.tag == sectorTag) {
            r.light = 144;
            r.floor = static_cast<std::int16_t>(lowestFloor - 8);
        }

    Records edited, undone;
    ASSERT_TRUE(readRecords(d.path / "EDITED.WAD", "MAP01", edited)) << out;
    EXPECT_EQ(differences(edited.lines, expected.lines), "");
    EXPECT_EQ(differences(edited.sides, expected.sides), "");
    EXPECT_EQ(differences(edited.sectors, expected.sectors), "");
    EXPECT_EQ(differences(edited.things, expected.things), "");
    EXPECT_EQ(differences(edited.vertices, expected.vertices), "");
    ASSERT_TRUE(readRecords(d.path / "UNDONE.WAD", "MAP01", undone)) << out;
    EXPECT_TRUE(undone == base);
}

TEST(PanelsEndToEnd, HereticMapGetsHereticDefaults) {
    Dir d("panels-heretic");
    for (const char* p : {"tarvo", "tarvosys"}) linkProgram(p, d.path);
    // HERETIC-format data lies beside the checkout.
    const fs::path iwad = fs::path(TARVO_SOURCE_DIR) / ".." / "shared" / "data" / "blasphem.wad";
    if (!fs::exists(iwad)) GTEST_SKIP() << "no HERETIC data at " << iwad;
    fs::create_directories(d.path / "game");
    fs::create_symlink(iwad, d.path / "game" / "HERETIC.WAD");
    copyDataSources(d.path / "data");
    d.config("TARVO.CFG", "gameEngine=10 " + kDataSetFields);
    std::string out;
    ASSERT_EQ(d.run("tarvocfg", "REBUILD TARVO.CFG", "", out), 0) << out;
    writeFile(d.path / "script0.txt", "wait 2\n" + saveAs("HBASE"));
    ASSERT_EQ(d.run("env TARVO_SCRIPT=script0.txt ./tarvo", "", "", out), 0) << out;
    Records base;
    ASSERT_TRUE(readRecords(d.path / "HBASE.WAD", "E1M1", base)) << out;

    // A sector and a thing inserted far from the map, and a light typed in.
    std::string script = "wait 2\nkey End\nwait 1\n";
    for (int i = 0; i < 40; ++i) script += "text -\n";
    script += "wait 2\nmouse 620 30\nwait 2\nkey Insert\nwait 3\n";
    // Close up, far above the map: no thing is in view, so none is current.
    script += "key PgDn\nwait 1\n";
    for (int i = 0; i < 40; ++i) script += "text +\n";
    for (int i = 0; i < 80; ++i) script += "key Up\n";
    script += "wait 2\nmouse 400 240\nwait 1\nmouse 404 240\nwait 2\nkey Insert\nwait 2\n";
    script += "mouse 40 300\nwait 1\nkey End\nwait 1\n" + gotoHere(0) + number('5', 77);
    script += saveAs("HNEW");
    writeFile(d.path / "script.txt", script);
    ASSERT_EQ(d.run("env TARVO_SCRIPT=script.txt ./tarvo", "", "", out), 0) << out;
    Records after;
    ASSERT_TRUE(readRecords(d.path / "HNEW.WAD", "E1M1", after)) << out;
    ASSERT_EQ(after.sectors.size(), base.sectors.size() + 1);
    ASSERT_EQ(after.things.size(), base.things.size() + 1);
    const map_records::Sector& s = after.sectors.back();
    EXPECT_EQ(name(s.ceilingFlat), "FLOOR11");
    EXPECT_EQ(name(s.floorFlat), "FLAT520");
    EXPECT_EQ(s.light, 140);
    EXPECT_EQ(s.ceiling, 96);
    EXPECT_EQ(s.floor, 0);
    EXPECT_EQ(name(after.sides.back().middle), "GRSTNPB");
    EXPECT_EQ(after.things.back().type, 66);
    EXPECT_EQ(after.sectors[0].light, 77);
}

}  // namespace
