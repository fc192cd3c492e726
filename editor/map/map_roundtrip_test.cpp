// Every map of Freedoom's two IWADs loaded into the store and saved as a
// one-map PWAD: the records come back as they went in, and the file has the
// structure a DOOM engine reads.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/wad.h"
#include "editor/map/em_map.h"
#include "editor/map/map_load.h"
#include "editor/map/map_save.h"
#include "editor/map/map_test_support.h"

namespace em_map {
namespace {

struct Lumps {
    std::vector<std::byte> things, lines, sides, verts, sectors;
};

Lumps readMapLumps(wad::WadFile& f, int label) {
    Lumps l;
    const auto at = mapLumps(f, label);
    EXPECT_TRUE(f.readLump(at[0], l.things));
    EXPECT_TRUE(f.readLump(at[1], l.lines));
    EXPECT_TRUE(f.readLump(at[2], l.sides));
    EXPECT_TRUE(f.readLump(at[3], l.verts));
    EXPECT_TRUE(f.readLump(at[4], l.sectors));
    return l;
}

// The IWAD, and whether the big store was asked for (each test's store is
// its own document's, so a big one ends with the test).
class RoundTrip : public testing::MapTest, public ::testing::WithParamInterface<std::tuple<const char*, bool>> {};

TEST_P(RoundTrip, EveryMapComesBackRecordForRecord) {
    const auto [wadName, big] = GetParam();
    const std::string iwadPath = std::string("/usr/share/games/doom/") + wadName;
    ASSERT_TRUE(store().setPageTable(big ? kLargePageTable : kPageTable));
    if (!std::filesystem::exists(iwadPath)) GTEST_SKIP() << iwadPath << " is not installed";
    // Large maps without XMS would not fit the default budget; this test is
    // about the records, not the budget.
    platform::memory::setBudget(4000000);
    platform::xms::setCapacityKB(65536);
    wad::WadFile iwad;
    ASSERT_EQ(iwad.open(iwadPath), wad::OpenError::None);
    const Game game = std::string(wadName) == "freedoom2.wad" ? Game::Doom2 : Game::Doom;
    const std::string outDir = std::string(TARVO_TEST_TMP) + "/roundtrip";
    std::filesystem::create_directories(outDir);
    int maps = 0, oversized = 0;
    for (int e = 0; e < iwad.entryCount(); ++e) {
        const wad::LumpName name = iwad.entry(e).name;
        if (!wad::isMapLabel(name)) continue;
        const int n = wad::mapNumberOf(name);
        if (n < 1 || n > 32) continue;  // the editor numbers maps 1..32
        const std::string label = wad::nameText(name);
        SCOPED_TRACE(label);
        ++maps;

        std::vector<wad::WadFile*> list{&iwad};
        MapSource src;
        src.wads = list;
        src.game = game;
        mapState() = MapState{};
        mapState().mapNumber = n;
        const Lumps a = readMapLumps(iwad, e);
        const std::string fatal = fatalOf([&] { loadMap(src, 100, LoadOptions{true, false}); });
        // A map beyond the store's capacity is refused with a notice naming the lump.
        const int most = big ? 32767 : 0;
        const char* over = a.things.size() / 10 > std::max(most, 8191)       ? "THINGS"
                           : a.lines.size() / 14 > 32767                     ? "LINEDEFS"
                           : a.sides.size() / 30 > std::max(most, 16383)     ? "SIDEDEFS"
                           : a.verts.size() / 4 > std::max(most, 8191)       ? "VERTEXES"
                           : a.sectors.size() / 26 > std::max(most, 16383)   ? "SECTORS"
                                                                             : nullptr;
        if (over != nullptr) {
            EXPECT_EQ(fatal, "");
            EXPECT_EQ(lastPending(),
                      "Load\\Map too large: the map store has no room for all records of lump " + std::string(over) + ".");
            clearPending();
            ++oversized;
            continue;
        }
        ASSERT_EQ(fatal, "");
        EXPECT_EQ(lastPending(), "");

        // Saved as a PWAD of its own through the ordinary save.
        const std::string out = outDir + "/" + label + ".WAD";
        std::filesystem::remove(out);
        wad::WadWriter seed("PWAD");
        seed.addLabel(label);
        ASSERT_EQ(seed.write(out), 0);
        wad::WadFile pwad;
        ASSERT_EQ(pwad.open(out), wad::OpenError::None);
        std::vector<wad::WadFile*> saveList{&iwad, &pwad};
        SaveContext ctx;
        ctx.wads = saveList;
        ctx.game = game;
        mapState().mapWad = 1;
        ASSERT_EQ(save(ctx, false), SaveResult::Saved);

        // Structure: eleven entries in the order written, the directory last.
        ASSERT_EQ(pwad.entryCount(), 11);
        EXPECT_EQ(pwad.directoryOffset() + 176, pwad.fileSize());
        EXPECT_EQ(wad::nameText(pwad.entry(0).name), label);
        for (std::size_t i = 0; i < wad::kMapDataLumps.size(); ++i)
            EXPECT_EQ(wad::nameText(pwad.entry(static_cast<int>(i) + 1).name), wad::kMapDataLumps[i]);

        const Lumps b = readMapLumps(pwad, 0);
        EXPECT_EQ(a.things, b.things);
        EXPECT_EQ(a.lines, b.lines);
        EXPECT_EQ(a.sides, b.sides);
        EXPECT_EQ(a.sectors, b.sectors);

        // Vertices: those the LineDefs use are unchanged; unused ones at the
        // end are gone and unused ones inside carry the deleted marker.
        const std::size_t nv = b.verts.size() / 4, nl = b.lines.size() / 14;
        ASSERT_LE(b.verts.size(), a.verts.size());
        std::vector<bool> used(a.verts.size() / 4, false);
        for (std::size_t i = 0; i < nl; ++i) {
            const int v1 = wad::getI16(b.lines, i * 14), v2 = wad::getI16(b.lines, i * 14 + 2);
            ASSERT_TRUE(v1 >= 0 && static_cast<std::size_t>(v1) < nv);
            ASSERT_TRUE(v2 >= 0 && static_cast<std::size_t>(v2) < nv);
            used[static_cast<std::size_t>(v1)] = used[static_cast<std::size_t>(v2)] = true;
            const int s1 = wad::getI16(b.lines, i * 14 + 10), s2 = wad::getI16(b.lines, i * 14 + 12);
            EXPECT_TRUE(s1 >= 0 && static_cast<std::size_t>(s1) < b.sides.size() / 30);
            EXPECT_TRUE(s2 == -1 || (s2 >= 0 && static_cast<std::size_t>(s2) < b.sides.size() / 30));
        }
        for (std::size_t i = 0; i < a.verts.size() / 4; ++i) {
            if (used[i]) {
                EXPECT_TRUE(std::equal(a.verts.begin() + static_cast<long>(i * 4), a.verts.begin() + static_cast<long>(i * 4 + 4),
                                       b.verts.begin() + static_cast<long>(i * 4)));
            } else if (i < nv) {
                EXPECT_EQ(wad::getI16(b.verts, i * 4), -32768);
            }
        }
        for (std::size_t i = 0; i < b.sides.size() / 30; ++i) {
            const int sec = wad::getI16(b.sides, i * 30 + 28);
            EXPECT_TRUE(sec >= 0 && static_cast<std::size_t>(sec) < b.sectors.size() / 26);
        }
        pwad.close();
        std::filesystem::remove(out);
    }
    EXPECT_GE(maps, 27);
    // Freedoom II's MAP12 is beyond the usual store; the big one holds every map.
    EXPECT_EQ(oversized, !big && std::string(wadName) == "freedoom2.wad" ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Freedoom, RoundTrip,
                         ::testing::Combine(::testing::Values("freedoom1.wad", "freedoom2.wad"), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)).substr(0, 9) +
                                    (std::get<1>(info.param) ? "_big" : "");
                         });

}  // namespace
}  // namespace em_map
