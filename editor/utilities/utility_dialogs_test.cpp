// The utilities' dialogs on the headless screen with typed input: values
// typed into the number entries are applied on Enter and dropped on
// Escape, and the replacement list file is read whole before anything is
// replaced.
#include "editor/utilities/utility_dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "editor/map/undo.h"
#include "editor/utilities/utilities_operations.h"
#include "editor/view/edit_testing.h"
#include "platform/display.h"

namespace utilities {
namespace {

using edit::testing::image;
using edit::testing::text8;
namespace fs = std::filesystem;

em_map::Store& st() { return em_map::store(); }

class DialogTest : public edit::testing::EditTest {
protected:
    // The base fixture comes first and then the two rooms. The history is cleared after the rooms
    // are built, so the undoSteps() checks below count only what a dialog changed. Pending
    // messages are emptied because tests compare the pending text exactly, and the directory is
    // emptied so that no list file of an earlier test is found.
    void SetUp() override {
        EditTest::SetUp();
        twoRooms();
        em_map::history().clear();
        em_map::history().follow(st());
        messages::clearPending();
        dir = fs::path(TARVO_TEST_TMP) / "utility_dialogs";
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // A script that does not load fails the test, but ASSERT_TRUE returns only from this helper;
    // the calling test still goes on to open its dialog.
    static void useScript(const std::string& text) {
        std::string error;
        ASSERT_TRUE(platform::display::loadScriptText(text, error)) << error;
    }
    // Binary mode keeps the line ends just as each test writes them. The temporary stream closes
    // at the end of the statement, so the file is complete before the dialog reads it.
    void listFile(const std::string& text) const { std::ofstream(dir / "TEXTREPL.TXT", std::ios::binary) << text; }
    fs::path dir;
};

// Both scripts type the same values and differ only in the last key. Enter after a value ends that
// entry; the final Enter accepts the dialog. The X and Z shifts together make one undo step.
TEST_F(DialogTest, ShiftTypedAmountsOnEnterNothingOnEscape) {
    const auto before = image();
    useScript("key X\ntext 64\nkey Enter\nkey Z\ntext -8\nkey Enter\nkey Esc\n");
    shiftDialog();
    EXPECT_EQ(image(), before);
    useScript("key X\ntext 64\nkey Enter\nkey Z\ntext -8\nkey Enter\nkey Enter\n");
    shiftDialog();
    EXPECT_EQ(st().getVertex(4), (em_map::Vertex{576, 256}));
    EXPECT_EQ(st().getSector(1).floor, 8);
    EXPECT_EQ(em_map::history().undoSteps(), 1u);
}

// Each dialog works on the result of the one before. Vertex 0 stands at (-256, -128) after
// centring; 50 percent in X gives -128 and 200 percent in Y gives -256. The typed light of 300
// ends at 255.
TEST_F(DialogTest, ShiftCentreButtonAndExpandAndLight) {
    useScript("key C\nkey Enter\n");
    shiftDialog();
    EXPECT_EQ(st().getVertex(0), (em_map::Vertex{-256, -128}));
    useScript("key X\ntext 50\nkey Enter\nkey Y\ntext 200\nkey Enter\nkey Enter\n");
    expandDialog();
    EXPECT_EQ(st().getVertex(0), (em_map::Vertex{-128, -256}));
    useScript("key B\ntext 300\nkey Enter\nkey Enter\n");
    lightDialog();
    EXPECT_EQ(st().getSector(0).light, 255);
}

// The list mixes a comment line, both kinds of line end, lower case and blanks around the '>', and
// the names still match and are stored in upper case. All 10 replacements are undone as one step.
TEST_F(DialogTest, ListFileReplacesEveryLine) {
    listFile("; walls\nSTARTAN3>BROWN1\r\nfloor4_8 > flat1\n");
    useScript("key Enter\n");
    EXPECT_EQ(replaceFromList("TEXTREPL.TXT", dir.string()), 10);
    EXPECT_EQ(text8(st().getSideDef(3).middle), "BROWN1");
    EXPECT_EQ(text8(st().getSector(0).floorFlat), "FLAT1");
    EXPECT_EQ(em_map::history().undoSteps(), 1u);
}

TEST_F(DialogTest, BadListLineReplacesNothingAndNamesTheLine) {
    listFile("STARTAN3>BROWN1\n; a comment\nFLOOR4_8 FLAT1\n");
    const auto before = image();
    EXPECT_EQ(replaceFromList("TEXTREPL.TXT", dir.string()), -1);
    EXPECT_EQ(image(), before);
    EXPECT_EQ(messages::pending(), "*File\\Error in TEXTREPL.TXT, line 3. Nothing was replaced.");
    messages::clearPending();
    EXPECT_EQ(replaceFromList("NOLIST.TXT", dir.string()), -1);
    EXPECT_EQ(messages::pending(), "File\\Missing file: NOLIST.TXT");
}

TEST_F(DialogTest, SpecifiedReplacementTypedNamesStoredInTheConfiguration) {
    tarvo::ConfigRecord config = tarvo::defaultConfig();
    hooks().config = [&] { return &config; };
    useScript("key S\nkey T\ntext startan3\nkey Enter\nkey Y\ntext brown1\nkey Enter\nkey Enter\nkey Enter\n");
    textureReplaceDialog();
    // The hook captured the local config by reference, so it must be emptied before the test
    // returns.
    hooks().config = nullptr;
    EXPECT_EQ(text8(st().getSideDef(0).middle), "BROWN1");
    EXPECT_EQ(config.replaceFrom.str(), "STARTAN3");
    EXPECT_EQ(config.replaceWith.str(), "BROWN1");
}

// The working directory belongs to the whole process, so it is restored before the last check.
// Answering N to the question leaves the map as it was; Y runs the list.
TEST_F(DialogTest, ListFileButtonAsksFirstThenReplacesFromTheCurrentDirectory) {
    // The data directory has no list file; the current directory has one.
    tarvo::ConfigRecord config = tarvo::defaultConfig();
    config.dataDirectory.assign("NODATA");
    const fs::path cwd = fs::current_path();
    fs::current_path(dir);
    hooks().config = [&] { return &config; };
    messages::channel().text = [](int n, const std::string&) { return n == 267 ? "TEXTREPL.TXT" : ""; };
    listFile("STARTAN3>BROWN1\n");
    const auto before = image();
    useScript("key L\nkey N\n");
    textureReplaceDialog();
    EXPECT_EQ(image(), before);
    useScript("key L\nkey Y\nkey Enter\n");
    textureReplaceDialog();
    hooks().config = nullptr;
    fs::current_path(cwd);
    EXPECT_EQ(text8(st().getSideDef(0).middle), "BROWN1") << messages::pending();
}

// Hours 0 and 12 both show as 12, and minutes keep two digits. The products in the size are record
// bytes times counts: 8 SideDefs, 7 LineDefs, 6 vertices and 2 sectors.
TEST_F(DialogTest, InformationTexts) {
    EXPECT_EQ(clockText(0, 5), "12:05am");
    EXPECT_EQ(clockText(13, 30), "1:30pm");
    EXPECT_EQ(clockText(12, 0), "12:00pm");
    EXPECT_EQ(mapSizeLine(), "File size (unbuilt): " + std::to_string(188 + 30 * 8 + 14 * 7 + 4 * 6 + 26 * 2));
    bool ran = false;
    hooks().runInfo = [&] { ran = true; };
    useScript("key I\n");
    mapInformation();
    EXPECT_TRUE(ran);
    ran = false;
    useScript("key Enter\n");
    systemInformation();
    EXPECT_FALSE(ran);
    hooks().runInfo = nullptr;
}

// The comparison covers the order of the operations as well as their names.
TEST(UtilityOperations, NamesOfTheCommandTable) {
    std::vector<std::string> names;
    for (const commands::NamedOperation& op : operations()) names.push_back(op.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Shift Map (X/Y/Z)", "Expand/reduce map", "Light adjustment",
                                               "Texture replace", "Map Information", "System Information"}));
}

}  // namespace
}  // namespace utilities
