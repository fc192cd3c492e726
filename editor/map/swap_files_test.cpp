#include "editor/map/swap_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "editor/map/em_map.h"
#include "editor/map/map_test_support.h"
#include "editor/map/texture_lists.h"
#include "platform/dosfs.h"

namespace em_map {
namespace {

using SwapFilesTest = testing::MapTest;

TEST_F(SwapFilesTest, HandOverDeletesEverySwapFile) {
    const std::string dir = std::string(TARVO_TEST_TMP) + "/swapfiles";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string before = platform::dosfs::currentDirectory();
    ASSERT_EQ(platform::dosfs::changeDirectory(dir), 0);
    ASSERT_EQ(openMapSwapFile(), 0);
    ASSERT_EQ(textureLists().create({"A", "B"}), 0);
    EXPECT_TRUE(std::filesystem::exists(dir + "/MAPDSWAP.$$$"));
    EXPECT_TRUE(std::filesystem::exists(dir + "/WALLSWAP.$$$"));
    closeAndDeleteSwapFiles();
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    platform::dosfs::changeDirectory(before);
}

}  // namespace
}  // namespace em_map
