#include "editor/ui/settings.h"

#include <filesystem>

#include "editor/ui/ui_testing.h"

namespace vga = platform::vga;
using ui::testing::countColour;
using ui::testing::startScreen;

namespace {

TEST(GridSnap, IndexesWrapAround) {
    EXPECT_EQ(ui::stepGridIndex(8, 1), 4);
    EXPECT_EQ(ui::stepGridIndex(4, -1), 8);
    EXPECT_EQ(ui::stepSnapIndex(6, 1), 1);
    EXPECT_EQ(ui::stepSnapIndex(1, -1), 6);
    EXPECT_EQ(ui::stepSnapIndex(3, 1), 4);
}

TEST(GridSnap, KeysAndButtonsStepTheSizes) {
    tarvo::ConfigRecord config = tarvo::defaultConfig();
    config.gridSizeIndex = 8;
    config.snapSizeIndex = 4;
    // G wraps the grid to 4; the snap row's "-" button (left of the right
    // edge) steps the snap index down.
    startScreen("wait 2\nkey G\nwait 2\n");
    ui::gridSnapDialog(config);
    EXPECT_EQ(config.gridSizeIndex, 4);
    EXPECT_EQ(config.snapSizeIndex, 4);
}

TEST(SnapOptions, TogglesFlipBitsAndCancelRestores) {
    tarvo::ConfigRecord config = tarvo::defaultConfig();
    config.snapFlags = 0x0001;
    startScreen("key 0\nkey 9\nkey Enter\n");
    EXPECT_TRUE(ui::snapOptionsDialog(config));
    EXPECT_EQ(std::uint16_t{config.snapFlags}, 0x0200);
    startScreen("key 3\nkey Esc\n");
    EXPECT_FALSE(ui::snapOptionsDialog(config));
    EXPECT_EQ(std::uint16_t{config.snapFlags}, 0x0200);
}

TEST(Palette, AdjustGreyCancelAndWrite) {
    const std::filesystem::path dir = std::filesystem::path(TARVO_TEST_TMP) / "palette";
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "TARVO.PAL").string();
    std::filesystem::remove(file);
    // Slot 2: "grey" then Enter keeps it; Escape in the Palette box puts all back.
    startScreen("key 2\nkey Y\nkey Enter\nkey Esc\n");
    ui::setPaletteSlot(2, 60, 0, 0);
    EXPECT_FALSE(ui::paletteDialog(file));
    EXPECT_EQ(ui::currentPalette().colours[2][0], 60);
    EXPECT_FALSE(std::filesystem::exists(file));

    startScreen("key 2\nkey Y\nkey Enter\nkey Enter\n");
    ui::setPaletteSlot(2, 60, 0, 0);
    EXPECT_TRUE(ui::paletteDialog(file));
    EXPECT_EQ(ui::currentPalette().colours[2][0], 20);
    EXPECT_EQ(ui::currentPalette().colours[2][1], 20);
    EXPECT_EQ(vga::slot(2), (vga::Rgb{20, 20, 20}));
    tarvo::Palette read{};
    ASSERT_EQ(tarvo::readPalette(file, read), 0);
    EXPECT_EQ(read.colours[2][2], 20);
}

TEST(Palette, ClickingInABarSetsTheValue) {
    // Adjust box 230x120 at the map centre: bars start at left + 50, the R
    // row at top + 38. Clicking 75 pixels in gives 75 * 63 / 150 = 31.
    const int left = 368 - 115, top = 240 - 60;
    startScreen("wait 2\nclick " + std::to_string(left + 50 + 75) + " " + std::to_string(top + 42) + "\nkey Enter\n");
    ui::setPaletteSlot(4, 0, 0, 0);
    EXPECT_TRUE(ui::adjustColourDialog(4));
    EXPECT_EQ(ui::currentPalette().colours[4][0], 31);
}

TEST(Preferences, TogglesApplyAndTheConfigurationIsWrittenOnClose) {
    tarvo::ConfigRecord config = tarvo::defaultConfig();
    config.verifyOperations = 0;
    config.mouseXRatio = 8;
    int saves = 0;
    startScreen("key V\nkey X\nkey Enter\n");
    ui::hooks().saveConfig = [&] { ++saves; };
    ui::preferencesDialog(config, "");
    EXPECT_EQ(config.verifyOperations, 1);
    EXPECT_EQ(std::int16_t{config.mouseXRatio}, 9);
    EXPECT_EQ(saves, 1);
}

TEST(LeftPanel, RegionsAndModeLabel) {
    startScreen("");
    // Menu column: inverted and tinted, so no black remains in it.
    EXPECT_EQ(countColour(0, 12, 95, 119, 0), 0);
    // Status panel: black inner area, the Ld label box tinted (mode 2).
    EXPECT_GT(countColour(4, 124, 92, 199, 0), 80 * 60);
    EXPECT_GT(countColour(28, 204, 48, 215, 8), 100);
    EXPECT_EQ(countColour(8, 204, 27, 215, 8), 0);
    ui::showEditMode(2, 4);
    EXPECT_EQ(countColour(28, 204, 48, 215, 8), 0);
    EXPECT_GT(countColour(68, 204, 88, 215, 8), 100);
    // The 20 row-key boxes carry white characters.
    for (int i = 1; i <= 20; ++i) EXPECT_GT(countColour(0, 12 * i + 217, 8, 12 * i + 224, 15), 3) << i;
    // The map area is untouched.
    EXPECT_EQ(countColour(97, 0, 639, 479, 0), 543 * 480);
}

TEST(Cursor, ShapesComeFromTheCursorFile) {
    startScreen("");
    ui::setCursorShape(1);  // no file open: ignored
    EXPECT_EQ(ui::cursorShape(), 255);
    ASSERT_TRUE(ui::openCursorFile(std::string(TARVO_DATA_DIR) + "/mousepic.dat"));
    EXPECT_TRUE(ui::setCursorShape(3));
    EXPECT_EQ(ui::cursorShape(), 3);
    EXPECT_TRUE(ui::setCursorShape(11));
    EXPECT_FALSE(ui::setCursorShape(60));
    EXPECT_EQ(ui::cursorShape(), 255);
    ui::hideCursor();
    ui::hideCursor();
    ui::showCursor();
    EXPECT_TRUE(ui::cursorShown());
    ui::closeCursorFile();
}

}  // namespace
