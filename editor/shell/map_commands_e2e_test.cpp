// Commands that hang on the main loop, as a script drives the real launcher
// and editor on Freedoom II's MAP01 in a PWAD: Undo from last save, the timed
// save, the debug control panel's journal report, and the Open Map grid's titles.
#include <gtest/gtest.h>

#include <string>

#include "common/config_record.h"
#include "common/wad.h"
#include "editor/shell/shell_testing.h"
#include "editor/ui/screen.h"
#include "editor/ui/text.h"
#include "platform/clock.h"

using namespace tarvo::shell::testing;
using tarvo::ConfigRecord;
using tarvo::readConfig;

namespace {

namespace png = platform::png::testing;

int thingCount(const fs::path& wadFile) {
    wad::WadFile f;
    if (f.open(wadFile.string()) != wad::OpenError::None) return -1;
    const int at = f.find("MAP01");
    if (at < 0) return -1;
    return static_cast<int>(f.entry(at + 1).size / 10);
}

// A directory with the data set, a configuration and ROOM.WAD holding MAP01.
bool prepare(const Dir& d, const std::string& fields = "") {
    for (const char* p : {"tarvo", "tarvosys"}) linkProgram(p, d.path);
    if (!d.withDataSet()) return false;
    d.config("TARVO.CFG", "gameEngine=2 " + kDataSetFields + (fields.empty() ? "" : " " + fields));
    return writeUnbuiltMap(d.path / "ROOM.WAD");
}

// Moves the view away from where loading puts it.
const std::string kMoveView = "wait 2\ntext +\ntext +\ntext +\nkey Up\nkey Up\nkey Left\nwait 2\n";
// A thing added under the pointer: the map is modified.
const std::string kAddThing = "key PgDn\nwait 1\nmouse 400 200\nwait 1\nkey Insert\nwait 2\nmouse 630 470\nwait 1\n";

TEST(MapCommandsEndToEnd, UndoFromLastSaveReloadsTheFileAndKeepsTheView) {
    Dir d("undosave");
    if (!prepare(d)) GTEST_SKIP() << "Freedoom is not installed";
    const int things = thingCount(d.path / "ROOM.WAD");
    ASSERT_GT(things, 0);
    std::string out;
    // Where the view stands without an undo: the view is written into the
    // configuration when the editor ends.
    writeFile(d.path / "moved.txt", kMoveView);
    ASSERT_EQ(d.run("env TARVO_SCRIPT=moved.txt ./tarvo", "ROOM.WAD", "", out), 0) << out;
    ConfigRecord moved;
    ASSERT_EQ(readConfig((d.path / "TARVO.CFG").string(), moved, true), 0);

    // The same view, a thing added, Undo from last save (Edit menu, U) and its
    // prompt answered with Enter, then F2.
    writeFile(d.path / "undo.txt", kMoveView + kAddThing +
                                       "text e\nwait 2\ntext u\nwait 2\nshot prompt.png\nkey Enter\nwait 3\nkey F2\nwait 3\n");
    ASSERT_EQ(d.run("env TARVO_SCRIPT=undo.txt ./tarvo", "ROOM.WAD", "", out), 0) << out;
    png::Image prompt;
    ASSERT_TRUE(png::readShot((d.path / "prompt.png").string(), prompt));
    EXPECT_TRUE(boxShown(prompt, "Undo?", 230, 80));
    EXPECT_EQ(thingCount(d.path / "ROOM.WAD"), things);
    ConfigRecord after;
    ASSERT_EQ(readConfig((d.path / "TARVO.CFG").string(), after, true), 0);
    EXPECT_EQ(after.lastZoom, moved.lastZoom);
    EXPECT_EQ(after.lastViewX, moved.lastViewX);
    EXPECT_EQ(after.lastViewY, moved.lastViewY);

    // Cancelling the prompt keeps the change: F2 saves the added thing.
    writeFile(d.path / "cancel.txt", kAddThing + "text e\nwait 2\ntext u\nwait 2\nkey Esc\nwait 2\nkey F2\nwait 3\n");
    ASSERT_EQ(d.run("env TARVO_SCRIPT=cancel.txt ./tarvo", "ROOM.WAD", "", out), 0) << out;
    EXPECT_EQ(thingCount(d.path / "ROOM.WAD"), things + 1);

    // An unchanged map has nothing to undo: no prompt. A new map has no file
    // to go back to: a notice says so.
    writeFile(d.path / "new.txt", "wait 2\nmouse 630 470\ntext e\nwait 2\ntext u\nwait 2\nshot unchanged.png\n"
                                  "text f\nwait 2\ntext n\nwait 3\ntext e\nwait 2\ntext u\nwait 2\nshot nofile.png\nkey Enter\nwait 2\n");
    ASSERT_EQ(d.run("env TARVO_SCRIPT=new.txt ./tarvo", "ROOM.WAD", "", out), 0) << out;
    png::Image unchanged, nofile;
    ASSERT_TRUE(png::readShot((d.path / "unchanged.png").string(), unchanged));
    EXPECT_FALSE(boxShown(unchanged, "Undo?", 230, 80));
    ASSERT_TRUE(png::readShot((d.path / "nofile.png").string(), nofile));
    EXPECT_TRUE(messageBoxShown(nofile, "Undo", 86));
}

// With the timed save due in the current minute, a change made after the
// minute began is saved on the next pass, not only when the minute turns.
TEST(MapCommandsEndToEnd, TimedSaveIsCheckedOnEveryPass) {
    Dir d("timedsave");
    if (!prepare(d, "timedSaveMinutes=60")) GTEST_SKIP() << "Freedoom is not installed";
    const int things = thingCount(d.path / "ROOM.WAD");
    writeFile(d.path / "script.txt", kAddThing + "wait 3\n");
    std::string out;
    // A turn of the minute during the run would make the save due in the
    // next hour: run again then.
    for (int attempt = 0; attempt < 2; ++attempt) {
        ASSERT_TRUE(writeUnbuiltMap(d.path / "ROOM.WAD"));
        const int minute = platform::clock::minuteOfHour();
        ASSERT_EQ(d.run("env TARVO_SCRIPT=script.txt ./tarvo", "ROOM.WAD", "", out), 0) << out;
        if (platform::clock::minuteOfHour() == minute) break;
    }
    EXPECT_EQ(thingCount(d.path / "ROOM.WAD"), things + 1) << out;
}

// In debug mode right Shift, Ctrl and Alt open the debug control panel; J
// shows the journal report.
TEST(MapCommandsEndToEnd, DebugPanelJShowsTheJournalReport) {
    Dir d("journalreport");
    if (!prepare(d)) GTEST_SKIP() << "Freedoom is not installed";
    writeFile(d.path / "script.txt",
              "wait 2\nhold Shift-Ctrl-Alt\nwait 2\nrelease Shift-Ctrl-Alt\nwait 1\nshot panel.png\ntext j\nwait 2\n"
              "shot report.png\nkey Enter\nwait 2\n");
    std::string out;
    ASSERT_EQ(d.run("env TARVO_SCRIPT=script.txt ./tarvo", "/DEBUG ROOM.WAD", "", out), 0) << out;
    png::Image panel, report;
    ASSERT_TRUE(png::readShot((d.path / "panel.png").string(), panel));
    EXPECT_TRUE(boxShown(panel, "Debug control", 300, 250));
    ASSERT_TRUE(png::readShot((d.path / "report.png").string(), report));
    ui::testing::startScreen("");
    const int height = 24 + 15 * ui::fontHeight(0) + 30;
    platform::display::stop();
    EXPECT_TRUE(boxShown(report, "Journal report", 220, height));
}

// The Open Map grid names the map under the pointer with its title from the
// text list: "1: " and MAP01's title for DOOM II.
TEST(MapCommandsEndToEnd, TheOpenMapGridShowsTheTitleOfTheMapUnderThePointer) {
    Dir d("gridtitle");
    if (!prepare(d)) GTEST_SKIP() << "Freedoom is not installed";
    writeFile(d.path / "script.txt", "wait 2\nkey Shift-F3\nwait 2\nmouse 320 160\nwait 2\nshot grid.png\nkey Esc\nwait 2\n");
    std::string out;
    ASSERT_EQ(d.run("env TARVO_SCRIPT=script.txt ./tarvo", "ROOM.WAD", "", out), 0) << out;
    png::Image grid;
    ASSERT_TRUE(png::readShot((d.path / "grid.png").string(), grid));
    // The same line drawn here on the box's black.
    ui::testing::startScreen("");
    {
        ui::ScreenDrawing screen;
        ui::fillBar(290, 324, 460, 335, 0);
        ui::selectFont(0);
        ui::setTextColour(15);
        ui::setTextPosition(290, 324);
        ui::drawText("1: Entryway");
    }
    int w = 0, h = 0;
    const std::vector<std::uint8_t> rgb = platform::display::presentedRgb(w, h);
    platform::display::stop();
    ASSERT_EQ(w, grid.width);
    int differing = 0;
    for (int y = 324; y <= 335; ++y)
        for (int x = 290; x <= 460; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 3;
            differing += ((std::uint32_t{rgb[i]} << 16) | (std::uint32_t{rgb[i + 1]} << 8) | rgb[i + 2]) != grid.at(x, y);
        }
    EXPECT_EQ(differing, 0);
}

}  // namespace
