/*
 * Exercises the data file layer and its neighbours (catalogues, strings, help) through real files
 * on disk. Within the fixture, a test prepares its inputs in a scratch directory, by hand down to
 * the index bytes or from the project's own text sources, then loads them and compares results and
 * exact messages. The open data files, the message channel, the clock and the current directory
 * belong to the whole process, so the fixture resets them around each of its tests. One test runs
 * TARVOCFG on a real IWAD and is skipped when that cannot be done; the last one, outside the
 * fixture, checks the delivered style files.
 */
#include "editor/messages/messages.h"
#include "editor/wad/datafiles.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "common/config_record.h"
#include "common/wad.h"
#include "editor/wad/catalog.h"
#include "editor/wad/helpindex.h"
#include "editor/wad/strings.h"
#include "platform/clock.h"
#include "platform/dosfs.h"

namespace {

namespace stdfs = std::filesystem;
using namespace datafiles;

// Binary mode keeps the bytes as given, which the hand-built indexes and their positions depend
// on. A relative path lands in the scratch directory, and an existing file is replaced.
void writeText(const stdfs::path& p, std::string_view text) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << text;
}

// A file that cannot be opened reads as an empty string, not as an error.
std::string slurp(const stdfs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The ASSERT leaves only this helper when it fails; the calling test is marked failed but runs on.
// DOS stamps count in steps of two seconds, so callers set times an hour or more apart.
void setStamp(const stdfs::path& p, std::time_t t) {
    ASSERT_EQ(platform::dosfs::setFileStamp(p.string(), platform::dosfs::packDosStamp(t)), 0);
}

// A scratch directory per test, made the current directory.
class DataFilesTest : public ::testing::Test {
protected:
    // Clearing comes first, so files of an earlier run cannot satisfy a check for existence. The
    // old directory must be saved before the change, or TearDown would have nowhere to return to.
    // Tests go on using root_ after the change, so TARVO_TEST_TMP has to be an absolute path.
    void SetUp() override {
        root_ = stdfs::path(TARVO_TEST_TMP) /
                ("datafiles_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        stdfs::remove_all(root_);
        stdfs::create_directories(root_ / "data");
        old_ = stdfs::current_path();
        stdfs::current_path(root_);
        messages::reset();
    }
    // Runs even when an ASSERT ended the test early, so a fixed date or an open file does not
    // reach the next test. The channel reset matters for a handler that captured a test's local
    // variables by reference: it must not outlive them.
    void TearDown() override {
        messages::reset();
        dataFiles().close();
        stdfs::current_path(old_);
        platform::clock::setFixedDate(0, 0, 0);
    }
    stdfs::path root_, old_;
};

// The first directory that has the name wins. An unknown name gives an empty path, on which a
// later copy_file throws.
stdfs::path source(const char* name) {
    for (const char* dir : {"data/catalogs", "data/help"}) {
        stdfs::path p = stdfs::path(TARVO_SOURCE_DIR) / dir / name;
        if (stdfs::exists(p)) return p;
    }
    return {};
}

// ---------------------------------------------------------------- the real data set

// Runs TARVOCFG REBUILD on Freedoom's DOOM II IWAD in `root` and opens the result.
bool buildRealDataSet(const stdfs::path& root, std::string& why) {
    // `root` must already be the current directory: the configuration and the log are written by
    // bare name, the rest under `root`. Each false return sets `why` first, and the caller turns
    // it into a skip.
    const stdfs::path iwad = "/usr/share/games/doom/freedoom2.wad";
    const stdfs::path program = stdfs::path(TARVO_BIN_DIR) / "tarvocfg";
    if (!stdfs::exists(iwad)) { why = "Freedoom is not installed"; return false; }
    if (!stdfs::exists(program)) { why = "tarvocfg is not built"; return false; }
    stdfs::create_directories(root / "game");
    // The link gives the IWAD the DOOM II file name without copying it. When SetUp clears the
    // directory later, remove_all deletes the link and not the file it points to.
    stdfs::create_symlink(iwad, root / "game" / "DOOM2.WAD");
    for (const char* f : {"TEXTLIST.TXT", "HELP.TXT", "ACTIONS.TXT", "FLORLIST.TXT", "THINGS.TXT", "SETYPES.TXT"})
        stdfs::copy_file(source(f), root / "data" / f);
    // The defaults fill the whole record first; setting the engine or the directories before
    // loadDefaults would lose them. Both directories are relative, and tarvocfg inherits the
    // current directory through std::system, so they resolve inside the scratch directory.
    tarvo::ConfigRecord c{};
    tarvo::loadDefaults(c);
    c.gameEngine = tarvo::kEngineDoom2;
    c.gameDirectory.assign("game");
    c.dataDirectory.assign("data");
    if (tarvo::writeConfig("TEST.CFG", c) != 0) { why = "cannot write the configuration"; return false; }
    // TEST refers to the TEST.CFG just written. Input comes from /dev/null so that a prompt cannot
    // hang the run, and output and errors both go to the log, whose text becomes the skip reason
    // if the command fails.
    const std::string cmd = program.string() + " REBUILD TEST </dev/null >rebuild.log 2>&1";
    if (std::system(cmd.c_str()) != 0) { why = "REBUILD failed: " + slurp(root / "rebuild.log"); return false; }
    return true;
}

TEST_F(DataFilesTest, RealDataSetOpensAndEveryStringAndHelpLinkResolves) {
    std::string why;
    if (!buildRealDataSet(root_, why)) GTEST_SKIP() << why;
    // Directly after a rebuild no compiled file may count as older than its text source; otherwise
    // the editor would ask for a rebuild at each start.
    const OutdatedCheck check = checkOutdated("data", 2);
    EXPECT_FALSE(check.rebuild);
    EXPECT_TRUE(check.fatal.empty());
    auto r = dataFiles().open("data", 2, true);
    ASSERT_TRUE(r.fatal.empty()) << r.fatal;
    ASSERT_FALSE(r.rebuild);
    // The index has 4 bytes per string, so 267 strings mean a TEXTINDX.DAT of 1068 bytes.
    EXPECT_EQ(dataFiles().stringCount(), 267);
    // String numbers start at 1, so the count itself is a valid number and 0 is not used.
    for (int n = 1; n <= dataFiles().stringCount(); ++n) EXPECT_FALSE(getString(n).empty()) << n;
    EXPECT_TRUE(lastFatal().empty()) << lastFatal();
    // The insert takes the place of the *?* marker; the two checks together show that the text
    // went in and that no marker is left.
    EXPECT_NE(getString(145, "10").find("10"), std::string::npos);
    EXPECT_EQ(getString(145, "10").find("*?*"), std::string::npos);
    // Bracketed lump names, as the resource scan relies on.
    EXPECT_NE(getString(266).find("[LINEDEFS]"), std::string::npos);
    EXPECT_NE(getString(162).find("[DOORSTOP]"), std::string::npos);
    // rfind with position 0 can match only at the start, so this is a prefix test. With engine 2,
    // game string 1 is string 28 of the list, as the offsets in GameStringsAreOffsetByGame show.
    EXPECT_EQ(getGameString(1).rfind("MAP01", 0), 0u);

    // Every topic named by a link or by the editor's keywords exists.
    std::set<std::string> names;
    // Starts at 1 because record 0 is the header and not a topic.
    for (std::size_t i = 1; i < dataFiles().helpIndex().size(); ++i) names.insert(dataFiles().helpIndex()[i].name);
    for (const char* k : {"tarvo basics", "list WADs", "load pwad map", "open map file", "entering strings", "snap/grid",
                          "SNAP OPTIONS", "preferences", "PALETTE ADJUSTMENT", "calculator", "sector in sector",
                          "delete sector", "shift object", "dragging objects", "Size", "Rotate", "resize sector",
                          "rotate sector", "help", "Quit to DOS", "Align textures ", "Choose an angle",
                          "Choose a thing", "Choose sector style", "Choose sector type", "Choose an Action",
                          "Choose floor/ceiling texture", "Choose wall texture", "quick check", "check all"})
        EXPECT_TRUE(names.count(cleanTopicName(k))) << k;
    for (const std::string& n : names) {
        HelpTopic t = helpTopic(dataFiles(), n);
        ASSERT_TRUE(t.found) << n;
        ASSERT_TRUE(t.error.empty()) << n;
        EXPECT_GT(t.text.size(), 20u) << n;
        // A plus sign at the end of a line starts the list of links; the 3 skips the plus, CR and
        // LF. getline splits at LF, so the CR left on each link is removed before the lookup:
        // "+\r\nHELP\r\nSIZE\r\n" gives HELP and SIZE. A topic without the mark has no links to
        // check.
        const std::size_t plus = t.text.find("+\r\n");
        if (plus == std::string::npos) continue;
        std::istringstream links(t.text.substr(plus + 3));
        std::string link;
        while (std::getline(links, link)) {
            if (!link.empty() && link.back() == '\r') link.pop_back();
            if (link.empty()) continue;
            EXPECT_TRUE(names.count(cleanTopicName(link))) << n << " links to " << link;
        }
    }
    EXPECT_FALSE(helpTopic(dataFiles(), "no such topic").found);

    // Catalogues of the game.
    EXPECT_GT(dataFiles().walls().size(), 100u);
    EXPECT_GT(dataFiles().flats().size(), 100u);
    EXPECT_GT(dataFiles().gameActionCount(), 100);
    // open ran with progress on, so the messages also hold the paths found; the line is searched
    // for instead of comparing the whole list. It appears because REBUILD leaves the styles file
    // to the editor.
    EXPECT_TRUE(r.messages.end() != std::find(r.messages.begin(), r.messages.end(), "Creating a new sector styles file: SESTYLE2.DAT"));
}

// Loads the delivered THINGS.TXT once per game into a fresh catalogue, so that entries of one game
// cannot hide a gap in another.
TEST_F(DataFilesTest, ThingCataloguesOfEveryGameAreOrderedAndComplete) {
    struct Case {
        int engine;
        std::vector<int> keys;
        int spawner;  // a DOOM II only type, or 0
    };
    for (const Case& c : {Case{1, {5, 6, 13, 38, 39, 40}, 0}, Case{2, {5, 6, 13, 38, 39, 40}, 89},
                          Case{10, {73, 79, 80}, 0}}) {
        ThingCatalog cat;
        std::string error;
        ASSERT_TRUE(cat.load(source("THINGS.TXT").string(), c.engine, error)) << error;
        EXPECT_LE(cat.count(), 255);
        EXPECT_GT(cat.count(), 60);
        // The strict comparison checks two things at once: the types rise, and no type occurs
        // twice after the lines of other games are dropped.
        for (std::size_t i = 1; i < cat.fileOrder().size(); ++i)
            EXPECT_LT(cat.fileOrder()[i - 1].type, cat.fileOrder()[i].type) << "engine " << c.engine;
        for (int k : c.keys) EXPECT_EQ(cat.thingInfo(k).classCode, 131) << k;
        for (int start = 1; start <= 4; ++start) EXPECT_EQ(cat.thingInfo(start).kind(), 1);
        EXPECT_EQ(cat.thingInfo(14).kind(), 8);
        // Compares two truths: type 89 must carry this name for engine 2 and must not carry it for
        // engines 1 and 10.
        EXPECT_EQ(cat.thingInfo(89).name == "Monster spawner", c.spawner == 89);
        EXPECT_EQ(cat.thingInfo(9999).name, "Invalid thing type: 9999");
        EXPECT_EQ(cat.thingInfo(9999).radius, 0);
    }
}

// The first load fails because neither directory has the file yet. Then one catalogue is put in
// the current directory and the other in the data directory, so both places of the search are
// used.
TEST_F(DataFilesTest, EditorCataloguesAreFoundInTheCurrentDirectoryToo) {
    std::string error;
    EXPECT_FALSE(loadThingTypes("data", 2, error));
    EXPECT_EQ(error, "Missing data reference file:THINGS.TXT");
    stdfs::copy_file(source("THINGS.TXT"), "THINGS.TXT");
    stdfs::copy_file(source("SETYPES.TXT"), root_ / "data" / "SETYPES.TXT");
    ASSERT_TRUE(loadThingTypes("data", 2, error)) << error;
    ASSERT_TRUE(loadSectorTypes("data", 2, error)) << error;
    EXPECT_EQ(thingInfo(3001).name, "Imp");
    EXPECT_EQ(thingInfo(3001).kind(), 7);
    EXPECT_EQ(sectorTypes().shortName(11), "End level");
}

// The first letter inside the quotes gives the kind and is cut from the name: "sStart" becomes
// Start. Type 12 is marked [H] and dropped for engine 1, which leaves five of six. Alpha comes
// before Beta although its type number is higher, so names decide within a kind. The unknown
// letter x gives class 0 and sorts first.
TEST_F(DataFilesTest, ThingChooserOrderIsKindThenName) {
    writeText("T.TXT",
              "; c\n"
              "1,16,56,\"sStart\"\n"
              "5,20,16,\"KZed key\"\n"
              "9,20,56,\"EBeta\"\n"
              "10,20,56,\"EAlpha\"\n"
              "11,20,56,\"xOdd\"\n"
              "12,20,16,\"tLanding\" [H]\n");
    ThingCatalog cat;
    std::string error;
    ASSERT_TRUE(cat.load("T.TXT", 1, error)) << error;
    ASSERT_EQ(cat.count(), 5);
    std::vector<std::string> order;
    // chooserOrder holds positions in fileOrder, not type numbers.
    for (int i : cat.chooserOrder()) order.push_back(cat.fileOrder()[static_cast<std::size_t>(i)].name);
    EXPECT_EQ(order, (std::vector<std::string>{"Odd", "Start", "Zed key", "Alpha", "Beta"}));
    EXPECT_EQ(cat.thingInfo(11).classCode, 0);
}

// The message ends with the offending line, without its line end. The second case does contain a
// quote, at the end of the line, yet it is the first quote that is reported: the name field has to
// begin with one.
TEST_F(DataFilesTest, BadThingLinesGiveTheirFatalMessages) {
    struct Case {
        const char* line;
        const char* message;
    };
    for (const Case& c : {Case{"1,x,56,\"sStart\"", "Invalid numerical value in text file: T.TXT\n1,x,56,\"sStart\""},
                          Case{"1,16,56,sStart\"", "Invalid name/(first double-quote) in text file : T.TXT\n1,16,56,sStart\""},
                          Case{"1,16,56,\"sStart", "Invalid name/(second double-quote) in text file : T.TXT\n1,16,56,\"sStart"}}) {
        writeText("T.TXT", std::string(c.line) + "\n");
        ThingCatalog cat;
        std::string error;
        EXPECT_FALSE(cat.load("T.TXT", 2, error));
        EXPECT_EQ(error, c.message);
    }
}

// For engine 1 the [H] line is dropped, so numbers 1 and 2 are both gaps and read as "*", while 3
// stays the largest although it is not the last line. Names are cut to 20 characters and short
// names to 10.
TEST_F(DataFilesTest, SectorTypesFillGapsWithStarsAndCutNames) {
    writeText("S.TXT",
              "; c\n"
              "0:\"Normal\",\"Normal\"\n"
              "3:\"A name longer than twenty\",\"Short name too long\"\n"
              "2:\"Heretic only\",\"H\" [H]\n");
    SectorTypes s;
    std::string error;
    ASSERT_TRUE(s.load("S.TXT", 1, error)) << error;
    EXPECT_EQ(s.largest(), 3);
    EXPECT_EQ(s.name(1), "*");
    EXPECT_EQ(s.shortName(2), "*");
    EXPECT_EQ(s.name(3), "A name longer than t");
    EXPECT_EQ(s.shortName(3), "Short name");
    // Reuses the object that already holds a good catalogue; the delivered file is then loaded
    // into it twice, so a load must replace what an earlier or failed one left.
    writeText("S.TXT", "x:\"Bad\",\"Bad\"\n");
    EXPECT_FALSE(s.load("S.TXT", 1, error));
    EXPECT_EQ(error.rfind("Invalid numerical value in text file: S.TXT", 0), 0u);
    // The delivered catalogue for each game.
    ASSERT_TRUE(s.load(source("SETYPES.TXT").string(), 2, error)) << error;
    EXPECT_EQ(s.largest(), 17);
    EXPECT_EQ(s.name(9), "Secret area");
    ASSERT_TRUE(s.load(source("SETYPES.TXT").string(), 10, error)) << error;
    EXPECT_EQ(s.largest(), 51);
}

// A known prefix is shortened and the space after its colon dropped, then the label is cut at 15
// characters: "Flr: up to next floor" becomes "Fl:up to next floor" and then "Fl:up to next f".
// Scroll keeps its spelling but loses the space. Text with an unknown prefix, such as "Other:
// thing", keeps its space too.
TEST_F(DataFilesTest, ActionShortLabels) {
    struct Case {
        const char* brief;
        const char* label;
    };
    for (const Case& c : {Case{"Telpt: teleport", "Tlpt:teleport"}, Case{"Flr: up to next floor", "Fl:up to next f"},
                          Case{"CrshC: fast crusher", "CrC:fast crushe"}, Case{"M`Door: open, stay", "M`Dr:open, stay"},
                          Case{"R`Door: close", "R`Dr:close"}, Case{"Scroll: texture to the left", "Scroll:texture "},
                          Case{"(none)", "(none)"}, Case{"Other: thing", "Other: thing"}})
        EXPECT_EQ(actionShortLabel(c.brief), c.label) << c.brief;
}

// ---------------------------------------------------------------- the start-up check

TEST_F(DataFilesTest, CheckOutdatedFindsMissingAndOlderCompiledFiles) {
    for (const char* f : {"FLORLIST.TXT", "ACTIONS.TXT", "HELP.TXT", "TEXTLIST.TXT"}) writeText(root_ / "data" / f, "x");
    const std::time_t now = std::time(nullptr);
    // FLORLST1.DAT gets no stamp of its own. It is written after FLORLIST.TXT, often within the
    // same two-second step, so an equal stamp must count as current.
    writeText(root_ / "data" / "FLORLST1.DAT", "");
    writeText(root_ / "data" / "ACTSLIST.DAT", "");
    writeText(root_ / "data" / "HELPINDX.DAT", "");
    setStamp(root_ / "data" / "ACTIONS.TXT", now);
    // One hour behind its source makes ACTSLIST.DAT outdated, one hour ahead makes HELPINDX.DAT
    // current, and TEXTINDX.DAT is left out on purpose. The whole message list is compared, so its
    // order counts as well.
    setStamp(root_ / "data" / "ACTSLIST.DAT", now - 3600);
    setStamp(root_ / "data" / "HELPINDX.DAT", now + 3600);
    OutdatedCheck c = checkOutdated("data", 1);
    EXPECT_TRUE(c.rebuild);
    EXPECT_TRUE(c.fatal.empty());
    EXPECT_EQ(c.messages, (std::vector<std::string>{"Outdated file: ACTSLIST.DAT", "Missing data file: TEXTINDX.DAT"}));

    // A changed THINGS.TXT does not matter: it is read directly.
    writeText(root_ / "data" / "THINGS.TXT", "changed");
    writeText(root_ / "data" / "TEXTINDX.DAT", "");
    setStamp(root_ / "data" / "ACTSLIST.DAT", now + 3600);
    setStamp(root_ / "data" / "TEXTINDX.DAT", now + 3600);
    EXPECT_FALSE(checkOutdated("data", 1).rebuild);

    // The last day on which the check is skipped. ACTSLIST.DAT is made two hours old, which would
    // demand a rebuild on a later date, so a false `rebuild` proves that the skip took effect. The
    // stamps come from `now` and do not follow the fixed date.
    platform::clock::setFixedDate(1994, 12, 31);
    setStamp(root_ / "data" / "ACTSLIST.DAT", now - 7200);
    c = checkOutdated("data", 1);
    EXPECT_TRUE(c.clockSkipped);
    EXPECT_FALSE(c.rebuild);
    // The fixed date must go before the next check, which would otherwise be skipped and never
    // notice that HELP.TXT is gone.
    platform::clock::setFixedDate(0, 0, 0);

    stdfs::remove(root_ / "data" / "HELP.TXT");
    c = checkOutdated("data", 1);
    EXPECT_EQ(c.fatal, "Missing data reference file:HELP.TXT");
}

// With a copy in both places the data directory wins. A file found in the current directory is
// returned as its bare name, with no directory in front.
TEST_F(DataFilesTest, FindDataFileTriesTheDataDirectoryThenTheCurrentOne) {
    writeText("ONLYHERE.DAT", "x");
    writeText(root_ / "data" / "BOTH.DAT", "x");
    writeText("BOTH.DAT", "x");
    EXPECT_EQ(findDataFile("data", "BOTH.DAT").path, wad::joinPath("data", "BOTH.DAT"));
    EXPECT_EQ(findDataFile("data", "ONLYHERE.DAT").path, "ONLYHERE.DAT");
    EXPECT_TRUE(findDataFile("data", "ONLYHERE.DAT").exists);
    EXPECT_FALSE(findDataFile("data", "NONE.DAT").exists);
}

// The data directory is empty. open does not stop at the first absent file: it goes through them
// in order and lists each one, while the text for TEXTLIST.TXT goes to `fatal` and not into the
// messages. The new styles file is made in the current directory, not under data.
TEST_F(DataFilesTest, OpenReportsMissingFilesAndTheFatalOnes) {
    auto r = dataFiles().open("data", 2, false);
    EXPECT_TRUE(r.rebuild);
    EXPECT_EQ(r.fatal, "Missing text-list file: TEXTLIST.TXT");
    const std::vector<std::string> expected = {"Missing floor texture data file: FLORLST2.DAT",
                                               "Missing wall texture data file: WALLLST2.DAT",
                                               "Missing wall-patch index file: PATCIDX2.DAT",
                                               "Missing actions data file: ACTSLIST.DAT",
                                               "Creating a new sector styles file: SESTYLE2.DAT",
                                               "Missing text index file: TEXTINDX.DAT",
                                               "Missing help index file: HELPINDX.DAT"};
    EXPECT_EQ(r.messages, expected);
    EXPECT_TRUE(stdfs::exists("SESTYLE2.DAT"));
}

// ---------------------------------------------------------------- strings

// A text list with its index, written by hand.
void writeTextList(const std::vector<std::pair<int, int>>& pairs, std::string_view text) {
    // Each index record is two 16-bit numbers, low byte first: the offset of the text after its
    // opening quote, counted from 0, and its length without the quotes. The pair {1, 12} becomes
    // the bytes 01 00 0C 00. Values must lie between 0 and 65535. HELP.TXT is overwritten with an
    // empty file, so a test that needs help text has to write it after this call.
    writeText(stdfs::path("data") / "TEXTLIST.TXT", text);
    std::string idx;
    for (auto [pos, len] : pairs) {
        for (int v : {pos, len}) {
            idx.push_back(static_cast<char>(v & 0xFF));
            idx.push_back(static_cast<char>(v >> 8));
        }
    }
    writeText(stdfs::path("data") / "TEXTINDX.DAT", idx);
    writeText(stdfs::path("data") / "HELP.TXT", "");
}

TEST_F(DataFilesTest, GetStringReplacesTheFirstInsertAndReportsBadReferences) {
    // Offset 0 is a quote, so the first text starts at 1 and runs 12 characters; the second starts
    // at 16. The third pair points to 100 in a list of 23 bytes, which makes its number valid but
    // its text unreadable.
    writeTextList({{1, 12}, {16, 5}, {100, 4}}, "\"Only *?* *?*\"\n\"Plain\"\n");
    dataFiles().open("data", 10, false);
    std::vector<std::string> fatals;
    messages::channel().fatal = [&](const std::string& m) { fatals.push_back(m); };
    EXPECT_EQ(getString(1, "ten"), "Only ten *?*");
    EXPECT_EQ(getString(1), "Only *?* *?*");
    EXPECT_EQ(getString(2, "x"), "Plain");
    // Number 4 is beyond the three index records, while number 3 has a record but fails in the
    // read. Both return an empty string, and the difference shows only in the fatal messages,
    // recorded in the order of the calls.
    EXPECT_EQ(getString(4), "");
    EXPECT_EQ(getString(3), "");
    EXPECT_EQ(fatals, (std::vector<std::string>{"Invalid string reference [4].",
                                                "Error reading text file (string 3): TEXTLIST.TXT"}));
}

TEST_F(DataFilesTest, GameStringsAreOffsetByGame) {
    std::string text, pairsText;
    std::vector<std::pair<int, int>> pairs;
    for (int n = 1; n <= 90; ++n) {
        const std::string s = "S" + std::to_string(n);
        text += "\"";
        // The offset is taken after the opening quote has been added, so S1 gets {1, 2} and S2
        // gets {6, 2}.
        pairs.push_back({static_cast<int>(text.size()), static_cast<int>(s.size())});
        text += s + "\"\n";
    }
    writeTextList(pairs, text);
    struct Case { int engine; const char* expected; };
    // Game string 5 is string 5, 32 or 65 of the list, which means offsets of 0, 27 and 60. Ninety
    // strings cover the three.
    for (const Case& c : {Case{1, "S5"}, Case{2, "S32"}, Case{10, "S65"}}) {
        // Opens again without closing, so open has to replace the engine and the lists of the
        // round before.
        dataFiles().open("data", c.engine, false);
        EXPECT_EQ(getGameString(5), c.expected);
    }
}

// ---------------------------------------------------------------- styles

TEST_F(DataFilesTest, StylesFileEmptyOffersNoStylesAndDeletionRewritesItInPlace) {
    // No styles file exists yet, so open creates an empty one and nextStyle falls back to the
    // style for the game: Heretic names here, DOOM names after the second open.
    dataFiles().open("data", 10, false);
    StyleRecord s = dataFiles().nextStyle();
    EXPECT_EQ(s.name, "(no styles)");
    EXPECT_EQ(s.ceiling, "FLOOR11");
    EXPECT_EQ(s.wall, "GRSTNPB");
    EXPECT_EQ(s.light, 140);
    dataFiles().open("data", 1, false);
    EXPECT_EQ(dataFiles().nextStyle().floor, "FLOOR4_8");

    std::string error;
    for (const char* name : {"One", "Two", "Three"})
        ASSERT_TRUE(dataFiles().appendStyle({name, "CEIL3_5", "flat1", "STARTAN2", 160, 128, 0}, error)) << error;
    EXPECT_EQ(stdfs::file_size("SESTYLE1.DAT"), 3 * kStyleRecordSize);
    // The index counts from 0, so this removes "Two". The file shrinks to two whole records and no
    // .BAK file may stay behind. The floor given as "flat1" is kept in capitals.
    ASSERT_TRUE(dataFiles().deleteStyle(1, error)) << error;
    EXPECT_EQ(stdfs::file_size("SESTYLE1.DAT"), 2 * kStyleRecordSize);
    EXPECT_FALSE(stdfs::exists("SESTYLE1.BAK"));
    ASSERT_EQ(dataFiles().styles().size(), 2u);
    EXPECT_EQ(dataFiles().styles()[1].name, "Three");
    EXPECT_EQ(dataFiles().styles()[1].floor, "FLAT1");
    // The walk starts at the first style after the deletion and wraps after the last. The earlier
    // calls on an empty list must not have moved it past "One".
    EXPECT_EQ(dataFiles().nextStyle().name, "One");
    EXPECT_EQ(dataFiles().nextStyle().name, "Three");
    EXPECT_EQ(dataFiles().nextStyle().name, "One");
    EXPECT_FALSE(dataFiles().deleteStyle(5, error));
}

// A write that cannot finish (the disk is full) leaves the old file whole,
// for a deletion as for an addition, and says so.
TEST_F(DataFilesTest, AFailedStylesWriteLeavesTheOldFile) {
    dataFiles().open("data", 2, false);
    std::string error;
    for (const char* name : {"One", "Two", "Three"})
        ASSERT_TRUE(dataFiles().appendStyle({name, "CEIL3_5", "FLAT1", "STARTAN2", 160, 128, 0}, error)) << error;
    std::vector<std::byte> before;
    ASSERT_EQ(platform::dosfs::readFile("SESTYLE2.DAT", before), 0);
    struct rlimit old;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit low = old;
    // The limit lets one record through and stops the write after it. Deleting one of three styles
    // needs two records and adding one needs four, so both writes fail partway. Only the soft
    // limit is lowered, because a process without privileges could not raise the hard one again.
    low.rlim_cur = kStyleRecordSize;
    // Must come before the limit: by default SIGXFSZ ends the process, and when it is ignored the
    // write returns an error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
    // The results are kept and checked only after the limit is lifted. The limit holds for each
    // file the process writes, and an ASSERT that failed here would return with it still in force
    // for later tests.
    const bool deleted = dataFiles().deleteStyle(0, error);
    std::string addError;
    const bool added = dataFiles().appendStyle({"Four", "CEIL3_5", "FLAT1", "STARTAN2", 160, 128, 0}, addError);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(deleted);
    EXPECT_FALSE(added);
    EXPECT_EQ(error, "Styles file write error [3]");
    EXPECT_EQ(addError, "Styles file write error [3]");
    std::vector<std::byte> after;
    ASSERT_EQ(platform::dosfs::readFile("SESTYLE2.DAT", after), 0);
    EXPECT_EQ(after, before);
    // The list in memory must match the file too: neither the failed deletion nor the failed
    // addition may show in it.
    EXPECT_EQ(dataFiles().styles().size(), 3u);
}

// ---------------------------------------------------------------- a PWAD's own files

TEST_F(DataFilesTest, PwadTextureAndPatchFilesAreCurrentByStampAndSize) {
    writeText("MINE.WAD", "PWAD and some bytes");
    std::uint32_t stamp = 0;
    ASSERT_EQ(platform::dosfs::fileStamp("MINE.WAD", stamp), 0);
    PwadDataCheck t = checkPwadTextureFile("MINE.WAD", "TARVO.CFG");
    EXPECT_FALSE(t.current);
    EXPECT_EQ(t.message, "Creating texture data file :MINE.TIX");
    EXPECT_EQ(t.tarvocfgArgs, (std::vector<std::string>{"MAKETEXTURE", "TARVO.CFG", "MINE.TIX"}));

    // The last four bytes of a TIX file hold the stamp of its PWAD, low byte first. After 16 bytes
    // of filler the stamp sits at offsets 16 to 19, so changing one bit at 16 is enough to make
    // the file outdated.
    std::string tix(16, 'A');
    for (int k = 0; k < 4; ++k) tix.push_back(static_cast<char>((stamp >> (8 * k)) & 0xFF));
    writeText("MINE.TIX", tix);
    EXPECT_TRUE(checkPwadTextureFile("MINE.WAD", "TARVO.CFG").current);
    tix[16] ^= 1;
    writeText("MINE.TIX", tix);
    EXPECT_EQ(checkPwadTextureFile("MINE.WAD", "TARVO.CFG").message, "Updating texture data file :MINE.TIX");

    EXPECT_EQ(checkPwadPatchFile("MINE.WAD", "TARVO.CFG").message, "Creating patch data.");
    const auto size = static_cast<std::uint32_t>(stdfs::file_size("MINE.WAD"));
    // A PIX file is tied to its PWAD by size instead: here one pair of filler numbers, then a
    // trailer of four zero bytes and the size, low byte first.
    std::string pix(8, '\1');
    pix += std::string(4, '\0');
    for (int k = 0; k < 4; ++k) pix.push_back(static_cast<char>((size >> (8 * k)) & 0xFF));
    writeText("MINE.PIX", pix);
    EXPECT_TRUE(checkPwadPatchFile("MINE.WAD", "TARVO.CFG").current);
    // The PWAD actually goes from 19 bytes to 10, so a difference in either direction makes the
    // patch file outdated.
    writeText("MINE.WAD", "PWAD grown");
    PwadDataCheck p = checkPwadPatchFile("MINE.WAD", "TARVO.CFG");
    EXPECT_FALSE(p.current);
    EXPECT_EQ(p.message, "Updating patch data.");
    EXPECT_EQ(p.tarvocfgArgs, (std::vector<std::string>{"MAKEPATCH", "TARVO.CFG", "MINE.PIX"}));
}

TEST_F(DataFilesTest, HelpSearchListsAtMostTenNamesInIndexOrder) {
    // An index written by hand: header, then twelve "A.." topics and one other.
    std::string idx, help = "0123456789";
    // Appends one 37-byte record: a length byte, the name padded with zeros to 30 bytes, a 4-byte
    // position and a 2-byte length, both low byte first. A name over 30 characters would make the
    // padding count wrap to a huge value.
    auto rec = [&](const std::string& name, int pos, int len) {
        idx.push_back(static_cast<char>(name.size()));
        idx += name;
        idx += std::string(30 - name.size(), '\0');
        for (int k = 0; k < 4; ++k) idx.push_back(static_cast<char>((pos >> (8 * k)) & 0xFF));
        idx.push_back(static_cast<char>(len & 0xFF));
        idx.push_back(static_cast<char>(len >> 8));
    };
    // Has to come first, since record 0 is taken as the header and is not offered as a topic.
    rec("*** HELP INDEX FILE ***", 0, 0);
    // The names run from ABA to ABL. ABC has i = 2 and so position 2 and length 3, which selects
    // "234" from the digits.
    for (int i = 0; i < 12; ++i) rec("AB" + std::string(1, static_cast<char>('A' + i)), i % 5, 3);
    rec("ZED", 8, 5);  // runs past the end of HELP.TXT
    writeText(root_ / "data" / "HELPINDX.DAT", idx);
    writeText(root_ / "data" / "HELP.TXT", help);
    writeTextList({}, "");
    // Needed again because writeTextList has just emptied HELP.TXT.
    writeText(root_ / "data" / "HELP.TXT", help);
    dataFiles().open("data", 2, false);
    // The lower-case key with a control character behind it still matches. Of the twelve topics
    // the first ten come back, so ABK and ABL are left out.
    const auto names = helpTopicsStartingWith(dataFiles(), "ab\x01");
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names.front(), "ABA");
    EXPECT_EQ(names.back(), "ABJ");
    HelpTopic t = helpTopic(dataFiles(), "abc");
    EXPECT_TRUE(t.found);
    EXPECT_EQ(t.text, "234");
    // The name is in the index, so `found` is true; the read needs 13 bytes of a 10-byte file, and
    // that shows only in `error`.
    t = helpTopic(dataFiles(), "zed");
    EXPECT_TRUE(t.found);
    EXPECT_EQ(t.error, "Help file\\Error in help file.");
}

}  // namespace

