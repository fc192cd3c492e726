/*
 * Checks the launcher on two levels. The first tests call the shared block, argument and game step
 * functions directly on a byte array or on strings. The LauncherRun tests start the real tarvo
 * program in a directory of its own, with a shell script playing the editor, and judge the run by
 * its exit code, its output and a log the scripts write. That script changes the shared block
 * through tarvoflg and a probe program, using the two address numbers it was given. The last test
 * runs the project's run script against an installed Freedoom.
 */
#include "launcher/launcher.h"
#include "launcher/shared_block.h"
#include "common/config_record.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace tarvo;

namespace {

// A file that cannot be opened reads as an empty string, so a missing log shows up as a failed
// search and not as an exception.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeScript(const fs::path& p, const std::string& body) {
    // The temporary stream closes at the end of this statement, so the script is complete and no
    // longer open for writing when it is run. The permissions below add the execute bit.
    std::ofstream(p) << "#!/bin/sh\n" << body;
    fs::permissions(p, fs::perms::owner_all);
}

void linkProgram(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    // A hard link fails across file systems, for example; the error code keeps that from throwing,
    // and a copy is made instead.
    fs::create_hard_link(from, to, ec);
    if (ec) fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

// A directory holding the launcher (so that TARVOSYS.EXE is found beside it),
// TARVOFLG and a stand-in editor written by the test.
struct LaunchDir {
    fs::path dir;
    explicit LaunchDir(const char* name) {
        dir = fs::path(TARVO_TEST_TMP) / "launcher" / name;
        fs::remove_all(dir);
        fs::create_directories(dir);
        linkProgram(fs::path(TARVO_BIN_DIR) / "tarvo", dir / "tarvo");
        linkProgram(fs::path(TARVO_BIN_DIR) / "tarvoflg", dir / "tarvoflg");
    }
    // The stand-in editor: its n-th run (from 1) runs the n-th body; every run
    // first dumps the block into the log.
    void editor(const std::vector<std::string>& runs) {
        // The script changes to its own directory, so count, log and ./tarvoflg resolve there. A
        // missing count file is taken as 0, which makes the first run number 1. $1 and $2 are the
        // block's address numbers, and P holds the probe's path for use in the bodies.
        std::string body = "cd \"$(dirname \"$0\")\"\n"
                           "n=$(($(cat count 2>/dev/null || echo 0) + 1)); echo $n > count\n"
                           "echo \"editor $n: $*\" >> log\n"
                           "\"" TARVO_BLOCKPROBE "\" \"$1\" \"$2\" dump >> log\n"
                           "P=\"" TARVO_BLOCKPROBE "\"\n"
                           "case $n in\n";
        for (std::size_t i = 0; i < runs.size(); ++i)
            body += std::to_string(i + 1) + ") " + runs[i] + " ;;\n";
        // A run past the given bodies clears RETURN, so the launcher's loop ends by itself instead
        // of restarting the editor forever.
        body += "*) ./tarvoflg \"$1\" \"$2\" RETURN=FALSE ;;\nesac\n";
        writeScript(dir / "tarvosys", body);
    }
    int run(const std::string& args, std::string& out) {
        // args is pasted in unquoted, so the shell splits it into words. COMSPEC is removed so
        // that the caller's environment cannot reach the launcher through it, and both output
        // streams land in out.txt.
        const std::string cmd = "cd '" + dir.string() + "' && env -u COMSPEC ./tarvo " + args +
                                " > out.txt 2>&1 < /dev/null";
        const int status = std::system(cmd.c_str());
        out = slurp(dir / "out.txt");
        // system() returns a wait status, not an exit code. A shell that did not exit normally
        // gives -1, which no expected code equals.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string log() const { return slurp(dir / "log"); }
};

}  // namespace

TEST(SharedBlock, FieldsLieAtTheirOffsets) {
    std::uint8_t bytes[SharedBlockLayout::kSize];
    // Filled with a non-zero pattern so that the zeros expected below must have been written by
    // initialise().
    std::memset(bytes, 0xAA, sizeof bytes);
    SharedBlock b(bytes);
    b.initialise();
    EXPECT_EQ(bytes[0], 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes + 1), 5), "Tarvo");
    EXPECT_EQ(bytes[6], 1);
    EXPECT_EQ(bytes[7], 0);
    // The last byte of EditorArgs, whose length byte is at 981 and whose text ends at 981 + 255 =
    // 1236.
    EXPECT_EQ(bytes[1236], 0);
    // A field takes one length byte plus its room, so the next one starts at at + room + 1: 9 + 51
    // = 60, and 213 + 256 = 469.
    struct { SharedBlock::Text t; std::size_t at; std::size_t room; } cases[] = {
        {SharedBlock::GameProgram, 9, 50}, {SharedBlock::DataDir, 60, 50}, {SharedBlock::GameDir, 111, 50},
        {SharedBlock::PwadDir, 162, 50},   {SharedBlock::PlayParams, 213, 255},
        {SharedBlock::RunProgram, 469, 255}, {SharedBlock::RunParams, 725, 255},
        {SharedBlock::EditorArgs, 981, 255},
    };
    for (const auto& c : cases) {
        // 300 characters exceed the largest room, so the text has to be cut in all these fields,
        // and the length byte must show the cut length.
        b.setText(c.t, std::string(300, 'x'));
        EXPECT_EQ(bytes[c.at], c.room) << c.at;
        EXPECT_EQ(b.text(c.t).size(), c.room);
        // Sets a length one past the room. For a room of 255 that would be 256, which does not fit
        // in a byte, so the value stays 255 and the check below is skipped.
        bytes[c.at] = static_cast<std::uint8_t>(c.room + 1 > 255 ? 255 : c.room + 1);
        if (c.room < 255) {
            EXPECT_EQ(b.text(c.t), "") << "a length past the room reads as empty";
        }
    }
    b.setFlag(SharedBlock::Build, true);
    EXPECT_EQ(bytes[8], 1);
    b.clearFlags();
    EXPECT_EQ(bytes[6] | bytes[7] | bytes[8], 0);
}

