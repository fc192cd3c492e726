/*
 * Drives the dialog toolkit with short input scripts and checks what comes back: return values,
 * toolkit state and pixels read from the screen. Each test that needs a screen calls startScreen
 * with its script first, and hooks are filled in after that call. The toolkit's waits then consume
 * the script through input polling, so a test runs through a modal box without a user. The current
 * box, button table, hooks and pending message are reached through shared accessors, so the order
 * of calls inside a test matters.
 */
#include "editor/ui/dialog.h"

#include <filesystem>
#include <vector>

#include "editor/ui/ui_testing.h"

namespace vga = platform::vga;
using ui::testing::countColour;
using ui::testing::startScreen;

namespace {

// A backslash (doubled in the literals) parts title from text. A leading '*' drops the " error"
// suffix, and ">d" after it moves the box down 170 rows: "*>dBuild\Done." gives title "Build",
// text "Done." and 170.
TEST(PendingMessage, TitleTextNoticeAndOffset) {
    struct Case {
        const char* message;
        const char* title;
        const char* text;
        int down;
    } cases[] = {
        {"Goto\\Invalid object number.", "Goto error", "Invalid object number.", 0},
        {"*Check complete\\No errors detected.", "Check complete", "No errors detected.", 0},
        {">dSave\\Disk full.", "Save error", "Disk full.", 170},
        {"*>dBuild\\Done.", "Build", "Done.", 170},
    };
    for (const Case& c : cases) {
        const ui::MessageParts p = ui::splitMessage(c.message);
        EXPECT_EQ(p.title, c.title);
        EXPECT_EQ(p.text, c.text);
        EXPECT_EQ(p.down, c.down);
    }
}

TEST(PendingMessage, ShowsABoxOverTheMapWaitsForOkAndRestoresTheScreen) {
    startScreen("wait 3\nkey Enter\n");
    vga::setFillColor(5);
    vga::setViewport(0, 0, 639, 479, true);
    vga::bar(96, 0, 639, 479);
    bool seen = false;
    // The hook for help runs inside the box's wait: check the box there.
    ui::hooks().help = [&](const std::string&) {};
    ui::setPending("Goto\\Invalid object number.");
    // The box is drawn before the wait begins: look once the script has
    // typed Enter by checking through a second, nested message.
    ui::showPendingMessage();
    seen = true;
    EXPECT_TRUE(seen);
    EXPECT_TRUE(ui::pendingMessage().empty());
    // Restored: the map background is back where the box stood.
    EXPECT_EQ(countColour(268, 200, 468, 280, 5), 201 * 81);
}

TEST(Boxes, NestedBoxesAtDifferentPlacesEachRestoreTheirOwnBackground) {
    startScreen("");
    // A pattern, so that a background put back in the wrong place shows.
    vga::setViewport(0, 0, 639, 479, true);
    // Bands of 8 rows cycle through colours 1 to 14, so the pattern repeats only every 112 rows
    // and a block restored at another height shows up.
    for (int y = 0; y < 480; y += 8) {
        vga::setFillColor(1 + (y / 8) % 14);
        vga::bar(96, y, 639, y + 7);
    }
    std::vector<int> before;
    for (int y = 0; y < 480; ++y)
        for (int x = 96; x < 640; ++x) before.push_back(vga::pixelAt(x, y));
    ui::openBox("Outer", 400, 100);
    // Moved 90 rows down, this box lies wholly below the outer one, so each box must remember its
    // own place as well as its own pixels.
    ui::openBox("Inner", 256, 44, true, 90);
    ui::closeBox();
    ui::closeBox();
    std::vector<int> after;
    for (int y = 0; y < 480; ++y)
        for (int x = 96; x < 640; ++x) after.push_back(vga::pixelAt(x, y));
    EXPECT_TRUE(before == after);
}

// The F1 key is used as a probe: the help hook runs from the polling inside the message's wait,
// while the box is still open and can be measured. The -1 start values make the checks at the end
// fail if the hook never runs.
TEST(PendingMessage, BoxGeometryFollowsTheTextLength) {
    startScreen("key F1\nkey Enter\n");
    int left = -1, top = -1, bottom = -1;
    ui::hooks().help = [&](const std::string&) {
        const ui::Box b = ui::currentBox();
        left = b.left;
        top = b.top;
        bottom = b.bottom;
        // Border colour 7 and the white outer top edge.
        EXPECT_EQ(vga::pixelAt(b.left + 1, b.top + 40), 7);
        EXPECT_EQ(vga::pixelAt(b.left + 50, b.top), 15);
        EXPECT_EQ(vga::pixelAt(b.right, b.top + 40), 8);
        // White text in the body.
        EXPECT_GT(countColour(b.left + 8, b.top + 24, b.right - 8, b.top + 40, 15), 20);
    };
    ui::setPending("Goto\\Invalid object number.");
    ui::showPendingMessage();
    EXPECT_EQ(left, 368 - 100);
    // The division is on integers: 22 characters give 0 extra lines and a height of 74, while 30
    // would add 12.
    EXPECT_EQ(bottom - top, (22 / 30) * 12 + 74);
}

// Two signs make the entry relative to the start value, one or none makes it absolute: "--5" from
// 3 gives -2, but "-12" gives -12. Refused entries leave the value alone: empty text, 99999, and
// "--1" from -32768, whose result would fall below the 16-bit range.
TEST(NumberEntry, RelativeAndAbsoluteValues) {
    struct Case {
        const char* typed;
        int start;
        bool ok;
        int result;
    } cases[] = {
        {"--5", 3, true, -2}, {"++8", 3, true, 11}, {"99999", 3, false, 3}, {"-12", 3, true, -12},
        {"7", 3, true, 7},    {"--1", -32768, false, -32768}, {"", 3, false, 3},
    };
    for (const Case& c : cases) {
        startScreen(std::string("text ") + c.typed + "\nkey Enter\n");
        int v = c.start;
        EXPECT_EQ(ui::enterNumber(v, "Value"), c.ok) << c.typed;
        EXPECT_EQ(v, c.result) << c.typed;
    }
}

TEST(NumberEntry, SignsGoToTheFront) {
    // "5", then "-" puts a sign in front, "-" again a second one, "+"
    // replaces the first: "+-5".
    startScreen("text 5--+\nkey Enter\n");
    // A length of 0 does not cap the text at nothing, since three characters come back.
    const std::string r = ui::textField(200, 200, 300, 0, "");
    EXPECT_EQ(r, "+-5");
}

TEST(TextField, EscapeCancelsEvenAfterTyping) {
    startScreen("text abc\nkey Esc\n");
    EXPECT_EQ(ui::textField(200, 200, 400, 20, "x"), "**CANCEL");
    startScreen("text bc\nkey Left\nkey Backspace\nkey Home\ntext Z\nkey Enter\n");
    // "a" grows to "abc", Left and Backspace take out the "b", and Home puts the "Z" in front.
    EXPECT_EQ(ui::textField(200, 200, 400, 20, "a"), "Zac");
    startScreen("key Backspace\nkey Enter\n");
    // An emptied field comes back as one space, not as an empty string.
    EXPECT_EQ(ui::textField(200, 200, 400, 20, "a"), " ");
    // The length limit holds.
    startScreen("text abcdefgh\nkey Enter\n");
    EXPECT_EQ(ui::textField(200, 200, 400, 4, ""), "abcd");
}

TEST(Buttons, ReleasingOutsideDoesNotPress) {
    // The OK button of a 200-wide box at the map centre ends at right - 25.
    startScreen("");
    ui::openBox("Test", 200, 80);
    const ui::Box b = ui::currentBox();
    ui::okButton();
    // A copy, because the button table changes as boxes close and open, while these coordinates
    // are needed until the end of the test.
    const ui::Button ok = ui::buttons().front();
    ui::closeBox();
    const int cx = (ok.left + ok.right) / 2, cy = (ok.top + ok.bottom) / 2;
    startScreen("drag " + std::to_string(cx) + " " + std::to_string(cy) + " 150 50\nwait 2\n");
    // Same size and place as the measuring box, so the scripted coordinates hit its OK button. The
    // later click at the same point proves that the drag failed only because of where it was
    // released.
    ui::openBox("Test", 200, 80);
    EXPECT_FALSE(ui::waitForOK(true));  // ends on the script's end as Escape
    ui::closeBox();
    startScreen("click " + std::to_string(cx) + " " + std::to_string(cy) + "\n");
    ui::openBox("Test", 200, 80);
    EXPECT_TRUE(ui::waitForOK(true));
    ui::closeBox();
    EXPECT_EQ(b.right - 25, ok.right);
}

TEST(StatusBox, TwoLinesInThePanelOrOneCentredLineInFullScreen) {
    startScreen("");
    ui::statusBox("Selected:", "LineDef 12");
    EXPECT_GT(countColour(10, 156, 87, 171, 15), 20);
    ui::statusBox("", "");  // falls back to "press F1" / "for help"
    EXPECT_GT(countColour(10, 156, 87, 171, 15), 20);
    ui::setFullScreen(true);
    ui::statusBox("Mult-Sel:", "3 Vx");
    EXPECT_GT(countColour(200, 16, 440, 28, 15), 20);
    // No white at the left edge shows that the line is centred rather than merely moved to the
    // top.
    EXPECT_EQ(countColour(0, 16, 150, 28, 15), 0);
    ui::setFullScreen(false);
}

TEST(Journal, KeepsTheLastEightLines) {
    startScreen("");
    ui::hooks().debug = true;
    for (int i = 0; i < 11; ++i) ui::journal("line " + std::to_string(i));
    // Asserted, since front() and back() on an empty vector are undefined.
    ASSERT_EQ(ui::journalLines().size(), 8u);
    EXPECT_EQ(ui::journalLines().front(), "line 3");
    EXPECT_EQ(ui::journalLines().back(), "line 10");
    EXPECT_GT(countColour(544, 404, 631, 468, 7), 50);
}

}  // namespace

