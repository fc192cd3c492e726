// TARVOCFG as a program: its questions on a missing or damaged
// configuration, the form in a real pseudo-terminal, and an installation in
// an empty directory that the editor then works in.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "common/wad.h"
#include "config/config_testing.h"

namespace tarvocfg {
namespace {

using namespace tarvocfg::testing;

const std::string kBin = TARVO_BIN_DIR;

class TarvocfgTest : public ScratchTest {
protected:
    // Runs a program of the build here with the keys piped in.
    int run(const std::string& program, const std::string& args, const std::string& keys, std::string& out,
            const std::string& env = "") {
        write("keys.txt", keys);
        const std::string cmd = "cd '" + root_.string() + "' && env -u COMSPEC TARVO_VIDEO=headless " + env + " '" +
                                kBin + "/" + program + "' " + args + " > out.txt 2>&1 < keys.txt";
        const int status = std::system(cmd.c_str());
        out = read(root_ / "out.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static std::string bytesOf(const tarvo::ConfigRecord& c) {
        return std::string(reinterpret_cast<const char*>(&c), sizeof c);
    }
};

TEST_F(TarvocfgTest, AbortOrCreateForANamedFile) {
    std::string out;
    EXPECT_EQ(run("tarvocfg", "mine", "xa", out), 0);
    EXPECT_EQ(out, "Tarvo v1.40\nError opening file: MINE.CFG\nAbort, Create? A\n");
    EXPECT_FALSE(stdfs::exists("MINE.CFG"));
    EXPECT_EQ(run("tarvocfg", "mine", "", out), 0) << "no answer is no";
    EXPECT_FALSE(stdfs::exists("MINE.CFG"));

    EXPECT_EQ(run("tarvocfg", "mine", "c", out), 0) << out;
    EXPECT_EQ(out, "Tarvo v1.40\nError opening file: MINE.CFG\nAbort, Create? C\nCreating: MINE.CFG\n");
    tarvo::ConfigRecord want = tarvo::defaultConfig();
    EXPECT_EQ(read("MINE.CFG"), bytesOf(want)) << "created with the defaults";
    EXPECT_EQ(read("MINE.PAL").size(), tarvo::kPaletteSize);
}

// A damaged file is replaced only on the person's answer, also under the
// default name; a missing default file is simply created.
TEST_F(TarvocfgTest, ADamagedFileIsKeptUnlessTheAnswerIsCreate) {
    tarvo::ConfigRecord old = tarvo::defaultConfig();
    old.version.assign("1.4");
    old.gameDirectory.assign("game");
    old.dataDirectory.assign(".");
    old.gameEngine = tarvo::kEngineDoom2;
    write("MINE.CFG", bytesOf(old));
    write("TARVO.CFG", std::string(478, 'x'));
    write("TARVO.PAL", std::string(48, '\x01'));
    std::string out;
    EXPECT_EQ(run("tarvocfg", "MINE.CFG", "a", out), 0);
    EXPECT_EQ(out, "Tarvo v1.40\nIncorrect version.\nError opening file: MINE.CFG\nAbort, Create? A\n");
    EXPECT_EQ(read("MINE.CFG"), bytesOf(old));
    EXPECT_EQ(run("tarvocfg", "", "a", out), 0);
    EXPECT_EQ(out, "Tarvo v1.40\nError opening default file.\nAbort, Create? A\n");
    EXPECT_EQ(read("TARVO.CFG"), std::string(478, 'x'));
    EXPECT_EQ(read("TARVO.PAL"), std::string(48, '\x01')) << "an existing palette file stays";

    // C, then the form: Escape saves the record read, its fields kept.
    stdfs::create_directories("game");
    gameDir("game", "DOOM2.WAD");
    EXPECT_EQ(run("tarvocfg", "MINE.CFG", "c\x1b", out), 1) << out;
    const std::string saved = read("MINE.CFG");
    ASSERT_EQ(saved.size(), 479u);
    EXPECT_EQ(saved.substr(163, 5), std::string("\x04game"));
    EXPECT_EQ(saved.substr(0, 4), std::string("\x03" "1.4")) << "the record as read";
    EXPECT_NE(out.find("Creating data set..."), std::string::npos) << "the data set is marked: " << out;

    stdfs::remove("TARVO.CFG");
    EXPECT_EQ(run("tarvocfg", "", "", out), 0);
    EXPECT_EQ(out, "Tarvo v1.40\nError opening default file.\nCreating: TARVO.CFG\n");
    EXPECT_EQ(read("TARVO.CFG").size(), 479u);
}

TEST_F(TarvocfgTest, NoGameNoDataSet) {
    stdfs::create_directories("game");
    tarvo::ConfigRecord c = tarvo::defaultConfig();
    c.gameDirectory.assign("game");
    ASSERT_EQ(tarvo::writeConfig("MINE.CFG", c), 0);
    std::string out;
    EXPECT_EQ(run("tarvocfg", "MINE", ".\r\r\x1b", out), 1) << out;
    EXPECT_EQ(out, "Tarvo v1.40\nUnsupported game engine.\n");
    tarvo::ConfigRecord saved = tarvo::defaultConfig();
    ASSERT_EQ(tarvo::readConfig("MINE.CFG", saved, true), 0);
    EXPECT_FALSE(saved.dataDirectory.str().empty()) << "the current directory, typed as nothing";
}

TEST_F(TarvocfgTest, FatalErrorsPutTheMessageOnItsOwnLine) {
    std::string out;
    write("TARVOSYS.EXE", "");
    EXPECT_EQ(run("tarvocfg", "mine install '$SHELL'", "x", out), 1);
    EXPECT_EQ(out, "Tarvo v1.40\nERROR:\nInstallation file not found: MINE.INS\nPress any key to return...\n");
}

// ---- the form in a pseudo-terminal ----------------------------------------

struct Pty {
    int master = -1, slave = -1;
    pid_t child = -1;
    std::string output;

