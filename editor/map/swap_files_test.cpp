/*
 * Runs the swap files through real directories under the test's temporary path: once to see that
 * the hand-over leaves nothing behind, and once to follow the texture names from a PWAD's list
 * into the extra file. Both tests change the current directory, because the swap files are created
 * there by bare name, and go back to the earlier one at the end.
 */
#include "editor/map/swap_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor/map/em_map.h"
#include "editor/map/map_test_support.h"
#include "editor/map/texture_lists.h"
#include "editor/wad/datafiles.h"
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
    // An empty directory also proves that EXTRSWAP.$$$ is gone, which create() made beside the
    // wall list.
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    platform::dosfs::changeDirectory(before);
}

// A PWAD's texture list (TIX): 16-byte entries, then the 4-byte stamp.
void writeTix(const std::string& path, const std::vector<std::string>& names) {
    std::vector<std::byte> out;
    for (const std::string& n : names) {
        std::byte e[16] = {};
        for (std::size_t i = 0; i < n.size() && i < 8; ++i) e[i] = static_cast<std::byte>(n[i]);
        out.insert(out.end(), e, e + 16);
    }
    // The stamp is left as four zero bytes, so the two names used below give a file of 2 * 16 + 4
    // = 36 bytes.
    out.resize(out.size() + 4);
    ASSERT_EQ(platform::dosfs::replaceFile(path, out), 0);
}

TEST_F(SwapFilesTest, OpenAllCreatesTheListsAndATextureProviderFillsTheExtraList) {
    const std::string dir = std::string(TARVO_TEST_TMP) + "/texswap";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string before = platform::dosfs::currentDirectory();
    ASSERT_EQ(platform::dosfs::changeDirectory(dir), 0);
    writeTix(dir + "/MINE.TIX", {"MYWALL", "OTHER"});
    rescinfo::Host h;
    std::vector<int> switched;
    // This has to be set before connectTextureSwapFiles(), which wraps the callback it finds. It
    // loads the list that the wrapper then reads, and notes the index to show that the host's own
    // switch still runs.
    h.switchTextureProvider = [&](int i) {
        switched.push_back(i);
        datafiles::dataFiles().useWallList(i > 0 ? dir + "/MINE.TIX" : "");
    };
    connectTextureSwapFiles(h);
    ASSERT_TRUE(h.createSwapFiles);
    h.createSwapFiles();
    EXPECT_TRUE(std::filesystem::exists(dir + "/WALLSWAP.$$$"));
    EXPECT_TRUE(std::filesystem::exists(dir + "/EXTRSWAP.$$$"));
    EXPECT_EQ(textureLists().count(TextureLists::Extra), 0);
    h.switchTextureProvider(1);
    EXPECT_EQ(switched, std::vector<int>{1});
    // Neither name is among the IWAD's walls here, so both are kept.
    ASSERT_EQ(textureLists().count(TextureLists::Extra), 2);
    textureLists().rewind(TextureLists::Extra);
    std::string name;
    ASSERT_TRUE(textureLists().nextName(TextureLists::Extra, name));
    EXPECT_EQ(name, "MYWALL");
    // Going back to index 0 must empty the list, not leave the PWAD's names in it.
    h.switchTextureProvider(0);
    EXPECT_EQ(textureLists().count(TextureLists::Extra), 0);
    closeAndDeleteSwapFiles();
    platform::dosfs::changeDirectory(before);
}

}  // namespace
}  // namespace em_map
