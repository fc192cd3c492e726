/*
 * Checks text conversion, column tracking and key decoding within the process, and runs the probe
 * program where input or output has to be redirected. The column and the BIOS ring are
 * process-wide state, so the tests that use them first bring them to a known start.
 */
#include "platform/console.h"

#include <gtest/gtest.h>

#include "platform/bios.h"
#include "platform/testprobe/testutil.h"

namespace platform::console {
namespace {

TEST(Console, CodePage437BecomesUtf8) {
    EXPECT_EQ(toUtf8("plain"), "plain");
    EXPECT_EQ(toUtf8("\xC4\xC4"), "\u2500\u2500");  // 196: box-drawing line
    EXPECT_EQ(toUtf8("\xB3"), "\u2502");
    EXPECT_EQ(toUtf8("\x80\xFF\xE1"), "\u00C7\u00A0\u00DF");
}

TEST(Console, RedirectedOutputIsPlainUtf8WithoutColours) {
    testutil::TempDir d;
    EXPECT_EQ(testutil::runProbe(d, "say"), "ERROR:\u2500\n");
}

TEST(Console, CursorColumnFollowsOutput) {
    // Ends whatever line an earlier test left open, so that the count starts from column 1.
    writeLine("", Err);
    EXPECT_EQ(cursorColumn(Err), 1);
    write("Tarvo v1.40", Err);
    // Eleven characters written from column 1 leave the cursor in column 12.
    EXPECT_EQ(cursorColumn(Err), 12);
    write("\xC4", Err);  // one character, though three bytes go out
    EXPECT_EQ(cursorColumn(Err), 13);
    endLineIfNeeded(Err);
    EXPECT_EQ(cursorColumn(Err), 1);
    write("ab\rc\tx\b", Err);
    // The column goes to 3 after "ab", 1 after the return, 2 after 'c', 9 after the tab, 10 after
    // 'x' and back to 9.
    EXPECT_EQ(cursorColumn(Err), 9);
    endLineIfNeeded(Err);
    EXPECT_EQ(cursorColumn(Err), 1);
}

TEST(Console, TerminalKeysDecodeToScanCodes) {
    struct Case {
        const char* seq;
        std::uint16_t key;
    } cases[] = {
        {"a", 0x1E61},         {"Y", 0x1559},         {"\r", 0x1C0D},        {"\n", 0x1C0D},
        {"\x1b", 0x011B},      {"\x7f", 0x0E08},      {"\t", 0x0F09},        {" ", 0x3920},
        {"\x1b[A", 0x4800},    {"\x1b[B", 0x5000},    {"\x1b[C", 0x4D00},    {"\x1b[D", 0x4B00},
        {"\x1bOH", 0x4700},    {"\x1b[F", 0x4F00},    {"\x1b[2~", 0x5200},   {"\x1b[3~", 0x5300},
        {"\x1b[5~", 0x4900},   {"\x1b[6~", 0x5100},   {"\x1bOP", 0x3B00},    {"\x1b[15~", 0x3F00},
        {"\x1b[21~", 0x4400},  {"\x1b[20;5~", 0x6600}, {"\x1b[1;2P", 0x5400}, {"\x1b[1;5D", 0x7300},
        {"\x1bx", 0x2D00},     {"\x1b" "1", 0x7800},  {"\x1b[Z", 0x0F00},    {"\x1b[99~", 0},
    };
    // The message skips the first byte of the sequence, so a failure does not send a raw Escape to
    // the terminal.
    for (const Case& c : cases) EXPECT_EQ(decodeTerminalKey(c.seq), c.key) << c.seq + 1;
}

TEST(Console, ReadKeyTakesTheBiosBufferFirst) {
    bios::clearKeys();
    ASSERT_TRUE(bios::pushKey(0x3B00));  // F1
    ASSERT_TRUE(bios::pushKey('c'));
    EXPECT_EQ(readKey(), 0);
    // 59 is 0x3B, the scan code half of F1 held back by the call before.
    EXPECT_EQ(readKey(), 59);
    EXPECT_EQ(readKey(), 'c');
}

TEST(Console, ReadKeyReadsPipedInputOneByteAKey) {
    testutil::TempDir d;
    testutil::writeText(d / "keys", "yN\n");
    std::string out = d / "out";
    // The command goes through the command interpreter because it needs the < and > redirections.
    auto r = process::run(process::comspec(), "/C " + process::shellQuote(testutil::probe()) +
                                                  " readkeys 4 < " + process::shellQuote(d / "keys") +
                                                  " > " + process::shellQuote(out));
    ASSERT_EQ(r.dosError, 0);
    // The line end is read as Enter, 13, and the fourth read meets the end of the file and gives
    // -1.
    EXPECT_EQ(testutil::readText(out), "121\n78\n13\n-1\n");
}

}  // namespace
}  // namespace platform::console