TEST(SharedBlock, MarkIsComparedAsAWholeString) {
    std::uint8_t bytes[SharedBlockLayout::kSize] = {};
    SharedBlock b(bytes);
    b.initialise();
    EXPECT_TRUE(b.markValid());
    // Shortens the length byte alone; the five letters are still in place, so a comparison that
    // ignored the length would pass.
    bytes[0] = 4;  // "Tarv"
    EXPECT_FALSE(b.markValid());
    // The right length is restored first, so the changed letter alone must make the next check
    // fail.
    bytes[0] = 5;
    bytes[1] = 't';
    EXPECT_FALSE(b.markValid());
}

TEST(SharedBlock, EditorArgsJoinAndSplit) {
    EXPECT_EQ(joinEditorArgs({}), "");
    const std::string sep(1, kArgSeparator);
    // The separator stands before an argument, not between two, so the joined string begins with
    // one.
    EXPECT_EQ(joinEditorArgs({"MYMAP", "/M:E1M2"}), sep + "MYMAP" + sep + "/M:E1M2");
    // A hundred arguments of 8 characters plus a separator would come to 900; the result is cut to
    // the 255 the block's field can hold.
    EXPECT_EQ(joinEditorArgs(std::vector<std::string>(100, "ABCDEFGH")).size(), 255u);
    // Empty pieces from doubled or trailing separators vanish, while a space inside an argument is
    // kept.
    EXPECT_EQ(splitEditorArgs(sep + "A" + sep + sep + "B C" + sep),
              (std::vector<std::string>{"A", "B C"}));
}

TEST(SharedBlock, AddressNumbersAreDecimalOnly) {
    std::uint32_t v = 0;
    EXPECT_TRUE(parseAddressNumber("4660", v));
    EXPECT_EQ(v, 4660u);
    // 4294967296 is 2 to the power 32, one more than the 32-bit result can hold. Signs, a leading
    // space, trailing letters and the hex form are refused too.
    for (const char* bad : {"", "-1", "+4", "12a", "0x10", "4294967296", " 1"})
        EXPECT_FALSE(parseAddressNumber(bad, v)) << bad;
}

TEST(Launcher, RunCheckTexts) {
    EXPECT_EQ(runCheckMessage(0, "X"), "");
    EXPECT_EQ(runCheckMessage(2, "TARVOSYS.EXE"), "File not found: TARVOSYS.EXE");
    EXPECT_EQ(runCheckMessage(3, "C:\\GAME"), "Path not found: C:\\GAME");
    // Codes other than 0, 2 and 3 give just the number; the program name is left out.
    EXPECT_EQ(runCheckMessage(5, "X"), "DOS error 5");
}

TEST(Launcher, ExitCombinationNeedsAllFiveBits) {
    EXPECT_TRUE(exitCombinationHeld(0x1F));
    // Bits above the lower five are ignored. The two cases below each lack one of the five, 0x10
    // and then 0x01.
    EXPECT_TRUE(exitCombinationHeld(0xFF));
    EXPECT_FALSE(exitCombinationHeld(0x0F));
    EXPECT_FALSE(exitCombinationHeld(0x1E));
}