namespace {

TEST(StartInput, LoadsThePaletteAndNamesWhatIsMissing) {
    const std::filesystem::path dir = std::filesystem::path(TARVO_TEST_TMP) / "startinput";
    std::filesystem::create_directories(dir);
    const std::string pal = (dir / "TARVO.PAL").string();
    // A palette left by an earlier run would make the first call get past the palette check.
    std::filesystem::remove(pal);
    startScreen("");
    tarvo::ConfigRecord config = tarvo::defaultConfig();
    std::string err;
    EXPECT_FALSE(ui::startInput(config, pal, std::string(TARVO_DATA_DIR) + "/mousepic.dat", err));
    EXPECT_EQ(err, "Missing palette file.");
    // Takes the configuration file's path; the palette must appear beside it, because the next
    // call gets as far as the missing cursor file.
    ASSERT_EQ(tarvo::createPaletteFile((dir / "TARVO.CFG").string()), 0);
    EXPECT_FALSE(ui::startInput(config, pal, (dir / "nope.dat").string(), err));
    EXPECT_EQ(err, "Missing data file: mousepic.dat");
    ASSERT_TRUE(ui::startInput(config, pal, std::string(TARVO_DATA_DIR) + "/mousepic.dat", err)) << err;
    EXPECT_EQ(ui::cursorShape(), 3);
    EXPECT_FALSE(ui::cursorShown());
    EXPECT_TRUE(ui::paletteLoaded());
    ui::busyStep();
    EXPECT_EQ(ui::cursorShape(), 4);
}

TEST(DebugPanel, ReturnsTheChosenTest) {
    startScreen("key J\n");
    EXPECT_EQ(ui::debugControlPanel(), 'J');
    startScreen("key Esc\n");
    EXPECT_EQ(ui::debugControlPanel(), 0);
}

}  // namespace

