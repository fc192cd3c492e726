// The editor's own help text against every keyword the editor can set: the
// command table, the menu titles, the choosers and the keywords the dialogs
// set in the editor's source. Each opens a real topic in the viewer, and
// every link of every topic leads to a topic.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "editor/commands/commands.h"
#include "editor/help/help_context.h"
#include "editor/help/help_viewer.h"
#include "editor/help/topic_links.h"
#include "editor/shell/shell_testing.h"
#include "editor/ui/ui_testing.h"
#include "editor/wad/datafiles.h"

namespace {

namespace fs = std::filesystem;
using tarvo::shell::testing::sharedDataSet;

// Every string literal on a line of the editor's source that sets a help
// keyword.
std::set<std::string> keywordsInSource() {
    std::set<std::string> out;
    const std::regex setter(R"re(helpKeyword|HelpScope\s+\w+\(|Keyword\s*=\s*")re");
    const std::regex literal(R"re("([^"\\]*)")re");
    for (const auto& e : fs::recursive_directory_iterator(fs::path(TARVO_SOURCE_DIR) / "editor")) {
        const std::string name = e.path().filename().string();
        if (!e.is_regular_file() || name.ends_with("_test.cpp") || e.path().parent_path().filename() == "help") continue;
        if (!name.ends_with(".cpp") && !name.ends_with(".h")) continue;
        std::ifstream in(e.path());
        std::string line;
        while (std::getline(in, line)) {
            if (!std::regex_search(line, setter)) continue;
            for (std::sregex_iterator m(line.begin(), line.end(), literal), end; m != end; ++m)
                if (!(*m)[1].str().empty()) out.insert((*m)[1].str());
        }
    }
    return out;
}

std::set<std::string> editorKeywords() {
    std::set<std::string> k = keywordsInSource();
    for (const commands::Command& c : commands::table()) k.insert(commands::helpKeyword(c));
    for (int m = 1; m <= commands::kMenus; ++m) k.insert(commands::menuTitle(commands::menuNumber(m)));
    for (const char* c : {"Choose an angle", "Choose a thing", "Choose sector style", "Choose sector type",
                          "Choose an Action", "Choose floor/ceiling texture", "Choose wall texture",
                          // Dialogs that name their keyword through a helper.
                          "sector in sector", "delete sector", help::kBasics, "help", "calculator"})
        k.insert(c);
    return k;
}

class HelpTopicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(tarvo::shell::testing::kFreedoom2)) GTEST_SKIP() << "Freedoom is not installed";
        ASSERT_FALSE(sharedDataSet().empty()) << "the data set was not built";
        const auto r = datafiles::dataFiles().open((sharedDataSet() / "data").string(), 2, false);
        ASSERT_TRUE(r.fatal.empty()) << r.fatal;
    }
    void TearDown() override { datafiles::dataFiles().close(); }
};

TEST_F(HelpTopicsTest, EveryKeywordTheEditorSetsOpensARealTopic) {
    const std::set<std::string> keywords = editorKeywords();
    EXPECT_GT(keywords.size(), 80u);  // the table alone has more rows
    const fs::path dir = fs::path(TARVO_TEST_TMP) / "help-topics";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path old = fs::current_path();
    fs::current_path(dir);
    ui::testing::startScreen("");
    ui::hooks().debug = true;  // a missing keyword is written to NOTFOUND.TXT
    for (const std::string& k : keywords) {
        const datafiles::HelpTopic t = help::findTopic(k);
        EXPECT_TRUE(t.found && t.error.empty() && t.text.size() > 20) << "no topic for \"" << k << "\"";
        help::help(k);  // with no input it closes at once
    }
    platform::display::stop();
    EXPECT_FALSE(fs::exists("NOTFOUND.TXT"));
    fs::current_path(old);
}

TEST_F(HelpTopicsTest, EveryLinkLeadsToATopicAndEveryTopicIsReachable) {
    const auto& index = datafiles::dataFiles().helpIndex();
    ASSERT_GT(index.size(), 50u);
    std::set<std::string> linked, names;
    for (std::size_t i = 1; i < index.size(); ++i) {
        // Names are compared in capitals: two topics of one name hide one of them.
        EXPECT_TRUE(names.insert(index[i].name).second) << "two topics named \"" << index[i].name << "\"";
        const datafiles::HelpTopic t = help::findTopic(index[i].name);
        ASSERT_TRUE(t.found) << index[i].name;
        for (const std::string& label : help::scanLinks(t.text).labels) {
            if (label == "/") continue;
            EXPECT_TRUE(help::findTopic(label).found) << index[i].name << " links to \"" << label << "\"";
            linked.insert(datafiles::cleanTopicName(label));
        }
    }
    for (const std::string& k : editorKeywords()) linked.insert(datafiles::cleanTopicName(k));
    for (const std::string& n : names) EXPECT_TRUE(linked.count(n)) << "nothing leads to \"" << n << "\"";
}

}  // namespace
