#include "editor/map/map_wadlist.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "editor/map/em_map.h"
#include "editor/map/map_test_support.h"

namespace em_map {
namespace {

using WadListMapTest = testing::MapTest;

TEST_F(WadListMapTest, LoadsAndSavesThroughTheEditorsWadList) {
    const std::string iwad = "/usr/share/games/doom/freedoom2.wad";
    if (!std::filesystem::exists(iwad)) GTEST_SKIP() << iwad << " is not installed";
    platform::xms::setCapacityKB(65536);
    rescinfo::Host h;
    h.game = rescinfo::Game::Doom2;
    h.gameName = "DOOM2";
    h.pwadDirectory = std::string(TARVO_TEST_TMP) + "/wadlist";
    std::filesystem::remove_all(h.pwadDirectory);
    std::filesystem::create_directories(h.pwadDirectory);
    rescinfo::WadList list(h);
    list.setIwadName(iwad);
    ASSERT_TRUE(list.openAll(false)) << list.pendingText();
    std::vector<wad::WadFile*> storage;
    const MapSource src = mapSourceOf(list, storage);
    mapState() = MapState{};
    mapState().mapNumber = 1;
    ASSERT_EQ(loadMap(src, 100, LoadOptions{true, false}), LoadResult::Loaded);
    EXPECT_EQ(mapState().mapWad, 0);
    const int things = store().things();

    SaveContext c = saveContextOf(list, storage);
    c.ui.enterString = [](const std::string&, int) { return std::string("mine"); };
    mapState().modified = true;
    ASSERT_EQ(saveAsPwad(c), SaveResult::Saved) << lastPending();
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(mapState().mapWad, 1);
    EXPECT_EQ(list.mapTable(1), 1);

    // Saved again into its own PWAD: the list's entry follows the new file.
    SaveContext again = saveContextOf(list, storage);
    mapState().modified = true;
    ASSERT_EQ(save(again, false), SaveResult::Saved) << lastPending();
    EXPECT_EQ(list.entry(1).lumpCount, 11);
    mapState().mapNumber = 1;
    const MapSource src2 = mapSourceOf(list, storage);
    ASSERT_EQ(loadMap(src2, 100, LoadOptions{true, false}), LoadResult::Loaded);
    EXPECT_EQ(mapState().mapWad, 1);
    EXPECT_EQ(store().things(), things);
    store().reset();
}

}  // namespace
}  // namespace em_map
