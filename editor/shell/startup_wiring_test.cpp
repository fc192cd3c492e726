// The editor's start-up joined to its modules, run for real: a HERETIC data
// set compiled by TARVOCFG from a small HERETIC-style IWAD made here, the
// "/D" listing of an IWAD named on the command line, the missing-IWAD error,
// the restart arguments after another map was opened, and a map too large
// for the store.
#include "editor/shell/startup_wiring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "common/wad.h"
#include "editor/document/document.h"
#include "editor/map/em_map.h"
#include "editor/shell/startup.h"
#include "editor/wad/catalog.h"
#include "editor/wad/datafiles.h"
#include "editor/wad/strings.h"

namespace fs = std::filesystem;
using namespace tarvo;
using namespace tarvo::shell;

namespace {

const std::string kVersion = "Tarvo v1.40";
const fs::path kFreedoom2 = "/usr/share/games/doom/freedoom2.wad";

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void put16(std::vector<std::byte>& b, int v) { wad::putI16(b, static_cast<std::int16_t>(v)); }
void put32(std::vector<std::byte>& b, int v) { wad::putI32(b, v); }
void putName(std::vector<std::byte>& b, std::string_view name) {
    for (std::size_t i = 0; i < 8; ++i) b.push_back(static_cast<std::byte>(i < name.size() ? name[i] : 0));
}

// One lump of a WAD as the test expects to see it listed.
struct Lump {
    std::string name;
    std::vector<std::byte> data;
};

// A square room of `size` units with two things, in HERETIC's terms: player
// 1's start and a gargoyle (type 66), GRSTNPB walls, FLOOR00 and FLAT522.
void addRoom(std::vector<Lump>& lumps, const std::string& label, int size) {
    std::vector<std::byte> things, lines, sides, verts, sectors;
    for (int t : {1, 66}) {
        put16(things, 64);
        put16(things, 64 + t);
        put16(things, 90);
        put16(things, t);
        put16(things, 7);
    }
    const int xy[4][2] = {{0, 0}, {0, size}, {size, size}, {size, 0}};
    for (const auto& v : xy) {
        put16(verts, v[0]);
        put16(verts, v[1]);
    }
    for (int i = 0; i < 4; ++i) {
        for (int v : {i, (i + 1) % 4, 1, 0, 0, i, -1}) put16(lines, v);
        put16(sides, 0);
        put16(sides, 0);
        putName(sides, "-");
        putName(sides, "-");
        putName(sides, "GRSTNPB");
        put16(sides, 0);
    }
    put16(sectors, 0);
    put16(sectors, 96);
    putName(sectors, "FLOOR00");
    putName(sectors, "FLAT522");
    for (int v : {140, 0, 0}) put16(sectors, v);
    lumps.push_back({label, {}});
    lumps.push_back({"THINGS", things});
    lumps.push_back({"LINEDEFS", lines});
    lumps.push_back({"SIDEDEFS", sides});
    lumps.push_back({"VERTEXES", verts});
    lumps.push_back({"SECTORS", sectors});
}

// The lumps of a small HERETIC-style IWAD: a demo without a version byte,
// the palette, one wall texture made of one patch, two flats, E1M1 and E1M2.
std::vector<Lump> hereticLumps() {
    std::vector<Lump> l;
    l.push_back({"PLAYPAL", std::vector<std::byte>(768)});
    l.push_back({"DEMO1", {std::byte{2}, std::byte{0}, std::byte{1}}});
    std::vector<std::byte> pnames;
    put32(pnames, 1);
    putName(pnames, "WALL00");
    l.push_back({"PNAMES", pnames});
    std::vector<std::byte> tex;
    put32(tex, 1);
    put32(tex, 8);
    putName(tex, "GRSTNPB");
    put32(tex, 0);
    put16(tex, 64);
    put16(tex, 128);
    put32(tex, 0);
    put16(tex, 1);
    for (int v : {0, 0, 0, 1, 0}) put16(tex, v);
    l.push_back({"TEXTURE1", tex});
    // A 1-by-1 picture.
    std::vector<std::byte> patch;
    for (int v : {1, 1, 0, 0}) put16(patch, v);
    put32(patch, 12);
    for (int v : {0, 1, 0, 77, 0, 255}) patch.push_back(static_cast<std::byte>(v));
    l.push_back({"P_START", {}});
    l.push_back({"WALL00", patch});
    l.push_back({"P_END", {}});
    l.push_back({"F_START", {}});
    l.push_back({"FLOOR00", std::vector<std::byte>(4096, std::byte{33})});
    l.push_back({"FLAT522", std::vector<std::byte>(4096, std::byte{44})});
    l.push_back({"F_END", {}});
    addRoom(l, "E1M1", 256);
    addRoom(l, "E1M2", 512);
    return l;
}

void writeWad(const fs::path& path, const char* type, const std::vector<Lump>& lumps) {
    wad::WadWriter w(type);
    for (const Lump& lump : lumps) w.add(lump.name, lump.data);
    ASSERT_EQ(w.write(path.string()), 0);
}

// The "/D" listing of a WAD written by WadWriter (lump data from offset 12
// in order, the directory last), made from the listing's description.
std::string expectedListing(const std::vector<Lump>& lumps, const std::string& type, const std::string& name,
                            const std::string& letters) {
    auto on = [&](char c) { return letters.find(c) != std::string::npos; };
    std::int64_t dirOffset = 12;
    for (const Lump& lump : lumps) dirOffset += static_cast<std::int64_t>(lump.data.size());
    const std::int64_t fileSize = dirOffset + 16 * static_cast<std::int64_t>(lumps.size());
    const int count = static_cast<int>(lumps.size());
    std::string out;
    if (!on('B')) out += "Directory of " + type + " " + name + "\n";
    if (on('V')) out += std::to_string(count) + " entries at " + std::to_string(dirOffset) + "\n";
    if (!on('H')) {
        std::string head, line;
        if (on('N')) head += " entry # ", line += " ------- ";
        head += " name    ", line += " --------";
        if (on('S')) head += "   size", line += " ------";
        if (on('P')) head += " position", line += " --------";
        if (on('C')) head += "    %file", line += "  -------";
        out += head + "\n" + line + "\n";
    }
    static const std::vector<std::string> kMapData = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
                                                       "SSECTORS", "NODES", "SECTORS", "BLOCKMAP", "REJECT"};
    std::int64_t offset = 12;
    for (int k = 1; k <= count; ++k) {
        const Lump& lump = lumps[static_cast<std::size_t>(k - 1)];
        // The writer gives a lump without data the offset 0.
        const std::int64_t at = lump.data.empty() ? 0 : offset;
        offset += static_cast<std::int64_t>(lump.data.size());
        const std::string& n = lump.name;
        const bool label = (n.size() == 4 && n[0] == 'E' && n[2] == 'M') || n.find("_START") != std::string::npos ||
                           n.find("_END") != std::string::npos;
        const bool mapData = std::find(kMapData.begin(), kMapData.end(), n) != kMapData.end();
        if ((on('M') && mapData) || (on('L') && !label)) continue;
        char buf[128];
        std::string row;
        if (on('N')) {
            std::snprintf(buf, sizeof buf, "%4d/%-4d", k, count);
            row += buf;
        }
        std::snprintf(buf, sizeof buf, " %-8s", n.c_str());
        row += buf;
        if (on('S')) {
            if (label) std::snprintf(buf, sizeof buf, "%7s", "-");
            else std::snprintf(buf, sizeof buf, "%7zu", lump.data.size());
            row += buf;
        }
        if (on('P')) {
            std::snprintf(buf, sizeof buf, "%9lld", static_cast<long long>(at));
            row += buf;
        }
        if (on('C') && !label) {
            const double share = 100.0 * static_cast<double>(lump.data.size()) / static_cast<double>(fileSize);
            std::snprintf(buf, sizeof buf, "%8.3f%%", share);
            row += buf;
        }
        out += row + "\n";
    }
    if (on('V')) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "  total file size:%7lld bytes\n", static_cast<long long>(fileSize));
        out += buf;
    }
    return out;
}

