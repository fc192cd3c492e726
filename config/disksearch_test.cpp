/*
 * Runs the disk search over a small tree with a hidden directory, a link to a directory and a link
 * to a file, and then briefly over the real root. The fixture's progress callback records the
 * directories entered in "seen" and stops the walk once "stopAfter" of them are reached; zero
 * means no stop. The tests compare both the path found and this trace.
 */
#include "config/disksearch.h"

#include <vector>

#include "config/config_testing.h"

namespace tarvocfg {
namespace {

using namespace tarvocfg::testing;

class DiskSearchTest : public ScratchTest {
protected:
    void SetUp() override {
        ScratchTest::SetUp();
        // disk/a/x/DOOM2.WAD, disk/b/doom2.wad, disk/.hidden/DOOM2.WAD,
        // disk/c -> a link to a directory outside that holds another copy.
        write("disk/a/x/DOOM2.WAD", "1");
        write("disk/b/doom2.wad", "2");
        write("disk/.hidden/DOOM2.WAD", "3");
        write("outside/DOOM2.WAD", "4");
        write("outside/E1.WAD", "5");
        stdfs::create_directory_symlink(root_ / "outside", "disk/c");
        stdfs::create_symlink(root_ / "outside" / "DOOM2.WAD", "disk/linked.wad");
        search.root = (root_ / "disk").string();
        search.progress = [this](std::string_view dir, char) {
            seen.emplace_back(dir);
            return stopAfter > 0 && static_cast<int>(seen.size()) >= stopAfter;
        };
    }
    DiskSearch search;
    std::vector<std::string> seen;
    int stopAfter = 0;
};

TEST_F(DiskSearchTest, FindsTheNthCopyDepthFirstWithoutRegardToCase) {
    const std::string disk = search.root;
    EXPECT_EQ(searchDisk(search, "DOOM2.WAD", 1), disk + "/a/x/DOOM2.WAD");
    EXPECT_EQ(searchDisk(search, "DOOM2.WAD", 2), disk + "/b/doom2.wad");
    // Only two copies can be reached, so asking for a third gives nothing.
    EXPECT_EQ(searchDisk(search, "doom2.wad", 3), "") << "no hidden directory, no link to a directory";
    EXPECT_EQ(searchDisk(search, "LINKED.WAD", 1), disk + "/linked.wad") << "a link to a file is a file";
    // Only what lies below the disk's root: the checkout's own path may hold anything.
    for (const std::string& dir : seen) {
        ASSERT_EQ(dir.rfind(disk, 0), 0u) << dir;
        // The added slash lets a path that ends in "/c" match "/c/" as well.
        const std::string below = dir.substr(disk.size()) + "/";
        EXPECT_EQ(below.find("/.hidden/"), std::string::npos) << dir;
        EXPECT_EQ(below.find("/c/"), std::string::npos) << dir;
    }
}

TEST_F(DiskSearchTest, DirectoriesWithWadsAndStopping) {
    const std::string disk = search.root;
    EXPECT_EQ(searchDisk(search, "*.WAD", 1, SearchKind::DirectoryWithWads), disk) << "linked.wad lies in the root";
    // disk/a holds no WAD of its own, so the second match after the root is disk/a/x.
    EXPECT_EQ(searchDisk(search, "*.WAD", 2, SearchKind::DirectoryWithWads), disk + "/a/x");
    // The callback counts by the size of "seen", so the entries of the earlier searches must go
    // first. The walk then stops at disk/a, its second directory, before either copy is reached.
    seen.clear();
    stopAfter = 2;
    bool stopped = false;
    EXPECT_EQ(searchDisk(search, "DOOM2.WAD", 2, SearchKind::File, &stopped), "");
    EXPECT_TRUE(stopped);
    EXPECT_EQ(seen.size(), 2u);
}

TEST(DiskSearch, TheTurningMarkCycles) {
    EXPECT_EQ(turningMark(0), ' ');
    EXPECT_EQ(turningMark(1), '\xDB');
    EXPECT_EQ(turningMark(4), '\xB0');
    EXPECT_EQ(turningMark(5), ' ');
}

// From the real root the walk never goes into the kernel's and the devices'
// trees: stopped as soon as it would.
TEST(DiskSearch, KernelTreesAreNeverEntered) {
    DiskSearch search;
    search.root = "/";
    std::string entered;
    int count = 0;
    search.progress = [&](std::string_view dir, char) {
        for (const char* tree : {"/proc", "/sys", "/dev", "/run"}) {
            const std::string t(tree);
            if (dir == t || dir.rfind(t + "/", 0) == 0) entered = std::string(dir);
        }
        // Stops at the first forbidden directory, or at the 401st directory entered, so that the
        // test does not walk the whole disk.
        return !entered.empty() || ++count > 400;
    };
    searchDisk(search, "no such file, anywhere", 1);
    EXPECT_EQ(entered, "");
}

}  // namespace
}  // namespace tarvocfg
