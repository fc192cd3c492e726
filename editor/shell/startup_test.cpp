/*
 * Exercises the start-up in two ways. Many tests run the built programs in a directory of their
 * own through Dir::run, with parameters and typed keys, and compare exit code and console text;
 * the rest call the report, restart, build-result and saving functions directly on an
 * EditorStartup. Tests that need game data skip without Freedoom. Under /OVERRIDE the editor runs
 * alone, so a hand-over shows up as printed text and exit code 0; the tests that start `tarvo`
 * follow it through to the next editor run. Direct tests share startupSteps() and pendingMessage()
 * and must reset them.
 */
#include "editor/shell/shell_testing.h"
#include "editor/shell/startup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "common/wad.h"
#include "editor/shell/fatal.h"
#include "launcher/shared_block.h"

namespace fs = std::filesystem;
using namespace tarvo;
using namespace tarvo::shell;

using namespace tarvo::shell::testing;

namespace {

// Written out, not taken from kVersionLine, so changing that constant makes these comparisons fail
// until this text follows.
const std::string kVersion = "Tarvo v1.40";

}  // namespace

TEST(Startup, WithoutTheLauncherTheEditorRefuses) {
    Dir d("nolauncher");
    std::string out;
    // "1 2" and "12 x" have the two parameters of a launcher start but open no block; the empty
    // list and "/Q" already fail on the count. All four end with the same message.
    for (const char* args : {"", "1 2", "12 x", "/Q"}) {
        EXPECT_EQ(d.run("tarvosys", args, "", out), 1) << args;
        EXPECT_EQ(out, kVersion + "\nERROR:\nThis program requires TARVO.EXE.\n\n") << args;
    }
}

TEST(Startup, HelpTextsEndWithExitCodeZero) {
    Dir d("help");
    std::string out;
    EXPECT_EQ(d.run("tarvosys", "/OVERRIDE /?", "", out), 0);
    EXPECT_EQ(out.substr(0, kVersion.size() + 1), kVersion + "\n");
    EXPECT_NE(out.find("  DOOM/DOOM2/HERETIC map editor\n\nTARVO [pwadfile"), std::string::npos) << out;
    EXPECT_NE(out.find(" ex: TARVO MISSION1.WAD MISSION2 /M:E1M2 /C:MYCONFIG\n"), std::string::npos);

    // The parameters come back in upper case in the message. The usage follows without its first
    // two lines, so "map editor" from the title must be absent.
    EXPECT_EQ(d.run("tarvosys", "/override x -", "", out), 0);
    EXPECT_NE(out.find("Missing parameter:  /OVERRIDE X - \n\nTARVO [pwadfile"), std::string::npos) << out;
    EXPECT_EQ(out.find("map editor"), std::string::npos) << "usage from its third line on";

    EXPECT_EQ(d.run("tarvosys", "/OVERRIDE /d?", "", out), 0);
    EXPECT_NE(out.find("TARVO [pwadfile [pwadfile [..]]] /D[param]\n"), std::string::npos) << out;
}

TEST(Startup, MissingConfigurationAsksAbortOrCreate) {
    Dir d("missingcfg");
    std::string out;
    // 'x' is not an accepted key and is passed over without an echo; 'a' is taken as 'A', echoed
    // and aborts.
    EXPECT_EQ(d.run("tarvosys", "/OVERRIDE", "xa", out), 1);
    EXPECT_EQ(out, kVersion + "\nERROR:missing config file TARVO.CFG.\nAbort, Create (using TARVOCFG)?A\n"
                              "ERROR:\n*** Abort\n\n");
    // No answer at all (end of input) aborts rather than waiting forever.
    EXPECT_EQ(d.run("tarvosys", "/OVERRIDE", "", out), 1);
    EXPECT_NE(out.find("*** Abort"), std::string::npos);
}

TEST(Startup, ShortConfigurationIsCorruptAndDefaultIsOfferedForANamedOne) {
    Dir d("corrupt");
    writeFile(d.path / "MINE.CFG", std::string(478, '\0'));
    std::string out;
    // Without TARVO.CFG 'd' is no valid answer, so the prompt reads on to 'A'. The option's "mine"
    // has become MINE.CFG.
    EXPECT_EQ(d.run("tarvosys", "/OVERRIDE /C:mine", "dA", out), 1);
    EXPECT_NE(out.find("ERROR:corrupt config file MINE.CFG.\nAbort, Create (using TARVOCFG)?A"),
              std::string::npos) << "no Default without TARVO.CFG: " << out;

    if (!d.withDataSet()) GTEST_SKIP() << "Freedoom is not installed";
    d.config("TARVO.CFG", "gameEngine=2 startupText=1 " + kDataSetFields);
    EXPECT_EQ(d.run("tarvosys", "/OVERRIDE /C:mine", "d", out), 0) << out;
    // The line break after the echoed D belongs to the prompt. The empty line comes from
    // afterConfiguration, which ends the version line without testing whether one is open.
    EXPECT_NE(out.find("Abort, Create (using TARVOCFG), Default?D\n\nDOOM2 configuration.\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("Using \"TARVO.CFG\".\n"), std::string::npos) << out;
}

