/*
 * Checks the key names, the script parser and the headless display that plays a parsed script. A
 * headless test loads script text, starts the backend, and calls poll to advance the script before
 * it looks at the keyboard, mouse, wheel or picture. Those states are shared by the whole process,
 * so leftovers such as waiting keys are cleared where they would disturb a test, and the display
 * is stopped at the end of each run.
 */
#include "platform/script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/bios.h"
#include "platform/display.h"
#include "platform/display_keys.h"
#include "platform/mouse.h"
#include "platform/vga.h"

namespace display = platform::display;
namespace bios = platform::bios;
namespace mouse = platform::mouse;

// The high byte of a word is the scan code and the low byte the character: A is 0x1E41, scan code
// 30 with character 0x41. Keys that type nothing, such as F1, have a low byte of 0, and an unknown
// name gives 0 altogether.
TEST(Keys, NamesGiveTheWordsAPcKeyboardSends) {
    struct Case {
        const char* name;
        std::uint16_t word;
    } cases[] = {
        {"F1", 0x3B00},    {"Alt-X", 0x2D00},  {"Ctrl-F9", 0x6600}, {"Shift-F3", 0x5600}, {"Alt-F9", 0x7000},
        {"A", 0x1E41},     {"a", 0x1E61},      {"Enter", 0x1C0D},   {"Esc", 0x011B},      {"Shift-Tab", 0x0F00},
        {"Ctrl-S", 0x1F13}, {"Backspace", 0x0E08}, {"Delete", 0x5300}, {"Insert", 0x5200}, {"Space", 0x3920},
        {"PgDn", 0x5100},  {"Ctrl-Enter", 0x1C0A}, {">", 0x343E},    {"Bogus", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(display::keyWordForName(c.name), c.word) << c.name;
    EXPECT_EQ(display::keyWordForChar('q'), 0x1071);
    EXPECT_EQ(display::keyWord(30, 0, true), 0x1E41);  // Caps Lock
}

TEST(Script, BadLinesAreReportedWithTheirNumber) {
    platform::script::Script s;
    std::string err;
    // 700 is past the last column, 639, so the second line fails after a good first one.
    EXPECT_FALSE(platform::script::parse("key F1\nclick 700 5\n", s, err));
    // rfind with position 0 can match just at the start, which makes it a prefix test.
    EXPECT_EQ(err.rfind("line 2:", 0), 0u) << err;
    // The comment line yields no command but is still counted.
    EXPECT_FALSE(platform::script::parse("# c\nkey Hyper-Q\n", s, err));
    EXPECT_EQ(err.rfind("line 2:", 0), 0u);
    EXPECT_FALSE(platform::script::parse("frobnicate\n", s, err));
    ASSERT_TRUE(platform::script::parse("key F1\n---\ntext hi there\n---\n", s, err)) << err;
    EXPECT_EQ(s.parts.size(), 3u);
    EXPECT_EQ(s.parts[1][0].text, "hi there");
}

TEST(Headless, ScriptFeedsKeyboardMouseAndWritesShots) {
    const std::filesystem::path dir = std::filesystem::path(TARVO_TEST_TMP) / "headless";
    std::filesystem::create_directories(dir);
    const std::string shotPath = (dir / "a.png").string();
    // A picture left by an earlier run would make the later exists check pass without a shot.
    std::filesystem::remove(shotPath);
    bios::clearKeys();
    std::string err;
    ASSERT_TRUE(display::loadScriptText("key Ctrl-F9\n"
                                        "hold Shift\n"
                                        "click 100 50 right\n"
                                        "release Shift\n"
                                        "shot " + shotPath + "\n",
                                        err))
        << err;
    ASSERT_TRUE(display::start(display::Backend::Headless));
    platform::vga::initGraph();
    display::poll();
    EXPECT_EQ(bios::popKey().value_or(0), 0x6600);
    display::poll();
    EXPECT_TRUE(bios::keyboardFlags() & bios::kRightShift);
    display::poll();
    mouse::State m = mouse::read();
    // The pointer's x is halved, 100 to 50, while y stays in pixels.
    EXPECT_EQ(m.x, 50);  // 2-pixel units
    EXPECT_EQ(m.y, 50);
    EXPECT_EQ(m.buttons, mouse::kSecondary);
    // A click takes two polls: the one before shows the button down, this one lets it go.
    display::poll();
    EXPECT_EQ(mouse::read().buttons, 0);
    display::poll();
    EXPECT_FALSE(bios::keyboardFlags() & bios::kRightShift);
    EXPECT_FALSE(display::closing());
    display::poll();
    EXPECT_TRUE(std::filesystem::exists(shotPath));
    EXPECT_FALSE(display::closing());
    // The shot was the last command; this further poll finds the script finished.
    display::poll();
    // The end of the script closes the program as Alt-X would.
    EXPECT_TRUE(display::closing());
    EXPECT_EQ(bios::popKey().value_or(0), 0x2D00);
    display::stop();
}

// The wheel's notches reach the program once each, in the script's order.
TEST(Headless, WheelNotchesAreTakenOnce) {
    platform::script::Script s;
    std::string err;
    for (const char* bad : {"wheel 0\n", "wheel up\n", "wheel 1.5\n", "wheel\n"})
        EXPECT_FALSE(platform::script::parse(bad, s, err)) << bad;
    ASSERT_TRUE(display::loadScriptText("wheel 2\nwheel -3\n", err)) << err;
    ASSERT_TRUE(display::start(display::Backend::Headless));
    EXPECT_EQ(display::takeWheel(), 0);
    display::poll();
    EXPECT_EQ(display::takeWheel(), 2);
    // Taking the notches resets them, so a second call without a poll gives 0.
    EXPECT_EQ(display::takeWheel(), 0);
    display::poll();
    EXPECT_EQ(display::takeWheel(), -3);
    display::stop();
}

// A script line that cannot be read is named with its number and what the
// word expects.
TEST(Script, BadWordsSayWhatTheyExpect) {
    platform::script::Script s;
    std::string err;
    EXPECT_FALSE(platform::script::parse("wait 2\nwait 0.5\n", s, err));
    EXPECT_EQ(err.rfind("line 2: wait takes a whole number of main-loop passes", 0), 0u) << err;
    // A plus sign joins modifiers for hold and release, but it does not work in a key name.
    EXPECT_FALSE(platform::script::parse("key alt+x\n", s, err));
    EXPECT_EQ(err.rfind("line 1: unknown key alt+x (key names are like", 0), 0u) << err;
}

TEST(Headless, ThePointerIsDrawnOnThePresentedImageOnly) {
    std::string err;
    ASSERT_TRUE(display::loadScriptText("mouse 200 100\n", err));
    ASSERT_TRUE(display::start(display::Backend::Headless));
    platform::vga::initGraph();
    display::poll();
    mouse::Shape block;
    for (int i = 0; i < 16; ++i) {
        // A zero screen mask blacks out the 16 by 16 block, and the cursor mask then turns its
        // four leftmost columns white.
        block.screenMask[i] = 0x0000;
        block.cursorMask[i] = 0xF000;  // 4 white pixels a row, the rest black
    }
    mouse::setShape(block);
    mouse::show();
    int w = 0, h = 0;
    auto rgb = display::presentedRgb(w, h);
    ASSERT_EQ(w, 640);
    // The lambda reads just the red byte and holds rgb by reference, so after the reassignment
    // below it looks at the new picture.
    auto at = [&](int x, int y) { return rgb[(static_cast<std::size_t>(y) * w + x) * 3]; };
    EXPECT_EQ(at(200, 100), 255);
    // Column 203 and row 115 are the last white column and the last row of a shape placed at 200,
    // 100.
    EXPECT_EQ(at(203, 115), 255);
    EXPECT_EQ(at(204, 100), 0);
    EXPECT_EQ(platform::vga::pixelAt(200, 100), 0);  // framebuffer untouched
    mouse::hide();
    rgb = display::presentedRgb(w, h);
    EXPECT_EQ(at(200, 100), 0);
    display::stop();
}

TEST(Headless, EachRunTakesTheNextPartOfTheScript) {
    const std::filesystem::path dir = std::filesystem::path(TARVO_TEST_TMP) / "parts";
    std::filesystem::create_directories(dir);
    const std::string pos = (dir / "position").string();
    std::filesystem::remove(pos);
    display::setScriptPositionFile(pos);
    // The same script is loaded twice; the position file carries the progress over, so the first
    // run gets F1 and the second F2.
    for (std::uint16_t expected : {std::uint16_t{0x3B00}, std::uint16_t{0x3C00}}) {
        bios::clearKeys();
        std::string err;
        ASSERT_TRUE(display::loadScriptText("key F1\n---\nkey F2\n", err));
        ASSERT_TRUE(display::start(display::Backend::Headless));
        display::poll();
        EXPECT_EQ(bios::popKey().value_or(0), expected);
        display::stop();
    }
    display::setScriptPositionFile("");
}

TEST(Headless, TheLinearModeIsPresentedThroughTheDac) {
    std::string err;
    ASSERT_TRUE(display::loadScriptText("", err));
    ASSERT_TRUE(display::start(display::Backend::Headless));
    platform::vga::setLinearMode();
    platform::vga::setDac(200, {63, 0, 21});
    platform::vga::linear()[5 * 320 + 7] = 200;
    int w = 0, h = 0;
    const auto rgb = display::presentedRgb(w, h);
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 200);
    const std::size_t at = (5 * 320 + 7) * 3;
    // DAC levels run from 0 to 63 and are stretched to 0 to 255: 63 becomes 255 and 21 becomes 85.
    EXPECT_EQ(rgb[at], 255);
    EXPECT_EQ(rgb[at + 1], 0);
    EXPECT_EQ(rgb[at + 2], 85);
    // Goes back to the 640x480 mode, since the video mode outlives this test.
    platform::vga::initGraph();
    display::stop();
}
