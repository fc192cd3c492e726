// Every construction on Freedoom II's MAP01, saved as a PWAD and built by
// the korvex program: the level passes the node builder's structural check
// and Chocolate Doom plays a demo on it (under a virtual display). A room
// copied and pasted twice into an empty area keeps its sector records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "common/wad.h"
#include "editor/construct/construct.h"
#include "editor/construct/copy_paste.h"
#include "editor/construct/doors_lifts.h"
#include "editor/construct/polygon.h"
#include "editor/construct/shapes.h"
#include "editor/construct/stairs.h"
#include "editor/construct/teleporter.h"
#include "editor/map/map_load.h"
#include "editor/map/map_save.h"
#include "editor/view/edit_testing.h"
#include "nodebuilder/korvex_test_support.h"
#include "nodebuilder/structure_check.h"
#include "platform/memory.h"

namespace construct {
namespace {

namespace kt = korvex::testing;
namespace fs = std::filesystem;

// Both tests skip when this file is absent, so a machine without Freedoom reports a skip and not a
// failure.
const char* const kFreedoom2 = "/usr/share/games/doom/freedoom2.wad";

// The loader, the constructions and the save work on this one shared store, so each step of a test
// sees what the steps before it changed.
em_map::Store& st() { return em_map::store(); }

// Returns false both when the file can't be opened and when the map doesn't load. The caller owns
// `iwad` and has to keep it open, because saving lists it again in front of the new PWAD.
bool loadMap01(wad::WadFile& iwad) {
    platform::memory::setBudget(4000000);
    if (iwad.open(kFreedoom2) != wad::OpenError::None) return false;
    std::vector<wad::WadFile*> list{&iwad};
    em_map::MapSource src;
    src.wads = list;
    src.game = em_map::Game::Doom2;
    em_map::mapState().mapNumber = 1;
    return em_map::loadMap(src, 100, em_map::LoadOptions{true, false}) == em_map::LoadResult::Loaded;
}

// A LineDef counts once even if both its sides face sector `s`. The second side is looked up by
// adding `kSecondSide` to the line's number, and `side2` is tested first so that a one-sided line
// never gets that far.
int twoSidedWalls(int s) {
    int n = 0;
    for (int i = 0; i < st().lineDefs(); ++i) {
        const em_map::LineDef l = st().getLineDef(i);
        if ((l.flags & em_map::kTwoSided) && l.side2 >= 0 &&
            (st().sideSector(i) == s || st().sideSector(i + em_map::kSecondSide) == s))
            ++n;
    }
    return n;
}

// Sectors with two or more two-sided walls and no tag, none of them a door yet.
std::vector<int> plainSectors() {
    // Requiring the ceiling above the floor leaves out sectors that are already shut. The result
    // is in ascending sector order without duplicates, so its first two entries are different
    // sectors.
    std::vector<int> out;
    for (int s = 0; s < st().sectors(); ++s)
        if (st().getSector(s).tag == 0 && st().getSector(s).ceiling > st().getSector(s).floor && twoSidedWalls(s) >= 2)
            out.push_back(s);
    return out;
}

// Points on a 64 grid inside the map where `fits` holds, in scan order.
template <class Fits>
std::vector<std::pair<int, int>> spots(Fits fits) {
    // Division truncates toward zero, so a `minX` of -700 starts the columns at -640 - 32 = -672
    // and a `minY` of -700 starts the rows at -640 + 32 = -608. With a `minX` of 100 the first
    // column is 32, outside the bounds; `sectorAt` drops such points before `fits` is asked. Rows
    // run from low y to high y, and x rises within a row.
    const em_map::MapBounds b = st().bounds();
    std::vector<std::pair<int, int>> out;
    for (int y = (b.minY / 64) * 64 + 32; y < b.maxY; y += 64)
        for (int x = (b.minX / 64) * 64 - 32; x < b.maxX; x += 64)
            if (sectorAt(x, y) != em_map::kNoObject && fits(x, y)) out.emplace_back(x, y);
    return out;
}

// A built map is its label followed by ten lumps, so a label at entry 0 needs at least 11 entries.
// A missing label or a short directory gives an empty level, which the caller notices by its lack
// of nodes.
korvex::Level levelOf(const fs::path& file) {
    const auto bytes = kt::readBytes(file);
    const auto d = kt::directoryOf(bytes);
    std::size_t i = 0;
    while (i < d.size() && d[i].name != "MAP01") ++i;
    if (i + 10 >= d.size()) return {};
    return kt::levelAt(bytes, d, i);
}

class ConstructFreedoomTest : public edit::testing::EditTest {
protected:
    void SetUp() override {
        EditTest::SetUp();
        // Hooks and configuration are global, so they are reset for every test. The empty
        // `saveConfig` keeps a construction from writing settings to disk.
        hooks() = Hooks{};
        hooks().saveConfig = [] {};
        config() = tarvo::defaultConfig();
    }
    void TearDown() override {
        hooks() = Hooks{};
        EditTest::TearDown();
    }
    // Saves the store into a PWAD of its own and builds it with korvex; the
    // structural check's findings in `problems`.
    void saveAndBuild(wad::WadFile& iwad, const fs::path& out, std::vector<std::string>& problems) {
        // The save needs a map entry to write into, so a fresh PWAD holding nothing but the MAP01
        // label is made first. An old file of that name is removed so that no earlier result can
        // be mistaken for this one.
        fs::remove(out);
        wad::WadWriter seed("PWAD");
        seed.addLabel("MAP01");
        ASSERT_EQ(seed.write(out.string()), 0);
        wad::WadFile pwad;
        ASSERT_EQ(pwad.open(out.string()), wad::OpenError::None);
        std::vector<wad::WadFile*> saveList{&iwad, &pwad};
        em_map::SaveContext ctx;
        ctx.wads = saveList;
        ctx.game = em_map::Game::Doom2;
        // Position 1 in `saveList` is the new PWAD; position 0 is the IWAD, which must not be the
        // target.
        em_map::mapState().mapWad = 1;
        ASSERT_EQ(em_map::save(ctx, false), em_map::SaveResult::Saved);
        // Closed before korvex runs, since that is a separate process working on the same file.
        // The level is then read back from that path.
        pwad.close();
        const kt::ChildResult r = kt::runKorvex(out.parent_path(), {out.filename().string()});
        ASSERT_EQ(r.status, 0) << r.out << r.err;
        const korvex::Level level = levelOf(out);
        ASSERT_FALSE(level.nodes.empty());
        problems = korvex::checkStructure(level);
    }
    // The whole level passes the check: what the constructions add and
    // everything that was there.
    void expectSound(wad::WadFile& iwad, const fs::path& out) {
        // A failed ASSERT in `saveAndBuild` leaves that function alone, and `found` stays empty
        // here. The comparison then passes, but the failure is already recorded. Comparing whole
        // vectors prints the findings when there are some.
        std::vector<std::string> found;
        saveAndBuild(iwad, out, found);
        EXPECT_EQ(found, std::vector<std::string>{});
    }
};

TEST_F(ConstructFreedoomTest, EveryConstructionOnMap01BuildsAndPlays) {
    wad::WadFile iwad;
    if (!fs::exists(kFreedoom2)) GTEST_SKIP() << kFreedoom2 << " is not installed";
    ASSERT_TRUE(loadMap01(iwad));
    const em_map::MapBounds box = st().bounds();

    // The map may have teleport lines (action 97) of its own, so they are counted before anything
    // is built and the final check works on the difference.
    int teleports0 = 0;
    for (int i = 0; i < st().lineDefs(); ++i) teleports0 += st().getLineDef(i).action == 97;
    const std::vector<int> plain = plainSectors();
    ASSERT_GE(plain.size(), 2u);
    ASSERT_TRUE(buildDoor(plain[0], doorOptions()));
    // Read after the build, because `plainSectors` accepts only sectors with tag 0. It identifies
    // the door's faces in the count further down.
    const int doorTag = st().getSector(plain[0]).tag;
    buildLift(plain[1], liftOptions());

    // Pads on open floor: no vertex of the map inside their square.
    const auto open = [](int x, int y) {
        // A vertex exactly 40 units away on both axes still rejects the spot. For a pad at (96,
        // 96), a vertex at (130, 60) is 34 and 36 away and rules it out, while one at (137, 96) is
        // 41 away and does not.
        for (int v = 0; v < st().vertices(); ++v) {
            const em_map::Vertex p = st().getVertex(v);
            if (std::abs(p.x - x) <= 40 && std::abs(p.y - y) <= 40) return false;
        }
        return padFits(x, y);
    };
    const auto padSpots = spots(open);
    ASSERT_GE(padSpots.size(), 4u);
    // With at least four spots the middle index is 2 or more, so the two pads never share a spot.
    const auto far = padSpots[padSpots.size() / 2], near = padSpots.front();
    ASSERT_TRUE(buildPads(near.first, near.second, far.first, far.second, padOptions()));
    // The polygon well away from both pads.
    const auto clear = [&](int x, int y) {
        // A spot is refused only when it is close on both axes. Spots lie on the same 64 grid as
        // the pads, so 128 units away in x on the same row is too near and 192 is enough.
        for (const auto& p : {near, far})
            if (std::abs(x - p.first) < 160 && std::abs(y - p.second) < 160) return false;
        return polygonFits(x, y, 6, 24);
    };
    // Searched after the pads are built, so `polygonFits` judges the map with them in it. It gets
    // the same last two numbers as `buildPolygon` below.
    const auto polygonSpots = spots(clear);
    ASSERT_FALSE(polygonSpots.empty());
    ASSERT_TRUE(buildPolygon(polygonSpots.front().first, polygonSpots.front().second, 6, 24));

    StairOptions o = stairOptions();
    // Both staircases are placed from the bounds taken before any building, to the right of the
    // old map. Their origins are therefore 500 units apart, however far the first one extends.
    ASSERT_TRUE(buildStairs(box.maxX + 400, box.minY + 300, o));
    const int stairLine = st().lineDefs() - 1;
    o.rising = false;
    o.direction = 3;
    normalise(o, true);
    ASSERT_TRUE(buildStairs(box.maxX + 900, box.minY + 300, o));

    // A crossable LineDef without action teleports into the first pad's room.
    int crossing = -1;
    // Action 0 is required so that no existing special is overwritten, and the line must be
    // passable from one side to the other to be walked across.
    for (int i = 0; i < st().lineDefs() && crossing < 0; ++i) {
        const em_map::LineDef l = st().getLineDef(i);
        if (l.action == 0 && (l.flags & em_map::kTwoSided) && !(l.flags & em_map::kBlockAll) && l.side2 >= 0) crossing = i;
    }
    ASSERT_GE(crossing, 0);
    // The second position, straight above the pad, is tried only if the diagonal one is refused.
    ASSERT_TRUE(buildLineTeleporter(crossing, near.first + 64, near.second + 64, 0) ||
                buildLineTeleporter(crossing, near.first, near.second + 64, 0));
    ASSERT_EQ(em_map::referenceProblems(), "");

    // The records carry the specials.
    int doors = 0, teleports = 0, stairs = 0;
    // The door sector had at least two two-sided walls, hence at least two faces. The teleport
    // lines added are four around each of the two pads and one for the crossing.
    for (int i = 0; i < st().lineDefs(); ++i) {
        const em_map::LineDef l = st().getLineDef(i);
        doors += l.tag == doorTag && l.action == 1;
        teleports += l.action == 97;
        stairs += l.action == 8;
    }
    EXPECT_GE(doors, 2);
    EXPECT_EQ(teleports, teleports0 + 4 + 4 + 1);
    EXPECT_GE(stairs, 1);
    (void)stairLine;

    const fs::path dir = kt::testDir("construct_map01");
    const fs::path out = dir / "BUILT.WAD";
    expectSound(iwad, out);
    // An ASSERT that fails inside `expectSound` doesn't end this test, so it stops here before
    // handing a bad map to the game.
    if (HasFailure()) return;

    // The game: Freedoom's first demo plays MAP15, so the built map goes in
    // under that name.
    if (!fs::exists("/usr/games/chocolate-doom") || std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "chocolate-doom or xvfb-run is not installed";
    std::vector<std::uint8_t> bytes = kt::readBytes(out);
    auto d = kt::directoryOf(bytes);
    // The WAD header holds the directory's offset at byte 8. Entries are 16 bytes with the name in
    // the last 8, so entry 3 of a directory at 1000 has its name at 1000 + 48 + 8 = 1056. The new
    // name is zero-padded to the same 8 bytes, so nothing moves.
    const std::int32_t dirAt = kt::get32(bytes, 8);
    for (std::size_t i = 0; i < d.size(); ++i)
        if (d[i].name == "MAP01") std::memcpy(&bytes[static_cast<std::size_t>(dirAt) + 16 * i + 8], "MAP15\0\0\0", 8);
    kt::writeBytes(dir / "PLAY.WAD", bytes);
    fs::create_directories(dir / "home");
    // HOME points into the test directory to keep the game's own files away from the user's. The
    // exit status isn't looked at: the "timed " line printed at the end of a timed demo is the
    // proof that it played through.
    const std::string game = kt::runCapture("cd " + kt::quote(dir.string()) + " && HOME=" + kt::quote((dir / "home").string()) +
                                        " SDL_AUDIODRIVER=dummy timeout 300 xvfb-run -a /usr/games/chocolate-doom -iwad " +
                                        kFreedoom2 + " -file PLAY.WAD -nogui -nosound -timedemo demo1 -nodraw 2>&1");
    // Only a display server that didn't start turns a missing "timed " into a skip; any other
    // cause, the 300 second timeout included, fails below.
    if (game.find("timed ") == std::string::npos &&
        (game.find("xvfb-run: error") != std::string::npos || game.find("Xvfb failed") != std::string::npos ||
         game.find("cannot open display") != std::string::npos))
        GTEST_SKIP() << "no display server could be started:\n" << game;
    EXPECT_NE(game.find("timed "), std::string::npos) << game;
}

TEST_F(ConstructFreedoomTest, ARoomPastedTwiceKeepsItsSectorsAndTheMapBuilds) {
    wad::WadFile iwad;
    if (!fs::exists(kFreedoom2)) GTEST_SKIP() << kFreedoom2 << " is not installed";
    ASSERT_TRUE(loadMap01(iwad));
    const em_map::MapBounds box = st().bounds();
    // The room at the first player start, with the sectors joined to it.
    int start = -1;
    // Thing type 1 is the start of player one.
    for (int t = 0; t < st().things() && start < 0; ++t)
        if (st().getThing(t).type == 1) start = sectorAt(st().getThing(t).x, st().getThing(t).y);
    ASSERT_GE(start, 0);
    std::vector<int> room{start};
    const Clipboard c = copyObjects(view::kSectors, room);
    ASSERT_FALSE(c.empty());
    const int sectors0 = st().sectors();
    std::vector<int> first, second;
    // The pastes go to the right of the old map, one level with its lower edge and one 1500 units
    // above its upper edge, so they don't overlap. One sector was copied, so two pastes add
    // exactly two.
    ASSERT_TRUE(pasteObjects(c, box.maxX + 2000, box.minY, first));
    ASSERT_TRUE(pasteObjects(c, box.maxX + 2000, box.maxY + 1500, second));
    ASSERT_EQ(st().sectors(), sectors0 + 2);
    EXPECT_EQ(st().getSector(first[0]), st().getSector(start));
    EXPECT_EQ(st().getSector(second[0]), st().getSector(start));
    ASSERT_EQ(em_map::referenceProblems(), "");
    expectSound(iwad, kt::testDir("construct_paste") / "PASTED.WAD");
}

}  // namespace
}  // namespace construct
