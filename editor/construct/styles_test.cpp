// The styles file through Edit styles: a style added from a wall and
// deleted again survives a restart of the data files, and a full file
// offers no "Add style". The dialogs get their keys from a headless script.
#include <gtest/gtest.h>

#include <filesystem>

#include "editor/construct/construct.h"
#include "editor/construct/styles.h"
#include "editor/document/document.h"
#include "editor/view/edit_testing.h"
#include "platform/display.h"

namespace construct {
namespace {

namespace fs = std::filesystem;

class StylesTest : public edit::testing::EditTest {
protected:
    void SetUp() override {
        EditTest::SetUp();
        old_ = fs::current_path();
        root_ = fs::path(TARVO_TEST_TMP) / ("styles_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "data");
        fs::current_path(root_);
        restart();
        twoRooms();
        modes(view::kLineDefs);
        selection::setCurrent(doc::current(), 5);  // a wall of the right room (tagged 7, floor 16)
    }
    void TearDown() override {
        styleChooser() = nullptr;
        styleNameEntry() = nullptr;
        datafiles::dataFiles().close();
        fs::current_path(old_);
        EditTest::TearDown();
    }
    static void keys(const std::string& script) {
        std::string err;
        ASSERT_TRUE(platform::display::loadScriptText(script, err)) << err;
    }
    static void restart() {
        datafiles::dataFiles().close();
        datafiles::dataFiles().open("data", 2, false);
    }
    static const std::vector<datafiles::StyleRecord>& styles() { return datafiles::dataFiles().styles(); }
    fs::path root_, old_;
};

TEST_F(StylesTest, AStyleAddedAndDeletedSurvivesARestart) {
    int asked = 0;
    styleNameEntry() = [&] {
        ++asked;
        return std::string("Hall");
    };
    keys("key A\n");
    editStyles();
    EXPECT_EQ(asked, 1);
    restart();
    ASSERT_EQ(styles().size(), 1u);
    EXPECT_EQ(styles()[0].name, "Hall");
    EXPECT_EQ(styles()[0].wall, "STARTAN3");
    EXPECT_EQ(styles()[0].floorHeight, 16);

    // Grabbed from the other room and added as a second record.
    modes(view::kSectors);
    selection::setCurrent(doc::current(), 0);
    grabStyle();
    styleNameEntry() = [] { return std::string("Left"); };
    modes(view::kLineDefs);
    selection::setCurrent(doc::current(), 0);
    keys("key A\n");
    editStyles();
    restart();
    ASSERT_EQ(styles().size(), 2u);
    EXPECT_EQ(styles()[1].floorHeight, 0);

    // The first one deleted: the chooser picks it, Y confirms.
    styleChooser() = [](datafiles::StyleRecord& s) {
        s = styles()[0];
        return 1;
    };
    keys("key D\nkey Y\n");
    editStyles();
    restart();
    ASSERT_EQ(styles().size(), 1u);
    EXPECT_EQ(styles()[0].name, "Left");
    EXPECT_FALSE(fs::exists("SESTYLE2.BAK"));
}

TEST_F(StylesTest, AFullFileOffersNoAddAndTwoSidedWallsAreRefused) {
    std::string error;
    for (int i = 0; i < 35; ++i)
        ASSERT_TRUE(datafiles::dataFiles().appendStyle({"S" + std::to_string(i), "CEIL3_5", "FLOOR4_8", "STARTAN2", 160, 128, 0},
                                                       error));
    int asked = 0;
    styleNameEntry() = [&] {
        ++asked;
        return std::string("More");
    };
    keys("key A\nkey Esc\n");
    editStyles();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(styles().size(), 35u);

    selection::setCurrent(doc::current(), 2);  // the two-sided joint
    editStyles();
    EXPECT_EQ(pending(), "Sector styles\\Text 131\\message 131");
}

}  // namespace
}  // namespace construct
