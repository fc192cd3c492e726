/*
 * Tests the calculator on a scripted screen: the drawing stays within its box, the keys give the
 * right result, and too little memory yields a message in place of a box. Each test starts its own
 * screen and stops it at the end. The memory test also changes process-wide state, which it has to
 * put back itself.
 */
#include "editor/help/calculator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/help/help_context.h"
#include "editor/help/help_viewer.h"
#include "editor/map/swap_files.h"
#include "editor/ui/strings.h"
#include "editor/ui/ui_testing.h"
#include "platform/memory.h"

namespace {

// Collects the pixels outside the box in a fixed order, so two results can be compared only when
// they were taken for the same box.
std::vector<int> screenOutside(const ui::Box& b) {
    std::vector<int> out;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (x < b.left || x > b.right || y < b.top || y > b.bottom) out.push_back(platform::vga::pixelAt(x, y));
    return out;
}

TEST(CalculatorTest, LongValuesStayInsideTheWindow) {
    ui::testing::startScreen("");
    help::Tape t;
    for (char c : std::string("999999999999999")) t.type(c);
    t.close('*');
    for (char c : std::string("999999999999999")) t.type(c);
    t.close('/');
    for (char c : std::string("0.000000000001")) t.type(c);
    // The box is not open yet, so its expected place is written out: 200 wide from 268 to 468 and
    // 150 high from 165 to 315. The check below uses the real box.
    const std::vector<int> before = screenOutside(ui::Box{268, 165, 468, 315});
    ui::openBox("Calculator", 200, 150, false);
    const ui::Box b = ui::currentBox();
    help::drawCalculator(t);
    EXPECT_EQ(screenOutside(b), before);
    // The 15-digit entry shows in white inside the entry frame.
    EXPECT_GT(ui::testing::countColour(b.left + 8, b.bottom - 28, b.right - 9, b.bottom - 13, 15), 50);
    platform::display::stop();
}

TEST(CalculatorTest, EscapeLeavesWhenNumLockDoesNotOpenItAndTheKeywordComesBack) {
    // The plus closes 12 onto the tape, Enter closes 30 with '=', and the sum 42 becomes the
    // entry. Escape then leaves.
    ui::testing::startScreen("text 12+30\nkey Enter\nkey Esc\n");
    ui::helpKeyword() = "outer";
    help::Tape t;
    help::calculator(t);
    EXPECT_EQ(t.entry(), "42");
    EXPECT_EQ(ui::helpKeyword(), "outer");
    platform::display::stop();
}

TEST(CalculatorTest, NoRoomMeansTheMessageAndNoBox) {
    // Making room opens the swap file in the current directory.
    const std::filesystem::path dir = std::filesystem::path(TARVO_TEST_TMP) / "calculator-room";
    // Clears what an earlier run may have left behind.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    ui::testing::startScreen("key 5\nkey Esc\n");
    const std::uint32_t budget = platform::memory::budget();
    // Too small for saving the background, which forces the refusal.
    platform::memory::setBudget(8000);
    ui::setStringProvider([](int n) { return "Memory\\string " + std::to_string(n); });
    bool asked = false;
    help::context().topic = [&](const std::string&) {
        asked = true;
        return datafiles::HelpTopic{};
    };
    help::Tape t;
    help::calculator(t);
    EXPECT_EQ(ui::pendingMessage(), "Memory\\string 103");
    EXPECT_EQ(t.entry(), "");  // it never took the key
    // Cleared so that the next check sees the help viewer's own message and not this one.
    ui::pendingMessage().clear();
    help::helpFromF1("anything");
    EXPECT_EQ(ui::pendingMessage(), "Memory\\string 102");
    // The viewer refused before it looked up a topic.
    EXPECT_FALSE(asked);
    platform::memory::setBudget(budget);
    ui::setStringProvider(nullptr);
    help::context() = help::Context{};
    platform::display::stop();
    // Done while the temporary directory is still current, because the swap file was opened there.
    em_map::closeAndDeleteSwapFiles();
    std::filesystem::current_path(old);
}

}  // namespace
