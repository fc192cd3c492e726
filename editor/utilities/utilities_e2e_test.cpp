// The utilities and checks as a script drives the real launcher and editor
// on Freedoom II's MAP01 in a PWAD: menu letters open the dialogs, typed
// amounts apply, the checks run and the map saved afterwards shows the
// change.
#include <gtest/gtest.h>

#include <string>

#include "common/map_records.h"
#include "editor/shell/shell_testing.h"

using namespace tarvo::shell::testing;

namespace {

bool prepare(const Dir& d) {
    return d.editorOnFreedoom2() && writeUnbuiltMap(d.path / "ROOM.WAD");
}

std::vector<map_records::Vertex> vertices(const SavedMap& m) {
    std::vector<map_records::Vertex> out(m.count(3, map_records::kVertexBytes));
    for (std::size_t i = 0; i < out.size(); ++i) map_records::decode(m.lumps[3].data() + i * map_records::kVertexBytes, out[i]);
    return out;
}

std::vector<map_records::Sector> sectors(const SavedMap& m) {
    std::vector<map_records::Sector> out(m.count(4, map_records::kSectorBytes));
    for (std::size_t i = 0; i < out.size(); ++i) map_records::decode(m.lumps[4].data() + i * map_records::kSectorBytes, out[i]);
    return out;
}

TEST(UtilitiesEndToEnd, ShiftAndLightFromTheMenuAfterTheChecksAreSaved) {
    Dir d("utilities_e2e");
    if (!prepare(d)) GTEST_SKIP() << "Freedoom is not installed";
    SavedMap before;
    ASSERT_TRUE(readSavedMap((d.path / "ROOM.WAD").string(), "MAP01", before));
    // The error list closed with Enter, Check all stopped at its first
    // error, then Map utilities: Shift (S) by X 64, Light (L) with B -300.
    writeFile(d.path / "script.txt",
              "wait 2\nkey Ctrl-L\nwait 3\nshot list.png\nkey Enter\nwait 2\nkey Ctrl-F5\nwait 3\nshot found.png\nkey Esc\nwait 2\n"
              "text m\nwait 2\ntext s\nwait 2\nkey X\nwait 1\ntext 64\nkey Enter\nwait 1\nkey Enter\nwait 3\n"
              "text m\nwait 2\ntext l\nwait 2\nkey B\nwait 1\ntext -300\nkey Enter\nwait 1\nkey Enter\nwait 3\n"
              "key F2\nwait 3\n");
    std::string out;
    ASSERT_EQ(d.run("env TARVO_SCRIPT=script.txt ./tarvo", "ROOM.WAD", "", out), 0) << out;
    // The error list (n entries, n x 12 + 70 high) and the "Error found" box.
    platform::png::testing::Image list, found;
    ASSERT_TRUE(platform::png::testing::readShot((d.path / "list.png").string(), list));
    ASSERT_TRUE(platform::png::testing::readShot((d.path / "found.png").string(), found));
    bool listShown = false;
    for (int n = 1; n <= 30 && !listShown; ++n) listShown = boxShown(list, "Error List", 300, n * 12 + 70);
    EXPECT_TRUE(listShown);
    EXPECT_TRUE(boxShown(found, "Error found", 250, 100, 120));
    SavedMap after;
    ASSERT_TRUE(readSavedMap((d.path / "ROOM.WAD").string(), "MAP01", after));
    const auto v0 = vertices(before), v1 = vertices(after);
    ASSERT_FALSE(v1.empty());
    // Saving keeps only the vertices LineDefs use, in their order.
    ASSERT_LE(v1.size(), v0.size());
    int moved = 0;
    for (std::size_t i = 0; i < v1.size(); ++i) moved += v1[i].x == v0[i].x + 64 && v1[i].y == v0[i].y;
    EXPECT_EQ(moved, static_cast<int>(v1.size()));
    const auto s1 = sectors(after);
    ASSERT_EQ(s1.size(), sectors(before).size());
    for (const auto& s : s1) EXPECT_EQ(s.light, 0);
}

}  // namespace
