// A new user's first hour, as scripts drive the real launcher and editor
// headless: what the screen shows is compared with the same drawing made
// here, pixel for pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "editor/shell/shell_testing.h"
#include "editor/ui/text.h"

using namespace tarvo::shell::testing;
namespace png = platform::png::testing;

namespace {

// A directory with the shared data set, the launcher and the editor.
bool prepare(const Dir& d, const std::string& fields = "") {
    for (const char* p : {"tarvo", "tarvosys"}) linkProgram(p, d.path);
    if (!d.withDataSet()) return false;
    d.config("TARVO.CFG", "gameEngine=2 " + kDataSetFields + (fields.empty() ? "" : " " + fields));
    return true;
}

int runScript(const Dir& d, const std::string& script, std::string& out, const std::string& args = "") {
    writeFile(d.path / "script.txt", script);
    return d.run("env PATH='" + std::string(TARVO_BIN_DIR) + "':\"$PATH\" TARVO_SCRIPT=script.txt ./tarvo", args, "", out);
}

png::Image shot(const Dir& d, const std::string& name) {
    png::Image img;
    EXPECT_TRUE(png::readShot((d.path / name).string(), img)) << name;
    return img;
}

struct Rect {
    int x1, y1, x2, y2;
};

// Whether the shot shows, inside the rectangle, what `draw` draws on the
// editor's start-up screen.
template <class Draw>
bool regionShows(const png::Image& img, Rect r, Draw draw) {
    ui::testing::startScreen("");
    draw();
    int w = 0, h = 0;
    const std::vector<std::uint8_t> rgb = platform::display::presentedRgb(w, h);
    platform::display::stop();
    if (w != img.width || h != img.height || img.rgb.empty()) return false;
    for (int y = r.y1; y <= r.y2; ++y)
        for (int x = r.x1; x <= r.x2; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 3;
            const std::uint32_t mine = (std::uint32_t{rgb[i]} << 16) | (std::uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
            if (mine != img.at(x, y)) return false;
        }
    return true;
}

// The rectangle in which two shots of the map area differ; empty (x2 < x1)
// when they are alike.
Rect changedArea(const png::Image& a, const png::Image& b) {
    Rect r{639, 479, 0, 0};
    for (int y = 0; y < 480; ++y)
        for (int x = ui::kPanelWidth; x < 640; ++x)
            if (a.at(x, y) != b.at(x, y)) {
                r.x1 = std::min(r.x1, x);
                r.y1 = std::min(r.y1, y);
                r.x2 = std::max(r.x2, x);
                r.y2 = std::max(r.y2, y);
            }
    return r;
}

bool solidColumn(const png::Image& img, int x, int y1, int y2) {
    for (int y = y1; y <= y2; ++y)
        if (img.at(x, y) != img.at(x, y1)) return false;
    return true;
}

// Everything a dialog drew lies inside one box of this height, centred on
// the map area: the changed area is framed by the box's solid edges.
void expectOnlyABox(const png::Image& base, const png::Image& withBox, int height, const char* what) {
    const Rect r = changedArea(base, withBox);
    ASSERT_LE(r.x1, r.x2) << what << ": nothing drawn";
    EXPECT_EQ(r.y2 - r.y1, height) << what;
    EXPECT_LE(std::abs(r.x1 + r.x2 - 2 * 368), 1) << what << ": not centred, something drawn beside the box";
    EXPECT_TRUE(solidColumn(withBox, r.x1, r.y1 + 1, r.y2 - 1)) << what << ": the left edge is not the box's";
    EXPECT_TRUE(solidColumn(withBox, r.x2, r.y1 + 1, r.y2 - 1)) << what << ": the right edge is not the box's";
}

// The edit-mode labels: the frame (4, 200)-(92, 215).
constexpr Rect kModeLabels{4, 200, 92, 215};
bool modeShown(const png::Image& img, int mode) {
    return regionShows(img, kModeLabels, [&] { ui::drawStatusPanel(mode); });
}

// Status band n of the left panel, as the view draws it: small font, x 8.
bool bandShows(const png::Image& img, int n, const std::string& text, int colour = 15) {
    const int top = 128 + 8 * n;
    return regionShows(img, Rect{8, top, 87, top + 7}, [&] {
        ui::clearStatusBand(n);
        ui::selectFont(1);
        ui::setTextColour(colour);
        ui::setTextPosition(8, top);
        ui::drawText(text);
    });
}

bool sameArea(const png::Image& a, const png::Image& b, Rect r) {
    for (int y = r.y1; y <= r.y2; ++y)
        for (int x = r.x1; x <= r.x2; ++x)
            if (a.at(x, y) != b.at(x, y)) return false;
    return true;
}

}  // namespace

// Hovering picks LineDefs or vertices, keys change the mode: whatever moved
// the mode, its label alone is highlighted.
TEST(FirstHourScreens, ExactlyTheCurrentModesLabelIsHighlighted) {
    Dir d("firsthour-modes");
    if (!prepare(d)) GTEST_SKIP() << "Freedoom is not installed";
    const struct {
        const char* steps;
        const char* name;
        int mode;
    } cases[] = {
        {"mouse 400 250", "start", 2},  // the pointer rests on a LineDef
        {"key Home\nwait 2\nkey End", "homeend", 3},
        {"key Home", "home", 2},        // Vertices mode, and the LineDef under the pointer wins
        {"key PgDn", "things", 4},
        {"mouse 40 400\nwait 2\nkey Home", "vertices", 1},
        {"key Tab", "sectors", 3},
        {"key Shift-Tab", "linedefs", 2},   // back from Sectors mode
    };
    std::string script = "wait 3\n";
    for (const auto& c : cases) script += std::string(c.steps) + "\nwait 3\nshot " + c.name + ".png\n";
    std::string out;
    ASSERT_EQ(runScript(d, script, out), 0) << out;
    for (const auto& c : cases) EXPECT_TRUE(modeShown(shot(d, std::string(c.name) + ".png"), c.mode)) << c.name;
}

// Two boxes that once drew past their edges: the "Save warning" of F2 on a
// map of the IWAD (its two lines of text) and "Play-map options" of Ctrl-F9
// with skill 0 (its five skill buttons). Each holds what it draws, and
// closing it gives the map back as it was.
TEST(FirstHourScreens, BoxesHoldWhatTheyDrawAndLeaveNothingBehind) {
    Dir d("firsthour-boxes");
    if (!prepare(d, "playMapEnabled=1 playSkill=0")) GTEST_SKIP() << "Freedoom is not installed";
    const struct {
        const char* name;
        const char* open;
        const char* close;
        int height;
    } boxes[] = {
        {"savewarning", "key F2", "key Enter", 125},
        {"playoptions", "key Ctrl-F9", "key Esc", 310},
    };
    std::string script = "wait 3\nmouse 630 470\nwait 3\nshot base.png\n";
    for (const auto& b : boxes)
        script += std::string(b.open) + "\nwait 3\nshot " + b.name + ".png\n" + b.close + "\nwait 3\nshot " + b.name +
                  "-after.png\n";
    std::string out;
    ASSERT_EQ(runScript(d, script, out), 0) << out;
    const png::Image base = shot(d, "base.png");
    for (const auto& b : boxes) {
        expectOnlyABox(base, shot(d, std::string(b.name) + ".png"), b.height, b.name);
        const Rect left = changedArea(base, shot(d, std::string(b.name) + "-after.png"));
        EXPECT_GT(left.x1, left.x2) << b.name << " left on the map: " << left.x1 << "," << left.y1 << "-" << left.x2
                                    << "," << left.y2;
    }
}

// The panel's file line names the PWAD once the map is in one: after Save as
// PWAD, after a build (a new editor run) and after opening the file with F3.
TEST(FirstHourScreens, FileLineNamesThePwad) {
    Dir d("firsthour-fileline");
    if (!prepare(d)) GTEST_SKIP() << "Freedoom is not installed";
    std::string out;
    const std::string save = "wait 3\nshot iwad.png\nkey Ctrl-F2\nwait 2\ntext MYMAP\nkey Enter\nwait 3\nshot saved.png\n";
    ASSERT_EQ(runScript(d, save + "key F9\nwait 3\n---\nwait 3\nshot built.png\n", out), 0) << out;
    EXPECT_TRUE(bandShows(shot(d, "iwad.png"), 1, "original map", 7));
    EXPECT_TRUE(bandShows(shot(d, "saved.png"), 1, "MYMAP"));
    EXPECT_TRUE(bandShows(shot(d, "built.png"), 1, "MYMAP")) << out;

    // Opened from the IWAD's map with F3: the file chooser lists MYMAP.WAD first.
    ASSERT_EQ(runScript(d, "wait 3\nkey F3\nwait 3\nclick 330 54\nwait 3\nshot opened.png\n", out, "/L"), 0) << out;
    EXPECT_TRUE(bandShows(shot(d, "opened.png"), 1, "MYMAP")) << out;
}

// The mouse wheel zooms in the steps of "+" and "-", about the pointer: the
// map point under it stays there.
TEST(FirstHourScreens, WheelZoomsAboutThePointer) {
    Dir d("firsthour-wheel");
    if (!prepare(d)) GTEST_SKIP() << "Freedoom is not installed";
    std::string out;
    const std::string at = "wait 3\nmouse 520 330\nwait 3\nshot before.png\n";
    // Notches turned while a box is open (here Goto's) are not kept for the map.
    ASSERT_EQ(runScript(d, at + "wheel 1\nwait 3\nshot in.png\nwheel -2\nwait 3\nshot out.png\n"
                                "key Ctrl-G\nwait 2\nwheel 3\nwait 2\nkey Esc\nwait 3\nshot boxed.png\n",
                        out),
              0)
        << out;
    const png::Image before = shot(d, "before.png"), in = shot(d, "in.png"), zoomedOut = shot(d, "out.png");
    EXPECT_TRUE(sameArea(zoomedOut, shot(d, "boxed.png"), Rect{8, 184, 87, 191}));
    ASSERT_EQ(runScript(d, at + "text +\nwait 3\nshot plus.png\ntext --\nwait 3\nshot minus.png\n", out), 0) << out;
    const png::Image plus = shot(d, "plus.png"), minus = shot(d, "minus.png");
    const Rect zoomBand{8, 184, 87, 191}, positionBand{8, 192, 87, 199};
    EXPECT_FALSE(sameArea(before, in, zoomBand));
    EXPECT_TRUE(sameArea(in, plus, zoomBand));
    EXPECT_TRUE(sameArea(zoomedOut, minus, zoomBand));
    EXPECT_TRUE(sameArea(before, in, positionBand));
    EXPECT_TRUE(sameArea(before, zoomedOut, positionBand));
    // "+" zooms about the middle of the map area, the wheel about the pointer.
    EXPECT_FALSE(sameArea(in, plus, Rect{96, 0, 639, 479}));
}

// A script line the headless display cannot read ends the run with its line
// number and the reason, and TARVO ends with the editor's failure.
TEST(FirstHour, ScriptErrorsNameTheirLineAndFailTheRun) {
    Dir d("firsthour-script");
    if (!prepare(d)) GTEST_SKIP() << "Freedoom is not installed";
    const struct {
        const char* script;
        const char* expected;
    } cases[] = {
        {"wait 2\nkey alt+x\n", "script.txt: line 2: unknown key alt+x"},
        {"# half a pass\nwait 0.5\n", "script.txt: line 2: wait takes a whole number"},
        {"wait 1\n\nclick 10\n", "script.txt: line 3: click takes X"},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(runScript(d, c.script, out), 1) << c.script;
        EXPECT_NE(out.find(c.expected), std::string::npos) << out;
        EXPECT_EQ(out.find("VGA Graphics"), std::string::npos) << out;
    }
}

// Paths the programs show use "/" only, on the console of a start-up that
// rebuilds the data set and of one that opens a PWAD.
TEST(FirstHour, ShownPathsUseOneSeparator) {
    Dir d("firsthour-paths");
    for (const char* p : {"tarvo", "tarvosys", "tarvocfg"}) linkProgram(p, d.path);
    if (!std::filesystem::exists(kFreedoom2)) GTEST_SKIP() << "Freedoom is not installed";
    fs::create_directories(d.path / "game");
    fs::create_directories(d.path / "maps");
    fs::create_symlink(kFreedoom2, d.path / "game" / "DOOM2.WAD");
    copyDataSources(d.path / "data");
    d.config("TARVO.CFG", "gameEngine=2 gameDirectory=game dataDirectory=data pwadDirectory=maps");
    ASSERT_TRUE(writeUnbuiltMap(d.path / "maps" / "MINE.WAD"));
    // The first start rebuilds the data set through TARVOCFG; the second
    // reports the WADs it opens and the map it loads.
    std::string rebuild, start;
    ASSERT_EQ(runScript(d, "wait 2\n", rebuild, "MINE"), 0) << rebuild;
    ASSERT_EQ(runScript(d, "wait 2\n", start, "MINE"), 0) << start;
    EXPECT_NE(rebuild.find("Writing data/TEXTINDX.DAT"), std::string::npos) << rebuild;
    EXPECT_NE(start.find(" 0/1  game/DOOM2.WAD"), std::string::npos) << start;
    EXPECT_NE(start.find("Loading MAP01 from maps/MINE.WAD"), std::string::npos) << start;
    EXPECT_EQ(rebuild.find('\\'), std::string::npos) << rebuild;
    EXPECT_EQ(start.find('\\'), std::string::npos) << start;
}

namespace {

// scripts/run.sh in a scratch copy of the tree's scripts folder, run with
// the environment given; its output in `out`.
struct RunScriptCopy {
    Dir d;
    fs::path repo, work;
    explicit RunScriptCopy(const char* name) : d(name), repo(d.path / "repo"), work(d.path / "work") {
        fs::create_directories(repo / "scripts");
        fs::copy_file(fs::path(TARVO_SOURCE_DIR) / "scripts" / "run.sh", repo / "scripts" / "run.sh");
    }
    int run(const std::string& env, std::string& out) const {
        const std::string cmd = "cd '" + d.path.string() + "' && env -u COMSPEC TARVO_VIDEO=headless WORK_DIR='" +
                                work.string() + "' " + env + " bash repo/scripts/run.sh > run.txt 2>&1 < /dev/null";
        const int status = std::system(cmd.c_str());
        out = slurp(d.path / "run.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

std::vector<std::pair<std::string, fs::file_time_type>> fileTimes(const fs::path& dir) {
    std::vector<std::pair<std::string, fs::file_time_type>> out;
    for (const auto& e : fs::directory_iterator(dir)) out.emplace_back(e.path().filename().string(), e.last_write_time());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// The run command started twice with the build at hand: the first start
// compiles the data set (TARVOCFG REBUILD) and the person saves a PWAD; the
// second copies nothing, rebuilds nothing and opens that PWAD's map.
TEST(RunCommand, SecondStartOpensTheSavedPwadWithoutRebuilding) {
    if (!fs::exists(kFreedoom2)) GTEST_SKIP() << "Freedoom is not installed";
    RunScriptCopy r("runscript-second");
    const std::string env = "TARVO_RUN_NO_BUILD=1 BUILD_DIR='" + fs::path(TARVO_BIN_DIR).parent_path().string() + "'";
    writeFile(r.d.path / "save.txt", "wait 2\nkey Ctrl-F2\nwait 2\ntext MYMAP\nkey Enter\nwait 3\n");
    std::string first, second;
    ASSERT_EQ(r.run(env + " TARVO_SCRIPT='" + (r.d.path / "save.txt").string() + "'", first), 0) << first;
    EXPECT_NE(first.find("Creating TEXTINDX.DAT"), std::string::npos) << first;
    ASSERT_TRUE(fs::exists(r.work / "pwads" / "MYMAP.WAD")) << first;
    const auto before = fileTimes(r.work / "data");

    writeFile(r.d.path / "look.txt", "wait 3\nshot second.png\n");
    ASSERT_EQ(r.run(env + " TARVO_SCRIPT='" + (r.d.path / "look.txt").string() + "'", second), 0) << second;
    for (const char* rebuild : {"Missing data file", "Outdated file", "Creating", "TEXTINDX"})
        EXPECT_EQ(second.find(rebuild), std::string::npos) << rebuild << "\n" << second;
    // The auto-loaded PWAD's name is upper-cased as the editor adds it.
    const std::size_t loading = second.find("Loading MAP01 from ");
    ASSERT_NE(loading, std::string::npos) << second;
    EXPECT_NE(second.substr(loading, second.find('\n', loading) - loading).find("PWADS/MYMAP.WAD"), std::string::npos)
        << second;
    EXPECT_EQ(fileTimes(r.work / "data"), before);
    png::Image img;
    ASSERT_TRUE(png::readShot((r.work / "second.png").string(), img));
    EXPECT_TRUE(bandShows(img, 1, "MYMAP"));

    // A catalogue the person edited in work/data stays as they left it.
    writeFile(r.work / "data" / "ACTIONS.TXT", "my own actions\n");
    ASSERT_EQ(r.run(env + " TARVO_RUN_NO_START=1", second), 0) << second;
    EXPECT_EQ(slurp(r.work / "data" / "ACTIONS.TXT"), "my own actions\n");
}

// The run command configures a release build of its own (not the test
// command's build/) and builds the programs and data files, no test program.
TEST(RunCommand, BuildsOnlyTheProgramsInABuildDirectoryOfItsOwn) {
    RunScriptCopy r("runscript-build");
    writeFile(r.repo / "scripts" / "install-deps.sh", "exit 0\n");
    fs::create_directories(r.d.path / "stub");
    const fs::path built = fs::path(TARVO_BIN_DIR).parent_path();
    // A stand-in cmake: notes its arguments, and "builds" by linking in the
    // programs and data files of the build at hand.
    writeScript(r.d.path / "stub" / "cmake",
                "echo \"$*\" >> '" + (r.d.path / "cmake.log").string() + "'\n"
                "if [ \"$1\" = --build ]; then mkdir -p \"$2\" && ln -sfn '" + (built / "bin").string() +
                    "' \"$2/bin\" && ln -sfn '" + (built / "data").string() + "' \"$2/data\"; fi\n");
    std::string out;
    ASSERT_EQ(r.run("PATH='" + (r.d.path / "stub").string() + "':\"$PATH\" TARVO_RUN_NO_START=1", out), 0) << out;
    const std::string log = slurp(r.d.path / "cmake.log");
    const std::string own = (r.repo / "build-run").string();
    EXPECT_NE(log.find("-B " + own + " "), std::string::npos) << log;
    EXPECT_NE(log.find("-DCMAKE_BUILD_TYPE=RelWithDebInfo"), std::string::npos) << log;
    EXPECT_NE(log.find("--build " + own + " "), std::string::npos) << log;
    for (const char* program : {"tarvo ", "tarvosys ", "tarvocfg ", "korvex ", "tarvo_fonts"})
        EXPECT_NE(log.find(program), std::string::npos) << program << "\n" << log;
    EXPECT_EQ(log.find("_tests"), std::string::npos) << log;
    EXPECT_TRUE(fs::exists(r.work / "TARVO.CFG")) << out;
}
