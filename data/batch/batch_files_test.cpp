// BUILD.BAT and INFO.BAT run for real by TARVO, with KORVEX and TARVOFLG,
// around a stand-in editor that asks for them as the editor does.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/wad.h"
#include "editor/shell/shell_testing.h"
#include "platform/process.h"

namespace fs = std::filesystem;
using namespace tarvo::shell::testing;

namespace {

struct Lumps {
    std::int32_t nodes = -1, blockmap = -1;
    bool rejectZero = false;
};

Lumps lumpsOf(const fs::path& p) {
    Lumps l;
    wad::WadFile f;
    if (f.open(p.string()) != wad::OpenError::None) return l;
    for (int i = 0; i < f.entryCount(); ++i) {
        const std::string name = wad::nameText(f.entry(i).name);
        if (name == "NODES") l.nodes = f.entry(i).size;
        if (name == "BLOCKMAP") l.blockmap = f.entry(i).size;
        if (name == "REJECT") {
            std::vector<std::byte> data;
            f.readAt(f.entry(i).offset, static_cast<std::size_t>(f.entry(i).size), data);
            l.rejectZero = !data.empty();
            for (std::byte b : data) l.rejectZero = l.rejectZero && b == std::byte{0};
        }
    }
    return l;
}

// A directory with TARVO, the tools and the batch files, where a stand-in
// editor asks (on its first run) for the command line the editor writes, and
// on its second run records the block and ends the run.
struct BatchDir {
    fs::path dir;
    explicit BatchDir(const std::string& name) : dir(fs::path(TARVO_TEST_TMP) / "batch" / name) {
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        for (const char* p : {"tarvo", "tarvoflg", "korvex"}) linkProgram(p, dir);
        for (const char* f : {"BUILD.BAT", "INFO.BAT"})
            fs::copy_file(fs::path(TARVO_BATCH_DIR) / f, dir / "data" / f);
    }
    // Runs TARVO; the first editor run asks for `program` with `words`
    // followed by the block's address, and for the game.
    int run(const std::string& program, const std::vector<std::string>& words, std::string& out) {
        std::string command = "/C " + platform::process::shellQuote(program);
        for (const auto& w : words) command += " " + platform::process::shellQuote(w);
        writeScript(dir / "tarvosys",
                    "cd \"$(dirname \"$0\")\"\n"
                    "P=\"" TARVO_BLOCKPROBE "\"\n"
                    "if [ ! -f ran ]; then touch ran\n"
                    "  $P $1 $2 set runProgram /bin/sh\n"
                    "  $P $1 $2 set runParams " + platform::process::shellQuote(command) + "\" $1 $2\"\n"
                    "  $P $1 $2 set gameProgram game; $P $1 $2 set gameDir .; $P $1 $2 set playParams -warp\n"
                    "  ./tarvoflg $1 $2 BUILD=TRUE; ./tarvoflg $1 $2 PLAYMAP=TRUE\n"
                    "else $P $1 $2 dump > block.txt; ./tarvoflg $1 $2 RETURN=FALSE; fi\n");
        writeScript(dir / "game", "echo \"$@\" > game.txt\n");
        const std::string run = "cd '" + dir.string() + "' && env -u COMSPEC ./tarvo > out.txt 2>&1 < /dev/null";
        const int status = std::system(run.c_str());
        out = slurp(dir / "out.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string block() const { return slurp(dir / "block.txt"); }
    // The batch file's first parameter for a PWAD.
    std::string stem(const std::string& wadName) const {
        const std::string path = (dir / wadName).string();
        return path.substr(0, path.size() - 4);
    }
};

// BUILD and ALTBUILD on a PWAD named with blanks and shell characters; a
// map that cannot be built reports the failure and keeps the game from
// running.
TEST(BuildBat, BuildsThePwadAndReportsThroughTheBlock) {
    if (!fs::exists(kFreedoom2)) GTEST_SKIP() << "Freedoom is not installed";
    struct Case {
        const char* name;
        const char* kind;
        bool damaged;
        const char* result;
        bool playmap;
        bool rejectZero;
    } cases[] = {
        {"build", "BUILD", false, "runParams=BUILT BUILD\n", true, false},
        {"altbuild", "ALTBUILD", false, "runParams=BUILT ALTBUILD\n", true, true},
        {"failed", "BUILD", true, "runParams=ERROR:BUILDFAILED\n", false, false},
    };
    for (const Case& c : cases) {
        BatchDir d(c.name);
        const std::string wadName = "my map;$(touch gotcha)'x.WAD";
        ASSERT_TRUE(writeUnbuiltMap(d.dir / wadName, c.damaged));
        std::string out;
        ASSERT_EQ(d.run("data/BUILD.BAT", {d.stem(wadName), c.kind, "1"}, out), 0) << c.name << out;
        const std::string block = d.block();
        EXPECT_NE(block.find(c.result), std::string::npos) << c.name << block << out;
        EXPECT_NE(block.find(c.playmap ? "playmap=1" : "playmap=0"), std::string::npos) << c.name << block;
        EXPECT_EQ(fs::exists(d.dir / "game.txt"), c.playmap) << c.name;
        EXPECT_FALSE(fs::exists(d.dir / "gotcha")) << "a file name is never run as a command";
        const Lumps l = lumpsOf(d.dir / wadName);
        if (c.damaged) continue;
        EXPECT_GT(l.nodes, 0) << c.name;
        EXPECT_GT(l.blockmap, 0) << c.name;
        EXPECT_EQ(l.rejectZero, c.rejectZero) << c.name;
    }
}

}  // namespace

namespace {

// INFO.BAT shows the statistics of the map it is told about, and the run
// goes on to the editor when it ends.
TEST(InfoBat, ShowsTheMapStatistics) {
    if (!fs::exists(kFreedoom2)) GTEST_SKIP() << "Freedoom is not installed";
    BatchDir d("info");
    const std::string wadName = "info map.WAD";
    ASSERT_TRUE(writeUnbuiltMap(d.dir / wadName));
    std::string out;
    ASSERT_EQ(d.run("data/INFO.BAT", {d.stem(wadName), "INFO", "MAP01"}, out), 0) << out;
    EXPECT_NE(out.find("Statistics for level"), std::string::npos) << out;
    EXPECT_NE(out.find("Things........162"), std::string::npos)
        << out;
    EXPECT_NE(out.find("Press Enter to return to the editor..."), std::string::npos) << out;
    EXPECT_NE(d.block().find("return=1"), std::string::npos) << "the editor was started again";
}

}  // namespace
