// Find Objects through the choosers, as a script drives the real launcher
// and editor on Freedoom II's MAP01: a thing type picked with the mouse (the
// things found are deleted and the saved map checked), an action picked with
// the mouse, a sector type with the keys, and Escape, which finds nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "editor/choosers/catalogue_choosers.h"
#include "editor/choosers/chooser_list.h"
#include "editor/shell/shell_testing.h"
#include "editor/wad/catalog.h"

using namespace tarvo::shell::testing;

namespace choosers {
namespace {

namespace png = platform::png::testing;

// Reads a signed 16-bit value, so anything above 32767 comes out negative. It copies the bytes
// because a record need not be aligned. There is no bounds check: the caller keeps `record` within
// the lump.
int field(const std::vector<std::byte>& lump, std::size_t record, std::size_t size, std::size_t offset) {
    std::int16_t v = 0;
    std::memcpy(&v, lump.data() + record * size + offset, 2);
    return v;
}

// How many records of a lump have `value` in the 16-bit field at `offset`.
int countWith(const std::vector<std::byte>& lump, std::size_t size, std::size_t offset, int value) {
    int n = 0;
    // The division drops an incomplete record at the end, which keeps field within the data.
    for (std::size_t i = 0; i < lump.size() / size; ++i) n += field(lump, i, size, offset) == value;
    return n;
}

// Whether the shot's status box shows these two lines, as the toolkit draws them here.
bool statusShown(const png::Image& shot, const std::string& a, const std::string& b) {
    // Draws the same two lines in this process and compares the 80 by 16 pixels of the status text
    // one by one, so no reference picture is needed. The display is stopped once its pixels are
    // copied out.
    ui::testing::startScreen("");
    ui::statusBox(a, b);
    int w = 0, h = 0;
    const std::vector<std::uint8_t> rgb = platform::display::presentedRgb(w, h);
    platform::display::stop();
    if (w != shot.width) return false;
    for (int y = 156; y <= 171; ++y)
        for (int x = 8; x <= 87; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 3;
            if (((std::uint32_t{rgb[i]} << 16) | (std::uint32_t{rgb[i + 1]} << 8) | rgb[i + 2]) != shot.at(x, y)) return false;
        }
    return true;
}

// Same sums as Place::click, but from the box's corner. It turns no page, so entry i has to be on
// the first one.
std::string clickAt(int left, int top, const ListLayout& l, int ox, int oy, int i) {
    return "click " + std::to_string(left + ox + l.columnOf(i) * l.columnWidth + 4) + " " +
           std::to_string(top + oy + l.rowOf(i) * l.rowHeight + 3) + "\nwait 2\n";
}
int topOf(int height, const ListLayout& l) {
    const int h = height + (l.pages() > 1 ? kPagingStrip : 0);
    return std::max(0, std::min(240 - h / 2, 479 - h));
}

// Each test gets its own directory with the linked programs, a map and a configuration for engine
// 2. The catalogues are loaded in this process too, so that the tests can work out the order and
// place of the entries the editor will show.
class FindEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* p : {"tarvo", "tarvosys"}) linkProgram(p, d.path);
        if (!d.withDataSet() || !writeUnbuiltMap(d.path / "ROOM.WAD")) GTEST_SKIP() << "Freedoom is not installed";
        d.config("TARVO.CFG", "gameEngine=2 " + kDataSetFields);
        const std::string data = (sharedDataSet() / "data").string();
        std::string error;
        ASSERT_TRUE(datafiles::loadThingTypes(data, 2, error)) << error;
        ASSERT_TRUE(datafiles::loadSectorTypes(data, 2, error)) << error;
        ASSERT_TRUE(datafiles::openDataFiles(data, 2, false).fatal.empty());
        // The map as it was before the editor touched it; the expected counts come from here.
        ASSERT_TRUE(readSavedMap((d.path / "ROOM.WAD").string(), "MAP01", before));
    }
    void TearDown() override { datafiles::dataFiles().close(); }

    // Runs the editor with the script; the shot it takes (`name`) ends in `shot`.
    void run(const std::string& script, const std::string& name, png::Image& shot) {
        // Parks the pointer in the bottom right corner first, so that it highlights no entry when
        // a chooser opens under it.
        writeFile(d.path / "script.txt", "wait 2\nmouse 630 470\nwait 1\n" + script);
        std::string out;
        // ASSERT macros work only in functions returning void, which is why the shot comes back
        // through a parameter.
        ASSERT_EQ(d.run("env TARVO_SCRIPT=script.txt ./tarvo", "ROOM.WAD", "", out), 0) << out;
        ASSERT_TRUE(png::readShot((d.path / name).string(), shot));
    }

    Dir d{"findchoosers"};
    SavedMap before;
};

