// The editor under random input: a short seeded run on Freedoom II's MAP01
// and on small damaged maps, and every script a run has found a fault with,
// kept (shrunk) as a regression test.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/monkey/monkey.h"

namespace monkey {
namespace {

const Workspace* workspace(std::string& error) {
    static std::string why;
    static const Workspace* ws = [] {
        static Workspace w;
        w.dir = fs::path(TARVO_TEST_TMP) / "monkey";
        return w.prepare(TARVO_BIN_DIR, TARVO_DATA_DIR, why) ? &w : nullptr;
    }();
    error = why;
    return ws;
}

std::string describe(const Start& start, const std::vector<std::string>& lines, const Outcome& o) {
    std::string text = "fault on " + start.fixture + " " + start.env + ": " + o.signature + "\nscript:\n";
    for (const auto& l : lines) text += "  " + l + "\n";
    const std::size_t tail = o.output.size() > 3000 ? o.output.size() - 3000 : 0;
    return text + "output (end):\n" + o.output.substr(tail);
}

// Twelve scripts of 120 steps, three on each map, in each of the settings:
// seeds fixed, so a failure here is reproduced by `monkey --seed N --runs 1`.
TEST(Monkey, ShortSeededRunFindsNoFault) {
    std::string error;
    const Workspace* ws = workspace(error);
    if (!ws) GTEST_SKIP() << error;
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        const Start start = startFor(seed);
        const std::vector<std::string> lines = generateScript(seed, 120);
        const Outcome o = runScript(*ws, start, lines);
        EXPECT_FALSE(o.fault) << "seed " << seed << ", " << describe(start, lines, o);
    }
}

TEST(Monkey, KeptScriptsFindNoFault) {
    std::string error;
    const Workspace* ws = workspace(error);
    if (!ws) GTEST_SKIP() << error;
    std::vector<fs::path> kept;
    for (const auto& e : fs::directory_iterator(fs::path(TARVO_SOURCE_DIR) / "tests" / "monkey" / "regressions"))
        if (e.path().extension() == ".txt") kept.push_back(e.path());
    std::sort(kept.begin(), kept.end());
    for (const fs::path& file : kept) {
        Start start;
        std::vector<std::string> lines;
        ASSERT_TRUE(readKeptScript(file, start, lines)) << file;
        const Outcome o = runScript(*ws, start, lines);
        EXPECT_FALSE(o.fault) << file.filename() << ": " << describe(start, lines, o);
    }
}

TEST(Monkey, TheSameSeedGivesTheSameScript) {
    EXPECT_EQ(generateScript(7, 50), generateScript(7, 50));
    EXPECT_NE(generateScript(7, 50), generateScript(8, 50));
    const std::vector<std::string> s = generateScript(7, 400);
    for (const char* never : {"key F9", "key Alt-F9", "key Ctrl-F9", "key Alt-X"})
        EXPECT_EQ(std::find(s.begin(), s.end(), never), s.end()) << never;
    for (const char* some : {"key Insert", "key Delete", "key F2", "key Home", "key PgUp", "key End", "key PgDn"})
        EXPECT_NE(std::find(s.begin(), s.end(), some), s.end()) << some;
}

// Shrinking keeps only the lines the fault needs.
TEST(Monkey, ShrinkingKeepsWhatTheFaultNeeds) {
    std::vector<std::string> lines = {"wait 2"};
    for (int i = 0; i < 60; ++i) lines.push_back("line " + std::to_string(i));
    const auto needs = [](const std::vector<std::string>& l) {
        return std::find(l.begin(), l.end(), "line 17") != l.end() && std::find(l.begin(), l.end(), "line 42") != l.end();
    };
    EXPECT_EQ(shrink(lines, needs, 500), (std::vector<std::string>{"wait 2", "line 17", "line 42"}));
}

}  // namespace
}  // namespace monkey
