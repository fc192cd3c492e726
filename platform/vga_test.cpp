/*
 * Exercises the graphics library by drawing through its calls and reading colours back with
 * pixelAt(), which ignores the viewport, or straight from the planes. The library's state is
 * shared by the whole program, so the fixture runs initGraph() before each test; without it,
 * viewport, colour and write mode would leak from one test into the next.
 */
#include "platform/vga.h"

#include <gtest/gtest.h>

namespace vga = platform::vga;

namespace {

class VgaTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(vga::initGraph(), 0); }
};

TEST_F(VgaTest, PixelColourIsSpreadOverThePlanesEightyBytesARow) {
    vga::putPixel(9, 2, 0b1010);
    // Column 9 is the second pixel of the row's second byte, hence bit 0x40; colour 0b1010 puts it
    // in planes 1 and 3 only.
    const int offset = 2 * 80 + 1;
    EXPECT_EQ(vga::plane(0)[offset], 0);
    EXPECT_EQ(vga::plane(1)[offset], 0x40);
    EXPECT_EQ(vga::plane(2)[offset], 0);
    EXPECT_EQ(vga::plane(3)[offset], 0x40);
    EXPECT_EQ(vga::pixelAt(9, 2), 10);
    EXPECT_EQ(vga::pixelAt(8, 2), 0);
}

TEST_F(VgaTest, BarIsClippedToTheViewportAndUsesViewportCoordinates) {
    vga::setViewport(96, 0, 639, 479, true);
    vga::setFillColor(5);
    // With the origin at 96 the bar spans columns 46 to 106, and clipping leaves 96 to 106.
    vga::bar(-50, 10, 10, 20);
    EXPECT_EQ(vga::pixelAt(95, 15), 0);
    EXPECT_EQ(vga::pixelAt(96, 15), 5);
    EXPECT_EQ(vga::pixelAt(106, 15), 5);
    EXPECT_EQ(vga::pixelAt(107, 15), 0);
    // Far outside the screen: nothing written, nothing out of range.
    vga::bar(-100000, -100000, 100000, -5);
    vga::bar(1000, 1000, 2000, 2000);
    EXPECT_EQ(vga::pixelAt(300, 0), 0);
}

TEST_F(VgaTest, XorLinesUndoThemselvesAndWideLinesAreThreePixels) {
    vga::setColor(12);
    vga::setWriteMode(vga::WriteMode::Xor);
    // The line is drawn twice in exclusive-or mode. A pixel visited twice within one pass would
    // already cancel itself, so the end points are looked at in between.
    vga::line(10, 10, 100, 50);
    EXPECT_EQ(vga::pixelAt(10, 10), 12);
    EXPECT_EQ(vga::pixelAt(100, 50), 12);
    vga::line(10, 10, 100, 50);
    for (int x = 0; x < 120; ++x)
        for (int y = 0; y < 60; ++y) ASSERT_EQ(vga::pixelAt(x, y), 0) << x << "," << y;
    vga::setWriteMode(vga::WriteMode::Copy);
    vga::setLineWidth(3);
    vga::line(20, 100, 60, 100);
    EXPECT_EQ(vga::pixelAt(40, 99), 12);
    EXPECT_EQ(vga::pixelAt(40, 100), 12);
    EXPECT_EQ(vga::pixelAt(40, 101), 12);
    // The strokes lie at rows 99 to 101, one on either side of the given row.
    EXPECT_EQ(vga::pixelAt(40, 102), 0);
}

TEST_F(VgaTest, LinesAndCirclesPastTheScreenEdgesAreClipped) {
    vga::setColor(15);
    // Clipping to the viewport is off, so the screen's own edges are the sole limit here.
    vga::setViewport(0, 0, 639, 479, false);
    vga::line(-30000, -30000, 30000, 30000);
    EXPECT_EQ(vga::pixelAt(200, 200), 15);
    vga::circle(639, 479, 40);
    // Leftmost point of the circle: 639 - 40 = 599. Most of the circle lies off the screen.
    EXPECT_EQ(vga::pixelAt(599, 479), 15);
    vga::setWriteMode(vga::WriteMode::Xor);
    // Clears the drawings above and also puts the write mode back to Copy, so it has to be set
    // again before the circles.
    vga::initGraph();
    vga::setColor(3);
    vga::setWriteMode(vga::WriteMode::Xor);
    vga::circle(100, 100, 20);
    vga::circle(100, 100, 20);
    for (int x = 70; x < 130; ++x)
        for (int y = 70; y < 130; ++y) ASSERT_EQ(vga::pixelAt(x, y), 0);
}

TEST_F(VgaTest, GetAndPutImageCopyXorOr) {
    vga::setFillColor(6);
    vga::bar(10, 10, 29, 19);
    // 20 pixels take 3 bytes in each plane, over 10 rows and 4 planes.
    EXPECT_EQ(vga::imageSize(10, 10, 29, 19), 4u + 10 * 4 * 3);
    const auto img = vga::getImage(10, 10, 29, 19);
    ASSERT_EQ(img.size(), vga::imageSize(10, 10, 29, 19));
    vga::putImage(100, 100, img, vga::PutMode::Copy);
    EXPECT_EQ(vga::pixelAt(100, 100), 6);
    EXPECT_EQ(vga::pixelAt(119, 109), 6);
    EXPECT_EQ(vga::pixelAt(120, 109), 0);
    vga::putImage(100, 100, img, vga::PutMode::Xor);
    // 6 xor 6 is 0, so the image erases its own copy.
    EXPECT_EQ(vga::pixelAt(105, 105), 0);
    vga::setFillColor(9);
    vga::bar(100, 100, 119, 109);
    vga::putImage(100, 100, img, vga::PutMode::Or);
    // 9 or 6 is 15: the two colours share no bit.
    EXPECT_EQ(vga::pixelAt(105, 105), 15);
    // Put partly off screen: clipped, no write outside the planes.
    vga::putImage(630, 475, img, vga::PutMode::Copy);
    // Of the 20 by 10 image only 10 columns and 5 rows land on the screen.
    EXPECT_EQ(vga::pixelAt(639, 479), 6);
    // A header that lies about its size is refused.
    std::vector<std::uint8_t> bad = {0xFF, 0x7F, 0xFF, 0x7F, 1, 2, 3};
    vga::putImage(0, 0, bad, vga::PutMode::Copy);
}

TEST_F(VgaTest, PaletteSlotsGoThroughTheAttributeMap) {
    EXPECT_EQ(vga::attribute(6), 20);
    EXPECT_EQ(vga::attribute(9), 57);
    vga::setSlot(9, {1, 2, 63});
    EXPECT_EQ(vga::dac(57), (vga::Rgb{1, 2, 63}));
    EXPECT_EQ(vga::slot(9), (vga::Rgb{1, 2, 63}));
    // 6-bit values only.
    vga::setSlot(1, {255, 64, 65});
    EXPECT_EQ(vga::slot(1), (vga::Rgb{63, 0, 1}));
}

}  // namespace
