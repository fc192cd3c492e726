#include "editor/help/tape.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Types a line of keys: digits and "." go to the entry, "+-*/" and "="
// close it, "<" deletes the last character.
help::Tape typed(const std::string& keys) {
    help::Tape t;
    for (char c : keys) {
        if (c == '<')
            t.erase();
        else if (c == '+' || c == '-' || c == '*' || c == '/' || c == '=')
            t.close(c);
        else
            t.type(c);
    }
    return t;
}

struct Case {
    const char* keys;
    const char* entry;
};

TEST(TapeTest, EntryShowsTheResultOrAnError) {
    const Case cases[] = {
        {"12+30=", "42"},
        {"1/3=", "0.3333333333"},
        {"2*3-4/4=", "0.5"},  // left to right
        {"10-12.5=", "-2.5"},
        {"7/0=", "error"},
        {"1.2.3+", "error"},
        {"7/0=5+1=", "6"},                // a new number after an error starts again
        {"99999999*99999999=", "error"},  // 16 digits do not fit the entry
        {"12+30=+8=", "50"},              // a shown result is the next operand
        {"12+30=5", "5"},                 // a new number replaces it
        {"123<<9", "19"},
        {"1234567890123456789", "123456789012345"},
    };
    for (const Case& c : cases) EXPECT_EQ(typed(c.keys).entry(), c.entry) << c.keys;
}

TEST(TapeTest, RowsMoveUpAndKeepTheirOperators) {
    const help::Tape t = typed("12+30=");
    EXPECT_EQ(t.row(3).value, 12);
    EXPECT_EQ(t.row(3).op, '+');
    EXPECT_EQ(t.row(2).value, 30);
    EXPECT_EQ(t.row(2).op, '=');
    EXPECT_EQ(t.row(1).value, 42);
    EXPECT_EQ(t.row(1).op, help::Tape::kPlain);
    EXPECT_EQ(t.row(4).op, help::Tape::kEmpty);

    const help::Tape full = typed("1+2+3+4+5+6+7+8+9+");
    EXPECT_EQ(full.row(1).value, 9);
    EXPECT_EQ(full.row(8).value, 2);  // row 8 holds the oldest kept
}

TEST(TapeTest, ValuesAreWrittenWholeOrWithTenDecimalsAndNeverTooWide) {
    EXPECT_EQ(help::formatValue(42), "42");
    EXPECT_EQ(help::formatValue(-2147483647.0), "-2147483647");
    EXPECT_EQ(help::formatValue(2147483648.0), "2147483648");  // ten decimals, all zeros dropped
    EXPECT_EQ(help::formatValue(0.25), "0.25");
    auto width = [](const std::string& s) { return static_cast<int>(s.size()) * 7; };
    EXPECT_EQ(help::showValue(1e300, 150, width), "error");
    EXPECT_EQ(help::showValue(1.0 / 0.0, 150, width), "error");
    EXPECT_EQ(help::showValue(12345, 150, width), "12345");
}

}  // namespace
