/*
 * Checks the text drawing by writing on a graphics screen and reading single pixels back. The
 * fixture puts a made-up font with solid glyphs into both slots, so the edge of each drawn
 * character is known exactly, while the last test loads the built data files instead. Font, colour
 * and text position are state that the drawing calls share, so a test sets what it depends on
 * before it draws.
 */
#include "editor/ui/text.h"

#include "editor/ui/ui_testing.h"

namespace vga = platform::vga;

namespace {

// Each character takes 12 bytes, its width and then 11 bitmap rows, so "A" (65) starts at byte
// 780. The width byte of character 13 holds the height of the whole font; it is written after the
// loop, which would otherwise overwrite it with 6.
std::array<std::uint8_t, ui::kFontBytes> testFont(int height) {
    std::array<std::uint8_t, ui::kFontBytes> f{};
    for (int c = 0; c < 128; ++c) {
        f[c * 12] = 6;
        for (int r = 0; r < 11; ++r) f[c * 12 + 1 + r] = 0xFC;  // a solid 6-wide block
    }
    f[13 * 12] = static_cast<std::uint8_t>(height);
    return f;
}

class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        vga::initGraph();
        std::string err;
        ASSERT_TRUE(ui::setFontBytes(0, testFont(8), err)) << err;
        ASSERT_TRUE(ui::setFontBytes(1, testFont(12), err)) << err;
        ASSERT_TRUE(ui::selectFont(1));
        // Font 0 is selected last, so the tests draw with the height of 8 and not 12.
        ASSERT_TRUE(ui::selectFont(0));
        ui::setTextColour(15);
    }
};

TEST_F(TextTest, GlyphRowsOneToHeightMinusOneAreOredIntoTheColourPlanes) {
    ui::setTextColour(0b0101);
    ui::setTextPosition(13, 20);
    ui::drawText("A");
    // Height 8: bitmap rows 1..7 land on screen rows 21..27, x 13..18.
    EXPECT_EQ(vga::pixelAt(13, 20), 0);
    EXPECT_EQ(vga::pixelAt(13, 21), 5);
    EXPECT_EQ(vga::pixelAt(18, 27), 5);
    EXPECT_EQ(vga::pixelAt(19, 27), 0);
    EXPECT_EQ(vga::pixelAt(13, 28), 0);
    EXPECT_EQ(ui::textX(), 19);
    // Planes of other colours are untouched; text over colour mixes by OR.
    vga::setFillColor(2);
    vga::bar(40, 40, 60, 60);
    // Row 0 of a glyph is not drawn, so y 39 puts the first visible row on 40, the top of the bar.
    ui::setTextPosition(40, 39);
    ui::drawText("B");
    // Colour 2 of the bar OR colour 5 of the text gives 7.
    EXPECT_EQ(vga::pixelAt(41, 41), 7);
    const int before = vga::pixelAt(42, 42);
    ui::setTextPosition(40, 39);
    ui::drawText("B");
    // A second OR of the same bits changes nothing; an exclusive OR would have taken the text away
    // again.
    EXPECT_EQ(vga::pixelAt(42, 42), before);
}

TEST_F(TextTest, HighCharactersAdvanceSevenAndLinesReturnToTheMargin) {
    EXPECT_EQ(ui::textWidth("AB"), 12);
    EXPECT_EQ(ui::textWidth("A\xC8"), 13);
    ui::setTextPosition(100, 10);
    // The position goes back to the x the line began at and down by the font height, 10 + 8 = 18.
    ui::drawLine("\xC8\xC8");
    EXPECT_EQ(ui::textX(), 100);
    EXPECT_EQ(ui::textY(), 18);
    // The glyph of 200 is that of 72.
    EXPECT_EQ(vga::pixelAt(100, 11), 15);
}

TEST_F(TextTest, FontHeightsOutsideFiveToSixteenAreRefused) {
    std::string err;
    EXPECT_FALSE(ui::setFontBytes(0, testFont(4), err));
    EXPECT_EQ(err, "Bad font height");
    err.clear();
    EXPECT_FALSE(ui::setFontBytes(0, testFont(17), err));
    EXPECT_EQ(err, "Bad font height");
    EXPECT_TRUE(ui::setFontBytes(0, testFont(16), err));
    // The message carries the file name without its directory.
    EXPECT_FALSE(ui::loadFont("/nonexistent/dir/ptx2s.dat", 0, err));
    EXPECT_EQ(err, "Bad or missing file: ptx2s.dat");
}

TEST_F(TextTest, TextIsClippedAtEveryScreenEdge) {
    ui::setTextColour(15);
    // The first four places cross one edge each: x -3 loses the first three columns of the text,
    // and y 475 leaves glyph rows 1 to 4 on screen rows 476 to 479. The fifth lies wholly outside,
    // and the last crosses the right and bottom edges together.
    const int places[][2] = {{-3, 100}, {636, 200}, {300, -5}, {300, 475}, {-20000, -20000}, {637, 476}};
    for (const auto& p : places) {
        ui::setTextPosition(p[0], p[1]);
        ui::drawText("WWWW");
    }
    EXPECT_EQ(vga::pixelAt(0, 101), 15);
    EXPECT_EQ(vga::pixelAt(2, 101), 15);
    EXPECT_EQ(vga::pixelAt(639, 201), 15);
    EXPECT_EQ(vga::pixelAt(300, 0), 15);
    EXPECT_EQ(vga::pixelAt(300, 479), 15);
    // Nothing wrapped round into the start of the next row.
    EXPECT_EQ(ui::testing::countColour(0, 195, 20, 215, 15), 0);
}

TEST(BuiltFonts, TheDataFilesHaveTheirFormats) {
    std::string err;
    ASSERT_TRUE(ui::loadFont(std::string(TARVO_DATA_DIR) + "/ptx2s.dat", 0, err)) << err;
    ASSERT_TRUE(ui::loadFont(std::string(TARVO_DATA_DIR) + "/ptx2s-8.dat", 1, err)) << err;
    EXPECT_EQ(ui::fontHeight(0), 12);
    EXPECT_EQ(ui::fontHeight(1), 8);
    ui::selectFont(0);
    // The narrow space and the blank of labels draw nothing.
    vga::initGraph();
    ui::setTextPosition(10, 10);
    ui::setTextColour(15);
    ui::drawText("`^ `");
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 30; ++y) ASSERT_EQ(vga::pixelAt(x, y), 0);
    EXPECT_GT(ui::textWidth("M"), ui::textWidth("`"));
    // The text position has moved on past the blanks, so this glyph is the first thing drawn on
    // the screen.
    ui::drawText("M");
    EXPECT_GT(ui::testing::countColour(0, 0, 60, 30, 15), 8);
}

}  // namespace
