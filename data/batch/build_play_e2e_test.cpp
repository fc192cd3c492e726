// The suite's main job end to end, as a user has it: TARVO starts the real
// editor on a PWAD made from Freedoom II's MAP01; a headless script adds a
// thing and presses F9; the real BUILD.BAT runs KORVEX on the PWAD and
// reports through TARVOFLG; the editor comes back on the same map, built
// (F9 again only asks "Build anyway"); Ctrl-F9 starts the game (a stand-in
// that records its command line and response file) and the editor comes
// back once more.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/wad.h"
#include "editor/shell/shell_testing.h"
#include "editor/ui/dialog.h"
#include "editor/ui/ui_testing.h"
#include "platform/display.h"
#include "platform/png_testing.h"

namespace fs = std::filesystem;
using namespace tarvo::shell::testing;

namespace {

std::int32_t lumpSize(const fs::path& wadPath, const char* name) {
    wad::WadFile f;
    if (f.open(wadPath.string()) != wad::OpenError::None) return -1;
    const int i = f.find(name);
    return i < 0 ? -1 : f.entry(i).size;
}

bool boxShown(const fs::path& shotFile, const std::string& title, int width, int height) {
    platform::png::testing::Image shot;
    return platform::png::testing::readShot(shotFile.string(), shot) &&
           tarvo::shell::testing::boxShown(shot, title, width, height);
}

TEST(BuildAndPlay, EditBuildComeBackBuiltAndPlay) {
    Dir d("build and play");  // a blank in every path the game and the batch file get
    if (!d.withDataSet()) GTEST_SKIP() << "Freedoom is not installed";
    const std::string wadName = "MY MAP;$(touch gotcha).WAD";
    ASSERT_TRUE(writeUnbuiltMap(d.path / wadName));
    const fs::path gameLog = d.path / "game.log";
    // The game program is found on PATH (the configuration's name has room
    // for 50 characters only).
    writeScript(d.path / "tarvo-test-game",
                "{ echo \"cwd=$(pwd -P)\"; for a in \"$@\"; do echo \"arg=$a\"; done\n"
                "  case \"$1\" in @*) echo '--- response file'; cat \"${1#@}\";; esac; } > '" + gameLog.string() +
                    "'\n");
    d.config("TARVO.CFG", "gameEngine=2 " + kDataSetFields + " gameExecutable=tarvo-test-game"
                              " 'gameParameters=-iwad DOOM2.WAD' playSkill=3 playMapEnabled=1");
    const fs::path shots = d.path;
    writeFile(d.path / "script.txt",
              "wait 3\n"
              "mouse 360 240\nkey PgDn\nkey Insert\nwait 2\n"  // Things mode: a new thing under the pointer
              "key F9\nwait 3\n"
              "---\n"
              "wait 3\nkey F9\nwait 2\nshot " + (shots / "unnecessary.png").string() + "\nkey Esc\nwait 2\n"
              "key Ctrl-F9\nwait 3\n"
              "---\n"
              "wait 3\nshot " + (shots / "back.png").string() + "\n");
    std::string out;
    const int code = d.run("PATH='" + d.path.string() + "':\"$PATH\" TARVO_SCRIPT=script.txt '" +
                               (fs::path(TARVO_BIN_DIR) / "tarvo").string() + "'",
                           "'" + wadName + "'", "", out);
    ASSERT_EQ(code, 0) << out;

    // F9: the edit was saved and KORVEX built the PWAD in place.
    EXPECT_EQ(lumpSize(d.path / wadName, "THINGS"), 163 * 10) << "the new thing was saved";
    EXPECT_GT(lumpSize(d.path / wadName, "NODES"), 0) << out;
    EXPECT_GT(lumpSize(d.path / wadName, "BLOCKMAP"), 0) << out;
    const fs::path here = fs::canonical(d.path);
    EXPECT_NE(out.find("Building " + (here / "MY MAP;$(touch gotcha)").string() + ".WAD (BUILD)"),
              std::string::npos) << out;
    EXPECT_FALSE(fs::exists(d.path / "gotcha")) << "a file name is never run as a command";

    // The editor came back on the map marked built: F9 asked first.
    EXPECT_TRUE(boxShown(shots / "unnecessary.png", "Build Unnecessary", 230, 80));

    // Ctrl-F9: nothing to build; the game ran in the game directory on the
    // PWAD at MAP01 with skill 3.
    EXPECT_NE(out.find("Loading DOOM2..."), std::string::npos) << out;
    EXPECT_EQ(out.find("Building map to run in"), std::string::npos) << out;
    const std::string game = slurp(gameLog);
    EXPECT_EQ(game, "cwd=" + fs::canonical(d.path / "game").string() + "\narg=@" + (here / "RUNPARAM.TXT").string() +
                        "\n--- response file\n-iwad\nDOOM2.WAD\n-file\n\"" + (here / wadName).string() +
                        "\"\n-devparm\n-warp\n1\n-skill\n3\n")
        << out;

    // After the game, the editor again.
    EXPECT_TRUE(fs::exists(shots / "back.png")) << out;
}

// Ctrl-F9 right after an edit: the map is saved, and the launcher builds it
// before it runs the game. Then F9 on the built map, and "Build anyway".
TEST(BuildAndPlay, PlayAfterAnEditBuildsFirst) {
    Dir d("play_builds_first");
    if (!d.withDataSet()) GTEST_SKIP() << "Freedoom is not installed";
    ASSERT_TRUE(writeUnbuiltMap(d.path / "E2E.WAD"));
    const std::string log = "'" + (d.path / "game.log").string() + "'";
    writeScript(d.path / "tarvo-test-game", "echo \"$@\" > " + log + "; cat \"${1#@}\" >> " + log + "\n");
    d.config("TARVO.CFG", "gameEngine=2 " + kDataSetFields + " gameExecutable=tarvo-test-game playSkill=4 playOptions=5");
    writeFile(d.path / "script.txt", "wait 3\nmouse 360 240\nkey PgDn\nkey Insert\nwait 2\nkey Ctrl-F9\nwait 3\n---\n"
                                           "wait 3\nkey F9\nwait 2\nkey B\nwait 3\n---\nwait 2\n");
    std::string out;
    ASSERT_EQ(d.run("PATH='" + d.path.string() + "':\"$PATH\" TARVO_SCRIPT=script.txt '" +
                        (fs::path(TARVO_BIN_DIR) / "tarvo").string() + "'",
                    "/DEBUG E2E.WAD", "", out),
              0) << out;
    EXPECT_NE(out.find("Building map to run in DOOM2..."), std::string::npos) << out;
    // Debug mode shows what the launcher is given, the game's line last.
    const std::string here = fs::canonical(d.path).string();
    EXPECT_NE(out.find("exec    :/bin/sh\nparam   :/C 'data\\BUILD.BAT' " + here + "/E2E BUILD 1 "),
              std::string::npos) << out;
    EXPECT_NE(out.find("DOOM2   :@" + here + "/RUNPARAM.TXT\n"), std::string::npos) << out;
    // Back from the game the map is built; F9 and "Build anyway" build it again.
    const std::size_t gameLine = out.find("DOOM2   :@");
    EXPECT_NE(out.find("(BUILD)", gameLine), std::string::npos) << out;
    EXPECT_LT(out.find("Building map to run in DOOM2..."), out.find("(BUILD)")) << out;
    EXPECT_EQ(lumpSize(d.path / "E2E.WAD", "THINGS"), 163 * 10);
    EXPECT_GT(lumpSize(d.path / "E2E.WAD", "NODES"), 0);
    const std::string game = slurp(d.path / "game.log");
    const std::string expected = "-file\n" + (fs::canonical(d.path) / "E2E.WAD").string() +
                                 "\n-devparm\n-warp\n1\n-nomonsters\n-fast\n-skill\n4\n";
    EXPECT_NE(game.find(expected), std::string::npos) << game;
}

// Ctrl-F9 with the real game under a virtual display: the launcher builds the
// edited map with KORVEX, Chocolate Doom starts on the PWAD (it plays the
// IWAD's first demo to its end, so the run ends by itself) and the editor
// comes back afterwards.
TEST(BuildAndPlay, TheRealGameStartsOnTheBuiltPwad) {
    if (!fs::exists("/usr/games/chocolate-doom") || std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "chocolate-doom or xvfb-run is not installed";
    Dir d("real_game");
    if (!d.withDataSet()) GTEST_SKIP() << "Freedoom is not installed";
    ASSERT_TRUE(writeUnbuiltMap(d.path / "REAL.WAD"));
    fs::create_directories(d.path / "home");
    d.config("TARVO.CFG", "gameEngine=2 " + kDataSetFields +
                              " gameExecutable=/usr/games/chocolate-doom playMapEnabled=1 playSkill=3"
                              " \"gameParameters=-iwad DOOM2.WAD -nogui -timedemo demo1 -nodraw\"");
    ASSERT_FALSE(HasFatalFailure());
    writeFile(d.path / "script.txt", "wait 3\nmouse 360 240\nkey PgDn\nkey Insert\nwait 2\nkey Ctrl-F9\nwait 3\n---\n"
                                     "wait 2\nshot back.png\n");
    std::string out;
    const int code = d.run("HOME='" + (d.path / "home").string() +
                               "' SDL_AUDIODRIVER=dummy TARVO_SCRIPT=script.txt timeout 600 xvfb-run -a '" +
                               (fs::path(TARVO_BIN_DIR) / "tarvo").string() + "'",
                           "REAL.WAD", "", out);
    if (out.find("timed ") == std::string::npos &&
        (out.find("xvfb-run: error") != std::string::npos || out.find("Xvfb failed") != std::string::npos ||
         out.find("cannot open display") != std::string::npos))
        GTEST_SKIP() << "no display server could be started:\n" << out;
    EXPECT_EQ(code, 0) << out;
    EXPECT_GT(lumpSize(d.path / "REAL.WAD", "NODES"), 0) << out;
    const std::string here = fs::canonical(d.path).string();
    EXPECT_NE(out.find("adding " + here + "/REAL.WAD"), std::string::npos) << out;
    EXPECT_NE(out.find("timed "), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(d.path / "back.png")) << "the editor came back after the game\n" << out;
}

}  // namespace
