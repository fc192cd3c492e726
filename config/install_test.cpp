/*
 * Runs install() for real against a small tree of files below a scratch directory and checks what
 * it leaves behind. The fixture lays out a miniature disk, and run() writes a script to MINE.INS,
 * hands it to install() with the shared session and gathers the progress lines. The tests then
 * compare the session's record, the ADD list and the files made. For scripts that must fail, the
 * tree is listed before and after. staysInside() is also tried alone on plain strings.
 */
#include "config/install.h"

#include <set>

#include "config/config_testing.h"

namespace tarvocfg {
namespace {

using namespace tarvocfg::testing;

class InstallTest : public ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        write("TARVOSYS.EXE", "");
        s.configName = "MINE.CFG";
        s.searchRoot = (root_ / "disk").string();
        write("disk/games/doom2/DOOM2.WAD", "IWAD");
        write("disk/games/doom2/doom2", "#!/bin/sh\n");
        // Kept apart from the game's directory, so SGAMEEXE has to find it by searching the disk.
        write("disk/bin/chocolate", "#!/bin/sh\n");
        // Eight maps, one more than kMaxAddWads (7), so the case that exceeds the limit names only
        // files that can be found.
        for (int i = 1; i <= 8; ++i) write("disk/maps/M" + std::to_string(i) + ".WAD", "PWAD");
    }
    // The session is not reset here: values a test sets beforehand, or an earlier run left, are
    // what install() starts from.
    bool run(const std::string& ins) {
        write("MINE.INS", ins);
        lines.clear();
        return install(s, "MINE.INS", InstallOutput{[this](std::string_view l) { lines.emplace_back(l); }}, error);
    }
    // Every file and directory below the scratch directory.
    std::set<std::string> tree() const {
        // Holds names only, so a changed file content would not show. The iterator lists a
        // directory link but does not enter it.
        std::set<std::string> t;
        for (const auto& e : stdfs::recursive_directory_iterator(root_)) t.insert(e.path().string());
        return t;
    }
    Session s;
    std::string error;
    std::vector<std::string> lines;
};

TEST_F(InstallTest, EveryKey) {
    // Line ends are mixed on purpose. GAMEVER=H stands between MAKEFILE and ENDFILE, so it is text
    // for BUILD.BAT and the engine stays DOOM II; SGAMEEXE after ENDFILE shows that keys are read
    // again.
    ASSERT_TRUE(run("SGAMEDIR=DOOM2.WAD\r\n"
                    "GAMEVER=2\n"
                    "GAMEEXE=doom2\n"
                    "SADDFILE=M1.WAD\n"
                    "SADDFILE=m2.wad\n"
                    "IDATADIR=my/data\n"
                    "PWADDIR=maps\n"
                    "MAKEFILE=my/data/BUILD.BAT\n"
                    "GAMEVER=H\n"
                    "; a line that looks like a key\n"
                    "ENDFILE\n"
                    "SGAMEEXE=CHOCOLATE\n"))
        << error;
    const tarvo::ConfigRecord& c = s.config;
    EXPECT_EQ(c.gameDirectory.str(), "disk/games/doom2") << "inside the current directory: relative";
    EXPECT_EQ(c.engine(), tarvo::kEngineDoom2);
    EXPECT_EQ(c.doorTexture.str(), "BIGDOOR2");
    EXPECT_EQ(c.gameExecutable.str(), "disk/bin/chocolate") << "SGAMEEXE after GAMEEXE";
    EXPECT_EQ(c.dataDirectory.str(), "my/data");
    EXPECT_EQ(c.pwadDirectory.str(), "maps") << "PWADDIR after SGAMEDIR set it";
    // The script asks for m2.wad, but the list carries the name as spelled on the disk.
    EXPECT_EQ(s.addList, (std::vector<std::string>{"disk/maps/M1.WAD", "disk/maps/M2.WAD"}));
    EXPECT_EQ(read("MINE.ADD"), "disk/maps/M1.WAD\ndisk/maps/M2.WAD\n");
    EXPECT_EQ(read("my/data/BUILD.BAT"), "GAMEVER=H\n; a line that looks like a key\n");
    EXPECT_TRUE(stdfs::is_directory("maps"));
    EXPECT_TRUE(s.rebuild);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Searching for game:DOOM2.WAD..."), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Creating my/data/BUILD.BAT..."), lines.end());
}

