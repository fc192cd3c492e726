// The help viewer, the calculator and the about box in the real launcher and
// editor, run headless by a script: each screenshot is compared, pixel for
// pixel inside the box, with the same box drawn here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/help/about.h"
#include "editor/help/calculator.h"
#include "editor/help/help_viewer.h"
#include "editor/shell/shell_testing.h"
#include "editor/ui/ui_testing.h"
#include "editor/wad/datafiles.h"

using namespace tarvo::shell::testing;
namespace png = platform::png::testing;

namespace {

struct Screen {
    std::vector<std::uint8_t> rgb;
    std::vector<ui::Button> buttons;
};

// Num Lock calls the toolkit's calculator hook: there the screen is taken.
Screen capture(const std::string& script, const std::function<void()>& show) {
    Screen s;
    ui::testing::startScreen("mouse 630 470\n" + script + "wait 3\nlock NumLock on\nkey Esc\nkey Enter\n");
    ui::hooks().numLockCalculator = true;
    ui::hooks().calculator = [&] {
        int w = 0, h = 0;
        s.rgb = platform::display::presentedRgb(w, h);
        s.buttons = ui::buttons();
    };
    show();
    platform::display::stop();
    return s;
}

Screen viewerAt(const std::string& keyword, const std::string& keys = "") {
    return capture(keys, [&] { help::help(keyword); });
}

// The pixels of a rectangle in a shot and in a screen of this process that differ.
int differences(const png::Image& shot, const Screen& mine, int x1, int y1, int x2, int y2) {
    if (shot.width != 640 || shot.height != 480 || mine.rgb.size() != 640u * 480u * 3u) return -1;
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)) * 3;
            const std::uint32_t c = (std::uint32_t{mine.rgb[i]} << 16) | (std::uint32_t{mine.rgb[i + 1]} << 8) | mine.rgb[i + 2];
            n += c != shot.at(x, y);
        }
    return n;
}

png::Image shot(const Dir& d, const std::string& name) {
    png::Image img;
    EXPECT_TRUE(png::readShot((d.path / name).string(), img)) << name;
    return img;
}

// The help box (400 by 300) and the calculator (200 by 150) centred on the map area.
constexpr int kHelp[4] = {168, 90, 568, 390};
constexpr int kCalc[4] = {268, 165, 468, 315};
constexpr int kAbout[4] = {243, 150, 493, 330};

int inBox(const png::Image& img, const Screen& s, const int (&r)[4]) { return differences(img, s, r[0], r[1], r[2], r[3]); }

TEST(HelpEndToEnd, ViewerLinkBackSearchThenCalculatorTapeAboutAndQuestionMark) {
    const Dir d("help-e2e");
    for (const char* p : {"tarvo", "tarvosys"}) linkProgram(p, d.path);
    if (!d.withDataSet()) GTEST_SKIP() << "Freedoom is not installed";
    d.config("TARVO.CFG", "gameEngine=2 numLockCalculator=1 " + kDataSetFields);

    // The boxes as this process draws them, from the same data set.
    ASSERT_TRUE(datafiles::dataFiles().open((d.path / "data").string(), 2, false).fatal.empty());
    // The overview's links stand on its second page.
    const Screen basics = viewerAt("tarvo basics");
    const Screen basics2 = viewerAt("tarvo basics", "key N\n");
    const Screen linked = viewerAt("help");
    const Screen found = viewerAt("CALCULATOR");
    const Screen asked = viewerAt(help::kBasics);
    datafiles::dataFiles().close();
    const ui::Button* first = nullptr;
    for (const ui::Button& b : basics2.buttons)
        if (b.code == 1 && b.scan == 1) first = &b;
    ASSERT_NE(first, nullptr) << "the overview has no links";
    const std::string link =
        std::to_string((first->left + first->right) / 2) + " " + std::to_string((first->top + first->bottom) / 2);

    const std::string tape = "12+30\n2*3-4/4\n1/3\n7/0\n";
    help::Tape t;
    for (char c : std::string("12+30=2*3-4/4=1/3=7/0=")) {
        if (c >= '0' && c <= '9')
            t.type(c);
        else
            t.close(c);
    }
    const Screen calc = capture("", [&] {
        ui::openBox("Calculator", 200, 150, false);
        help::drawCalculator(t);
        ui::waitForKey("\x1b");
    });
    const Screen about = capture("", [] { help::about("TARVO.CFG"); });

    std::string script =
        "wait 5\nmouse 630 470\nkey F1\nwait 3\nshot basics.png\n"
        "key N\nwait 3\nshot basics2.png\nclick " + link + "\nwait 3\nmouse 630 470\nwait 3\nshot linked.png\n"
        "key P\nwait 3\nshot back.png\n"
        "key S\nwait 2\ntext calcul\nkey Enter\nwait 3\nshot found.png\nkey Esc\nwait 3\n"
        "lock NumLock on\nwait 3\n";
    for (std::size_t at = 0; at < tape.size();) {
        const std::size_t end = tape.find('\n', at);
        script += "text " + tape.substr(at, end - at) + "\nkey Enter\n";
        at = end + 1;
    }
    script += "wait 3\nshot calc.png\nlock NumLock off\nwait 3\nkey Alt-A\nwait 3\nshot about.png\nkey Enter\nwait 3\n"
              "key ?\nwait 3\nshot ask.png\nkey Esc\nwait 3\n";
    writeFile(d.path / "script.txt", script);
    std::string out;
    ASSERT_EQ(d.run("env PATH='" + std::string(TARVO_BIN_DIR) + "':\"$PATH\" TARVO_SCRIPT=script.txt ./tarvo", "", "", out), 0)
        << out;

    EXPECT_EQ(inBox(shot(d, "basics.png"), basics, kHelp), 0);
    EXPECT_EQ(inBox(shot(d, "basics2.png"), basics2, kHelp), 0);
    EXPECT_EQ(inBox(shot(d, "linked.png"), linked, kHelp), 0);
    EXPECT_EQ(inBox(shot(d, "back.png"), basics, kHelp), 0);
    EXPECT_EQ(inBox(shot(d, "found.png"), found, kHelp), 0);
    EXPECT_EQ(inBox(shot(d, "calc.png"), calc, kCalc), 0);
    EXPECT_EQ(inBox(shot(d, "about.png"), about, kAbout), 0);
    EXPECT_EQ(inBox(shot(d, "ask.png"), asked, kHelp), 0);  // "?" opens the overview
    // The boxes differ from one another: the comparisons can tell them apart.
    EXPECT_GT(inBox(shot(d, "basics.png"), linked, kHelp), 0);
}

}  // namespace