TEST(Launcher, GameStepForBatchFilesQuotesEveryWordForTheShell) {
    std::uint8_t bytes[SharedBlockLayout::kSize] = {};
    SharedBlock b(bytes);
    b.initialise();
    // For a batch file RunProgram serves as the command processor, so it must be set before
    // gameStep is called; the .EXE case further down does not use it.
    b.setText(SharedBlock::RunProgram, "/bin/sh");
    b.setText(SharedBlock::GameDir, "/games");
    b.setText(SharedBlock::PlayParams, "-file MY;RM.WAD -warp 1");
    b.setText(SharedBlock::GameProgram, "GAME.BAT");
    LaunchStep s = gameStep(b);
    EXPECT_EQ(s.program, "/bin/sh");
    // The semicolon would end the command in a shell, so that word comes back in quotes; the plain
    // words stay as they are.
    EXPECT_EQ(s.params, "/C GAME.BAT -file 'MY;RM.WAD' -warp 1");
    EXPECT_EQ(s.checkName, "/bin/sh");
    b.setText(SharedBlock::GameProgram, "GAME.EXE");
    s = gameStep(b);
    EXPECT_EQ(s.program, "GAME.EXE");
    // A program run directly gets its parameters exactly as stored, without quotes.
    EXPECT_EQ(s.params, "-file MY;RM.WAD -warp 1");
    EXPECT_EQ(s.checkName, "/games\\GAME.EXE");
}

