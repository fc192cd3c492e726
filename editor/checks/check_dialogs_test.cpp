// The checks on the headless screen: the "Error found" box moves the view
// to each error and stops on Escape, a click on an error list entry goes to
// its object, and the checking options keep or restore the switches.
#include "editor/checks/check_dialogs.h"

#include <gtest/gtest.h>

#include "editor/checks/checks_operations.h"
#include "editor/checks/checks_testing.h"
#include "editor/commands/commands.h"
#include "editor/document/document.h"
#include "platform/display.h"

namespace checks {
namespace {

using testing::CheckTest;

// A failed assertion here leaves only this helper; the calling test carries on without its script.
void useScript(const std::string& text) {
    std::string error;
    ASSERT_TRUE(platform::display::loadScriptText(text, error)) << error;
}

// Starts each test from the shared test map with three findings planted in it, which the tests
// expect in the order thing 8, the map, LineDef 5.
class CheckScreenTest : public CheckTest {
protected:
    void SetUp() override {
        CheckTest::SetUp();
        em_map::Store& st = em_map::store();
        // A key without its door, no exit, a one-sided wall without texture.
        em_map::SideDef s = st.getSideDef(st.getLineDef(5).side1);
        s.middle = em_map::name8("-");
        st.putSideDef(st.getLineDef(5).side1, s);
        em_map::LineDef l = st.getLineDef(0);
        l.action = 0;
        st.putLineDef(0, l);
        addThing(5, 300, 100);
    }
    // Checks mode, selection and view centre together, since going to an object must set all
    // three. The expected centre is computed from the object, not written down.
    static void expectViewAt(em_map::EditMode mode, int n) {
        EXPECT_EQ(doc::current().view().editMode, mode);
        EXPECT_EQ(selection::marked(doc::current()), n);
        int x = 0, y = 0;
        ASSERT_TRUE(selection::objectCentre(doc::current(), mode, n, x, y));
        EXPECT_EQ(doc::current().view().centreX, x);
        EXPECT_EQ(doc::current().view().centreY, y);
    }
};

TEST_F(CheckScreenTest, ErrorFoundBoxGoesToEachErrorUntilEscape) {
    useScript("key N\nkey N\nkey Esc\nkey Esc\n");
    std::vector<std::string> seen;
    checks::Run run = interactiveRun();
    auto box = run.present;
    // Wraps the real box to record each finding after it has closed; the box's own answer is
    // passed on, so the script still decides when to stop. The map finding has no object, so no
    // view is checked for it.
    run.present = [&](const Finding& f) {
        const bool stop = box(f);
        seen.push_back(std::to_string(f.type) + " " + std::to_string(f.number));
        if (f.type == kThing) expectViewAt(view::kThings, 8);
        if (f.type == kLineDef) expectViewAt(view::kLineDefs, 5);
        return stop;
    };
    checkAll(run, ctx);
    EXPECT_EQ(seen, (std::vector<std::string>{"4 8", "0 0", "2 5"}));
    EXPECT_TRUE(run.stopped());
    EXPECT_EQ(run.count(), 3);
}

TEST_F(CheckScreenTest, ClickOnAnErrorListEntryGoesToItsObject) {
    checks::Run run(checks::Run::Mode::List);
    checkAll(run, ctx);
    ASSERT_EQ(run.list().size(), 3u);
    EXPECT_EQ(listHeading(3), "3 errors found:");
    EXPECT_EQ(listHeading(1), "1 error found:");
    EXPECT_EQ(entryLine(run.list()[0]), "Th 8  Blue key but no blue door.");
    EXPECT_EQ(entryLine(run.list()[1]), "(Map)  No exit");
    // The window is 3 x 12 + 70 high round row 240: entry i on row 227 + 12 i.
    const int expected[3] = {0, -1, 2};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Reset each time, so a mode or selection left by the previous click cannot pass for the
        // result of this one.
        doc::current().view().editMode = view::kVertices;
        selection::reset(doc::current());
        // Row 232 lies 5 below the first entry's row 227, and with the added 1 that is 6 of 12,
        // the middle of entry 0. Each further 12 rows reach the next entry.
        useScript("click 260 " + std::to_string(232 + 12 * i) + "\n");
        EXPECT_EQ(errorListWindow(run), expected[i]);
    }
    doc::current().view().editMode = view::kVertices;
    useScript("click 260 232\n");
    errorListWindow(run);
    expectViewAt(view::kThings, 8);
    useScript("click 260 256\n");
    errorListWindow(run);
    expectViewAt(view::kLineDefs, 5);
}

TEST_F(CheckScreenTest, CheckingOptionsKeepOnEnterRestoreOnEscape) {
    tarvo::ConfigRecord config = tarvo::defaultConfig();
    config.checkFlags = 0xFF;
    config.longWallLength = 768;
    useScript("key 5\nkey 0\nkey Enter\n");
    checkingOptions(config);
    // Keys 5 and 0 clear bits 0x20 and 0x01, together 0x21, from switches that were all on.
    EXPECT_EQ(int{config.checkFlags}, 0xFF & ~0x21);
    useScript("key 1\nkey L\ntext 100\nkey Enter\nkey Esc\n");
    checkingOptions(config);
    // Key 1 flipped a bit, but Escape brings back the switches as they were on opening. The
    // length, raised from 100 to the minimum of 512, stays.
    EXPECT_EQ(int{config.checkFlags}, 0xFF & ~0x21);
    EXPECT_EQ(int{config.longWallLength}, 512);
}

TEST_F(CheckScreenTest, GroupRunSaysSoOnlyWhenItFindsNothing) {
    messages::clearPending();
    // The faults planted by SetUp are not this group's concern, so it finds nothing and no key is
    // needed.
    runGroup(lineDefs, "All LineDefs checked ok.");
    EXPECT_EQ(messages::pending(), "*Check complete\\All LineDefs checked ok.");
    messages::clearPending();
    em_map::LineDef l = em_map::store().getLineDef(0);
    // Gives the line no length, a fault this group does report; Escape then answers its box and no
    // completion message may appear.
    l.end = l.start;
    em_map::store().putLineDef(0, l);
    useScript("key Esc\n");
    runGroup(lineDefs, "All LineDefs checked ok.");
    EXPECT_EQ(messages::pending(), "");
    expectViewAt(view::kLineDefs, 0);
}

// Covers a lump before the markers, one after them, and inner markers that must neither end the
// range nor be listed as flats.
TEST(CheckFlats, FlatsOfAWadLieBetweenItsMarkers) {
    const std::string path = std::string(TARVO_TEST_TMP) + "/flats.wad";
    const std::vector<std::byte> flat(4096);
    wad::WadWriter out("PWAD");
    out.add("STARTAN3", flat);
    out.addLabel("FF_START");
    out.add("FLAT1", flat);
    out.addLabel("F1_START");
    out.add("NUKAGE1", flat);
    out.addLabel("F1_END");
    out.addLabel("FF_END");
    out.add("AFTER", flat);
    ASSERT_EQ(out.write(path), 0);
    wad::WadFile w;
    ASSERT_EQ(w.open(path), wad::OpenError::None);
    EXPECT_EQ(flatNames(w), (std::vector<std::string>{"FLAT1", "NUKAGE1"}));
}

// Names are matched as text, so renaming an operation or a command on one side only fails here. A
// new operation also needs the count raised.
TEST(CheckOperations, EveryOperationIsARowOfTheCommandTable) {
    const commands::OperationList ops = operations();
    EXPECT_EQ(ops.size(), 9u);
    for (const commands::NamedOperation& op : ops) {
        bool found = false;
        for (const commands::Command& c : commands::table()) found |= c.name == op.name;
        EXPECT_TRUE(found) << op.name;
    }
}

}  // namespace
}  // namespace checks
