// The utilities on Freedoom II's MAP01: Map Information's counts are those
// KORVEX's statistics give for the same map, and after a shift, an
// expansion and a light adjustment the saved map builds with KORVEX into a
// sound BSP tree.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "editor/checks/freedoom_maps.h"
#include "editor/map/map_save.h"
#include "editor/utilities/map_transforms.h"
#include "editor/view/edit_testing.h"
#include "nodebuilder/korvex_test_support.h"
#include "nodebuilder/structure_check.h"

namespace utilities {
namespace {

using checks::testing::kFreedoom2;
namespace kt = korvex::testing;

// Loads MAP01 of the installed IWAD into the store before each test, and skips the test where the
// IWAD is not there. The IWAD stays open as a member, since saving and reloading both use it.
class UtilitiesFreedoom : public edit::testing::EditTest {
protected:
    void SetUp() override {
        EditTest::SetUp();
        if (!checks::testing::installed(kFreedoom2)) GTEST_SKIP() << kFreedoom2.path << " is not installed";
        ASSERT_EQ(iwad.open(kFreedoom2.path), wad::OpenError::None);
        ASSERT_TRUE(checks::testing::loadIwadMap(iwad, kFreedoom2, 1));
    }
    // Saves the store as MAP01 of `name` in `dir` through the editor's save.
    void saveAs(const kt::fs::path& file) {
        // The save goes into a WAD that already exists, so a PWAD holding only the MAP01 label is
        // written and opened first.
        wad::WadWriter seed("PWAD");
        seed.addLabel("MAP01");
        ASSERT_EQ(seed.write(file.string()), 0);
        wad::WadFile pwad;
        ASSERT_EQ(pwad.open(file.string()), wad::OpenError::None);
        std::vector<wad::WadFile*> list{&iwad, &pwad};
        em_map::SaveContext ctx;
        ctx.wads = list;
        ctx.game = em_map::Game::Doom2;
        // Index 1 is the PWAD in the list above; index 0 is the IWAD, which must not be the
        // target.
        em_map::mapState().mapWad = 1;
        ASSERT_EQ(em_map::save(ctx, false), em_map::SaveResult::Saved);
    }
    // KORVEX's statistics of MAP01 of the file: things, lines, sides,
    // vertices for lines, sectors.
    static std::vector<int> emstat(const kt::fs::path& dir, const std::string& file) {
        // The patterns fix the order of the result, and mapInformation() has to return its counts
        // in the same order for the comparisons to mean anything.
        const kt::ChildResult r = kt::runKorvex(dir, {"-emstat", "-map01", file});
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<int> out;
        for (const char* pattern : {"Things\\.+(\\d+)", "Lines\\.+(\\d+)", "Sides\\.+(\\d+)",
                                    "Vertices\\.+\\d+: (\\d+) for lines", "Sectors\\.+(\\d+)"}) {
            std::smatch m;
            EXPECT_TRUE(std::regex_search(r.out, m, std::regex(pattern))) << pattern << "\n" << r.out;
            // A pattern that is not found fails the test and adds -1, so the later numbers keep
            // their places.
            out.push_back(m.size() > 1 ? std::stoi(m[1]) : -1);
        }
        return out;
    }
    static std::vector<int> mapInformation() {
        const LiveCounts c = liveCounts();
        return {c.things, c.lineDefs, c.sideDefs, c.vertices, c.sectors};
    }
    wad::WadFile iwad;
};

TEST_F(UtilitiesFreedoom, MapInformationCountsAreKorvexStatistics) {
    const kt::fs::path dir = kt::testDir("utilities");
    // The statistics run on a copy in the test directory, not on the installed file.
    kt::fs::copy_file(kFreedoom2.path, dir / "FD2.WAD");
    EXPECT_EQ(mapInformation(), emstat(dir, "FD2.WAD"));
}

TEST_F(UtilitiesFreedoom, ShiftedExpandedAndRelitMapsBuildSound) {
    const kt::fs::path dir = kt::testDir("utilities");
    // The unchanged map is the control: if it fails too, the cause lies in the saving or the
    // building and not in a transform.
    struct Case {
        const char* name;
        std::function<bool()> change;
    } cases[] = {
        {"UNCHANGED", [] { return true; }},
        {"SHIFT", [] { return shiftMap({1000, -2000, 64}); }},
        {"CENTRE", [] { return shiftMap(centreAmounts()); }},
        {"EXPAND", [] { return expandMap({150, 125, 200}); }},
        {"REDUCE", [] { return expandMap({75, 75, 50}); }},
        {"LIGHT", [] {
             adjustLight(80, 40);
             return true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The map is loaded afresh for each case, so the changes do not add up.
        ASSERT_TRUE(checks::testing::loadIwadMap(iwad, kFreedoom2, 1));
        ASSERT_TRUE(c.change());
        const std::string file = std::string(c.name) + ".WAD";
        saveAs(dir / file);
        const kt::ChildResult r = kt::runKorvex(dir, {file});
        ASSERT_EQ(r.status, 0) << r.err;
        // Read after KORVEX has run, so these are the bytes of the built file.
        const std::vector<std::uint8_t> bytes = kt::readBytes(dir / file);
        const std::vector<kt::TestEntry> d = kt::directoryOf(bytes);
        // A built map has its label and ten lumps.
        ASSERT_GE(d.size(), 11u);
        const korvex::Level l = kt::levelAt(bytes, d, 0);
        // Each problem becomes a failure of its own, so one run shows them all.
        for (const std::string& p : korvex::checkStructure(l, 100000)) ADD_FAILURE() << p;
        // The pattern takes the vertices used by lines, so those the node builder adds for its
        // splits do not disturb the comparison.
        EXPECT_EQ(mapInformation(), emstat(dir, file));
    }
}

}  // namespace
}  // namespace utilities
