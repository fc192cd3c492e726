// Constructions through the real launcher and editor, driven by a headless
// script on Freedoom II's MAP01: a door with Alt-D and its dialog's Enter, a
// polygon with Ctrl-P placed by a click in an empty corner (one cancelled
// with Escape first), a second
// polygon taken back with Ctrl-Z, a room copied with Ctrl-C and pasted with
// Ctrl-V, a staircase with Alt-S; the map saved as a PWAD and built by korvex.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/wad.h"
#include "editor/shell/shell_testing.h"

using namespace tarvo::shell::testing;

namespace {

struct Line {
    int start, end, flags, action, tag, side1, side2;
};
Line lineOf(const SavedMap& m, int i) {
    const auto& b = m.lumps[1];
    const std::size_t at = static_cast<std::size_t>(i) * 14;
    return {wad::getI16(b, at),     wad::getI16(b, at + 2),  wad::getI16(b, at + 4), wad::getI16(b, at + 6),
            wad::getI16(b, at + 8), wad::getI16(b, at + 10), wad::getI16(b, at + 12)};
}
int sideSector(const SavedMap& m, int side) { return wad::getI16(m.lumps[2], static_cast<std::size_t>(side) * 30 + 28); }
std::vector<std::byte> sectorBytes(const SavedMap& m, int s) {
    const auto first = m.lumps[4].begin() + static_cast<long>(s) * 26;
    return {first, first + 26};
}
int sectorField(const SavedMap& m, int s, int offset) {
    return wad::getI16(m.lumps[4], static_cast<std::size_t>(s) * 26 + static_cast<std::size_t>(offset));
}

TEST(ConstructEndToEnd, DoorPolygonStairsUndoAndPasteThroughTheEditor) {
    Dir d("construct_e2e");
    if (!d.editorOnFreedoom2()) GTEST_SKIP() << "Freedoom is not installed";
    writeFile(d.path / "script0.txt", "wait 2\nkey Ctrl-F2\nwait 2\ntext BASE\nkey Enter\nwait 3\n");
    std::string out;
    ASSERT_EQ(d.run("env TARVO_SCRIPT=script0.txt ./tarvo", "", "", out), 0) << out;
    SavedMap base;
    ASSERT_TRUE(readSavedMap((d.path / "BASE.WAD").string(), "MAP01", base)) << out;
    const int lines0 = static_cast<int>(base.count(1, 14)), sectors0 = static_cast<int>(base.count(4, 26));
    // A small sector between two others: four walls, two of them two-sided.
    int door = -1;
    for (int s = 0; s < sectors0 && door < 0; ++s) {
        int walls = 0, twoSided = 0;
        for (int i = 0; i < lines0; ++i) {
            const Line l = lineOf(base, i);
            const bool on = sideSector(base, l.side1) == s || (l.side2 >= 0 && sideSector(base, l.side2) == s);
            walls += on;
            twoSided += on && (l.flags & 4) && l.side2 >= 0;
        }
        if (walls == 4 && twoSided == 2 && sectorField(base, s, 24) == 0) door = s;
    }
    ASSERT_GE(door, 0);

    std::string script = "wait 2\nkey End\nwait 1\n" + gotoObject(door) + "key Alt-D\nwait 2\nkey Enter\nwait 2\n";
    // Zoomed out, the upper left corner of the view is empty.
    for (int i = 0; i < 40; ++i) script += "text -\n";
    // Escape ends a placement: the click after it builds nothing.
    script += "wait 2\nkey Ctrl-P\nwait 2\nkey Enter\nwait 2\nkey Esc\nwait 1\nmouse 600 40\nwait 2\nclick 600 40\nwait 2\n";
    script += "wait 2\nkey Ctrl-P\nwait 2\nkey Enter\nwait 2\nmouse 600 40\nwait 2\nclick 600 40\nwait 3\n";
    script += "key Ctrl-P\nwait 2\nkey Enter\nwait 2\nmouse 560 80\nwait 2\nclick 560 80\nwait 3\nkey Ctrl-Z\nwait 2\n";
    // The polygon copied and pasted into the lower corner.
    script += "mouse 600 40\nwait 2\nkey Enter\nwait 1\nkey Ctrl-C\nwait 1\nmouse 600 440\nwait 2\nkey Ctrl-V\nwait 3\n";
    // A rising staircase of eight steps in the empty right-hand strip.
    script += "key Alt-S\nwait 2\nkey Enter\nwait 2\nmouse 600 240\nwait 2\nclick 600 240\nwait 3\n";
    script += "key Ctrl-F2\nwait 2\ntext CONS\nkey Enter\nwait 3\n";
    writeFile(d.path / "script.txt", script);
    ASSERT_EQ(d.run("env TARVO_SCRIPT=script.txt ./tarvo", "", "", out), 0) << out;
    SavedMap m;
    ASSERT_TRUE(readSavedMap((d.path / "CONS.WAD").string(), "MAP01", m)) << out;

    // The door: closed, a new tag, its faces open it.
    EXPECT_EQ(sectorField(m, door, 0), sectorField(m, door, 2)) << out;
    const int tag = sectorField(m, door, 24);
    EXPECT_GT(tag, 0);
    int faces = 0;
    for (int i = 0; i < lines0; ++i) {
        const Line l = lineOf(m, i);
        if (l.side2 >= 0 && sideSector(m, l.side2) == door) {
            ++faces;
            EXPECT_EQ(l.action, 1);
            EXPECT_EQ(l.tag, tag);
        }
    }
    EXPECT_EQ(faces, 2);

    // One polygon of 8 blocking walls (the second was undone) and its copy,
    // then the staircase: 8 steps, 25 LineDefs, the entry triggering it.
    ASSERT_EQ(static_cast<int>(m.count(1, 14)), lines0 + 16 + 25) << out;
    ASSERT_EQ(static_cast<int>(m.count(4, 26)), sectors0 + 2 + 8);
    int triggers = 0, joints = 0;
    for (int i = lines0 + 16; i < lines0 + 16 + 25; ++i) {
        const Line l = lineOf(m, i);
        triggers += l.action == 8 && l.tag == sectorField(m, sectors0 + 2, 24);
        joints += l.flags == 4 && l.side2 >= 0;
    }
    EXPECT_EQ(triggers, 1);
    EXPECT_EQ(joints, 7);
    for (int i = lines0; i < lines0 + 16; ++i) {
        const Line l = lineOf(m, i);
        EXPECT_EQ(l.flags, 1);
        EXPECT_EQ(l.side2, -1);
    }
    EXPECT_EQ(sectorBytes(m, sectors0), sectorBytes(m, sectors0 + 1));

    const std::string build = "cd '" + d.path.string() + "' && '" + std::string(TARVO_BIN_DIR) + "/korvex' CONS.WAD > korvex.txt 2>&1";
    EXPECT_EQ(std::system(build.c_str()), 0) << slurp(d.path / "korvex.txt");
}

}  // namespace
