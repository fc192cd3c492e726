#include "editor/help/help_viewer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "editor/help/help_context.h"
#include "editor/ui/ui_testing.h"

namespace {

namespace fs = std::filesystem;

// Topics of a small help text; every lookup is recorded.
class ViewerTest : public ::testing::Test {
protected:
    std::map<std::string, std::string> topics = {
        {"TARVO BASICS", "The overview.\r\n+\r\nLINKED\r\n"},
        {"FIRST", "First topic.\r\n+\r\nLINKED\r\n/\r\nMISSING\r\n"},
        {"LINKED", "Linked topic.\r\n"},
        {"PAGES", "Page one.\r\n$!Page two.\r\n"},
        {"SEARCHED", "Found by the search.\r\n"},
    };
    std::vector<std::string> asked;

    void SetUp() override {
        ui::testing::startScreen("");  // the fonts, for the link positions
        help::context().topic = [this](const std::string& k) {
            asked.push_back(k);
            datafiles::HelpTopic t;
            auto it = topics.find(datafiles::cleanTopicName(k));
            if (it != topics.end()) {
                t.found = true;
                t.text = it->second;
            }
            return t;
        };
        help::context().topicsStartingWith = [this](const std::string& p) {
            std::vector<std::string> out;
            for (const auto& [name, text] : topics)
                if (name.starts_with(datafiles::cleanTopicName(p))) out.push_back(name);
            return out;
        };
    }
    void TearDown() override {
        help::context() = help::Context{};
        platform::display::stop();
    }
    // A click on link button n under a one-line topic: odd links in the
    // left column, rows 18 pixels apart.
    static std::string linkClick(int n) {
        const int y = 90 + 24 + 2 * ui::fontHeight(0) + 4 + 10 + 18 * ((n - 1) / 2) + 6;
        return "click " + std::to_string(168 + (n % 2 == 1 ? 40 : 240) + 8) + " " + std::to_string(y) + "\n";
    }
};

TEST_F(ViewerTest, LinkPreviousSearchBasicsAndF1) {
    ui::testing::startScreen(linkClick(1) + "key P\nkey P\nkey S\ntext sea\nkey Enter\nkey B\nkey F1\nkey Esc\n");
    help::help("first");
    EXPECT_EQ(asked, (std::vector<std::string>{"first", "LINKED", "first", "LINKED", "SEARCHED", "Tarvo basics", "help",
                                                  "Tarvo basics"}));  // the missing "help" goes back
    EXPECT_FALSE(help::viewerOpen());
}

TEST_F(ViewerTest, PreviousOnTheFirstTopicAndBasicsOnBasicsDoNothing) {
    ui::testing::startScreen("key P\nkey B\nkey Enter\n");
    help::help("tarvo basics");
    EXPECT_EQ(asked, (std::vector<std::string>{"tarvo basics"}));
}

TEST_F(ViewerTest, MissingTopicGoesBackAndIsRecordedInDebugMode) {
    const fs::path dir = fs::path(TARVO_TEST_TMP) / "help-viewer";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path old = fs::current_path();
    fs::current_path(dir);
    // Link 3 (the second link "/" is a gap), then Escape in the notice goes
    // back to the first topic.
    ui::testing::startScreen(linkClick(3) + "key Esc\nkey Esc\n");
    ui::hooks().debug = true;
    help::help("first");
    fs::current_path(old);
    EXPECT_EQ(asked, (std::vector<std::string>{"first", "MISSING", "first"}));
    std::ifstream in(dir / "NOTFOUND.TXT", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "** These keywords are missing from HELP.TXT **\r\nMISSING\r\n");
}

TEST_F(ViewerTest, NextAndPreviousPageWithThePageNumber) {
    // Num Lock calls the toolkit's calculator hook: there the screen is looked at.
    ui::testing::startScreen("lock NumLock on\nkey N\nkey P\nkey N\nwait 3\nlock NumLock on\nkey Esc\n");
    std::vector<std::vector<int>> pageLabel;
    std::vector<bool> nextSunken;
    ui::hooks().numLockCalculator = true;
    ui::hooks().calculator = [&] {
        nextSunken.push_back(ui::buttons().at(1).pressed);
        std::vector<int> colour6;
        for (int y = 110; y <= 128; ++y)
            for (int x = 468; x <= 566; ++x) colour6.push_back(platform::vga::pixelAt(x, y) == 6);
        pageLabel.push_back(colour6);
    };
    help::help("pages");
    EXPECT_EQ(asked, (std::vector<std::string>{"pages"}));
    // "page 1" on the first page (the text goes on), "page 2" on the second.
    ASSERT_EQ(pageLabel.size(), 2u);
    EXPECT_GT(std::count(pageLabel[0].begin(), pageLabel[0].end(), 1), 0);
    EXPECT_GT(std::count(pageLabel[1].begin(), pageLabel[1].end(), 1), 0);
    EXPECT_NE(pageLabel[0], pageLabel[1]);
    // "next" is raised while another page follows, sunken on the last.
    EXPECT_EQ(nextSunken, (std::vector<bool>{false, true}));
}

}  // namespace