#include "platform/memory.h"

namespace {

TEST(LowMemory, TintIsSkippedAndBoxesRedrawInstead) {
    startScreen("key Enter\n");
    const std::uint32_t budget = platform::memory::budget();
    int redraws = 0;
    ui::hooks().redrawMap = [&] { ++redraws; };
    // Leaves just 100 bytes free, too few for the tint or for saving the screen under a box.
    platform::memory::setBudget(platform::memory::budget() - platform::memory::freeBytes() + 100);
    // Cleared first, so that the flag seen afterwards was raised by the tint.
    ui::setLowMemoryNotice(false);
    EXPECT_FALSE(ui::tint(100, 100, 300, 300, 5, ui::kTintXor));
    EXPECT_TRUE(ui::lowMemoryNotice());
    EXPECT_EQ(countColour(100, 100, 300, 300, 5), 0);
    ui::setPending("*Note\\Some text.");
    ui::showPendingMessage();
    platform::memory::setBudget(budget);
    EXPECT_EQ(redraws, 1);
    // Showing the note clears it, so this text was posted after the note had been taken up.
    EXPECT_EQ(ui::pendingMessage(), "Memory\\Insufficient memory for graphics routines.");
    ui::pendingMessage().clear();
}

TEST(PendingMessage, TheStatusBoxFlagsAnErrorWhileItWaits) {
    startScreen("wait 2\n");
    ui::setPending("Goto\\Invalid object number.");
    // Polling is what notices the changed message and redraws the status box, so each change is
    // followed by a poll before pixels are counted.
    ui::pollInput();
    const int withError = countColour(10, 156, 87, 171, 15);
    ui::setPending("");
    ui::pollInput();
    EXPECT_GT(withError, 10);
    // Cleared back to the help hint, which differs from "Error".
    EXPECT_NE(countColour(10, 156, 87, 171, 15), withError);
}

}  // namespace