// A directory of its own for one test, with the programs of the build.
struct Dir {
    fs::path path;
    explicit Dir(const std::string& name)
        : path(fs::path(TARVO_TEST_TMP) / "wiring" / (name + "-" + std::to_string(getpid()))) {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Dir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    int run(const std::string& program, const std::string& args, std::string& out) const {
        const std::string exe = (fs::path(TARVO_BIN_DIR) / program).string();
        const std::string cmd = "cd '" + path.string() + "' && env -u COMSPEC TARVO_VIDEO=headless '" + exe + "' " +
                                args + " > out.txt 2>&1 < /dev/null";
        const int status = std::system(cmd.c_str());
        out = slurp(path / "out.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void config(const std::string& fields) const {
        std::string out;
        ASSERT_EQ(run("cfgset", "TARVO.CFG " + fields, out), 0) << out;
    }
    // The editor's text sources and screen files in data/.
    void copyDataSources() const {
        fs::create_directories(path / "data");
        for (const auto& e : fs::directory_iterator(TARVO_DATA_DIR)) {
            const std::string name = e.path().filename().string();
            if (e.is_regular_file() && name.find("cmake") == std::string::npos &&
                name.find("CMake") == std::string::npos)
                fs::copy_file(e.path(), path / "data" / name, fs::copy_options::overwrite_existing);
        }
    }
};

const std::string kDirs = "gameDirectory=game dataDirectory=data pwadDirectory=.";

// A HERETIC installation: the IWAD in game/, the data set compiled by
// TARVOCFG REBUILD.
struct HereticDir : Dir {
    std::vector<Lump> lumps = hereticLumps();
    explicit HereticDir(const std::string& name) : Dir(name) {
        fs::create_directories(path / "game");
        writeWad(path / "game" / "HERETIC.WAD", "IWAD", lumps);
        copyDataSources();
        config("gameEngine=10 " + kDirs);
        std::string out;
        EXPECT_EQ(run("tarvocfg", "REBUILD TARVO.CFG", out), 0) << out;
    }
};

// HERETIC from the configuration: the start-up report names the game, the
// IWAD's version comes from its demo, the resource scan finds an E2M3 PWAD,
// and the first map is an ExMy map from the IWAD or the PWAD.
TEST(StartupHeretic, GameDetectionScanAndFirstMap) {
    HereticDir d("heretic");
    for (const char* made : {"FLORLSTH.DAT", "WALLLSTH.DAT", "PATCIDXH.DAT", "TEXTINDX.DAT", "ACTSLIST.DAT"})
        EXPECT_TRUE(fs::exists(d.path / "data" / made)) << made;
    std::vector<Lump> pwad;
    addRoom(pwad, "E2M3", 320);
    writeWad(d.path / "HMAP.WAD", "PWAD", pwad);
    struct Case {
        const char* args;
        const char* report;  // after "Direct/override.\n"
        const char* load;
    };
    const Case cases[] = {
        {"", "0 PWADs added.\n", " 0/0  game/HERETIC.WAD\nLoading E1M1 from game/HERETIC.WAD.....\n"},
        {"/M:E1M2", "Auto-load disabled.\nEdit map 2/E1M2.\n0 PWADs added.\n",
         "Loading E1M2 from game/HERETIC.WAD.....\n"},
        {"HMAP", "1 PWADs specified.\n", " 1/1  HMAP.WAD\nLoading E2M3 from HMAP.WAD.....\n"},
        {"HMAP /M:E1M1", "Auto-load disabled.\nEdit map 1/E1M1.\n1 PWADs specified.\n",
         "Loading E1M1 from game/HERETIC.WAD.....\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        std::string out;
        EXPECT_EQ(d.run("tarvosys", std::string("/OVERRIDE ") + c.args, out), 0) << out;
        EXPECT_EQ(out.rfind(kVersion + "\nHERETIC configuration.\nDirect/override.\n" + c.report, 0), 0u) << out;
        EXPECT_NE(out.find("HERETIC version 1.0 detected.\n"), std::string::npos) << out;
        EXPECT_NE(out.find(c.load), std::string::npos) << out;
        EXPECT_EQ(out.find("Warning string:"), std::string::npos) << out;
        EXPECT_EQ(out.find("ERROR:"), std::string::npos) << out;
    }
}

// The catalogues of a HERETIC data set hold HERETIC's own thing, sector and
// action names, and the game's texts are HERETIC's.
TEST(StartupHeretic, CataloguesAreHereticOnes) {
    HereticDir d("heretic_catalogues");
    const std::string data = (d.path / "data").string();
    const datafiles::DataFiles::OpenResult r = datafiles::openDataFiles(data, kEngineHeretic, false);
    ASSERT_EQ(r.fatal, "");
    ASSERT_FALSE(r.rebuild);
    std::string error;
    ASSERT_TRUE(datafiles::loadThingTypes(data, kEngineHeretic, error)) << error;
    ASSERT_TRUE(datafiles::loadSectorTypes(data, kEngineHeretic, error)) << error;

    struct ThingCase {
        int type;
        const char* name;
    };
    for (const ThingCase& c : {ThingCase{66, "Gargoyle"}, ThingCase{7, "D'Sparil on serpent"},
                               ThingCase{2001, "Ethereal crossbow"}, ThingCase{3001, "Invalid thing type: 3001"}})
        EXPECT_EQ(datafiles::thingInfo(c.type).name, c.name) << c.type;
    EXPECT_EQ(datafiles::sectorTypes().name(4), "Lava flow east, -5%");
    EXPECT_EQ(datafiles::sectorTypes().name(40), "Wind east, weak");

    struct ActionCase {
        int number;
        const char* brief;  // "" when the game has no such action
    };
    const std::vector<datafiles::ActionLabel> labels = datafiles::loadActionLabels(datafiles::dataFiles());
    for (const ActionCase& c : {ActionCase{99, "Scroll: texture to the right"},
                                ActionCase{100, "R`Door: open, wait, close x3"}, ActionCase{105, "Exit: to secret level"},
                                ActionCase{141, ""}}) {
        std::string brief;
        for (const auto& l : labels)
            if (l.number == c.number) brief = datafiles::dataFiles().actions()[static_cast<std::size_t>(l.record)].brief;
        EXPECT_EQ(brief.rfind(c.brief, 0), 0u) << c.number << ": " << brief;
        if (!*c.brief) {
            EXPECT_EQ(brief, "") << c.number;
        }
    }
    EXPECT_EQ(datafiles::getGameString(1), "E1M1: The Docks");
    datafiles::dataFiles().close();
}

// "/D" lists the IWAD the WAD list holds: the one named on the command line
// when there is one, else the configuration's.
TEST(StartupListing, TheIwadNamedOnTheCommandLineIsListed) {
    Dir d("listing");
    const std::vector<Lump> lumps = hereticLumps();
    fs::create_directories(d.path / "game");
    fs::create_directories(d.path / "other");
    writeWad(d.path / "game" / "HERETIC.WAD", "IWAD", lumps);
    std::vector<Lump> other(lumps.begin(), lumps.begin() + 3);
    addRoom(other, "E3M9", 128);
    writeWad(d.path / "other" / "HERETIC.WAD", "IWAD", other);
    d.config("gameEngine=10 " + kDirs);
    struct Case {
        const char* args;
        const std::vector<Lump>* wad;
        const char* name;
        const char* letters;
    };
    const Case cases[] = {
        {"/DVI", &lumps, "game\\HERETIC.WAD", "VI"},
        {"/DVI 'other\\heretic'", &other, "OTHER\\HERETIC.WAD", "VI"},
        {"/DLMI other/heretic.wad", &other, "OTHER/HERETIC.WAD", "LMI"},
        {"/DBHI 'other\\HERETIC.WAD'", &other, "OTHER\\HERETIC.WAD", "BHI"},
        {"/DNSPCI 'other\\HERETIC'", &other, "OTHER\\HERETIC.WAD", "NSPCI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        std::string out;
        EXPECT_EQ(d.run("tarvosys", std::string("/OVERRIDE ") + c.args, out), 0) << out;
        EXPECT_EQ(out, kVersion + " directory listing\n\n" + expectedListing(*c.wad, "IWAD", c.name, c.letters));
    }
    // Without I and without PWADs: the two hint lines, whatever the IWAD.
    std::string out;
    EXPECT_EQ(d.run("tarvosys", "/OVERRIDE /DV 'other\\HERETIC'", out), 0) << out;
    EXPECT_EQ(out, kVersion + " directory listing\n\nNo PWADs specified.\nUse TARVO /DI[..] to list the IWAD.\n");
}

// A missing IWAD ends the editor naming the file once, in the game directory.
TEST(StartupListing, MissingIwadIsNamedOnce) {
    Dir d("noiwad");
    fs::create_directories(d.path / "empty");
    d.copyDataSources();
    d.config("gameEngine=10 gameDirectory=empty dataDirectory=data pwadDirectory=.");
    std::string out;
    fs::create_directories(d.path / "game");
    writeWad(d.path / "game" / "HERETIC.WAD", "IWAD", hereticLumps());
    d.config("gameEngine=10 " + kDirs);
    EXPECT_EQ(d.run("tarvocfg", "REBUILD TARVO.CFG", out), 0) << out;
    d.config("gameEngine=10 gameDirectory=empty dataDirectory=data pwadDirectory=.");
    EXPECT_EQ(d.run("tarvosys", "/OVERRIDE /Q", out), 1) << out;
    EXPECT_NE(out.find("ERROR:\nFile does not exist: empty/HERETIC.WAD\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("empty/empty"), std::string::npos) << out;
}

// After another map was opened, a hand-over restarts the editor on that map.
TEST(StartupWiring, RestartArgumentsNameTheStoresMap) {
    doc::ScopedDocument session;
    connectStartup();
    EditorStartup s;
    s.startupIncomplete = false;
    s.mapNumber = 1;
    for (int n : {1, 9, 27, 32}) {
        session.document().mapState().mapNumber = n;
        const std::string args = restartArguments(s, "", "", {"A.WAD"});
        EXPECT_EQ(args, "/Q\xB3/P" + std::to_string(n) + "\xB3/L\xB3" + "A.WAD") << n;
    }
    startupSteps() = StartupSteps{};
}

// Freedoom II's MAP12 has more SideDefs than the store holds: the editor
// refuses it with the clear message naming the lump and goes on with a map of
// no file, never a crash.
TEST(StartupFirstMap, AMapTooLargeForTheStoreIsRefusedCleanly) {
    if (!fs::exists(kFreedoom2)) GTEST_SKIP() << "Freedoom is not installed";
    Dir d("map12");
    fs::create_directories(d.path / "game");
    fs::create_symlink(kFreedoom2, d.path / "game" / "DOOM2.WAD");
    d.copyDataSources();
    d.config("gameEngine=2 " + kDirs);
    std::string out;
    ASSERT_EQ(d.run("tarvocfg", "REBUILD TARVO.CFG", out), 0) << out;
    EXPECT_EQ(d.run("tarvosys", "/OVERRIDE /M:12", out), 0) << out;
    EXPECT_NE(out.find("Loading MAP12 from game/DOOM2.WAD"), std::string::npos) << out;
    EXPECT_EQ(out.find("ERROR:"), std::string::npos) << out;
    EXPECT_EQ(d.run("tarvosys", "/OVERRIDE /M:11", out), 0) << out;
    EXPECT_NE(out.find("Loading MAP11 from game/DOOM2.WAD.....\n"), std::string::npos) << out;
}

}  // namespace
