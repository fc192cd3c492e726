// A person's first edit, as a script drives the real launcher and editor:
// split a LineDef and drag the new vertex, draw a square sector and split one
// of its sides, delete two things chosen with Enter, save as a PWAD, edit
// once more and save with F2, and start again on the saved PWAD.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <array>
#include <string>
#include <vector>

#include "common/wad.h"
#include "editor/shell/shell_testing.h"

using namespace tarvo::shell::testing;

namespace {

struct MapLumps {
    std::vector<std::byte> things, lineDefs, sideDefs, vertices, sectors;
};

bool readMap(const std::string& path, const char* label, MapLumps& out) {
    SavedMap m;
    if (!readSavedMap(path, label, m)) return false;
    out = MapLumps{m.lumps[0], m.lumps[1], m.lumps[2], m.lumps[3], m.lumps[4]};
    return true;
}

std::array<int, 2> vertexAt(const MapLumps& m, int v) {
    return {wad::getI16(m.vertices, static_cast<std::size_t>(v) * 4), wad::getI16(m.vertices, static_cast<std::size_t>(v) * 4 + 2)};
}

std::vector<std::vector<std::byte>> records(const std::vector<std::byte>& lump, std::size_t size) {
    std::vector<std::vector<std::byte>> out;
    for (std::size_t i = 0; i + size <= lump.size(); i += size) out.emplace_back(lump.begin() + static_cast<long>(i), lump.begin() + static_cast<long>(i + size));
    return out;
}

TEST(EditingEndToEnd, EditsSaveAndReloadExactly) {
    Dir d("editing");
    if (!d.editorOnFreedoom2()) GTEST_SKIP() << "Freedoom is not installed";
    // The map as the editor saves it unchanged (it drops the vertices only the
    // nodes used) is what the edits are compared with.
    writeFile(d.path / "script0.txt", "wait 2\nkey Ctrl-F2\nwait 2\ntext BASE\nkey Enter\nwait 3\n");
    std::string out;
    ASSERT_EQ(d.run("env TARVO_SCRIPT=script0.txt ./tarvo", "", "", out), 0) << out;
    MapLumps before;
    ASSERT_TRUE(readMap((d.path / "BASE.WAD").string(), "MAP01", before)) << out;
    const int v0 = static_cast<int>(before.vertices.size() / 4), l0 = static_cast<int>(before.lineDefs.size() / 14);
    const int t0 = static_cast<int>(before.things.size() / 10), s0 = static_cast<int>(before.sectors.size() / 26);

    std::string script = "wait 2\nkey PgUp\n" + gotoObject(100) + "key Insert\nwait 2\n";
    // The new vertex sits at the split point, in the middle of the view: a
    // click picks it up, it follows the pointer, a second click drops it.
    script += "key Home\nwait 1\nmouse 360 240\nwait 1\nmouse 368 240\nwait 2\nclick 368 240\nwait 2\nmouse 400 240\nwait 1\nmouse 432 240\nwait 2\nclick 432 240\nwait 3\n";
    // A square sector in an empty corner of the whole map.
    script += "key End\nwait 1\n";
    for (int i = 0; i < 40; ++i) script += "text -\n";
    script += "wait 2\nmouse 620 30\nwait 2\nkey Insert\nwait 3\n";
    // Split one of its sides.
    script += "key PgUp\nwait 1\n" + gotoObject(l0 + 2) + "key Insert\nwait 2\n";
    // Two things near each other, chosen with Enter, deleted together: Goto
    // centres the first (at zoom 15) and marks it, Enter clears the mark and
    // a second Enter selects it; the second is picked where it shows.
    const auto thingAt = [&](int n) {
        return std::array<int, 2>{wad::getI16(before.things, static_cast<std::size_t>(n) * 10),
                                  wad::getI16(before.things, static_cast<std::size_t>(n) * 10 + 2)};
    };
    int first = -1, second = -1;
    for (int i = 1; i < t0 && first < 0; ++i)
        for (int j = 1; j < t0 && first < 0; ++j) {
            const auto p = thingAt(i), q = thingAt(j);
            const int dx = q[0] - p[0], dy = q[1] - p[1];
            if (i == j || std::abs(dx) > 400 || std::abs(dy) > 350 || std::abs(dx) + std::abs(dy) < 64) continue;
            bool alone = true;
            for (int k = 0; k < t0; ++k) {
                const auto r = thingAt(k);
                if (k != j && std::abs(r[0] - q[0]) + std::abs(r[1] - q[1]) < 48) alone = false;
            }
            if (alone) first = i, second = j;
        }
    ASSERT_GE(first, 1);
    const int sx = 368 + (thingAt(second)[0] - thingAt(first)[0]) * 8 / 15;
    const int sy = 240 - (thingAt(second)[1] - thingAt(first)[1]) * 8 / 15;
    script += "key PgDn\nwait 1\n" + gotoObject(first) + "key Enter\nwait 1\nkey Enter\nwait 1\n";
    script += "mouse " + std::to_string(sx + 1) + " " + std::to_string(sy) + "\nwait 1\nmouse " + std::to_string(sx) +
              " " + std::to_string(sy) + "\nwait 2\nkey Enter\nwait 1\nshot things.png\nkey Delete\nwait 2\n";
    script += "key Ctrl-F2\nwait 2\ntext TEST1\nkey Enter\nwait 3\n";
    // One more edit, saved with F2 into the PWAD.
    script += "key PgDn\nwait 1\n" + gotoObject(0) + "key Delete\nwait 2\nkey F2\nwait 3\nkey Enter\nwait 2\n";
    writeFile(d.path / "script.txt", script);
    ASSERT_EQ(d.run("env TARVO_SCRIPT=script.txt ./tarvo", "", "", out), 0) << out;

    MapLumps after;
    ASSERT_TRUE(readMap((d.path / "TEST1.WAD").string(), "MAP01", after)) << out;
    EXPECT_EQ(after.vertices.size() / 4, static_cast<std::size_t>(v0 + 1 + 4 + 1));
    EXPECT_EQ(after.lineDefs.size() / 14, static_cast<std::size_t>(l0 + 1 + 4 + 1));
    EXPECT_EQ(after.sectors.size() / 26, static_cast<std::size_t>(s0 + 1));
    // The things: all but the two chosen, then the first one of those left.
    std::vector<std::vector<std::byte>> expected = records(before.things, 10);
    expected.erase(expected.begin() + std::max(first, second));
    expected.erase(expected.begin() + std::min(first, second));
    expected.erase(expected.begin());
    std::vector<std::vector<std::byte>> got = records(after.things, 10);
    ASSERT_EQ(got.size(), static_cast<std::size_t>(t0 - 3));
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
    // The split vertex was dragged off the line's midpoint.
    const auto a = vertexAt(before, wad::getI16(before.lineDefs, 100 * 14));
    const auto b = vertexAt(before, wad::getI16(before.lineDefs, 100 * 14 + 2));
    const auto moved = vertexAt(after, v0);
    EXPECT_NE(moved, (std::array<int, 2>{(a[0] + b[0] + 1) / 2, (a[1] + b[1] + 1) / 2}));
    EXPECT_NE(moved, a);
    // The square's corners are 64 apart.
    const auto sw = vertexAt(after, v0 + 1), ne = vertexAt(after, v0 + 3);
    EXPECT_EQ(ne[0] - sw[0], 64);
    EXPECT_EQ(ne[1] - sw[1], 64);

    // The editor starts again on the PWAD's map.
    writeFile(d.path / "script2.txt", "wait 2\nshot again.png\n");
    ASSERT_EQ(d.run("env TARVO_SCRIPT=script2.txt ./tarvo", "TEST1.WAD", "", out), 0) << out;
    EXPECT_NE(out.find("Loading MAP01 from TEST1.WAD"), std::string::npos) << out;
}

}  // namespace

