// Play map through the game's response file: a PWAD name the game cannot
// read back whole from RUNPARAM.TXT is refused before anything is handed
// over; nothing is written and the game is not started.
#include <gtest/gtest.h>

#include <string>

#include "editor/shell/shell_testing.h"

using namespace tarvo::shell::testing;

namespace {

TEST(PlayMapResponseFile, ANameTheGameCannotReadBackIsRefused) {
    Dir d("runparam");
    for (const char* p : {"tarvo", "tarvosys"}) linkProgram(p, d.path);
    if (!d.withDataSet()) GTEST_SKIP() << "Freedoom is not installed";
    // A quoted word ends at the next double quote: this name cannot be one word.
    const std::string wadName = "say \"hi\" map.WAD";
    ASSERT_TRUE(writeUnbuiltMap(d.path / wadName));
    writeScript(d.path / "tarvo-test-game", "echo ran > '" + (d.path / "game.log").string() + "'\n");
    d.config("TARVO.CFG", "gameEngine=2 " + kDataSetFields + " gameExecutable=tarvo-test-game playSkill=3 playMapEnabled=1");
    writeFile(d.path / "script.txt", "wait 3\nkey Ctrl-F9\nwait 3\nkey Enter\nwait 2\n");
    std::string out;
    ASSERT_EQ(d.run("PATH='" + d.path.string() + "':\"$PATH\" TARVO_SCRIPT=script.txt ./tarvo", "'" + wadName + "'", "",
                    out),
              0)
        << out;
    EXPECT_NE(out.find("Loading MAP01 from"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(d.path / "RUNPARAM.TXT")) << out;
    EXPECT_FALSE(fs::exists(d.path / "game.log")) << out;
    EXPECT_EQ(out.find("Building map to run in"), std::string::npos) << out;
}

}  // namespace
