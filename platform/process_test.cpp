/*
 * Exercises the process functions with real child programs: parameter splitting, command lines,
 * batch files, DOS error codes and programs found beside the running one. A typical case writes
 * small scripts into a temporary directory, starts them through run(), and compares the exit code
 * or a file the child wrote. Such files are how a child's output gets back to the test. COMSPEC
 * belongs to the whole process, so the test that changes it puts it back at its end.
 */
#include "platform/process.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <sys/stat.h>

#include "platform/dosfs.h"
#include "platform/testprobe/testutil.h"

namespace platform::process {
namespace {

using testutil::readText;
using testutil::TempDir;
using testutil::writeText;

// Blanks alone give no arguments, while an empty pair of quotes gives one empty argument. Quotes
// may also open inside a word, so a"b c"d joins into ab cd.
TEST(Process, SplitsParametersWithoutAShell) {
    struct Case {
        const char* params;
        std::vector<std::string> args;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {"MAP01.WAD BUILD 1 4660 68", {"MAP01.WAD", "BUILD", "1", "4660", "68"}},
        {"  a   b ", {"a", "b"}},
        {"\"my map.wad\" x", {"my map.wad", "x"}},
        {"a\"b c\"d", {"ab cd"}},
        {"$(rm -rf x) ;|&", {"$(rm", "-rf", "x)", ";|&"}},
        {"\"\"", {""}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitParams(c.params), c.args) << c.params;
}

TEST(Process, ArgumentsReachTheProgramUnchanged) {
    TempDir d;
    std::string out = d / "out";
    // Through the command processor the same words come back as the shell reads them.
    std::string tricky[] = {"plain", "two words", "it's", "$HOME", "a\\b", "*", "", "-n", "\"q\""};
    // The shell reads this line, so the probe's path and the output path need quoting as much as
    // the words under test.
    std::string line = "/C " + shellQuote(testutil::probe()) + " args";
    for (auto& t : tricky) line += " " + shellQuote(t);
    line += " > " + shellQuote(out);
    ASSERT_EQ(run(comspec(), line).dosError, 0);
    std::string want;
    // The brackets make an empty argument visible: it must come back as [] and not vanish.
    for (auto& t : tricky) want += "[" + t + "]\n";
    EXPECT_EQ(readText(out), want);
    EXPECT_EQ(shellQuote("MAP01.WAD"), "MAP01.WAD");
    // A single quote cannot stand inside single quotes, so the quoting closes, adds an escaped
    // quote and opens again.
    EXPECT_EQ(shellQuote("it's"), "'it'\\''s'");
}

TEST(Process, ExitCodesAndDosErrors) {
    TempDir d;
    auto r = run(testutil::probe(), "exit 7");
    EXPECT_EQ(r.dosError, 0);
    EXPECT_EQ(r.exitCode, 7);
    EXPECT_EQ(run(d / "nothere", "").dosError, dosfs::kFileNotFound);
    EXPECT_EQ(run(d / "nodir/prog", "").dosError, dosfs::kPathNotFound);
    EXPECT_EQ(run("C:\\NODIR\\GAME.EXE", "").dosError, dosfs::kPathNotFound);
    EXPECT_EQ(run("no-such-program-anywhere", "").dosError, dosfs::kFileNotFound);
    EXPECT_EQ(run("", "").dosError, dosfs::kFileNotFound);
    writeText(d / "data.txt", "not a program");
    // The file exists but cannot be executed, which is a different error from not being found.
    EXPECT_EQ(run(d / "data.txt", "").dosError, dosfs::kAccessDenied);
    // A program named in DOS case is found.
    writeText(d / "game", "#!/bin/sh\nexit 4\n");
    ::chmod((d / "game").c_str(), 0755);
    r = run(d.path() + "\\GAME", "");
    EXPECT_EQ(r.dosError, 0);
    EXPECT_EQ(r.exitCode, 4);
}

TEST(Process, CommandProcessorSlashC) {
    TempDir d;
    const char* saved = std::getenv("COMSPEC");
    // The text is copied because later setenv and unsetenv calls may invalidate what getenv
    // returned; after that, saved serves just as a null test.
    std::string keep = saved ? saved : "";
    ::unsetenv("COMSPEC");
    EXPECT_EQ(comspec(), "/bin/sh");
    auto r = run(comspec(), "/C exit 5");
    EXPECT_EQ(r.dosError, 0);
    EXPECT_EQ(r.exitCode, 5);
    r = run(comspec(), "/c test a = a && exit 9");
    EXPECT_EQ(r.exitCode, 9);
    // A batch file named first runs as a shell script, with the line's words.
    writeText(d / "build.bat", "echo \"$1 $2 $#\" > \"$(dirname \"$0\")/out\"\nexit 3\n");
    r = run(comspec(), "/C " + d.path() + "\\BUILD.BAT MAP01 BUILD");
    EXPECT_EQ(r.dosError, 0);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(readText(d / "out"), "MAP01 BUILD 2\n");
    // Its words arrive as the line wrote them: no expansion, backslashes kept.
    writeText(d / "args.bat", "for a in \"$@\"; do echo \"[$a]\"; done > \"$(dirname \"$0\")/out\"\n");
    r = run(comspec(), "/C " + d.path() + "/ARGS.BAT TARVO.CFG $SHELL C:\\MAPS\\MY.WAD 'a b' \"`x`\" " + shellQuote("it's"));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(readText(d / "out"), "[TARVO.CFG]\n[$SHELL]\n[C:\\MAPS\\MY.WAD]\n[a b]\n[`x`]\n[it's]\n");
    // With shell syntax in the line the shell reads it.
    r = run(comspec(), "/C " + d.path() + "/ARGS.BAT one > " + shellQuote(d / "out2"));
    EXPECT_EQ(r.exitCode, 0);
    // A lone [one] shows that the shell consumed the redirection instead of passing it on as two
    // more words.
    EXPECT_EQ(readText(d / "out"), "[one]\n");
    ::setenv("COMSPEC", "/bin/sh", 1);
    EXPECT_EQ(run("COMMAND.COM", "/C exit 6").exitCode, 6);
    // The shell a command names runs it, whatever COMSPEC says now.
    ::setenv("COMSPEC", (d / "noshell/sh").c_str(), 1);
    EXPECT_EQ(run("/bin/sh", "/C exit 8").exitCode, 8);
    // comspec() hands back the path into the missing directory, so the run reports it instead of
    // falling back to /bin/sh.
    EXPECT_EQ(run(comspec(), "/C exit 8").dosError, dosfs::kPathNotFound);
    if (saved) ::setenv("COMSPEC", keep.c_str(), 1); else ::unsetenv("COMSPEC");
}

TEST(Process, BatchFilesAndSuitePrograms) {
    TempDir d;
    writeText(d / "Info.bat", "echo \"[$1]\" > \"$(dirname \"$0\")/out\"\n");
    auto r = run(d / "INFO.BAT", "\"a b\"");
    ASSERT_EQ(r.dosError, 0);
    EXPECT_EQ(readText(d / "out"), "[a b]\n");
    EXPECT_EQ(run(d / "MISSING.BAT", "").dosError, dosfs::kFileNotFound);
    EXPECT_EQ(findProgram(d / "INFO.BAT"), 0);
    EXPECT_EQ(findProgram(d / "nodir/B.BAT"), dosfs::kPathNotFound);
    EXPECT_EQ(findProgram("sh"), 0);
}

TEST(Process, SuiteProgramsRunFromBesideTheRunningProgram) {
    TempDir d;
    // A copy of the probe stands in for a program of the suite, with KORVEX beside it.
    ::mkdir((d / "bin").c_str(), 0755);
    // A hard link fails across file systems; the bytes are then copied and made executable by
    // hand.
    if (::link(testutil::probe().c_str(), (d / "bin/tarvo").c_str()) != 0) {
        testutil::writeText(d / "bin/tarvo", readText(testutil::probe()));
        ::chmod((d / "bin/tarvo").c_str(), 0755);
    }
    writeText(d / "bin/korvex", "#!/bin/sh\nexit $1\n");
    ::chmod((d / "bin/korvex").c_str(), 0755);
    writeText(d / "b.bat", "korvex 13\n");  // batch files find the suite by name
    std::string tarvo = shellQuote(d / "bin/tarvo");
    // The command goes through the copied probe, so the directory searched is d/bin and not the
    // test's own. The probe prints the DOS error and then the exit code.
    auto ask = [&](const std::string& program, const std::string& params) {
        std::string out = d / "out";
        run(comspec(), "/C " + tarvo + " run " + shellQuote(program) + " " + shellQuote(params) + " > " +
                           shellQuote(out));
        return readText(out);
    };
    EXPECT_EQ(ask("KORVEX.EXE", "12"), "0 12\n");
    // The DOS directory does not matter for a suite name; korvex exits with its parameter, hence 0
    // 3.
    EXPECT_EQ(ask("C:\\TARVO\\korvex.exe", "3"), "0 3\n");
    EXPECT_EQ(ask("TARVOCFG.EXE", ""), "2 0\n");
    EXPECT_EQ(ask(d / "B.BAT", ""), "0 13\n");
}

TEST(Process, SelfDirectoryHoldsTheRunningProgram) {
    EXPECT_TRUE(dosfs::exists(selfDirectory() + "/platform_probe"));
    EXPECT_GT(processId(), 0);
    ::setenv("TARVO_TEST_ENV_X", "v", 1);
    EXPECT_EQ(environment("TARVO_TEST_ENV_X"), "v");
    EXPECT_EQ(environment("TARVO_TEST_ENV_UNSET_Y"), "");
}

}  // namespace
}  // namespace platform::process