    // `typedAhead` is in the terminal before the program starts; `env` is
    // NAME=VALUE pairs for it.
    bool start(const std::string& dir, const std::vector<std::string>& args, const std::string& typedAhead = "",
               const std::vector<std::string>& env = {}) {
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return false;
        const std::string name = ::ptsname(master);
        slave = ::open(name.c_str(), O_RDWR | O_NOCTTY);
        if (slave < 0) return false;
        type(typedAhead);
        child = ::fork();
        if (child == 0) {
            ::setsid();
            const int fd = ::open(name.c_str(), O_RDWR);
            ::dup2(fd, 0);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            if (::chdir(dir.c_str()) != 0) ::_exit(126);
            std::vector<char*> argv;
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::unsetenv("COMSPEC");
            for (const auto& e : env) ::putenv(const_cast<char*>(e.c_str()));
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        return child > 0;
    }
    // Reads what the program draws until `text` has come (false if it ends first).
    bool readUntil(const std::string& text) {
        while (output.find(text) == std::string::npos) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, 20000) <= 0) return false;
            char buf[4096];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0) return false;
            output.append(buf, static_cast<std::size_t>(n));
        }
        return true;
    }
    void type(const std::string& keys) { (void)!::write(master, keys.data(), keys.size()); }
    // Waits until the program reads a key: only then does Ctrl-C arrive as
    // a key rather than as a break of whatever it is still doing.
    bool awaitKeyRead() {
        for (int tries = 0; tries < 2000; ++tries) {
            termios t{};
            if (::tcgetattr(slave, &t) == 0 && !(t.c_lflag & ISIG)) return true;
            ::usleep(10000);
        }
        return false;
    }
    // Reads everything until the program has ended; its exit code.
    int wait() {
        int status = 0;
        bool ended = false;
        for (;;) {
            pollfd p{master, POLLIN, 0};
            if (::poll(&p, 1, ended ? 0 : 100) > 0) {
                char buf[4096];
                const ssize_t n = ::read(master, buf, sizeof buf);
                if (n > 0) {
                    output.append(buf, static_cast<std::size_t>(n));
                    continue;
                }
            }
            if (ended) break;
            ended = ::waitpid(child, &status, WNOHANG) == child;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ~Pty() {
        if (master >= 0) ::close(master);
        if (slave >= 0) ::close(slave);
    }
};

TEST_F(TarvocfgTest, TheFormInATerminal) {
    gameDir("game", "DOOM2.WAD");
    stdfs::create_directories("data");
    tarvo::ConfigRecord c = tarvo::defaultConfig();
    c.gameDirectory.assign("game");
    c.dataDirectory.assign("data");
    c.gameEngine = tarvo::kEngineDoom2;
    ASSERT_EQ(tarvo::writeConfig("MINE.CFG", c), 0);
    Pty pty;
    ASSERT_TRUE(pty.start(root_.string(), {kBin + "/tarvocfg", "MINE", "$SHELL"}));
    termios before{};
    ASSERT_EQ(::tcgetattr(pty.slave, &before), 0);
    ASSERT_TRUE(pty.readUntil("\x1b[?1049h")) << pty.output;
    ASSERT_TRUE(pty.readUntil("ESC Save & quit")) << pty.output;
    termios during{};
    ::tcgetattr(pty.slave, &during);
    EXPECT_EQ(during.c_lflag & ECHO, 0u) << "keys are not echoed over the form";
    // Down four times to the parameters, typed; Page Down does nothing there;
    // the grid size up; the first switch and the one right of it.
    pty.type("\x1b[B\x1b[B\x1b[B\x1b[B\r-warp 1\r\x1b[6~\x1b[B+\x1b[B\x1b[B\x1b[B\x1b[B\r\x1b[C\r");
    // The last switch drawn: every key before has been read, so the Escape comes alone.
    ASSERT_TRUE(pty.readUntil("\x1b[14;44H")) << pty.output;
    pty.type("\x1b");
    EXPECT_EQ(pty.wait(), 0) << pty.output;
    const std::size_t shown = pty.output.rfind("\x1b[?1049h"), restored = pty.output.rfind("\x1b[?1049l");
    ASSERT_NE(restored, std::string::npos) << "the terminal's own screen comes back";
    EXPECT_GT(restored, shown);
    termios after{};
    ASSERT_EQ(::tcgetattr(pty.slave, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);

    c.gameParameters.assign("-warp 1");
    c.gridSizeIndex = 8;
    c.autoLoadLatestPwad = 1;
    c.startupText = 0;
    EXPECT_EQ(read("MINE.CFG"), bytesOf(c));
}

// A file that opens but cannot be read: the form opens on the defaults and
// says so; the file is neither asked about nor replaced.
TEST_F(TarvocfgTest, AReadErrorOpensTheFormOnTheDefaults) {
    // Reading TARVOCFG's own memory from address 0 fails after the open.
    stdfs::create_symlink("/proc/self/mem", "MINE.CFG");
    Pty pty;
    ASSERT_TRUE(pty.start(root_.string(), {kBin + "/tarvocfg", "MINE"}));
    ASSERT_TRUE(pty.readUntil("Error reading config file, using defaults.")) << pty.output;
    ASSERT_TRUE(pty.awaitKeyRead());
    pty.type("\x03");  // Ctrl-C: leave without saving
    EXPECT_EQ(pty.wait(), 0) << pty.output;
    EXPECT_EQ(pty.output.find("Abort, Create?"), std::string::npos) << pty.output;
    EXPECT_TRUE(stdfs::is_symlink("MINE.CFG"));
}

// A new configuration: the data directory is here, and the game is the one
// whose program lies on the PATH beside its IWAD.
TEST_F(TarvocfgTest, ANewConfigurationFindsTheGameOnThePath) {
    write("games/chocolate-doom", "#!/bin/sh\n");
    stdfs::permissions("games/chocolate-doom", stdfs::perms::owner_all);
    gameDir("games", "DOOM2.WAD");
    std::string out;
    run("tarvocfg", "", "\x1b", out, "PATH='" + (root_ / "none").string() + ":" + (root_ / "games").string() + "'");
    EXPECT_NE(out.find("Error opening default file.\nCreating: TARVO.CFG\n"), std::string::npos) << out;
    tarvo::ConfigRecord c = tarvo::defaultConfig();
    ASSERT_EQ(tarvo::readConfig("TARVO.CFG", c, true), 0);
    EXPECT_EQ(c.gameDirectory.str(), "games");
    EXPECT_EQ(c.gameExecutable.str(), "chocolate-doom");
    EXPECT_EQ(c.engine(), tarvo::kEngineDoom2);
    EXPECT_EQ(c.dataDirectory.str(), ".");

    // Not on the PATH: the game stays unset and Escape is refused.
    stdfs::remove("TARVO.CFG");
    EXPECT_EQ(run("tarvocfg", "", "\x1b", out, "PATH=/nonexistent"), 0) << out;
    ASSERT_EQ(tarvo::readConfig("TARVO.CFG", c, true), 0);
    EXPECT_EQ(c.gameDirectory.str(), "");
    EXPECT_EQ(c.engine(), tarvo::kEngineNone);
}

// Leaving the form with Escape makes the indexes of edited text files again,
// also when the data set itself needs nothing.
TEST_F(TarvocfgTest, EscapeRemakesOutdatedIndexes) {
    gameDir("game", "DOOM2.WAD");
    write("data/TEXTLIST.TXT", "\"one\"\n\"two\"\n");
    tarvo::ConfigRecord c = tarvo::defaultConfig();
    c.gameDirectory.assign("game");
    c.dataDirectory.assign("data");
    c.gameEngine = tarvo::kEngineDoom2;
    ASSERT_EQ(tarvo::writeConfig("MINE.CFG", c), 0);
    std::string out;
    EXPECT_EQ(run("tarvocfg", "MINE '$SHELL'", "", out), 0) << out;
    EXPECT_FALSE(stdfs::exists("data/TEXTINDX.DAT")) << "leaving without Escape checks nothing";
    EXPECT_EQ(run("tarvocfg", "MINE '$SHELL'", "\x1b", out), 0) << out;
    EXPECT_NE(out.find("Returning to Tarvo...\nCreating TEXTINDX.DAT"), std::string::npos) << out;
    EXPECT_EQ(stdfs::file_size("data/TEXTINDX.DAT"), 2 * 4u) << "two strings, each a position and a length";
    EXPECT_EQ(out.find("Creating data set"), std::string::npos) << "the data set was not marked";
}

// Escape at the terminal stops a disk search of an installation; keys piped
// in are left for later prompts, so the same search then runs to its end.
TEST_F(TarvocfgTest, EscapeStopsTheInstallationsSearch) {
    write("TARVOSYS.EXE", "");
    gameDir("disk/g", "DOOM2.WAD");
    write("MINE.INS", "SGAMEDIR=doom2.wad\nGAMEVER=2\n");
    Pty pty;
    ASSERT_TRUE(pty.start(root_.string(), {kBin + "/tarvocfg", "MINE", "INSTALL"}, "\x1b",
                          {"TARVO_SEARCH_ROOT=disk"}));
    EXPECT_EQ(pty.wait(), 1) << pty.output;
    EXPECT_NE(pty.output.find("Search stopped: doom2.wad"), std::string::npos) << pty.output;
    EXPECT_FALSE(stdfs::exists("MINE.CFG"));

    std::string out;
    run("tarvocfg", "MINE INSTALL", "\x1b", out, "TARVO_SEARCH_ROOT=disk");
    EXPECT_NE(out.find("Found: disk/g/DOOM2.WAD"), std::string::npos) << out;
}

// ---- installation, end to end ----------------------------------------------

void link(const char* program, const stdfs::path& dir) {
    std::error_code ec;
    stdfs::create_hard_link(stdfs::path(kBin) / program, dir / program, ec);
    if (ec) stdfs::copy_file(stdfs::path(kBin) / program, dir / program, stdfs::copy_options::overwrite_existing);
}

// The suite's data files as the build leaves them (not CMake's own).
void copyDataSources(const stdfs::path& to) {
    stdfs::create_directories(to);
    for (const auto& e : stdfs::directory_iterator(TARVO_DATA_DIR)) {
        const std::string name = e.path().filename().string();
        if (e.is_regular_file() && name.find("make") == std::string::npos && name.find("Make") == std::string::npos)
            stdfs::copy_file(e.path(), to / name);
    }
}

// Freedoom II's MAP01 without its nodes, as a PWAD.
bool writeUnbuiltMap(const stdfs::path& to) {
    wad::WadFile in;
    if (in.open(kFreedoom2.string()) != wad::OpenError::None) return false;
    const int label = in.find("MAP01");
    if (label < 0) return false;
    wad::WadWriter out;
    out.addLabel("MAP01");
    for (int i = label + 1; i <= label + 10 && i < in.entryCount(); ++i) {
        const std::string name = wad::nameText(in.entry(i).name);
        std::vector<std::byte> data;
        const bool records = name == "THINGS" || name == "LINEDEFS" || name == "SIDEDEFS" || name == "SECTORS" ||
                             name == "VERTEXES";
        if (records && !in.readAt(in.entry(i).offset, static_cast<std::size_t>(in.entry(i).size), data)) return false;
        out.add(name, data);
    }
    return out.write(to.string()) == 0;
}

std::int32_t lumpSize(const stdfs::path& wadPath, const char* name) {
    wad::WadFile f;
    if (f.open(wadPath.string()) != wad::OpenError::None) return -1;
    const int i = f.find(name);
    return i < 0 ? -1 : f.entry(i).size;
}

TEST_F(TarvocfgTest, AnInstallationFileSetsUpFreedoomForTheEditor) {
    if (!stdfs::exists(kFreedoom2)) GTEST_SKIP() << "Freedoom is not installed";
    for (const char* p : {"tarvo", "tarvosys", "tarvocfg", "tarvoflg", "korvex"}) link(p, root_);
    // The suite's data files where the installation will put the data set.
    copyDataSources(root_ / "data");
    // The disk the search walks: Freedoom where a game would be.
    stdfs::create_directories("disk/games/freedoom");
    stdfs::create_symlink(kFreedoom2, "disk/games/freedoom/DOOM2.WAD");
    write("disk/games/freedoom/play", "#!/bin/sh\necho \"$@\" > played.txt\n");
    stdfs::permissions("disk/games/freedoom/play", stdfs::perms::owner_all);
    write("TARVO.INS",
          "SGAMEDIR=doom2.wad\n"
          "GAMEVER=2\n"
          "GAMEEXE=play\n"
          "IDATADIR=data\n"
          "PWADDIR=maps\n"
          "MAKEFILE=maps/README.TXT\n"
          "Your maps live here.\n"
          "ENDFILE\n");
    // The editor finds no configuration but the installation file, and hands
    // over to TARVOCFG's installation; the editor started again gets through.
    std::string out;
    ASSERT_EQ(run("tarvo", "", "", out, "TARVO_SEARCH_ROOT=disk"), 0) << out;
    EXPECT_EQ(out.rfind("Tarvo v1.40\nTarvo v1.40\nSearching for game:doom2.wad...\n", 0), 0u) << out;
    EXPECT_NE(out.find("Writing data/WALLLST2.DAT...Done."), std::string::npos) << out;
    EXPECT_NE(out.find("Installation complete.\nPress any key to return...\n"), std::string::npos) << out;
    EXPECT_EQ(out.substr(out.size() - 13), "Tarvo v1.40.\n") << "the quiet restart loaded its map: " << out;
    tarvo::ConfigRecord c = tarvo::defaultConfig();
    ASSERT_EQ(tarvo::readConfig("TARVO.CFG", c, true), 0);
    EXPECT_EQ(c.gameDirectory.str(), "disk/games/freedoom");
    EXPECT_EQ(c.dataDirectory.str(), "data");
    EXPECT_EQ(c.pwadDirectory.str(), "maps");
    EXPECT_EQ(c.gameExecutable.str(), "play");
    EXPECT_EQ(read("maps/README.TXT"), "Your maps live here.\n");

    // The editor starts on it, loads MAP01 of a PWAD and builds it with F9.
    ASSERT_TRUE(writeUnbuiltMap(root_ / "maps" / "MINE.WAD"));
    write("script.txt", "wait 3\nkey F9\nwait 3\n---\nwait 2\n");
    ASSERT_EQ(run("tarvo", "maps/MINE.WAD", "", out, "TARVO_SCRIPT=script.txt"), 0) << out;
    EXPECT_NE(out.find("DOOM2 configuration."), std::string::npos) << out;
    EXPECT_NE(out.find("Loading MAP01 from MAPS"), std::string::npos) << out;
    EXPECT_NE(out.find("Building "), std::string::npos) << out;
    EXPECT_GT(lumpSize(root_ / "maps" / "MINE.WAD", "NODES"), 0) << out;
    EXPECT_GT(lumpSize(root_ / "maps" / "MINE.WAD", "BLOCKMAP"), 0) << out;
}

// The editor without a configuration: C hands over to TARVOCFG, whose form
// gets the game and data directories typed; Escape saves, the data set is
// made, and the editor started again loads MAP01.
TEST_F(TarvocfgTest, TheEditorsCreateReachesTheForm) {
    if (!stdfs::exists(kFreedoom2)) GTEST_SKIP() << "Freedoom is not installed";
    for (const char* p : {"tarvo", "tarvosys", "tarvocfg", "tarvoflg"}) link(p, root_);
    copyDataSources(root_ / "data");
    stdfs::create_directories("game");
    stdfs::create_symlink(kFreedoom2, "game/DOOM2.WAD");
    std::string out;
    ASSERT_EQ(run("tarvo", "", "c\rgame\r.\rdata\r\x1b", out), 0) << out;
    EXPECT_NE(out.find("ERROR:missing config file TARVO.CFG.\nAbort, Create (using TARVOCFG)?C"), std::string::npos)
        << out;
    EXPECT_NE(out.find("Error opening default file.\nCreating: TARVO.CFG\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Writing data/WALLLST2.DAT...Done."), std::string::npos) << out;
    EXPECT_NE(out.find("Returning to Tarvo..."), std::string::npos) << out;
    tarvo::ConfigRecord c = tarvo::defaultConfig();
    ASSERT_EQ(tarvo::readConfig("TARVO.CFG", c, true), 0);
    EXPECT_EQ(c.gameDirectory.str(), "game");
    EXPECT_EQ(c.dataDirectory.str(), "data");
    EXPECT_EQ(c.engine(), tarvo::kEngineDoom2);
    EXPECT_TRUE(stdfs::exists("TARVO.PAL"));
    EXPECT_EQ(run("tarvo", "", "", out), 0) << out;
    EXPECT_NE(out.find("Loading MAP01 from game/DOOM2.WAD"), std::string::npos) << out;
}

}  // namespace
}  // namespace tarvocfg
