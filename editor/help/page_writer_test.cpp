#include "editor/help/page_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/ui/ui_testing.h"

namespace {

const help::PageArea kArea{168, 90, 568, 390};

// The text in a buffer of exactly its size, so a read past it is caught.
struct Exact {
    std::vector<char> bytes;
    explicit Exact(const std::string& s) : bytes(s.begin(), s.end()) {}
    std::string_view view() const { return {bytes.data(), bytes.size()}; }
};

help::PageEnd layOut(help::PageWriter& w, std::size_t from = 0, bool first = true) {
    return w.page(from, kArea.left + 15, kArea.top + 40, first);
}

TEST(JustifyTest, NarrowSpacesFillTheLine) {
    auto chars = [](std::string_view s) { return static_cast<int>(s.size()); };  // one pixel a character
    // A wide gap: a narrow space after every character of the words first,
    // then the rest before the spaces in turn.
    EXPECT_EQ(help::justifyLine("ab c ", 12, chars), "ab`````` `c`");
    EXPECT_EQ(help::justifyLine("abc de f", 10, chars), "abc` de` f");
    EXPECT_EQ(help::justifyLine("   word", 20, chars), "   word");  // no space after the words begin
    EXPECT_EQ(help::justifyLine("x y", 2, chars), "x y");            // already too long
    // A narrow space two pixels wide: the line fills the width and never passes it.
    auto wide = [](std::string_view s) {
        int w = 0;
        for (char c : s) w += c == '`' ? 2 : 1;
        return w;
    };
    for (const char* line : {"ab c", "one two three", "a b c d e f g h"})
        for (int width : {20, 41, 60}) {
            const int got = wide(help::justifyLine(line, width, wide));
            EXPECT_LE(got, width) << line << " " << width;
            EXPECT_GE(got, width - 1) << line << " " << width;
        }
}

TEST(PageWriterTest, MarkupCutShortAtTheTextsEndReadsNothingBeyond) {
    ui::testing::startScreen("");
    for (const char* s : {"Text $", "Text $B", "Text $B010020", "$B010020100050$", "Words $!", "A\tB$2$p$C",
                          "see_also more", "Text$u"}) {
        const Exact text{s};
        help::PageWriter w(kArea, text.view(), text.bytes.size());
        const help::PageEnd e = layOut(w);
        EXPECT_LE(e.next, text.bytes.size()) << s;
        w.removeFrame();
    }
    // Nothing drawn outside the box by a word wider than a line.
    const Exact wide{std::string(300, 'W')};
    help::PageWriter w(kArea, wide.view(), wide.bytes.size());
    layOut(w);
    EXPECT_EQ(ui::testing::countColour(kArea.right, 0, 639, 479, 15), 0);
    platform::display::stop();
}

TEST(PageWriterTest, PageBreakAndFullPagesContinueWhereTheyStopped) {
    ui::testing::startScreen("");
    const std::string text = "One.\r\n$!Two.\r\n";
    help::PageWriter w(kArea, text, text.size());
    const help::PageEnd first = layOut(w);
    EXPECT_TRUE(first.full);
    EXPECT_FALSE(first.textEnded);
    EXPECT_EQ(text.substr(first.next), "Two.\r\n");
    const help::PageEnd second = layOut(w, first.next, false);
    EXPECT_TRUE(second.textEnded);

    std::string many;
    for (int i = 0; i < 60; ++i) many += "Line " + std::to_string(i) + ".\r\n";
    help::PageWriter m(kArea, many, many.size());
    const help::PageEnd p1 = layOut(m);
    EXPECT_TRUE(p1.full);
    EXPECT_LE(p1.y, kArea.bottom - 40 + 12);
    EXPECT_EQ(many.substr(p1.next, 6), "\nLine ");  // the word that did not fit begins the next page
    platform::display::stop();
}

std::vector<int> pixels(int x1, int y1, int x2, int y2) {
    std::vector<int> out;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) out.push_back(platform::vga::pixelAt(x, y));
    return out;
}

TEST(PageWriterTest, HighlightFrameIsDrawnByExclusiveOrAndRemoved) {
    ui::testing::startScreen("");
    const std::vector<int> before = pixels(0, 0, 97, 100);
    const std::string text = "$B010020090060Framed.\r\n";
    help::PageWriter w(kArea, text, text.size());
    layOut(w);
    // Colour 2 combined by exclusive-or on the frame's edges, nothing inside.
    const std::vector<int> framed = pixels(0, 0, 97, 100);
    EXPECT_EQ(framed[20 * 98 + 50], before[20 * 98 + 50] ^ 2);
    EXPECT_EQ(framed[40 * 98 + 50], before[40 * 98 + 50]);
    w.removeFrame();
    EXPECT_EQ(pixels(0, 0, 97, 100), before);
    // Panel rows: "001003" and no fourth number frame rows 1 to 3.
    const std::string rows = "$B001003      Rows.\r\n";
    help::PageWriter r(kArea, rows, rows.size());
    layOut(r);
    EXPECT_EQ(r.frame().top, 11);
    EXPECT_EQ(r.frame().bottom, 37);
    EXPECT_EQ(r.frame().right, 97);
    r.removeFrame();
    platform::display::stop();
}

}  // namespace
