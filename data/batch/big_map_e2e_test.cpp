// Freedoom II's MAP12, larger than the usual map store, in the big store (/B):
// through the real launcher the editor loads it, a thing is added and
// Alt-F9 saves and builds it with KORVEX; the restarted editor (the big
// store passed on) adds another thing and builds again. The built level
// passes KORVEX's structural check, and Chocolate Doom starts the map itself
// (no IWAD demo: an input-free recording made here, run with -timedemo).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "common/wad.h"
#include "editor/shell/shell_testing.h"
#include "nodebuilder/structure_check.h"

namespace fs = std::filesystem;
using namespace tarvo::shell::testing;

namespace {

template <typename T>
bool recordsOf(wad::WadFile& f, int entry, std::vector<T>& out) {
    std::vector<std::byte> bytes;
    if (!f.readLump(entry, bytes)) return false;
    out.resize(bytes.size() / sizeof(T));
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
    return true;
}

bool readLevel(const fs::path& path, const char* label, korvex::Level& l) {
    wad::WadFile f;
    if (f.open(path.string()) != wad::OpenError::None) return false;
    const int at = f.find(label);
    if (at < 0 || at + 10 >= f.entryCount()) return false;
    return recordsOf(f, at + 1, l.things) && recordsOf(f, at + 2, l.lineDefs) && recordsOf(f, at + 3, l.sideDefs) &&
           recordsOf(f, at + 4, l.vertices) && recordsOf(f, at + 5, l.segs) && recordsOf(f, at + 6, l.subSectors) &&
           recordsOf(f, at + 7, l.nodes) && recordsOf(f, at + 8, l.sectors) && recordsOf(f, at + 9, l.reject) &&
           recordsOf(f, at + 10, l.blockmap);
}

// A DOOM 1.9 recording of one player standing still on MAP01..MAP32 of
// DOOM II for `tics` tics.
std::string stillDemo(int map, int tics) {
    std::string d = {char(109), 2, 1, char(map), 0, 0, 0, 0, 0, 1, 0, 0, 0};
    d += std::string(static_cast<std::size_t>(tics) * 4, '\0');
    d += char(0x80);
    return d;
}

TEST(BigStore, FreedoomMap12LoadsEditsSavesBuildsAndPlays) {
    Dir d("big store");
    if (!d.withDataSet()) GTEST_SKIP() << "Freedoom is not installed";
    ASSERT_TRUE(writeUnbuiltMap(d.path / "BIG.WAD", false, "MAP12"));
    korvex::Level original;
    ASSERT_TRUE(readLevel(d.path / "BIG.WAD", "MAP12", original));
    d.config("TARVO.CFG", "gameEngine=2 " + kDataSetFields);
    // A thing under the pointer in Things mode, then Alt-F9; after the
    // restart another thing and Alt-F9 again.
    const std::string edit = "wait 3\nmouse 360 240\nkey PgDn\nkey Insert\nwait 2\nkey Alt-F9\nwait 3\n";
    writeFile(d.path / "script.txt", edit + "---\n" + edit + "---\nwait 2\n");
    std::string out;
    ASSERT_EQ(d.run("TARVO_SCRIPT=script.txt '" + (fs::path(TARVO_BIN_DIR) / "tarvo").string() + "'",
                    "/DEBUG /B /M:12 BIG.WAD", "", out),
              0)
        << out;
    EXPECT_EQ(out.find("ERROR:"), std::string::npos) << out;
    EXPECT_NE(out.find("BIG.WAD (ALTBUILD)"), std::string::npos) << out;

    korvex::Level built;
    ASSERT_TRUE(readLevel(d.path / "BIG.WAD", "MAP12", built)) << out;
    EXPECT_EQ(built.things.size(), original.things.size() + 2) << "both editor runs held MAP12\n" << out;
    EXPECT_EQ(built.lineDefs.size(), original.lineDefs.size());
    EXPECT_EQ(built.sectors.size(), original.sectors.size());
    ASSERT_FALSE(built.nodes.empty()) << out;
    ASSERT_FALSE(built.blockmap.empty()) << out;
    for (const std::string& p : korvex::checkStructure(built)) ADD_FAILURE() << p;

    if (!fs::exists("/usr/games/chocolate-doom") || std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "chocolate-doom or xvfb-run is not installed";
    writeFile(d.path / "STILL.LMP", stillDemo(12, 70));
    fs::create_directories(d.path / "home");
    const std::string game =
        "HOME='" + (d.path / "home").string() +
        "' SDL_AUDIODRIVER=dummy timeout 600 xvfb-run -a /usr/games/chocolate-doom -iwad game/DOOM2.WAD"
        " -file BIG.WAD -timedemo STILL.LMP -nodraw -nosound -nogui";
    std::string played;
    d.run("/bin/sh", "-c \"" + game + "\"", "", played);
    if (played.find("timed ") == std::string::npos &&
        (played.find("xvfb-run: error") != std::string::npos || played.find("Xvfb failed") != std::string::npos ||
         played.find("cannot open display") != std::string::npos))
        GTEST_SKIP() << "no display server could be started:\n" << played;
    EXPECT_TRUE(std::regex_search(played, std::regex("timed 70 gametics in [0-9]+ realtics"))) << played;
    EXPECT_EQ(played.find("Segmentation"), std::string::npos) << played;
}

}  // namespace
