/*
 * Drives the saver with recording hooks in place of a screen, and sets the free memory so that
 * each way of saving is taken: in memory, in the file, after swapping the LineDefs out, and
 * refused. The recorded rectangles and images then show what was grabbed and what came back.
 */
#include "editor/map/background_save.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "editor/map/em_map.h"
#include "editor/map/map_test_support.h"

namespace em_map {
namespace {

// Every test gets its own saver, with its swap files in the test directory; TearDown closes them
// before the base class tears down.
class BackgroundTest : public testing::MapTest {
protected:
    void SetUp() override {
        MapTest::SetUp();
        std::filesystem::create_directories(TARVO_TEST_TMP);
        saver.fileName = std::string(TARVO_TEST_TMP) + "/BACKSWAP.$$$";
        store().openSwapFile(std::string(TARVO_TEST_TMP) + "/MAPDSWAP-bg.$$$");
        saver.hooks.getImage = [this](int x1, int y1, int x2, int y2) {
            // The sum is cut to one byte: the quarters starting at (160, 90), (360, 90), (160,
            // 240) and (360, 240) give 250, 194, 144 and 88, so a mix-up would show.
            gets.push_back({x1, y1, x2, y2});
            // A recognisable image: its own corner, one byte per pixel.
            std::vector<std::uint8_t> img(static_cast<std::size_t>((x2 - x1 + 1) * (y2 - y1 + 1)),
                                          static_cast<std::uint8_t>(x1 + y1));
            return img;
        };
        saver.hooks.putImage = [this](int x, int y, const std::vector<std::uint8_t>& img) {
            // Index 2 holds the image's first byte, or -1 for an empty image, and index 3 its
            // size.
            puts.push_back({x, y, img.empty() ? -1 : img[0], static_cast<int>(img.size())});
        };
        saver.hooks.saveDialogState = [this] { ++dialogSaves; };
        saver.hooks.restoreDialogState = [this] { ++dialogRestores; };
    }
    void TearDown() override {
        saver.closeAndDelete();
        store().closeSwapFile(true);
        MapTest::TearDown();
    }
    // Leaves exactly `bytes` free.
    static void leaveFree(std::uint32_t bytes) {
        // The budget less the free bytes is what is in use; adding the wanted amount to that gives
        // the new budget.
        platform::memory::setBudget(platform::memory::budget() - platform::memory::freeBytes() + bytes);
    }
    void addLineDefs(int n) {
        store().addVertex(0, 0);
        store().addVertex(8, 8);
        for (int i = 0; i < n; ++i) store().addLineDef(LineDef{0, 1, 0, 0, 0, -1, -1});
    }
    BackgroundSaver saver;
    std::vector<std::array<int, 4>> gets, puts;
    int dialogSaves = 0, dialogRestores = 0;
};

TEST_F(BackgroundTest, WithPlentyOfMemoryTheHelpBackgroundStaysInMemory) {
    // Above the 65536 bytes that help needs to stay in memory.
    leaveFree(70000);
    ASSERT_TRUE(saver.save(BackgroundSaver::Help, 360));
    EXPECT_EQ(saver.place(), BackgroundSaver::Place::Memory);
    ASSERT_EQ(gets.size(), 1u);
    EXPECT_EQ(gets[0], (std::array<int, 4>{160, 90, 560, 390}));
    saver.restore();
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0][0], 160);
    EXPECT_EQ(dialogSaves, 1);
    EXPECT_EQ(dialogRestores, 1);
}

TEST_F(BackgroundTest, WithLessTheHelpBackgroundGoesToTheFileInFourQuarters) {
    // Between the two limits: enough to open the window, too little to keep the help background in
    // memory.
    leaveFree(40000);
    ASSERT_TRUE(saver.save(BackgroundSaver::Help, 360));
    EXPECT_EQ(saver.place(), BackgroundSaver::Place::File);
    ASSERT_EQ(gets.size(), 4u);
    EXPECT_EQ(gets[0], (std::array<int, 4>{160, 90, 359, 239}));
    EXPECT_EQ(gets[1], (std::array<int, 4>{360, 90, 559, 239}));
    EXPECT_EQ(gets[2], (std::array<int, 4>{160, 240, 359, 389}));
    EXPECT_EQ(gets[3], (std::array<int, 4>{360, 240, 559, 389}));
    EXPECT_EQ(std::filesystem::file_size(saver.fileName), 4u * 200 * 150);
    saver.restore();
    ASSERT_EQ(puts.size(), 4u);
    for (int q = 0; q < 4; ++q) {
        EXPECT_EQ(puts[q][0], gets[q][0]);
        EXPECT_EQ(puts[q][2], static_cast<std::uint8_t>(gets[q][0] + gets[q][1]));  // read back from the file
        EXPECT_EQ(puts[q][3], 200 * 150);
    }
}

TEST_F(BackgroundTest, ShortMemorySwapsTheLineDefsOutForTheWindow) {
    addLineDefs(300);
    // This is 2000 bytes short of the minimum, so saving succeeds only if swapping out the 300
    // LineDefs frees at least that much.
    leaveFree(16384 - 2000);
    ASSERT_TRUE(saver.save(BackgroundSaver::Calculator, 360));
    EXPECT_TRUE(store().lineDefsSwapped());
    EXPECT_EQ(gets[0], (std::array<int, 4>{260, 165, 460, 315}));
    saver.restore();
    EXPECT_FALSE(store().lineDefsSwapped());
    EXPECT_EQ(store().lineDefs(), 300);
}

TEST_F(BackgroundTest, WhenSwappingIsNotEnoughTheWindowDoesNotOpenAndTheMapStaysUsable) {
    addLineDefs(10);
    // Over 15000 bytes are missing, far more than ten LineDefs can give back.
    leaveFree(1000);
    EXPECT_FALSE(saver.save(BackgroundSaver::Help, 360));
    EXPECT_FALSE(saver.saved());
    EXPECT_FALSE(store().lineDefsSwapped());
    // Reads the last LineDef to show that its data came back, not just the flag.
    EXPECT_EQ(store().getLineDef(9).end, 1);
    // The refusal comes before anything is grabbed from the screen.
    EXPECT_TRUE(gets.empty());
}

}  // namespace
}  // namespace em_map
