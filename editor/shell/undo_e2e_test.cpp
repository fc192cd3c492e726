// Undo and redo through the real launcher and editor: more than thirty edits
// of every kind on Freedoom II's MAP01, all taken back and saved, then all
// made again and saved; the saved records are compared with the map saved
// before the edits and with the map saved after them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "common/wad.h"
#include "editor/shell/shell_testing.h"

using namespace tarvo::shell::testing;

namespace {

using MapLumps = SavedMap;

bool readMap(const std::string& path, MapLumps& out) { return readSavedMap(path, "MAP01", out); }

// Sectors bounded by exactly four LineDefs: small rooms whose centre lies
// inside them, so a click there picks the sector.
std::vector<int> fourSidedSectors(const MapLumps& m) {
    std::map<int, int> sides;
    const std::size_t lines = m.count(1, 14);
    for (std::size_t l = 0; l < lines; ++l) {
        const int s1 = wad::getI16(m.lumps[1], l * 14 + 10);
        if (s1 >= 0) ++sides[wad::getI16(m.lumps[2], static_cast<std::size_t>(s1) * 30 + 28)];
    }
    std::vector<int> out;
    for (const auto& [sector, n] : sides)
        if (n == 4) out.push_back(sector);
    return out;
}

TEST(UndoEndToEnd, ThirtyEditsUndoneAndRedoneSaveTheOriginalAndTheEditedRecords) {
    Dir d("undo");
    if (!d.editorOnFreedoom2()) GTEST_SKIP() << "Freedoom is not installed";
    writeFile(d.path / "script0.txt", "wait 2\nkey Ctrl-F2\nwait 2\ntext BASE\nkey Enter\nwait 3\n");
    std::string out;
    ASSERT_EQ(d.run("env TARVO_SCRIPT=script0.txt ./tarvo", "", "", out), 0) << out;
    MapLumps base;
    ASSERT_TRUE(readMap((d.path / "BASE.WAD").string(), base)) << out;
    const std::vector<int> rooms = fourSidedSectors(base);
    ASSERT_GE(rooms.size(), 2u);

    int edits = 0;
    std::string s = "wait 2\nkey PgUp\nwait 1\n";
    for (int l : {100, 150, 200, 250, 300, 350, 400, 450, 500, 550}) s += gotoObject(l) + "key Insert\nwait 2\n", ++edits;
    for (int l : {20, 60, 120}) s += gotoObject(l) + "key Delete\nwait 2\n", ++edits;
    s += "key Home\nwait 1\n";
    for (int v : {10, 50, 90, 130})
        s += gotoObject(v) + "click 368 240\nwait 2\nmouse 380 250\nwait 1\nmouse 392 262\nwait 2\nclick 392 262\nwait 3\n", ++edits;
    s += "key PgDn\nwait 1\n";
    for (int t : {5, 15, 25, 35, 45}) s += gotoObject(t) + "key Delete\nwait 2\n", ++edits;
    for (int x : {200, 260, 320, 380, 440}) s += "mouse " + std::to_string(x) + " 120\nwait 2\nkey Insert\nwait 2\n", ++edits;
    s += "key End\nwait 1\n";
    for (int r : {rooms[0], rooms[1]})
        s += gotoObject(r) + "text R\nwait 1\nclick 368 240\nwait 2\nmouse 330 300\nwait 2\nclick 330 300\nwait 3\n", ++edits;
    for (int i = 0; i < 40; ++i) s += "text -\n";
    s += "wait 2\nmouse 620 30\nwait 2\nkey Insert\nwait 3\nmouse 620 450\nwait 2\nkey Insert\nwait 3\n";
    edits += 2;
    ASSERT_GE(edits, 30);
    s += "key Ctrl-F2\nwait 2\ntext EDITED\nkey Enter\nwait 3\n";
    for (int i = 0; i < edits + 5; ++i) s += "key Ctrl-Z\nwait 1\n";
    // The second PWAD holding MAP01 brings the notice that it updates the map.
    s += "key Ctrl-F2\nwait 2\ntext UNDONE\nkey Enter\nwait 3\nkey Enter\nwait 2\n";
    for (int i = 0; i < edits + 5; ++i) s += "key Ctrl-Y\nwait 1\n";
    s += "key Ctrl-F2\nwait 2\ntext REDONE\nkey Enter\nwait 3\n";
    writeFile(d.path / "script.txt", s);
    ASSERT_EQ(d.run("env TARVO_SCRIPT=script.txt ./tarvo", "", "", out), 0) << out;

    MapLumps edited, undone, redone;
    ASSERT_TRUE(readMap((d.path / "EDITED.WAD").string(), edited)) << out;
    ASSERT_TRUE(readMap((d.path / "UNDONE.WAD").string(), undone)) << out;
    ASSERT_TRUE(readMap((d.path / "REDONE.WAD").string(), redone)) << out;
    // The edits took place: ten splits and two squares against three deletes
    // (a delete may take a LineDef's neighbour with it), five things deleted
    // and five added, two sectors more.
    EXPECT_GE(edited.count(1, 14), base.count(1, 14) + 10 + 8 - 6);
    EXPECT_EQ(edited.count(0, 10), base.count(0, 10));
    EXPECT_NE(edited.lumps[0], base.lumps[0]);
    EXPECT_EQ(edited.count(4, 26), base.count(4, 26) + 2);
    const char* names[] = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SECTORS"};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(undone.lumps[k], base.lumps[k]) << names[k];
        EXPECT_EQ(redone.lumps[k], edited.lumps[k]) << names[k];
    }
}

}  // namespace