TEST_F(InstallTest, GameDirectoryAloneLeavesTheGame) {
    // Both are set beforehand so that a change would show: finding a DOOM II IWAD must not switch
    // the engine.
    s.config.gameEngine = tarvo::kEngineHeretic;
    s.config.pwadDirectory.assign("keep");
    ASSERT_TRUE(run("SGAMEDIR=doom2.wad\n")) << error;
    EXPECT_EQ(s.config.engine(), tarvo::kEngineHeretic);
    EXPECT_EQ(s.config.pwadDirectory.str(), "keep");
    EXPECT_EQ(s.config.dataDirectory.str(), ".");
}

// A bad file stops with a message naming what is wrong, and nothing at all
// has been written or created.
TEST_F(InstallTest, BadFilesStopBeforeAnythingIsWritten) {
    write("elsewhere/x", "");
    // The target lies inside the scratch directory, so a refusal is due to the link itself, and a
    // file written through it would still appear in tree().
    stdfs::create_directory_symlink(root_ / "elsewhere", "link");
    struct Case {
        std::string ins;
        const char* error;
    };
    // Several scripts put a good line before the bad one: a directory made too early for
    // IDATADIR=d would show in the tree. The 51 letters are one more than kMaxPath.
    const Case cases[] = {
        {"IDATADIR=data\nMAKEFILE=../escape.txt\nx\nENDFILE\n", "Unable to create file: ../escape.txt"},
        {"MAKEFILE=/tmp/tarvo-escape.txt\nENDFILE\n", "Unable to create file: /tmp/tarvo-escape.txt"},
        {"MAKEFILE=link/BUILD.BAT\nENDFILE\n", "Unable to create file: link/BUILD.BAT"},
        {"MAKEFILE=C:BUILD.BAT\nENDFILE\n", "Unable to create file: C:BUILD.BAT"},
        {"MAKEFILE=ok.txt\nline\n", "Incomplete installation file: MINE.INS"},
        {"IDATADIR=../data\n", "Unable to create data directory: ../data"},
        {"PWADDIR=link/maps\n", "Unable to create PWAD directory: link/maps"},
        {"PWADDIR=a/../../maps\n", "Unable to create PWAD directory: a/../../maps"},
        {"IDATADIR=d\nGAMEVER=3\n", "Unsupported game engine: \"3\""},
        {"SGAMEDIR=NOWHERE.WAD\n", "File not found on disk: NOWHERE.WAD"},
        {"GAMEEXE=doom2\n", "Missing game executable: doom2"},
        {"PWADDIR=p\nSOMETHING ELSE\n", "Bad line in installation file: SOMETHING ELSE"},
        {"GAMEDIR=x\n", "Bad line in installation file: GAMEDIR=x"},
        {"IDATADIR=" + std::string(51, 'd') + "\n", nullptr},
        {"SADDFILE=M1.WAD\nSADDFILE=M2.WAD\nSADDFILE=M3.WAD\nSADDFILE=M4.WAD\nSADDFILE=M5.WAD\n"
         "SADDFILE=M6.WAD\nSADDFILE=M7.WAD\nSADDFILE=M8.WAD\n",
         "Exceeded maximum ADD WADs."},
    };
    for (const Case& c : cases) {
        s = Session{};
        s.configName = "MINE.CFG";
        s.searchRoot = (root_ / "disk").string();
        // Made before the listing because run() writes this file too; otherwise the first case
        // would differ by it.
        write("MINE.INS", "");
        const auto before = tree();
        EXPECT_FALSE(run(c.ins)) << c.ins;
        // A null error marks the overlong value, where only the start of the message is compared.
        if (c.error) EXPECT_EQ(error, c.error);
        else EXPECT_EQ(error.rfind("Value too long in installation file: IDATADIR=", 0), 0u) << error;
        EXPECT_EQ(tree(), before) << c.ins;
    }
    // This path is outside the scratch directory, where tree() cannot see it.
    EXPECT_FALSE(stdfs::exists("/tmp/tarvo-escape.txt"));
}

TEST_F(InstallTest, OnlyFromTheTarvoDirectoryAndWithTheFile) {
    EXPECT_FALSE(install(s, "NONE.INS", InstallOutput{[](std::string_view) {}}, error));
    EXPECT_EQ(error, "Installation file not found: NONE.INS");
}

TEST(InstallPaths, StayingInside) {
    for (const char* ok : {"data", "a/b/c", "a\\b", "./x"}) EXPECT_TRUE(staysInside(ok)) << ok;
    // "a/.." would end up in the current directory, yet it is refused too: a ".." is not weighed
    // against the parts before it. A leading backslash counts as absolute.
    for (const char* bad : {"", "/etc", "\\x", "..", "a/../..", "a/..", "C:x", "../x"})
        EXPECT_FALSE(staysInside(bad)) << bad;
}

}  // namespace
}  // namespace tarvocfg
