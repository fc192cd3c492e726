/*
 * Tests map picking from the grid of buttons to the loaded map: the episode and single-map grids,
 * their hover text and titles, the command that shows a grid and acts on the pick, the file
 * chooser's listing and sorting, and opening a PWAD by its path. Hooks and small lambdas stand in
 * for the dialogs, so a test decides which button is pressed or how a save prompt is answered. The
 * tests of loading work on the shared mapState(), which they set to a fresh MapState before they
 * begin. The last one needs an installed IWAD and is skipped without it.
 */
#include "editor/map/map_open.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "editor/map/em_map.h"
#include "editor/map/map_test_support.h"

namespace em_map {
namespace {

using OpenMapTest = testing::MapTest;

TEST_F(OpenMapTest, TheEpisodeGridPlacesTwentySevenButtons) {
    // Indexed by map number, so slot 0 is unused and 33 slots cover maps 1 to 32. An episode map
    // counts nine to the episode: E2M3 is (2 - 1) * 9 + 3 = 12.
    std::array<int, 33> table{};
    table[2] = 3;   // E1M2 from PWAD 3
    table[12] = 1;  // E2M3 from PWAD 1
    // Map 12 in WAD 1 is the map being edited, and table[12] is 1 as well, which is why its button
    // reads "reload" further down. The 2 is the highest WAD number a button may carry, so the 3 in
    // table[2] is cut to 2.
    const OpenMapGrid g = episodeGrid(table, 2, true, 12, 1);
    ASSERT_EQ(g.buttons.size(), 27u);
    EXPECT_EQ(g.title, "Open Map");
    EXPECT_EQ(g.text, "Select an Episode/Mission map:");
    EXPECT_TRUE(g.cancelButton);
    EXPECT_EQ(g.y2, 340);
    const GridButton& e1m1 = g.buttons[0];
    EXPECT_EQ(e1m1.mapNumber, 1);
    EXPECT_EQ(e1m1.x1, 302);
    EXPECT_EQ(e1m1.y1, 155);
    EXPECT_EQ(e1m1.label, "`E1`M1");
    EXPECT_EQ(g.buttons[1].wad, 2);  // min(3, 2)
    // The label ends in \x07 when the map comes from a PWAD; E1M1, whose table entry is 0, has
    // none.
    EXPECT_EQ(g.buttons[1].label, "`E1`M2\x07");
    // Buttons run in map order from index 0, so map 12 is button 11. Its x1 of 352 is one column
    // of 50 to the right of episode 1 at 302.
    const GridButton& e2m3 = g.buttons[11];
    EXPECT_EQ(e2m3.mapNumber, 12);
    EXPECT_EQ(e2m3.x1, 352);
    EXPECT_EQ(e2m3.y2, 196);
    EXPECT_EQ(e2m3.label, "reload\x07");
    // Map 0 in WAD 255 matches no button. Without the Cancel button the box is 15 shorter, 325
    // against 340.
    const OpenMapGrid none = episodeGrid(table, 2, false, 0, 255);
    EXPECT_FALSE(none.cancelButton);
    EXPECT_EQ(none.y2, 325);
}

TEST_F(OpenMapTest, TheMapGridEndsWithOther) {
    std::array<int, 33> table{};
    // Map 7 in WAD 0 is current and the whole table is 0, so button 6 reads "reload" without the
    // \x07 of a PWAD map.
    const OpenMapGrid g = mapGrid(table, 100, true, 7, 0);
    ASSERT_EQ(g.buttons.size(), 33u);
    EXPECT_EQ(g.text, "Select a map:");
    EXPECT_EQ(g.buttons[6].label, "reload");
    // The 33 buttons fill three columns of eleven from the top down, so index 11 opens the second
    // column.
    EXPECT_EQ(g.buttons[11].mapNumber, 12);  // column 2, row 1
    EXPECT_EQ(g.buttons[11].x1, 352);
    EXPECT_EQ(g.buttons[11].y1, 155);
    EXPECT_EQ(g.buttons[32].label, "other");
    EXPECT_EQ(g.buttons[32].mapNumber, 0);
    // The title and file lookups are left empty: the text for "other" has to come from the button
    // alone.
    const GridHover h = gridHover(g.buttons[32], Game::Doom2, {}, {});
    EXPECT_EQ(h.line1, "(Enter a map number)");
    const GridHover t = gridHover(g.buttons[0], Game::Doom2, [](int n) { return "Title " + std::to_string(n); },
                                  [](int) { return std::string("..FREEDOOM2.WAD"); });
    EXPECT_EQ(t.line1, "1: Title 1");
    EXPECT_EQ(t.line2, "..FREEDOOM2.WAD");
    EXPECT_FALSE(t.pwad);
}

// The grid's title comes from the game's part of the text list, without the
// map's name that the list puts in front; a list too short gives none.
TEST_F(OpenMapTest, MapTitlesComeFromTheGamesPartOfTheTextList) {
    const std::vector<std::string> list = {"E1M1: Hangar", "MAP01: Entryway", "E1M1: The Docks", "(no such map)",
                                           "A title: with a colon"};
    auto text = [&](int n) { return list[static_cast<std::size_t>(n < 28 ? 0 : n < 61 ? (n == 60 ? 3 : 1) : 2)]; };
    struct Case { int map, engine, count; const char* title; };
    // The last two cases give an empty title: engine 10's titles start at 61 or later, past a list
    // of 60, and map 0 is no map.
    for (const Case& c : {Case{1, 1, 100, "Hangar"}, Case{1, 2, 100, "Entryway"}, Case{1, 10, 100, "The Docks"},
                          Case{33, 2, 100, "(no such map)"}, Case{1, 10, 60, ""}, Case{0, 1, 100, ""}})
        EXPECT_EQ(mapTitle(c.map, c.engine, c.count, text), c.title) << c.map << " " << c.engine;
    // Only a map's name in front of the colon is cut off; a title with a colon of its own stays
    // whole.
    EXPECT_EQ(mapTitle(4, 1, 10, [&](int) { return list[4]; }), "A title: with a colon");
}

TEST_F(OpenMapTest, ChoosingTheCurrentMapOrOtherDoesNothing) {
    MapSource src;
    src.game = Game::Doom2;
    SaveContext save;
    mapState() = MapState{};
    mapState().mapNumber = 7;
    mapState().mapWad = 0;
    int asked = 0;
    LoadPwadMapHooks hooks;
    std::string keyword;
    hooks.helpKeyword = [&](const std::string& k) { keyword = k; };
    // While this is null the hook presses button 6, which is map 7, the current one. The pointer
    // handed back must stay valid after the hook returns, so it points into the caller's grid or
    // at a local of this test.
    const GridButton* pick = nullptr;
    hooks.choose = [&](const OpenMapGrid& g) {
        ++asked;
        return pick ? pick : &g.buttons[6];
    };
    EXPECT_FALSE(loadPwadMap(save, src, 100, hooks));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(keyword, "load pwad map");
    EXPECT_EQ(mapState().mapNumber, 7);
    GridButton other;
    other.mapNumber = 0;
    pick = &other;
    EXPECT_FALSE(loadPwadMap(save, src, 100, hooks));
    EXPECT_EQ(mapState().mapNumber, 7);
    // A modified map whose save prompt is cancelled shows no grid.
    mapState().modified = true;
    save.ui.box = [](const SaveBox&) { return Answer::Cancel; };
    EXPECT_FALSE(loadPwadMap(save, src, 100, hooks));
    // Still 2: the cancelled prompt ended the command before the chooser was called a third time.
    EXPECT_EQ(asked, 2);
    mapState() = MapState{};
}

// A chosen map that cannot be loaded leaves the map in memory with its own
// number, so F2 never writes it under the other map's label.
TEST_F(OpenMapTest, AMapThatDoesNotLoadKeepsTheMapNumber) {
    MapSource src;
    src.game = Game::Doom2;
    SaveContext save;
    mapState() = MapState{};
    mapState().mapNumber = 7;
    mapState().mapWad = 1;
    LoadPwadMapHooks hooks;
    // Button 2 is map 3. The source has no WADs, so looking it up must fail.
    hooks.choose = [](const OpenMapGrid& g) { return &g.buttons[2]; };
    EXPECT_FALSE(loadPwadMap(save, src, 100, hooks));
    EXPECT_EQ(lastPending(), "Load\\Map not found.");
    EXPECT_EQ(mapState().mapNumber, 7);
    mapState() = MapState{};
}

TEST_F(OpenMapTest, TheChooserListsMatchingFilesAndDirectories) {
    const std::string dir = std::string(TARVO_TEST_TMP) + "/chooser";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir + "/sub");
    // One byte of text is no WAD, so the listing can only go by the extension. It ignores case, as
    // both b.wad and A.WAD match "WAD".
    for (const char* f : {"b.wad", "A.WAD", "notes.txt", "c.cfg"}) std::ofstream(dir + "/" + f) << "x";
    ChooserListing l = chooserListing(dir, "WAD", false);
    ASSERT_EQ(l.entries.size(), 2u);
    EXPECT_EQ(l.message, 0);
    sortChooser(l.entries, false, true);
    EXPECT_EQ(l.entries[0].name, "A.WAD");
    ChooserListing d = chooserListing(dir, "WAD", true);
    std::vector<std::string> shown;
    // The names are searched for rather than compared by position, as this listing has not been
    // sorted.
    for (const auto& e : d.entries) shown.push_back(e.shown);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "(parent)"), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "sub"), shown.end());
    EXPECT_EQ(std::find(shown.begin(), shown.end(), "notes.txt"), shown.end());
    // No .PAL file was made, and an empty result carries message 143 instead of 0.
    EXPECT_EQ(chooserListing(dir, "PAL", false).message, 143);
    // With the two files from before this makes 127 matches; the listing stops at 120 and says so
    // with message 144.
    for (int i = 0; i < 125; ++i) std::ofstream(dir + "/m" + std::to_string(i) + ".wad") << "x";
    const ChooserListing many = chooserListing(dir, "WAD", false);
    EXPECT_EQ(many.message, 144);
    EXPECT_EQ(many.entries.size(), 120u);
    EXPECT_EQ(chooserWidth(120), 540);
    EXPECT_EQ(chooserWidth(1), 150);
    EXPECT_EQ(chooserTitle("WAD"), "Load PWAD");
    EXPECT_EQ(chooserTitle("CFG"), "Load config file");
}