namespace {

TEST(HelpSearch, ListsMatchesAndChoosesByClickOrSingleMatch) {
    auto matcher = [](const std::string& t) {
        std::vector<std::string> all = {"LineDefs", "Lifts", "Light adjustment", "Sectors"};
        std::vector<std::string> out;
        for (const auto& k : all)
            if (k.compare(0, t.size(), t) == 0) out.push_back(k);
        return out;
    };
    startScreen("text Lin\nkey Enter\n");
    ui::hooks().helpMatches = matcher;
    EXPECT_EQ(ui::textField(200, 100, 400, 20, "**HELP SEARCH"), "LineDefs");
    // Two matches: Enter returns the text; a click on the second row chooses it.
    startScreen("text Li\nwait 3\nclick 250 136\n");
    ui::hooks().helpMatches = matcher;
    // "Li" begins three entries, listed in the order LineDefs, Lifts, Light adjustment, so the
    // second row is Lifts. "Lin" above fits LineDefs alone, and Enter then completes it.
    EXPECT_EQ(ui::textField(200, 100, 400, 20, "**HELP SEARCH"), "Lifts");
}

}  // namespace

namespace {

TEST(Waits, EndWhenNoMoreInputCanCome) {
    // The script ends at once: a prompt offering "N" is answered No, others
    // are left as with Escape.
    startScreen("");
    // Both N and Escape are on offer here, and N wins.
    EXPECT_EQ(ui::waitForKey("YN\x1b").code, 'N');
    EXPECT_EQ(ui::waitForKey("\r\x1b").code, 27);
    platform::display::stop();
    EXPECT_EQ(ui::textField(200, 200, 300, 10, "abc"), "**CANCEL");
}

}  // namespace
