/*
 * Checks how typed entries and found games end up in a Session's configuration record, using small
 * files made in a scratch directory. The table tests run a list of cases through one call, then
 * compare the returned Entry or engine, the record's fields and the status text. Relative paths
 * work because the scratch directory is the current one, which the storedPath test relies on too.
 * A refused entry must leave the old value behind, so several tests first put a marker such as
 * "old" or "before" in the record.
 */
#include "config/detect.h"

#include <cstring>

#include "config/config_testing.h"

namespace tarvocfg {
namespace {

using namespace tarvocfg::testing;

class DetectTest : public ScratchTest {
protected:
    Session s;
};

TEST_F(DetectTest, TheIwadInTheGameDirectoryDecides) {
    struct Case {
        std::vector<std::string> iwads;
        int engine;
        const char* status;
        const char* program;
    };
    // The engine is preset to DOOM, so the last case shows that detection clears it: DOOM2.WAD.BAK
    // is no IWAD, the engine becomes none and the program stays "old". With DOOM.WAD and DOOM2.WAD
    // both present, DOOM II wins. The rebuild mark is expected even when nothing is found.
    const Case cases[] = {
        {{"DOOM.WAD", "DOOM2.WAD"}, tarvo::kEngineDoom2, "Using DOOM II data set.", "DOOM2.EXE"},
        {{"doom.wad"}, tarvo::kEngineDoom, "Using DOOM I data set.", "DOOM.EXE"},
        {{"Heretic.Wad", "OTHER.WAD"}, tarvo::kEngineHeretic, "Using HERETIC data set.", "HERETIC.EXE"},
        {{"DOOM2.WAD.BAK"}, tarvo::kEngineNone, "", "old"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string dir = "g" + std::to_string(n++);
        stdfs::create_directories(dir);
        for (const auto& i : c.iwads) gameDir(dir, i);
        s = Session{};
        s.config.gameExecutable.assign("old");
        s.config.gameEngine = tarvo::kEngineDoom;
        s.config.gameDirectory.assign(dir);
        std::string status;
        s.status = [&status](std::string_view t) { status = t; };
        EXPECT_EQ(detectGame(s), c.engine) << dir;
        EXPECT_EQ(s.config.engine(), c.engine) << dir;
        EXPECT_EQ(status, c.status) << dir;
        EXPECT_EQ(s.config.gameExecutable.str(), c.program) << dir;
        EXPECT_TRUE(s.rebuild);
    }
}

// After a configuration is created the game is looked for on the PATH: a
// program there counts only where the game's IWAD lies beside it.
TEST_F(DetectTest, TheGameOnThePathNeedsItsIwadBesideIt) {
    auto program = [](const stdfs::path& p, bool executable) {
        write(p, "#!/bin/sh\n");
        // Read permission alone leaves the file without an execute bit, so "noexec" must be passed
        // over although an IWAD lies beside the program.
        stdfs::permissions(p, executable ? stdfs::perms::owner_all : stdfs::perms::owner_read);
    };
    program("bare/chocolate-doom", true);                   // no IWAD beside it
    program("noexec/chocolate-doom", false);                // not runnable
    gameDir("noexec", "DOOM2.WAD");
    program("games/chocolate-doom", true);
    gameDir("games", "doom2.wad");
    program("heretic/chocolate-heretic", true);
    gameDir("heretic", "HERETIC.WAD");
    struct Case {
        const char* path;
        int preference;
        const char* directory;  // "" when nothing changes
        const char* program;
        int engine;
    };
    // The preference outranks the order of the path: with 10, "heretic" is taken although "games"
    // comes earlier, and with 2, "games" wins over the earlier "heretic". The last case shows that
    // a preference does not fall back to another game. An empty entry and a directory that does
    // not exist are passed by.
    const Case cases[] = {
        {"bare:noexec:games:heretic", 1, "games", "chocolate-doom", tarvo::kEngineDoom2},
        {"bare:noexec:games:heretic", 10, "heretic", "chocolate-heretic", tarvo::kEngineHeretic},
        {"heretic:games", 2, "games", "chocolate-doom", tarvo::kEngineDoom2},
        {"bare:noexec::/nonexistent", 1, "", "old", tarvo::kEngineNone},
        {"bare:games", 10, "", "old", tarvo::kEngineNone},
    };
    for (const Case& c : cases) {
        s = Session{};
        s.searchPreference = c.preference;
        s.config.gameExecutable.assign("old");
        const tarvo::ConfigRecord before = s.config;
        const Entry e = findGameOnPath(s, c.path);
        EXPECT_EQ(s.config.gameDirectory.str(), c.directory) << c.path;
        EXPECT_EQ(s.config.gameExecutable.str(), c.program) << c.path;
        EXPECT_EQ(s.config.engine(), c.engine) << c.path;
        if (*c.directory == 0) {
            EXPECT_FALSE(e.accepted);
            EXPECT_EQ(e.message, "DOOM/DOOM-II/HERETIC not found in PATH.");
            // Compares the raw bytes of the whole record, so a change in a field not looked at
            // above, or behind the end of a stored string, is noticed as well.
            EXPECT_EQ(std::memcmp(&s.config, &before, sizeof before), 0) << "the record is untouched: " << c.path;
        }
    }
}

TEST_F(DetectTest, DirectoriesAreTidiedAndMustExist) {
    stdfs::create_directories("data/sub");
    struct Case {
        const char* typed;
        bool ok;
        const char* out;
    };
    // " DATA/SUB " loses its blanks and matches data/sub on the disk without regard to case, yet
    // the typed case is what comes back. The root keeps its only slash.
    const Case cases[] = {
        {"data//sub/", true, "data/sub"}, {"data\\sub", true, "data/sub"}, {" DATA/SUB ", true, "DATA/SUB"},
        {"/", true, "/"},                 {"data/none", false, ""},
    };
    for (const Case& c : cases) {
        std::string out;
        const Entry e = normaliseDirectory(c.typed, false, out);
        EXPECT_EQ(e.accepted, c.ok) << c.typed;
        if (c.ok) EXPECT_EQ(out, c.out) << c.typed;
        else EXPECT_EQ(e.message, "Invalid directory");
    }
}

TEST_F(DetectTest, AGameProgramIsAnyExecutableFile) {
    stdfs::create_directories("game");
    s.config.gameDirectory.assign("game");
    write("game/engine", "#!/bin/sh\n");
    stdfs::permissions("game/engine", stdfs::perms::owner_all);
    write("game/DOOM2.EXE", "MZ");
    write("game/RUN.BAT", "echo");
    write("game/notes", "x");
    write("disk/deep/SPECIAL.EXE", "MZ");
    // Keeps the "@" search inside the scratch tree; the file it finds is then stored relative to
    // the current directory.
    s.searchRoot = (root_ / "disk").string();
    struct Case {
        const char* typed;
        bool ok;
        const char* stored;
        const char* message;
    };
    // "engine" needs no extension because it may be executed, while "notes" exists but is neither
    // executable nor *.EXE or *.BAT. A missing extension is completed: "doom2" finds DOOM2.EXE and
    // is stored as "doom2.EXE". For accepted entries the message is only the beginning of the
    // status text.
    const Case cases[] = {
        {"engine", true, "engine", ""},
        {"doom2", true, "doom2.EXE", ""},
        {"RUN.BAT", true, "RUN.BAT", ""},
        {"notes", false, "", "Game name must be *.EXE or *.BAT"},
        {"absent", false, "", "Not found: absent.EXE"},
        {"@special", true, "disk/deep/SPECIAL.EXE", "Found: "},
        {"@nothing", false, "", "Not found: nothing"},
    };
    for (const Case& c : cases) {
        s.config.gameExecutable.assign("before");
        std::string status;
        s.status = [&status](std::string_view t) { status = t; };
        const Entry e = enterGameProgram(s, c.typed);
        EXPECT_EQ(e.accepted, c.ok) << c.typed;
        EXPECT_EQ(s.config.gameExecutable.str(), c.ok ? c.stored : "before") << c.typed;
        if (!c.ok) EXPECT_EQ(e.message, c.message) << c.typed;
        else if (*c.message) EXPECT_EQ(status.rfind(c.message, 0), 0u) << status;
    }
}

TEST_F(DetectTest, PathsInsideTheCurrentDirectoryAreKeptRelative) {
    EXPECT_EQ(storedPath((root_ / "a" / "b").string()), "a/b");
    EXPECT_EQ(storedPath(root_.string()), ".");
    EXPECT_EQ(storedPath("/usr/games"), "/usr/games");
    // A slash and 50 letters make 51 characters, too many for the record; the result is empty
    // rather than a shortened path.
    EXPECT_EQ(storedPath("/" + std::string(50, 'x')), "") << "does not fit the record";
    EXPECT_EQ(parentDirectory("a/b/C.WAD"), "a/b");
    EXPECT_EQ(parentDirectory("/C.WAD"), "/");
    EXPECT_EQ(joinPath("", "X"), "X");
    // A trailing backslash already counts as a separator, so no slash is added.
    EXPECT_EQ(joinPath("a\\", "X"), "a\\X");
}

TEST_F(DetectTest, FileMustBeTheLastGameParameter) {
    EXPECT_TRUE(enterGameParameters(s, "-warp 1 -file a.wad b.wad").accepted);
    EXPECT_EQ(s.config.gameParameters.str(), "-warp 1 -file a.wad b.wad");
    // The option is recognised in any case. File names may follow it, as in the first call, but
    // another option may not, and the parameters accepted earlier stay.
    const Entry e = enterGameParameters(s, "-FILE a.wad -nomonsters");
    EXPECT_FALSE(e.accepted);
    EXPECT_EQ(e.message, "-FILE <filename[s]> must be the last parameter");
    EXPECT_EQ(s.config.gameParameters.str(), "-warp 1 -file a.wad b.wad");
}

}  // namespace
}  // namespace tarvocfg