TEST_F(OpenMapTest, TheChooserSortsByTimeNewestFirst) {
    std::vector<ChooserEntry> e(3);
    e[0].name = "A";
    e[0].stamp = 5;
    e[1].name = "B";
    e[1].stamp = 9;
    e[2].name = "C";
    e[2].stamp = 1;
    // The first flag sorts by stamp instead of name and the second picks the usual direction:
    // stamps 9, 5, 1 here, A before B for names. Clearing the second turns the order round, so
    // stamp 1 comes first.
    sortChooser(e, true, true);
    EXPECT_EQ(e[0].name, "B");
    EXPECT_EQ(e[2].name, "C");
    sortChooser(e, true, false);
    EXPECT_EQ(e[0].name, "C");
}

TEST_F(OpenMapTest, OpenMapFileLoadsTheLowestMapOnceAndSaysSoAfterwards) {
    const std::string iwad = "/usr/share/games/doom/freedoom2.wad";
    if (!std::filesystem::exists(iwad)) GTEST_SKIP() << iwad << " is not installed";
    platform::xms::setCapacityKB(65536);
    const std::string dir = std::string(TARVO_TEST_TMP) + "/openfile";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // A PWAD holding MAP05 and MAP03 of the IWAD, and one with no maps.
    {
        wad::WadFile base;
        ASSERT_EQ(base.open(iwad), wad::OpenError::None);
        wad::WadWriter w("PWAD");
        // MAP05 is written first on purpose: opening the file must pick the lowest map number, not
        // the first label.
        for (const char* label : {"MAP05", "MAP03"}) {
            const int at = base.find(label);
            w.addLabel(label);
            // A map is its label and the ten lumps that follow it, so these are copied by
            // position.
            for (int k = 1; k <= 10; ++k) {
                std::vector<std::byte> data;
                ASSERT_TRUE(base.readLump(at + k, data));
                w.add(wad::nameText(base.entry(at + k).name), data);
            }
        }
        ASSERT_EQ(w.write(dir + "/TWO.WAD"), 0);
        wad::WadWriter none("PWAD");
        // A well-formed PWAD without a map label, for the NoMaps outcome.
        none.add("DEMO1", std::vector<std::byte>(4));
        ASSERT_EQ(none.write(dir + "/NONE.WAD"), 0);
    }
    rescinfo::Host h;
    h.game = rescinfo::Game::Doom2;
    h.pwadDirectory = dir;
    rescinfo::WadList list(h);
    list.setIwadName(iwad);
    ASSERT_TRUE(list.openAll(false));
    mapState() = MapState{};
    std::vector<std::pair<std::string, std::string>> status;
    host().status = [&](const std::string& a, const std::string& b) { status.emplace_back(a, b); };
    const std::string two = wad::joinPath(dir, "TWO.WAD");
    EXPECT_EQ(openMapFile(list, two, LoadOptions{true, false}), OpenFileOutcome::Loaded);
    EXPECT_EQ(mapState().mapNumber, 3);
    // The IWAD is entry 0 of the list, so the first PWAD opened becomes 1.
    EXPECT_EQ(mapState().mapWad, 1);
    EXPECT_NE(std::find(status.begin(), status.end(), std::make_pair(std::string("2 maps."), std::string("found"))),
              status.end());
    EXPECT_EQ(openMapFile(list, two, LoadOptions{true, false}), OpenFileOutcome::AlreadyLoaded);
    EXPECT_EQ(status.back(), std::make_pair(std::string("Already"), std::string("loaded")));
    // Another spelling of the same file is the PWAD already in the list.
    const int listed = list.count();
    EXPECT_EQ(openMapFile(list, dir + "/./TWO.WAD", LoadOptions{true, false}), OpenFileOutcome::AlreadyLoaded);
    EXPECT_EQ(list.count(), listed);
    EXPECT_EQ(openMapFile(list, wad::joinPath(dir, "NONE.WAD"), LoadOptions{true, false}), OpenFileOutcome::NoMaps);
    // A file without maps leaves the map loaded before it in place.
    EXPECT_EQ(mapState().mapNumber, 3);
}

}  // namespace
}  // namespace em_map