namespace {

// How many pixels differ between two shots inside a rectangle.
int differing(const platform::png::testing::Image& a, const platform::png::testing::Image& b, int x1, int y1, int x2,
              int y2) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += a.at(x, y) != b.at(x, y);
    return n;
}

// Every menu and every dialog of the WAD list, loading and saving opens from
// its key in the running editor, and closing it gives the map back as it was.
TEST(ScreenEndToEnd, EveryMenuAndDialogOpensAndCloses) {
    Dir d("dialogs");
    if (!d.editorOnFreedoom2()) GTEST_SKIP() << "Freedoom is not installed";
    const std::string menus = "IFWEMSADC";
    const struct {
        const char* name;
        const char* keys;
    } dialogs[] = {
        {"listwads", "key F4"},        {"addpwad", "key Ctrl-F4"},     {"saveas", "key Ctrl-F2"},
        {"openfile", "key F3"},        {"loadmap", "key Shift-F3"},    {"rename", "text f\nwait 1\ntext r"},
        {"preferences", "text i\nwait 1\ntext p"}, {"snapgrid", "text d\nwait 1\ntext s"},
        {"writeadd", "text w\nwait 1\ntext w"},
    };
    std::string script = "wait 3\nmouse 630 470\nwait 2\nshot base.png\n";
    for (char m : menus) script += std::string("text ") + m + "\nwait 2\nshot menu" + m + ".png\nkey Esc\nwait 2\n";
    for (const auto& dlg : dialogs)
        script += std::string(dlg.keys) + "\nwait 2\nshot " + dlg.name + ".png\nkey Esc\nwait 2\n";
    script += "wait 2\nshot end.png\n";
    writeFile(d.path / "script.txt", script);
    std::string out;
    ASSERT_EQ(d.run("env TARVO_SCRIPT=script.txt ./tarvo", "", "", out), 0) << out;

    namespace png = platform::png::testing;
    png::Image base, end;
    ASSERT_TRUE(png::readShot((d.path / "base.png").string(), base));
    for (char m : menus) {
        png::Image shot;
        ASSERT_TRUE(png::readShot((d.path / (std::string("menu") + m + ".png")).string(), shot)) << m;
        // The menu hangs from the top of the map area beside the column.
        EXPECT_GT(differing(base, shot, 96, 0, 300, 60), 1000) << "menu " << m;
    }
    for (const auto& dlg : dialogs) {
        png::Image shot;
        ASSERT_TRUE(png::readShot((d.path / (std::string(dlg.name) + ".png")).string(), shot)) << dlg.name;
        EXPECT_GT(differing(base, shot, 200, 150, 540, 330), 2000) << dlg.name;
    }
    ASSERT_TRUE(png::readShot((d.path / "end.png").string(), end));
    EXPECT_EQ(differing(base, end, 96, 0, 639, 479), 0);
}

}  // namespace