namespace {

TEST(DeliveredStyles, DecodeAndUseFlatsOfTheirGame) {
    const std::string flats = [] {
        std::ifstream f(source("FLORLIST.TXT"), std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }();
    struct Case { const char* file; const char* firstName; const char* marker; };
    // The marker is the one that the flat's line in FLORLIST.TXT must carry. The DOOM II styles
    // are also checked against [1], so they may name only flats listed with that marker.
    for (const Case& c : {Case{"SESTYLE1.DAT", "Tech room", "[1]"}, Case{"SESTYLE2.DAT", "Tech room", "[1]"},
                          Case{"SESTYLEH.DAT", "Castle hall", "[H]"}}) {
        const stdfs::path p = stdfs::path(TARVO_DATA_DIR) / c.file;
        // The skip leaves the whole test, so the files after an absent one are not checked either.
        if (!stdfs::exists(p)) GTEST_SKIP() << "the styles are not built";
        std::vector<std::byte> data;
        ASSERT_EQ(platform::dosfs::readFile(p.string(), data), 0);
        // A remainder would mean a cut-off record, which must be ruled out before the decoded
        // styles are judged.
        ASSERT_EQ(data.size() % kStyleRecordSize, 0u);
        const auto styles = decodeStyles(data);
        ASSERT_FALSE(styles.empty());
        EXPECT_EQ(styles.front().name, c.firstName);
        for (const StyleRecord& s : styles)
            for (const std::string& flat : {s.ceiling, s.floor}) {
                bool listed = false;
                // The newline before and the space after make it a whole-name match at the start
                // of a line, so FLAT1 does not match FLAT10. A name may have several lines, and
                // one with the marker is enough.
                for (std::size_t at = flats.find("\n" + flat + " "); at != std::string::npos;
                     at = flats.find("\n" + flat + " ", at + 1)) {
                    // `at` is itself a newline, so the search for the line end starts one further.
                    // Cutting there keeps a marker on a later line from counting for this flat.
                    const std::size_t eol = flats.find('\n', at + 1);
                    if (flats.substr(at, eol - at).find(c.marker) != std::string::npos) listed = true;
                }
                EXPECT_TRUE(listed) << flat << " in " << c.file;
            }
    }
}

}  // namespace
