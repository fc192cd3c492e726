/*
 * Feeds keys, menu commands and scripted input to the dispatcher and checks which operations it
 * asks for and how it changes the view. The fixture empties the operation registry, so a requested
 * name falls through to a hook that appends it to a list, and the tests compare that list with the
 * expected names. Input comes either from a script, played in passes of poll, read and dispatch,
 * or from one key typed directly and followed by a single read and dispatch. Tests that go through
 * several cases empty the list before each case.
 */
#include "editor/shell/dispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/commands/commands.h"
#include "editor/document/document.h"
#include "editor/shell/main_loop.h"
#include "editor/shell/operations.h"
#include "editor/shell/shell_testing.h"
#include "editor/shell/startup.h"
#include "editor/ui/dialog.h"
#include "editor/view/view_testing.h"
#include "editor/wad/rescinfo.h"
#include "platform/display.h"

using namespace tarvo::shell;

namespace {

// The dispatcher on the two-room map, with every operation it names
// recorded instead of run.
class DispatchTest : public view::testing::ViewTest {
protected:
    // The registry must be empty, because the hook sees only names that have no registered
    // operation. LineDefs is the starting mode that the Tab checks further down count on.
    void SetUp() override {
        ViewTest::SetUp();
        unregisterAll();
        // The hook captures this fixture by pointer, so TearDown has to remove it before the
        // fixture is destroyed.
        missingOperationHook() = [this](const std::string& name) { ran.push_back(name); };
        twoRoomsInView();
        d().view().editMode = view::kLineDefs;
        d().mapState().mapNumber = 1;
    }
    void TearDown() override {
        missingOperationHook() = nullptr;
        unregisterAll();
        ViewTest::TearDown();
    }
    // Runs the script's input through dispatch passes until it has ended.
    void drive(const std::string& script) {
        // A failed ASSERT here returns from this helper only; the calling test carries on with its
        // next statement.
        std::string err;
        ASSERT_TRUE(platform::display::loadScriptText(script, err)) << err;
        // The limit of 200 passes keeps a script that never ends from hanging the test run.
        for (int pass = 0; pass < 200 && platform::display::scriptRunning(); ++pass) {
            // The key that readKey returns is dropped here and dispatch is given only the
            // document, so the read has to come before dispatch in each pass.
            ui::pollInput();
            ui::readKey();
            dispatch(d());
        }
    }
    // Sends a menu command as a key with code 1 and the command number in the scan byte, then
    // makes one pass without any script.
    void command(std::uint8_t n) {
        ui::typeKey(1, n);
        ui::readKey();
        dispatch(d());
    }
    // Names in the order they were asked for. Tests compare the whole list, so an operation that
    // runs twice, or an extra one beside the right one, fails as well.
    std::vector<std::string> ran;
};

TEST_F(DispatchTest, KeysReachTheirOperations) {
    const struct {
        const char* script;
        const char* operation;
    } cases[] = {
        {"key F1", "Help"},           {"text ?", "Help"},
        {"key F2", "Save map data"},  {"key Ctrl-F2", "Save as PWAD..."},
        {"key F3", "Open map file"},  {"key Shift-F3", "Load PWAD map"},
        {"key Ctrl-F3", "Load IWAD map"}, {"key F4", "List WADs"},
        {"key Ctrl-F4", "Add PWAD file"}, {"key F5", "Quick check"},
        {"key Ctrl-F5", "Check all"}, {"key F7", "Tag line to sector"},
        {"key F8", "Align textures (X,Y)"}, {"key Shift-F8", "Grab style"},
        {"key Ctrl-F8", "Edit styles"}, {"key Alt-F8", "Texture style"},
        {"key F9", "Build & save map"}, {"key Alt-F9", "Alternate build"},
        {"key Ctrl-F9", "Play map"},  {"key F10", "Viewer"},
        {"key Alt-T", "Teleporter"},  {"key Alt-S", "Stairs"},
        {"key Alt-D", "Door"},        {"key Alt-L", "Lift"},
        {"key Alt-A", "About Tarvo"}, {"key Insert", "Add/split"},
        {"key Alt-X", "Quit to DOS"}, {"key Backspace", "Delete/merge"},
        {"key Delete", "Delete/merge"}, {"key Space", "Pro-Mode panel"},
        {"text Z", "Size"},           {"text r", "Rotate"},
        {"key Ctrl-P", "Polygon"},    {"key Ctrl-G", "Goto object"},
        {"key Ctrl-F", "Find objects"}, {"key Ctrl-L", "Error list"},
        {"text <", "Previous object"}, {"text >", "Next object"},
        {"text 3", "Object panel row 3"}, {"text q", "Object panel row 20"},
    };
    // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run reports every
    // wrong key, each with its script.
    for (const auto& c : cases) {
        ran.clear();
        drive(c.script);
        EXPECT_EQ(ran, std::vector<std::string>{c.operation}) << c.script;
    }
}

TEST_F(DispatchTest, MenuOnlyCommandsReachTheirOperations) {
    const struct {
        std::uint8_t command;
        const char* operation;
    } cases[] = {
        {1, "New map"},      {2, "Rename map"},        {3, "Preferences"},     {10, "Textures"},
        {15, "LineDefs"},    {20, "Shift Map (X/Y/Z)"}, {25, "Center map"},     {33, "Load config file"},
        {34, "Edit config (TARVOCFG)"}, {36, "Write ADD file"}, {40, "Undo from last save"},
        {50, "Snap/grid"},   {55, "Configure align"},  {60, "Shift object"},
    };
    for (const auto& c : cases) {
        ran.clear();
        command(c.command);
        // The braces widen the byte to int; streamed as it is, it would print as a character
        // instead of a number.
        EXPECT_EQ(ran, std::vector<std::string>{c.operation}) << int{c.command};
    }
}

TEST_F(DispatchTest, UndoAndRedoAreOnCtrlZAndCtrlY) {
    drive("key Ctrl-Z\n");
    EXPECT_EQ(ran, std::vector<std::string>{"Undo"});
    ran.clear();
    drive("key Ctrl-Y\n");
    EXPECT_EQ(ran, std::vector<std::string>{"Redo"});
}

// Every key and menu-only command of the command table, typed, runs the
// operation of its row.
TEST_F(DispatchTest, EveryKeyOfTheCommandTableRunsItsOperation) {
    int walked = 0;
    for (const commands::Command& c : commands::table()) {
        // Only rows handled as operations reach the hook by name, so rows with other handlers are
        // passed over.
        if (c.handler != commands::Handler::Operation) continue;
        std::vector<keys::Stroke> strokes;
        for (const keys::Stroke& k : c.keys)
            if (!k.none()) strokes.push_back(k);
        // Number 0 means the row has no menu command. A row with two keys and a number gives three
        // strokes to try.
        if (c.number != 0) strokes.push_back(keys::menuCommand(c.number));
        for (const keys::Stroke& k : strokes) {
            ran.clear();
            ui::typeKey(k.code, k.scan);
            ui::readKey();
            dispatch(d());
            EXPECT_EQ(ran, std::vector<std::string>{c.name}) << int{k.code} << "/" << int{k.scan};
            ++walked;
        }
    }
    // Guards against an empty success: if the table or the filter above gave no strokes, no
    // comparison would have run and the test would still pass.
    EXPECT_GT(walked, 60);
}

// Every shown menu row, chosen by its letter in the open menu, runs the
// operation of its row; one not available runs nothing.
TEST_F(DispatchTest, EveryMenuRowRunsItsOperation) {
    for (int m = 1; m <= commands::kMenus; ++m)
        for (int i = 1; i <= 9; ++i) {
            // Menus and items count from 1, while kMenuKeys is indexed from 0. Nine places are
            // tried in each menu, and a place without an item comes back as null.
            const commands::Command* c = commands::menuItem(commands::menuNumber(m), i);
            if (c == nullptr || c->hidden || c->handler != commands::Handler::Operation) continue;
            ran.clear();
            const std::string letter(1, c->label[0]);
            // Opens the menu with its own letter, waits for it, then picks the row by the first
            // character of its label. For a row that is not available that character is the '*'
            // itself.
            drive(std::string("text ") + kMenuKeys[m - 1] + "\nwait 2\ntext " + letter + "\nwait 2\nkey Enter\nwait 2\n");
            if (c->label[0] == '*')
                EXPECT_TRUE(ran.empty()) << c->name;
            else
                EXPECT_EQ(ran, std::vector<std::string>{c->name}) << m << "/" << i;
        }
}

TEST_F(DispatchTest, AMenuOpensOnItsLetterInEitherCaseAndItsItemRunsAsTyped) {
    // Ctrl-E is not the menu: it switches the enhanced drawing.
    drive("key Ctrl-E\n");
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(ran.empty()) << ran.front();
    EXPECT_TRUE(d().view().enhanced);
    // "e" opens the Edit menu; "a" takes its item Add/split.
    drive("text e\nwait 2\ntext a\n");
    EXPECT_EQ(ran, std::vector<std::string>{"Add/split"});
}

TEST_F(DispatchTest, XIsIgnoredOutsideDebugMode) {
    drive("text x\n");
    EXPECT_TRUE(ran.empty());
}

TEST_F(DispatchTest, EditModeSteps) {
    // Expected mode numbers, with index 0 unused. The steps are not one plain ring: forwards runs
    // 1, 3, 4, 1 and backwards runs 4, 3, 2, 4. Mode 2 is therefore reached only by stepping back
    // from 3, and mode 1 only by stepping forward from 4.
    const int next[5] = {0, 3, 3, 4, 1};
    const int previous[5] = {0, 4, 4, 2, 3};
    for (int m = 1; m <= 4; ++m) {
        EXPECT_EQ(em_map::modeNumber(stepEditMode(em_map::modeFromNumber(m), +1)), next[m]) << m;
        EXPECT_EQ(em_map::modeNumber(stepEditMode(em_map::modeFromNumber(m), -1)), previous[m]) << m;
    }
    // Tab from LineDefs mode goes to Sectors mode; Shift-Tab comes back.
    drive("key Tab\n");
    EXPECT_EQ(d().view().editMode, view::kSectors);
    drive("key Shift-Tab\n");
    EXPECT_EQ(d().view().editMode, view::kLineDefs);
    drive("key Home\n");
    EXPECT_EQ(d().view().editMode, view::kVertices);
    drive("key PgDn\n");
    EXPECT_EQ(d().view().editMode, view::kThings);
}

TEST_F(DispatchTest, SwitchingToThingsClearsTheSelectionButVerticesToLineDefsKeepsIt) {
    // Two vertices are selected first. After PgUp to LineDefs the count is still 2, and after PgDn
    // to Things it is 0.
    d().view().editMode = view::kVertices;
    view::computeWindow(d());
    ASSERT_TRUE(selection::toggle(d(), 0));
    ASSERT_TRUE(selection::toggle(d(), 1));
    drive("key PgUp\n");
    EXPECT_EQ(d().view().editMode, view::kLineDefs);
    EXPECT_EQ(selection::count(d()), 2);
    drive("key PgDn\n");
    EXPECT_EQ(d().view().editMode, view::kThings);
    EXPECT_EQ(selection::count(d()), 0);
}

TEST_F(DispatchTest, ZoomKeysAreClampedAndArrowsPanByTheZoom) {
    const struct {
        int zoom;
        const char* script;
        int expected;
    } cases[] = {{5, "text +", 5}, {100, "text -", 100}, {50, "text +", 47}, {50, "text -", 53}};
    for (const auto& c : cases) {
        d().view().zoom = c.zoom;
        drive(c.script);
        EXPECT_EQ(d().view().zoom, c.expected) << c.script << " at " << c.zoom;
    }
    // At zoom 10 an arrow key moves the centre by 101 map units: Up takes Y from 128 to 229, Left
    // takes X from 256 to 155. X is not set here, so 256 has to come from the fixture's view of
    // the map.
    d().view().zoom = 10;
    d().view().centreY = 128;
    drive("key Up\n");
    EXPECT_EQ(d().view().centreY, 128 + 101);
    drive("key Left\n");
    EXPECT_EQ(d().view().centreX, 256 - 101);
}

// The dispatcher's state, the start-up state and the WAD list belong to a
// document: a pass over one leaves another as it was.
TEST_F(DispatchTest, TwoDocumentsKeepTheirOwnDispatcherStartupStateAndWadList) {
    doc::Document other;
    other.wadList().setIwadName("OTHER.WAD");
    other.editorState().configName = "OTHER.CFG";
    d().dispatchState().debug = true;
    d().editorState().configName = "MINE.CFG";
    d().wadList().setIwadName("MINE.WAD");
    drive("key Tab\n");
    EXPECT_EQ(d().dispatchState().lastMode, view::kSectors);
    // No pass has run over this document yet, so its last mode is still None.
    EXPECT_EQ(other.dispatchState().lastMode, em_map::EditMode::None);
    EXPECT_FALSE(other.dispatchState().debug);
    EXPECT_EQ(other.editorState().configName, "OTHER.CFG");
    EXPECT_EQ(other.wadList().iwadName(), "OTHER.WAD");
    EXPECT_EQ(d().wadList().iwadName(), "MINE.WAD");
    // A pass over the other document runs on its view, not the active one's.
    other.view().editMode = view::kThings;
    // The steps are written out because the fixture's helpers dispatch over d() only.
    ui::typeKey(keys::Tab, 0);
    ui::readKey();
    dispatch(other);
    EXPECT_EQ(other.view().editMode, view::kVertices);
    EXPECT_EQ(other.dispatchState().lastMode, view::kVertices);
    EXPECT_EQ(d().view().editMode, view::kSectors);
}

TEST_F(DispatchTest, AnOperationNotYetAvailableShowsANotice) {
    // With neither a hook nor a registered operation, the dispatcher takes the path that tells the
    // user.
    missingOperationHook() = nullptr;
    const std::string shot = std::string(TARVO_TEST_TMP) + "/notice.png";
    // The shot comes before Enter so that the box is still on the screen when the picture is
    // taken.
    drive("key F5\nwait 1\nshot " + shot + "\nkey Enter\n");
    platform::png::testing::Image image;
    ASSERT_TRUE(platform::png::testing::readShot(shot, image));
    EXPECT_TRUE(tarvo::shell::testing::messageBoxShown(image, "Notice", 80));
}

}  // namespace