// Indexes into SavedMap::lumps.
enum Lump { kThings = 0, kLineDefs = 1, kSectors = 4 };

TEST_F(FindEndToEnd, ThingByTypeSelectsEveryThingOfTheClickedType) {
    const std::vector<datafiles::ThingInfo> things = thingsInChooserOrder();
    const int n = static_cast<int>(things.size());
    int pick = -1;
    // Takes the first type in the chooser's order that the map holds more than once, so the search
    // must select several things. A thing record has 10 bytes, with its type at offset 6.
    for (int i = 0; i < n && pick < 0; ++i)
        if (countWith(before.lumps[kThings], 10, 6, things[static_cast<std::size_t>(i)].type) > 1) pick = i;
    ASSERT_GE(pick, 0);
    const int type = things[static_cast<std::size_t>(pick)].type;
    const int found = countWith(before.lumps[kThings], 10, 6, type);
    const ListLayout l{n, fittingRows((n + 2) / 3, 8, 36), 3, 165, 8};
    png::Image shot;
    // Ctrl-F and 7 open the thing chooser and the click picks the type. The shot has to come
    // before Delete, while the things are still selected; F2 then saves the map that is read back
    // below.
    run("key Ctrl-F\nwait 2\ntext 7\nwait 2\n" + clickAt(368 - 260, topOf(l.rows * 8 + 36, l), l, 18, 24, pick) +
            "shot thing.png\nkey Delete\nwait 2\nkey F2\nwait 3\n",
        "thing.png", shot);
    EXPECT_TRUE(statusShown(shot, "Mult-Sel:", std::to_string(found) + " Th"));
    SavedMap after;
    ASSERT_TRUE(readSavedMap((d.path / "ROOM.WAD").string(), "MAP01", after));
    // None of the picked type may be left, and the total may fall only by the number found, so no
    // other thing was deleted with them.
    EXPECT_EQ(countWith(after.lumps[kThings], 10, 6, type), 0);
    EXPECT_EQ(after.count(kThings, 10), before.count(kThings, 10) - static_cast<std::size_t>(found));
}

TEST_F(FindEndToEnd, LineByActionAndSectorByTypeWithMouseAndKeys) {
    const std::vector<ActionEntry> actions = gameActions();
    const int n = static_cast<int>(actions.size());
    int pick = -1;
    // Action 0 is passed over, as it marks lines without an action. A linedef record has 14 bytes,
    // with the action at offset 6.
    for (int i = 0; i < n && pick < 0; ++i)
        if (actions[static_cast<std::size_t>(i)].number > 0 &&
            countWith(before.lumps[kLineDefs], 14, 6, actions[static_cast<std::size_t>(i)].number) > 0)
            pick = i;
    ASSERT_GE(pick, 0);
    const int lines = countWith(before.lumps[kLineDefs], 14, 6, actions[static_cast<std::size_t>(pick)].number);
    const ListLayout l{n, fittingRows((n + 2) / 3, 8, 60), 3, 170, 8};
    png::Image shot;
    run("key Ctrl-F\nwait 2\ntext 2\nwait 2\n" + clickAt(368 - 265, topOf(l.rows * 8 + 60, l), l, 12, 34, pick) +
            "shot action.png\n",
        "action.png", shot);
    EXPECT_TRUE(statusShown(shot, "Mult-Sel:", std::to_string(lines) + " LD"));

    // A sector type with the keys: Down to its row, Enter.
    const std::vector<SectorTypeEntry> types = listedSectorTypes();
    int row = -1;
    // Starts at 1, so the first listed type is never picked. A sector record has 26 bytes, with
    // the type at offset 22.
    for (int i = 1; i < static_cast<int>(types.size()) && row < 0; ++i)
        if (countWith(before.lumps[kSectors], 26, 22, types[static_cast<std::size_t>(i)].type) > 0) row = i;
    ASSERT_GE(row, 0);
    std::string downs;
    // One Down more than the row number, since the first only brings the highlight to entry 0: row
    // 2 takes three.
    for (int i = 0; i <= row; ++i) downs += "key Down\n";
    const int sectors = countWith(before.lumps[kSectors], 26, 22, types[static_cast<std::size_t>(row)].type);
    run("key Ctrl-F\nwait 2\ntext 6\nwait 2\n" + downs + "key Enter\nwait 2\nshot type.png\n", "type.png", shot);
    EXPECT_TRUE(statusShown(shot, "Mult-Sel:", std::to_string(sectors) + " Se"));

    // Escape in the chooser finds nothing and selects nothing.
    run("key Ctrl-F\nwait 2\ntext 6\nwait 2\nkey Down\nkey Esc\nwait 2\nshot escape.png\n", "escape.png", shot);
    EXPECT_TRUE(statusShown(shot, "press F1", "for help"));
}

}  // namespace
}  // namespace choosers