TEST(Startup, ReportForAGoodConfiguration) {
    Dir d("report");
    if (!d.withDataSet()) GTEST_SKIP() << "Freedoom is not installed";
    d.config("TARVO.CFG", "gameEngine=2 autoLoadLatestPwad=1 " + kDataSetFields);
    std::string out;
    // /M: also turns auto-load off; with auto-load wanted by the configuration the report says
    // "skipped" rather than "disabled". No XMS line is expected with /X.
    EXPECT_EQ(d.run("tarvosys", "/OVERRIDE /M:E4M6 /X", "", out), 0);
    EXPECT_EQ(out, kVersion + "\nDOOM2 configuration.\nDirect/override.\nAuto-load skipped.\n"
                              "Error in map specification: \"E4M6\".\n0 PWADs added.\n"
                              "DOOM2 version 1.9 detected.\n 0/0  game/DOOM2.WAD\n"
                              "Loading MAP01 from game/DOOM2.WAD.....\n")
        << "the rejected map gives map 1";
    EXPECT_EQ(d.run("tarvosys", "/OVERRIDE /Q", "", out), 0);
    EXPECT_EQ(out, kVersion + ".\n") << "quiet: the version line and one full stop";
    // Quiet from the configuration: the line was ended before it was read.
    d.config("TARVO.CFG", "startupText=0");
    EXPECT_EQ(d.run("tarvosys", "/OVERRIDE", "", out), 0);
    EXPECT_EQ(out, kVersion + "\n.\n");
}

