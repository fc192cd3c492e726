/*
 * Checks the text screen through its public calls: cells written with an attribute read back as
 * text and as single cells, at 25 and at 50 rows, and keys come back from the BIOS key buffer. The
 * tests share one screen and one key buffer, so those that draw or read keys open the screen first
 * and close it at the end.
 */
#include "platform/textscreen.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/bios.h"
#include "platform/testprobe/testutil.h"

namespace platform::textscreen {
namespace {

TEST(TextScreen, CellsReadBackAsText) {
    open(25);
    EXPECT_EQ(rows(), 25);
    write(2, 1, "TARVOCFG", 0x1F);
    fill(0, 3, 5, 2, 0xC4, 0x07);
    write(78, 0, "clipped", 0x07);  // only "cl" fits
    put(-1, 0, 'x', 0x07);
    put(0, 25, 'x', 0x07);
    // 78 blanks and the two letters that fit make up the 80 columns.
    EXPECT_EQ(rowText(0), std::string(78, ' ') + "cl");
    EXPECT_EQ(rowText(1), "  TARVOCFG");
    EXPECT_EQ(rowText(3), std::string(5, '\xC4'));
    EXPECT_EQ(cell(2, 1).attr, 0x1F);
    EXPECT_EQ(cell(2, 1).ch, 'T');
    // writeText() takes no attribute, so the 0x1F from the first write must survive it.
    writeText(2, 1, "tar");
    EXPECT_EQ(cell(2, 1).ch, 't');
    EXPECT_EQ(cell(2, 1).attr, 0x1F);
    // Two cells are recoloured, columns 0 and 1; column 2 keeps the fill's 0x07.
    setAttr(0, 3, 2, 0x4E);
    EXPECT_EQ(cell(1, 3).attr, 0x4E);
    EXPECT_EQ(cell(2, 3).attr, 0x07);
    std::string all = text();
    // The last row ends in a newline too, hence 25 and not 24.
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 25);
    present();
    close();
    EXPECT_FALSE(isOpen());
}

TEST(TextScreen, FiftyRowsAndClearing) {
    open(50);
    EXPECT_EQ(rows(), 50);
    write(0, 49, "bottom", 0x07);
    EXPECT_EQ(rowText(49), "bottom");
    clear(0x17);
    EXPECT_EQ(rowText(49), "");
    EXPECT_EQ(cell(0, 49).attr, 0x17);
    setRows(25);
    EXPECT_EQ(rowText(49), "");
    // Row 40 existed at 50 rows; after the switch to 25 a write there must be dropped.
    write(0, 40, "gone", 0x07);
    EXPECT_EQ(cell(0, 40).ch, ' ');
    close();
}

TEST(TextScreen, NothingIsDrawnIntoARedirectedOutput) {
    testutil::TempDir d;
    // Starts at -1, so the 0 expected below has to come from the probe's run.
    int code = -1;
    EXPECT_EQ(testutil::runProbe(d, "screen", &code), "");
    EXPECT_EQ(code, 0);
}

TEST(TextScreen, KeysComeFromTheBiosBufferFirst) {
    open();
    // Keys left over from another test would otherwise be read first.
    bios::clearKeys();
    ASSERT_TRUE(bios::pushKey(0x4800));  // Up
    ASSERT_TRUE(bios::pushKey(0x1C0D));  // Enter
    EXPECT_EQ(readKey(), 0x4800);
    EXPECT_EQ(readKey(), 0x1C0D);
    close();
}

// A busy form looks for a key without waiting: one typed ahead comes out,
// and with none waiting the answer is 0 at once.
TEST(TextScreen, PollingForAKeyDoesNotWait) {
    open();
    bios::clearKeys();
    ASSERT_TRUE(bios::pushKey(0x011B));  // Escape
    EXPECT_EQ(pollKey(), 0x011B);
    EXPECT_EQ(pollKey(), 0);
    close();
}

}  // namespace
}  // namespace platform::textscreen