TEST(LauncherRun, ParametersBecomeTheEditorArgsAndAQuittingEditorEndsTheRun) {
    LaunchDir r("args");
    r.editor({"./tarvoflg \"$1\" \"$2\" RETURN=FALSE"});
    std::string out;
    EXPECT_EQ(r.run("MYMAP /M:E1M2", out), 0) << out;
    const std::string log = r.log();
    // The dump is taken before the body runs, so it shows the block as initialise() left it:
    // RETURN set, the other two flags clear.
    EXPECT_NE(log.find("mark=Tarvo\nreturn=1 playmap=0 build=0\n"), std::string::npos) << log;
    EXPECT_NE(log.find("editorArgs=|MYMAP|/M:E1M2\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("editor 2"), std::string::npos) << "RETURN cleared ends the loop";
    // The editor's command line is exactly the two address numbers.
    EXPECT_NE(log.find("editor 1: "), std::string::npos);
    // "editor 1: " is 10 characters long, and subtracting 10 from the newline's position gives the
    // right length only because this is the first line of the log.
    const std::string first = log.substr(log.find("editor 1: ") + 10, log.find('\n') - 10);
    std::uint32_t a = 0, b = 0;
    const auto space = first.find(' ');
    ASSERT_NE(space, std::string::npos);
    EXPECT_TRUE(parseAddressNumber(first.substr(0, space), a));
    // A third word on the command line would end up in this second piece and make the number check
    // fail.
    EXPECT_TRUE(parseAddressNumber(first.substr(space + 1), b)) << first;
}

// Follows one full round: the editor asks for a command and a game, the launcher runs them in that
// order, and a second editor run finds what the batch file left in the block. The second run has
// no body of its own, so it clears RETURN and ends the loop.
TEST(LauncherRun, CommandThenGameThenEditorAndTheBatchFileSetsEveryFlag) {
    LaunchDir r("loop");
    fs::create_directories(r.dir / "game dir");
    // The game writes to ../log because the launcher has changed into "game dir" before starting
    // it; the directory name it prints proves that.
    writeScript(r.dir / "game dir" / "play", "echo \"game: $* in $(basename \"$(pwd)\")\" >> ../log\n");
    // The batch file reports through TARVOFLG and changes every flag.
    writeScript(r.dir / "BUILD.BAT",
                "echo \"build: $*\" >> log\n"
                "tarvoflg $4 $5 BUILD=FALSE; tarvoflg $4 $5 BUILD=TRUE; tarvoflg $4 $5 BUILD=FALSE\n"
                "tarvoflg $4 $5 PLAYMAP=FALSE; tarvoflg $4 $5 PLAYMAP=TRUE\n"
                "tarvoflg $4 $5 RETURN=FALSE; tarvoflg $4 $5 RETURN=TRUE\n"
                "tarvoflg $4 $5 build=false\n"
                "tarvoflg $4 $5 BUILT \"nodes ok\"\n");
    // The batch file sees MAP, BUILD and 1 as $1 to $3, so the address numbers passed after them
    // arrive as $4 and $5. The name "play" does not end in T, so the game is run directly and not
    // through the command processor.
    r.editor({"$P $1 $2 set runProgram /bin/sh; $P $1 $2 set runParams \"/C BUILD.BAT MAP BUILD 1 $1 $2\";"
              "$P $1 $2 set gameProgram play; $P $1 $2 set gameDir \"game dir\";"
              "$P $1 $2 set playParams \"-warp 1\";"
              "./tarvoflg $1 $2 BUILD=TRUE; ./tarvoflg $1 $2 PLAYMAP=TRUE"});
    std::string out;
    EXPECT_EQ(r.run("", out), 0) << out;
    const std::string log = r.log();
    const auto build = log.find("build: MAP BUILD 1 ");
    const auto game = log.find("game: -warp 1 in game dir");
    const auto second = log.find("editor 2");
    ASSERT_NE(build, std::string::npos) << log;
    ASSERT_NE(game, std::string::npos) << log;
    ASSERT_NE(second, std::string::npos) << log;
    // Build before game before second editor, judged by their positions in the shared log.
    EXPECT_LT(build, game);
    EXPECT_LT(game, second);
    EXPECT_NE(log.find("editorArgs=\n"), std::string::npos) << "no parameters: an empty list";
    const std::string after = log.substr(second);
    // The launcher does not reset the flags between runs, so the second editor reads the values
    // the batch file set last.
    EXPECT_NE(after.find("return=1 playmap=1 build=0"), std::string::npos) << after;
    EXPECT_NE(after.find("runParams=BUILT nodes ok\n"), std::string::npos) << after;
    EXPECT_EQ(log.find("editor 3"), std::string::npos);
}

TEST(LauncherRun, ExitCombinationStopsTheLoopThoughReturnIsSet) {
    LaunchDir r("exitcombo");
    // 31 is 0x1F, all five bits of the exit combination. RETURN stays set, so the combination is
    // the only thing that can end this loop normally.
    r.editor({"$P kbflags 31"});
    std::string out;
    EXPECT_EQ(r.run("", out), 0) << out;
    EXPECT_NE(r.log().find("editor 1"), std::string::npos);
    EXPECT_EQ(r.log().find("editor 2"), std::string::npos) << r.log();
}

// A program that cannot be started ends the run with the run check's report
// and a non-zero exit code.
TEST(LauncherRun, ProgramsThatCannotRunEndTheLauncherWithTheRunCheck) {
    LaunchDir r("missing");
    std::string out;
    EXPECT_EQ(r.run("", out), 1);
    EXPECT_EQ(out, "ERROR:\nFile not found: TARVOSYS.EXE\n");

    // The two cases name the program differently: the game is reported with its directory and a
    // backslash in front, the command just as it was stored.
    struct Case {
        const char* dir;
        const char* editor;
        const char* report;
    } cases[] = {
        {"missing_game", "$P $1 $2 set gameProgram nosuchgame; $P $1 $2 set gameDir .; ./tarvoflg $1 $2 PLAYMAP=TRUE",
         "ERROR:\nFile not found: .\\nosuchgame\n"},
        {"missing_command", "$P $1 $2 set runProgram ./nosuchshell; ./tarvoflg $1 $2 BUILD=TRUE",
         "ERROR:\nFile not found: ./nosuchshell\n"},
    };
    for (const Case& c : cases) {
        LaunchDir d(c.dir);
        d.editor({c.editor});
        EXPECT_EQ(d.run("", out), 1) << c.editor;
        EXPECT_NE(out.find(c.report), std::string::npos) << out;
        // The launcher stops at the failed step and must not go back to the editor.
        EXPECT_EQ(d.log().find("editor 2"), std::string::npos);
    }
}

TEST(LauncherRun, BlockIsPrivateToTheUserAndRemovedAtTheEnd) {
    LaunchDir r("private");
    // The path has to be written down during the run, since the block is gone by the time the test
    // can look.
    r.editor({"$P $1 $2 path > blockpath; ./tarvoflg $1 $2 RETURN=FALSE"});
    // The stand-in checks the file while the launcher runs.
    std::string out;
    ASSERT_EQ(r.run("", out), 0) << out;
    std::string path = slurp(r.dir / "blockpath");
    ASSERT_FALSE(path.empty()) << r.log();
    // Drops the newline that ends the probe's output, which would otherwise be part of the file
    // name.
    path.pop_back();
    EXPECT_FALSE(fs::exists(path)) << "the launcher removes its block";
    const fs::path runDir = fs::path(path).parent_path();
    const auto perms = fs::status(runDir).permissions();
    // The directory is checked after the run. If it were missing, its permissions would be
    // unknown, with all bits set, and this check would fail as well.
    EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
}

TEST(LauncherRun, AnEditorThatFailsWithoutHandingOverIsNotRestarted) {
    LaunchDir r("crash");
    // Exits without touching the flags, so RETURN is still set; together with a non-zero code that
    // is what the launcher treats as a failed editor. It reports code 3 but itself ends with 1.
    r.editor({"exit 3"});
    std::string out;
    EXPECT_EQ(r.run("", out), 1);
    EXPECT_EQ(out, "ERROR:\nTARVOSYS.EXE ended with exit code 3.\n");
    EXPECT_EQ(r.log().find("editor 2"), std::string::npos) << r.log();
    // A fatal exit (exit code 1, flags cleared) ends the run without a word
    // of TARVO's own, and TARVO ends with the editor's exit code.
    LaunchDir f("fatal");
    // With RETURN cleared the same kind of exit skips the report, leaves the loop and passes the
    // editor's own code on.
    f.editor({"./tarvoflg \"$1\" \"$2\" RETURN=FALSE; exit 1"});
    EXPECT_EQ(f.run("", out), 1);
    EXPECT_EQ(out, "");
}

// The README's run command, without its build: it prepares a working
// directory for Freedoom's DOOM II, and TARVO started there runs the editor,
// which reports the configuration and ends the run.
TEST(RunScript, PreparesAWorkingDirectoryWhereTheEditorStarts) {
    // Skipped, not failed, where the game data is not installed.
    if (!fs::exists("/usr/share/games/doom/freedoom2.wad")) GTEST_SKIP() << "Freedoom is not installed";
    const fs::path work = fs::path(TARVO_TEST_TMP) / "launcher" / "run_script_work";
    fs::remove_all(work);
    // Only the parent is created; making the working directory itself is left to the script.
    fs::create_directories(work.parent_path());
    const fs::path build = fs::path(TARVO_BIN_DIR).parent_path();
    const std::string cmd = "cd '" + work.parent_path().string() + "' && BUILD_DIR='" + build.string() +
                            "' WORK_DIR='" + work.string() + "' TARVO_RUN_NO_BUILD=1 TARVO_VIDEO=headless " +
                            "bash '" TARVO_SOURCE_DIR "/scripts/run.sh' > run_script.out 2>&1 < /dev/null";
    for (int pass = 0; pass < 2; ++pass) {  // a second run finds everything in place
        const int status = std::system(cmd.c_str());
        const std::string out = slurp(work.parent_path() / "run_script.out");
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
        EXPECT_NE(out.find("Tarvo v1.40\nDOOM2 configuration.\n0 PWADs added, +1 autoload.\n"), std::string::npos) << out;
        EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
        // The batch files are the user's: a second run keeps the edited one.
        ASSERT_TRUE(fs::exists(work / "data" / "BUILD.BAT"));
        ASSERT_TRUE(fs::exists(work / "data" / "INFO.BAT"));
        // The first pass adds a line to the batch file, and the second must find it still there.
        if (pass == 0) std::ofstream(work / "data" / "BUILD.BAT", std::ios::app) << "# mine\n";
        else EXPECT_NE(slurp(work / "data" / "BUILD.BAT").find("# mine\n"), std::string::npos);
    }
    EXPECT_TRUE(fs::exists(work / "game" / "DOOM2.WAD"));
    EXPECT_TRUE(fs::exists(work / "game" / "DOOM.WAD"));
    EXPECT_TRUE(fs::exists(work / "TARVO.PAL"));
    ConfigRecord c;
    // Zero means the configuration was read; the checks below would be meaningless without it, so
    // the test stops here otherwise.
    ASSERT_EQ(readConfig((work / "TARVO.CFG").string(), c, true), 0);
    EXPECT_EQ(c.gameEngine, 2);
    EXPECT_FALSE(c.gameExecutable.empty());
    // Play map starts Chocolate Doom in the game directory, where it finds doom2.wad.
    EXPECT_EQ(c.gameParameters.str(), "");
    EXPECT_TRUE(fs::exists(work / "game" / "doom2.wad"));
    EXPECT_EQ(c.playMapEnabled, 1);
    // A start without parameters comes back to the newest PWAD.
    EXPECT_EQ(c.autoLoadLatestPwad, 1);
    // Directories too long for the record are kept relative to work/.
    const std::string game = c.gameDirectory.str();
    EXPECT_TRUE(game == (work / "game").string() || game == "game") << game;
}