TEST(Startup, MissingPaletteHandsOverToTheConfigurationUtility) {
    Dir d("palette");
    d.config("TARVO.CFG", "gameEngine=2");
    fs::remove(d.path / "TARVO.PAL");
    std::string out;
    EXPECT_EQ(d.run("tarvosys", "/OVERRIDE", "", out), 0);
    EXPECT_NE(out.find("Missing palette file.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("TARVOCFG.EXE"), std::string::npos) << out;
}

TEST(StartupReport, LinesFollowTheState) {
    EditorStartup s;
    loadDefaults(s.config);
    s.gameName = "DOOM";
    s.args.mapGiven = true;
    s.args.mapNumber = 12;
    auto lines = startupReport(s, 0);
    // 12 lies in the second group of nine, 12 - 9 = 3, hence E2M3.
    EXPECT_EQ(lines, (std::vector<std::string>{"DOOM configuration.", "Edit map 12/E2M3.", "0 PWADs added."}));
    s.args.mapNumber = 30;
    s.args.files = {"A", "B"};
    s.args.debug = true;
    EXPECT_EQ(startupReport(s, 2)[1], "Debugging mode.");
    EXPECT_EQ(startupReport(s, 2)[2], "Edit map 30.");
    EXPECT_EQ(startupReport(s, 2).back(), "2 PWADs specified.");
    EXPECT_EQ(startupReport(s, 3).back(), "3 PWADs; 1 added, 2 specified.");
    s.args.largeStore = true;
    EXPECT_EQ(startupReport(s, 2)[3], "Big map store.");
    s.args.mapInvalid = true;
    s.args.mapError = "E9";
    s.args.restart = true;
    EXPECT_EQ(startupReport(s, 2)[2], "Edit map 1/E1M1.") << "a restart does not repeat the error";
}

TEST(StartupHandOver, RestartArgumentsAndCommand) {
    EditorStartup s;
    s.mapNumber = 7;
    const std::string sep(1, kArgSeparator);
    // Mixes the kinds the function treats differently: a dash option, a file name, old /P and /L
    // options, a bare slash and an option that is kept.
    const std::string current = sep + "-c:mine" + sep + "x.wad" + sep + "/P3" + sep + "/L" + sep + "/" + sep + "/M:2";
    // startupIncomplete is still true, so neither map 7 nor /L is written and the separator after
    // "/Q" meets the next item's own. X.WAD comes from the last argument, not from "x.wad" in the
    // list.
    EXPECT_EQ(restartArguments(s, current, "", {"X.WAD"}), "/Q" + sep + sep + "/C:MINE" + sep + "/M:2" + sep + "X.WAD");
    s.startupIncomplete = false;
    EXPECT_EQ(restartArguments(s, current, "", {}), "/Q" + sep + "/P7" + sep + "/L" + sep + "/C:MINE" + sep + "/M:2");
    EXPECT_EQ(restartArguments(s, current, "!NOWAD", {}), "/Q" + sep + sep + "/C:MINE" + sep + "/M:2");
    EXPECT_EQ(restartArguments(s, sep + "-b" + sep + "Y.WAD", "", {}), "/Q" + sep + "/P7" + sep + "/L" + sep + "/B")
        << "the big store is kept across restarts";
    // The semicolon and the dollar sign mean something to the shell, so those words are quoted;
    // the plain program name is not.
    EXPECT_EQ(commandParameters("TARVOCFG.EXE", "MY;CFG.CFG $SHELL"), "/C TARVOCFG.EXE 'MY;CFG.CFG' '$SHELL'");
}

TEST(StartupBuildResult, BuiltAndFailures) {
    EditorStartup s;
    // Notices are shared by the whole process; one left by an earlier test would upset the
    // comparisons below.
    pendingMessage().clear();
    takeBuildResult(s, "BUILT E1M1");
    EXPECT_TRUE(s.mapBuilt);
    takeBuildResult(s, "ERROR:buildfailed");
    EXPECT_FALSE(s.mapBuilt);
    EXPECT_EQ(pendingMessage(), "Build\\Build Failed.");
    s.mapBuilt = true;
    pendingMessage().clear();
    // An error the function does not know changes nothing: the flag set above stays and no notice
    // is queued.
    takeBuildResult(s, "ERROR:OTHER");
    EXPECT_TRUE(s.mapBuilt);
    EXPECT_EQ(pendingMessage(), "");
    // The stub repeats the number it gets, which shows that text 126 is asked for. It is taken out
    // again at the end, as the hooks outlive the test.
    startupSteps().messageText = [](int n) { return "Text " + std::to_string(n); };
    takeBuildResult(s, "ERROR:NONPX");
    EXPECT_FALSE(s.mapBuilt);
    EXPECT_EQ(pendingMessage(), "Text 126");
    startupSteps().messageText = nullptr;
}

// The whole run as a user has it: TARVO starts the editor, which finds no
// configuration; C hands over to TARVOCFG, which makes one; the editor starts
// again quietly and the run ends.
TEST(StartupWithLauncher, CreateHandsOverAndTheNextEditorStartsQuietly) {
    Dir d("launcher_create");
    if (!d.withDataSet()) GTEST_SKIP() << "Freedoom is not installed";
    for (const char* p : {"tarvo", "tarvosys", "tarvoflg", "cfgset"}) linkProgram(p, d.path);
    // A script takes TARVOCFG's place. It logs its parameters and the waiting keys, then writes
    // the configuration named by its first parameter, so the restarted editor finds one.
    writeScript(d.path / "tarvocfg",
                "echo \"tarvocfg: $*\" >> log\n"
                "\"" TARVO_BLOCKPROBE "\" keys >> log\n"
                "./cfgset \"$1\" gameEngine=2 " + kDataSetFields + "\n");
    std::string out;
    EXPECT_EQ(d.run("./tarvo", "/C:tarvo", "C", out), 0) << out;
    EXPECT_NE(out.find("ERROR:missing config file TARVO.CFG.\nAbort, Create (using TARVOCFG)?C\n"), std::string::npos)
        << out;
    const std::string log = slurp(d.path / "log");
    EXPECT_NE(log.find("tarvocfg: TARVO.CFG $SHELL\n"), std::string::npos) << log;
    // Head and tail are 2 apart, one word, and 43h is 'C': typeAhead's key survived the end of the
    // editor.
    EXPECT_NE(log.find("head=001E tail=0020 keys=0043"), std::string::npos) << "C typed ahead: " << log;
    EXPECT_NE(out.find(kVersion + ".\n"), std::string::npos) << "the restarted editor is quiet: " << out;
    // Searches for the version again from just behind the quiet start; finding none shows that the
    // run ended there.
    EXPECT_EQ(out.find(kVersion, out.find(kVersion + ".\n") + 1), std::string::npos) << "two editor runs: " << out;
}

// A build batch file reports through TARVOFLG; the editor started next sees it.
TEST(StartupWithLauncher, BuildFailureReportedByTheBatchFileReachesTheNextEditor) {
    Dir d("launcher_build");
    // tarvosys is not linked here, because its name goes to the script below; the real one lies in
    // real/.
    for (const char* p : {"tarvo", "tarvoflg", "cfgset"}) linkProgram(p, d.path);
    // The first editor run is a stand-in that asks for BUILD.BAT; then the real editor.
    fs::create_directories(d.path / "real");
    linkProgram("tarvosys", d.path / "real");
    // The file `ran` tells the first start from the later ones. At first the script stores a
    // program and its parameters in the block named by $1 and $2 and sets the build flag;
    // afterwards it becomes the real editor with the parameters unchanged.
    writeScript(d.path / "tarvosys",
                "if [ ! -f ran ]; then touch ran\n"
                "  P=\"" TARVO_BLOCKPROBE "\"\n"
                "  $P $1 $2 set runProgram /bin/sh; $P $1 $2 set runParams \"/C BUILD.BAT MAP BUILD 1 $1 $2\"\n"
                "  ./tarvoflg $1 $2 BUILD=TRUE\n"
                "else exec ./real/tarvosys \"$@\"; fi\n");
    // After "/C BUILD.BAT" come MAP, BUILD, 1 and the two block parameters, so the latter are $4
    // and $5 here.
    writeScript(d.path / "BUILD.BAT", "tarvoflg $4 $5 ERROR BUILDFAILED\n");
    if (!d.withDataSet()) GTEST_SKIP() << "Freedoom is not installed";
    d.config("TARVO.CFG", "gameEngine=2 " + kDataSetFields);
    // The next editor shows the failure as its first message box.
    writeFile(d.path / "script.txt", "wait 2\nshot box.png\n");
    std::string out;
    EXPECT_EQ(d.run("env TARVO_SCRIPT=script.txt ./tarvo", "", "", out), 0) << out;
    EXPECT_NE(out.find(kVersion + "\nDOOM2 configuration.\n0 PWADs added.\n"), std::string::npos) << out;
    platform::png::testing::Image shot;
    ASSERT_TRUE(platform::png::testing::readShot((d.path / "box.png").string(), shot));
    EXPECT_TRUE(tarvo::shell::testing::messageBoxShown(shot, "Build error")) << "no message box";
}

TEST(Startup, FatalExitPrintsTheDebugJournal) {
    Dir d("journal");
    std::string out;
    // There is no configuration, so the answer 'A' forces the fatal exit that prints the journal.
    EXPECT_EQ(d.run("tarvosys", "/OVERRIDE /DEBUG", "A", out), 1);
    const std::string sep = "\xE2\x94\x82";  // character 179 as the terminal shows it
    EXPECT_EQ(out.substr(0, kVersion.size() + 1), kVersion + " ") << out;
    EXPECT_NE(out.find(sep + "/OVERRIDE" + sep + "/DEBUG" + sep), std::string::npos) << out;
    // The journal prints from 15 down to 1, oldest first. The two arguments entered stand at 2 and
    // 1, while places such as 15 and 14 are still empty.
    EXPECT_NE(out.find("Debug journal 15: \n              14: \n"), std::string::npos) << out;
    EXPECT_NE(out.find("               2: /OVERRIDE\n               1: /DEBUG\nERROR:\n*** Abort\n\n"),
              std::string::npos) << out;
}

TEST(StartupHandOver, ScrollLockAsksBeforeShellingOut) {
    Dir d("scrolllock");
    linkProgram("tarvosys", d.path);
    writeScript(d.path / "tarvocfg", "echo ran >> log\n");
    const fs::path bios = d.path / "kb.bios";
    struct { const char* key; const char* shown; } cases[] = {{"r", "R"}, {"a", "A"}, {"s", "S"}};
    // All three answers give exit code 0: the 'c' in front answers the configuration prompt, the
    // second key the Scroll Lock question.
    for (const auto& c : cases) {
        // The keyboard record with Scroll Lock on, as the launcher's run keeps it.
        std::string record(256, '\0');
        // Byte 17h of the BIOS data holds the keyboard flags, and 10h is the Scroll Lock bit.
        // Equal head and tail at 1Ah and 1Ch mean an empty key buffer.
        record[0x17] = 0x10;
        record[0x1A] = record[0x1C] = 0x1E;
        writeFile(bios, record);
        std::string out;
        EXPECT_EQ(d.run("TARVO_BIOS_FILE='" + bios.string() + "' ./tarvosys", "/OVERRIDE", std::string("c") + c.key, out),
                  0) << out;
        EXPECT_NE(out.find("Abort, Create (using TARVOCFG)?C\n"), std::string::npos) << out;
        EXPECT_NE(out.find("Tarvo   :/Q" "\xE2\x94\x82\xE2\x94\x82" "/OVERRIDE\n"), std::string::npos) << out;
        EXPECT_NE(out.find("param   :/C TARVOCFG.EXE TARVO.CFG '$SHELL'\n"), std::string::npos) << out;
        EXPECT_NE(out.find("\n[SCROLL LOCK] on\nShell to TARVOCFG.EXE?\nAbort, Shell, Return? " + std::string(c.shown) +
                           "\n"),
                  std::string::npos) << out;
    }
    // Even the answer Shell just leaves a request behind; without the launcher nobody carries it
    // out, so the tarvocfg script never writes its log.
    EXPECT_FALSE(fs::exists(d.path / "log")) << "the editor itself runs nothing";
}

TEST(StartupConfiguration, SavedOnlyAfterItWasReadAndKeepsTheView) {
    Dir d("save");
    EditorStartup s;
    loadDefaults(s.config);
    s.configName = (d.path / "TARVO.CFG").string();
    s.zoom = 20;
    s.viewX = -100;
    // The largest value a signed 16-bit field can take, so it checks that the record's cast keeps
    // it; -100 does the same for the sign.
    s.viewY = 32767;
    s.editMode = 3;
    s.gridIndex = 5;
    // configLoaded is still false, which must stop the write before the file is even created.
    EXPECT_FALSE(saveConfiguration(s));
    EXPECT_FALSE(fs::exists(s.configName)) << "never written before a configuration was read";
    s.configLoaded = true;
    ASSERT_TRUE(saveConfiguration(s));
    ConfigRecord back;
    ASSERT_EQ(readConfig(s.configName, back, true), 0);
    EXPECT_EQ(back.lastZoom, 20);
    EXPECT_EQ(back.lastViewX, -100);
    EXPECT_EQ(back.lastViewY, 32767);
    EXPECT_EQ(back.lastEditMode, 3);
    EXPECT_EQ(back.gridSizeIndex, 5);
    pendingMessage().clear();
    // A directory that does not exist makes the write fail; the failure is answered with false and
    // a queued notice, not with an exit.
    s.configName = (d.path / "no such dir" / "TARVO.CFG").string();
    EXPECT_FALSE(saveConfiguration(s));
    EXPECT_EQ(pendingMessage(), "File\\Error writing to config file.");
}

TEST(Startup, TooFewFileHandlesEndTheEditor) {
    Dir d("handles");
    if (!d.withDataSet()) GTEST_SKIP() << "Freedoom is not installed";
    d.config("TARVO.CFG", "gameEngine=2 " + kDataSetFields);
    const std::string editor = (fs::path(TARVO_BIN_DIR) / "tarvosys").string();
    auto limited = [&](int files) {
        // The shell lowers its own limit and then becomes the editor, which inherits it. The
        // editor's path is $0, and the parameters that run() appends become "$@".
        return "sh -c 'ulimit -n " + std::to_string(files) + " && exec \"$0\" \"$@\"' '" + editor + "'";
    };
    std::string out;
    // Ten descriptors in all, some in use already, leave fewer than the ten the check wants, so
    // even "/?" ends with code 1.
    EXPECT_EQ(d.run(limited(10), "/OVERRIDE /?", "", out), 1);
    EXPECT_EQ(out, kVersion + "\nERROR:\nFILES=20 (or more) must be in CONFIG.SYS.\n\n") << "checked before the help";
    EXPECT_EQ(d.run(limited(40), "/OVERRIDE /Q", "", out), 0) << out;
}

namespace {

void linkSuite(const fs::path& dir) {
    for (const char* p : {"tarvo", "tarvosys", "tarvocfg", "tarvoflg", "cfgset"}) linkProgram(p, dir);
}

// A PWAD holding Freedoom's MAP03 under the label `label`.
void writeMapPwad(const fs::path& path, const std::string& label) {
    wad::WadFile iwad;
    ASSERT_EQ(iwad.open(kFreedoom2.string()), wad::OpenError::None);
    const int at = iwad.find("MAP03");
    // A failed ASSERT leaves only this helper; the calling test goes on without the file.
    ASSERT_GE(at, 0);
    wad::WadWriter w;
    w.addLabel(label);
    // A map's label is followed by its ten data lumps, THINGS to BLOCKMAP. They are copied in
    // order, because readers find them by their place after the label.
    for (int i = at + 1; i <= at + 10 && i < iwad.entryCount(); ++i) {
        std::vector<std::byte> data;
        ASSERT_TRUE(iwad.readLump(i, data));
        w.add(wad::nameText(iwad.entry(i).name), data);
    }
    ASSERT_EQ(w.write(path.string()), 0);
}

}  // namespace

// From an empty data directory the editor hands over to TARVOCFG REBUILD
// through the launcher; the restarted editor and the next run find the data
// current and load MAP01.
TEST(StartupWithLauncher, EmptyDataDirectoryIsRebuiltThenTheFirstMapLoads) {
    if (!fs::exists(kFreedoom2)) GTEST_SKIP() << "Freedoom is not installed";
    Dir d("rebuild");
    linkSuite(d.path);
    fs::create_directories(d.path / "game");
    fs::create_symlink(kFreedoom2, d.path / "game" / "DOOM2.WAD");
    copyDataSources(d.path / "data");
    ASSERT_FALSE(fs::exists(d.path / "data" / "TEXTINDX.DAT"));
    d.config("TARVO.CFG", "gameEngine=2 " + kDataSetFields);
    std::string out;
    EXPECT_EQ(d.run("./tarvo", "", "", out), 0) << out;
    const std::string report = kVersion + "\nDOOM2 configuration.\n0 PWADs added.\n65536K XMS v3.0.\n";
    // rfind from position 0 can match at the very start only, so this asks whether the output
    // begins with the text.
    EXPECT_EQ(out.rfind(report + "Missing data file: FLORLST2.DAT Missing data file: ACTSLIST.DAT "
                                 "Missing data file: HELPINDX.DAT Missing data file: TEXTINDX.DAT \n",
                        0),
              0u)
        << out;
    for (const char* made : {"TEXTINDX.DAT", "HELPINDX.DAT", "ACTSLIST.DAT", "WALLLST2.DAT", "PATCIDX2.DAT"})
        EXPECT_NE(out.find(std::string("Writing data/") + made + "...Done."), std::string::npos) << made;
    for (const char* made : {"TEXTINDX.DAT", "HELPINDX.DAT", "ACTSLIST.DAT", "WALLLST2.DAT", "PATCIDX2.DAT",
                             "FLORLST2.DAT"})
        EXPECT_TRUE(fs::exists(d.path / "data" / made)) << made;
    // The editor restarted after the hand-over is quiet and gets through.
    EXPECT_EQ(out.size() - out.rfind(kVersion), kVersion.size() + 2) << out;
    // The last version line and its full stop are the final characters: the restarted quiet editor
    // printed nothing more, neither a report nor a warning.
    EXPECT_EQ(out.substr(out.size() - kVersion.size() - 2), kVersion + ".\n") << out;

    EXPECT_EQ(d.run("./tarvo", "", "", out), 0) << out;
    EXPECT_EQ(out, report + "DOOM2 version 1.9 detected.\n 0/0  game/DOOM2.WAD\n"
                            "Loading MAP01 from game/DOOM2.WAD.....\n");
    // Every catalogue and data file opens: the debug listing names them all.
    EXPECT_EQ(d.run("./tarvo", "/DEBUG", "", out), 0) << out;
    for (const char* f : {"FLORLST2.DAT", "WALLLST2.DAT", "PATCIDX2.DAT", "ACTSLIST.DAT", "SESTYLE2.DAT",
                          "TEXTINDX.DAT", "TEXTLIST.TXT", "HELPINDX.DAT", "HELP.TXT"})
        EXPECT_NE(out.find(std::string("    data\\") + f + "\n"), std::string::npos) << f << "\n" << out;
    EXPECT_NE(out.find("...ok\n"), std::string::npos) << out;
}

TEST(StartupFirstMap, MissingIwadEndsTheEditor) {
    Dir d("noiwad");
    if (!d.withDataSet()) GTEST_SKIP() << "Freedoom is not installed";
    fs::create_directories(d.path / "empty");
    d.config("TARVO.CFG", "gameEngine=2 gameDirectory=empty dataDirectory=data pwadDirectory=.");
    std::string out;
    // gameDirectory points at an empty directory, so the path built for DOOM2.WAD names no file.
    // The run must end before it reports loading.
    EXPECT_EQ(d.run("tarvosys", "/OVERRIDE", "", out), 1) << out;
    EXPECT_NE(out.find("ERROR:\nFile does not exist: "), std::string::npos) << out;
    EXPECT_NE(out.find("DOOM2.WAD\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Loading"), std::string::npos) << out;
}

// The first map comes from the last PWAD with maps, its lowest map; "/M:"
// chooses another, from the newest WAD that has it.
TEST(StartupFirstMap, PwadMapAndMapOption) {
    Dir d("pwadmap");
    if (!d.withDataSet()) GTEST_SKIP() << "Freedoom is not installed";
    writeMapPwad(d.path / "MINE.WAD", "MAP05");
    d.config("TARVO.CFG", "gameEngine=2 " + kDataSetFields);
    struct Case {
        const char* args;
        const char* lines;
    };
    // Matched by index with `loads`. MINE.WAD holds MAP05 alone: MAP07 therefore comes from the
    // IWAD, while MAP05 is in both and the PWAD wins. 28 is above 27 and gets no episode form.
    const Case cases[] = {
        {"MINE", "1 PWADs specified.\n"},
        {"MINE /M:MAP07", "Auto-load disabled.\nEdit map 7/E1M7.\n1 PWADs specified.\n"},
        {"MINE /M:5", "Auto-load disabled.\nEdit map 5/E1M5.\n1 PWADs specified.\n"},
        {"/M:28", "Auto-load disabled.\nEdit map 28.\n0 PWADs added.\n"},
    };
    const char* loads[] = {"Loading MAP05 from MINE.WAD", "Loading MAP07 from game/DOOM2.WAD",
                           "Loading MAP05 from MINE.WAD", "Loading MAP28 from game/DOOM2.WAD"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::string out;
        EXPECT_EQ(d.run("tarvosys", std::string("/OVERRIDE ") + cases[i].args, "", out), 0) << out;
        EXPECT_NE(out.find(std::string("Direct/override.\n") + cases[i].lines), std::string::npos) << out;
        EXPECT_NE(out.find(loads[i]), std::string::npos) << cases[i].args << "\n" << out;
        EXPECT_EQ(out.find("Warning string:"), std::string::npos) << out;
    }
}

// Data that no longer fits the IWAD or the PWADs hands over to TARVOCFG:
// a patch index built from another IWAD, a PWAD's missing texture list.
TEST(StartupFirstMap, StaleIndexesHandOverToTheConfigurationUtility) {
    if (!fs::exists(kFreedoom2) || sharedDataSet().empty()) GTEST_SKIP() << "Freedoom is not installed";
    Dir d("stale");
    // The game directory is linked, but the data is copied, because a file in it is altered
    // further down and the shared set must stay as it is.
    fs::create_directory_symlink(sharedDataSet() / "game", d.path / "game");
    fs::copy(sharedDataSet() / "data", d.path / "data");
    d.config("TARVO.CFG", "gameEngine=2 " + kDataSetFields);
    std::string out;

    // A PWAD with its own TEXTURE1 and no TIX file beside it.
    {
        wad::WadFile iwad;
        ASSERT_EQ(iwad.open(kFreedoom2.string()), wad::OpenError::None);
        wad::WadWriter w;
        for (const char* lump : {"TEXTURE1", "PNAMES"}) {
            std::vector<std::byte> data;
            ASSERT_TRUE(iwad.readLump(iwad.find(lump), data));
            // The lumps are the IWAD's own; their presence in a PWAD is enough to make the editor
            // want a TIX file.
            w.add(lump, data);
        }
        ASSERT_EQ(w.write((d.path / "TEX.WAD").string()), 0);
    }
    EXPECT_EQ(d.run("tarvosys", "/OVERRIDE TEX", "", out), 0) << out;
    EXPECT_NE(out.find(" 1/1  TEX.WAD\nTarvo   :"), std::string::npos) << out;
    EXPECT_NE(out.find("param   :/C TARVOCFG.EXE MAKETEXTURE TARVO.CFG TEX.TIX\nCreating texture data file :TEX.TIX\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("Loading"), std::string::npos) << out;

    // Once TARVOCFG has made both files the PWAD's lists are used; the IWAD's
    // own patch index is still the one checked against the IWAD.
    const std::string cfgTool = (fs::path(TARVO_BIN_DIR) / "tarvocfg").string();
    EXPECT_EQ(d.run(cfgTool, "MAKETEXTURE TARVO.CFG TEX.TIX", "", out), 0) << out;
    EXPECT_EQ(d.run(cfgTool, "MAKEPATCH TARVO.CFG TEX.PIX", "", out), 0) << out;
    EXPECT_EQ(d.run("tarvosys", "/OVERRIDE TEX /DEBUG", "", out), 0) << out;
    EXPECT_NE(out.find("    texture 1 TEX.TIX\n    patches 1 TEX.PIX\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Loading MAP01 from (0)=game/DOOM2.WAD"), std::string::npos) << out;

    // The patch index's trailer names another IWAD size.
    const fs::path index = d.path / "data" / "PATCIDX2.DAT";
    std::string bytes = slurp(index);
    ASSERT_GE(bytes.size(), 8u);
    // Flipping one bit changes the byte whatever its value was, so the trailer no longer agrees
    // with the IWAD.
    bytes[bytes.size() - 1] ^= 0x40;
    writeFile(index, bytes);
    EXPECT_EQ(d.run("tarvosys", "/OVERRIDE", "", out), 0) << out;
    EXPECT_NE(out.find("param   :/C TARVOCFG.EXE MAKEPATCH TARVO.CFG IWAD\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Loading"), std::string::npos) << out;
}

// Auto-load adds the newest PWAD of the PWAD directory, whose map then loads;
// "/L" and file arguments keep it out.
TEST(StartupFirstMap, AutoLoadTakesTheNewestPwad) {
    Dir d("autoload");
    if (!d.withDataSet()) GTEST_SKIP() << "Freedoom is not installed";
    fs::create_directories(d.path / "pw");
    writeMapPwad(d.path / "pw" / "NEW.WAD", "MAP05");
    writeMapPwad(d.path / "pw" / "OLD.WAD", "MAP06");
    writeMapPwad(d.path / "ARG.WAD", "MAP08");
    const auto now = fs::file_time_type::clock::now();
    // OLD.WAD was written after NEW.WAD, so the times are set explicitly; without that OLD.WAD
    // would be the newer file.
    fs::last_write_time(d.path / "pw" / "OLD.WAD", now - std::chrono::hours(48));
    fs::last_write_time(d.path / "pw" / "NEW.WAD", now - std::chrono::hours(24));
    d.config("TARVO.CFG", "gameEngine=2 gameDirectory=game dataDirectory=data pwadDirectory=pw autoLoadLatestPwad=1");
    std::string out;
    EXPECT_EQ(d.run("tarvosys", "/OVERRIDE", "", out), 0) << out;
    EXPECT_NE(out.find("0 PWADs added, +1 autoload.\n"), std::string::npos) << out;
    EXPECT_NE(out.find(" 1/1  PW/NEW.WAD\nLoading MAP05 from PW/NEW.WAD"), std::string::npos) << out;
    EXPECT_EQ(d.run("tarvosys", "/OVERRIDE /L", "", out), 0) << out;
    EXPECT_NE(out.find("Loading MAP01 from game/DOOM2.WAD"), std::string::npos) << out;
    EXPECT_EQ(d.run("tarvosys", "/OVERRIDE ARG", "", out), 0) << out;
    EXPECT_NE(out.find("Loading MAP08 from ARG.WAD"), std::string::npos) << out;
    EXPECT_EQ(out.find("NEW.WAD"), std::string::npos) << out;
}

// The data-file check against the text sources: an outdated compiled file
// hands over to TARVOCFG REBUILD, a clock before 1995 skips the check, a
// missing source ends the editor.
TEST(StartupFirstMap, DataFileCheck) {
    if (!fs::exists(kFreedoom2) || sharedDataSet().empty()) GTEST_SKIP() << "Freedoom is not installed";
    Dir d("datacheck");
    fs::create_directory_symlink(sharedDataSet() / "game", d.path / "game");
    fs::copy(sharedDataSet() / "data", d.path / "data");
    d.config("TARVO.CFG", "gameEngine=2 " + kDataSetFields);
    const fs::path help = d.path / "data" / "HELP.TXT";
    // Only the relation of the two times counts: the source becomes one hour newer than its
    // compiled index.
    fs::last_write_time(help, fs::last_write_time(d.path / "data" / "HELPINDX.DAT") + std::chrono::hours(1));
    const std::string editor = (fs::path(TARVO_BIN_DIR) / "tarvosys").string();
    std::string out;

    EXPECT_EQ(d.run(editor, "/OVERRIDE", "", out), 0) << out;
    EXPECT_NE(out.find("65536K XMS v3.0.\nOutdated file: HELPINDX.DAT \nTarvo   :"), std::string::npos) << out;
    EXPECT_NE(out.find("param   :/C TARVOCFG.EXE REBUILD TARVO.CFG '$SHELL'\n"), std::string::npos) << out;

    // HELPINDX.DAT is still outdated here. That the map loads shows that the check was really left
    // out.
    EXPECT_EQ(d.run("env TARVO_DATE=1994-12-31 " + editor, "/OVERRIDE", "", out), 0) << out;
    EXPECT_NE(out.find("Incorrect internal clock; outdated files will not be checked.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Loading MAP01 from game/DOOM2.WAD"), std::string::npos) << out;

    fs::remove(help);
    // A missing source is a fatal exit with code 1, where the outdated file led to a hand-over and
    // code 0.
    EXPECT_EQ(d.run(editor, "/OVERRIDE", "", out), 1) << out;
    EXPECT_NE(out.find("ERROR:\nMissing data reference file:HELP.TXT\n"), std::string::npos) << out;
}

// A hand-over at start-up that would ask again for the command that has just
// run ends the run instead of restarting the editor forever: here TARVOCFG
// makes the missing palette, but a directory of the configuration stays
// wrong when nobody answers its form.
TEST(StartupWithLauncher, RepeatedHandOverEndsInsteadOfLooping) {
    Dir d("handover_loop");
    if (!d.withDataSet()) GTEST_SKIP() << "Freedoom is not installed";
    linkSuite(d.path);
    // pwadDirectory names a directory that does not exist, the problem that TARVOCFG leaves in
    // place; the palette removed next is the one it can mend.
    d.config("TARVO.CFG", "gameEngine=2 gameDirectory=game dataDirectory=data pwadDirectory=nowhere");
    fs::remove(d.path / "TARVO.PAL");
    std::string out;
    // The editor ends through its fatal exit, and TARVO with its exit code.
    EXPECT_EQ(d.run("./tarvo", "", "", out), 1) << out;
    EXPECT_NE(out.find("Missing palette file."), std::string::npos) << out;
    EXPECT_TRUE(fs::exists(d.path / "TARVO.PAL")) << out;
    EXPECT_NE(out.find("TARVOCFG.EXE ran, but the problem remains; it is not run again."), std::string::npos)
        << out;
    // The search starts at the refusal; a version line after it would mean that the launcher
    // started the editor again.
    EXPECT_EQ(out.find("Tarvo v1.40", out.find("problem remains")), std::string::npos) << "no further run: " << out;
}
