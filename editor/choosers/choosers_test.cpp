// The choosers run headless with a script of input: picks with the mouse
// and with the keys, Escape, paging through long catalogues (all of
// Freedoom II's wall textures and flats), and what the screen shows.
#include "editor/choosers/choosers.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/choosers/angle_chooser.h"
#include "editor/choosers/catalogue_choosers.h"
#include "editor/choosers/texture_choosers.h"
#include "editor/shell/shell_testing.h"
#include "editor/ui/ui_testing.h"
#include "editor/view/edit_ops.h"
#include "editor/viewer/viewer.h"
#include "editor/wad/catalog.h"
#include "platform/png_testing.h"
#include "platform/vga.h"

namespace choosers {
namespace {

using ui::testing::startScreen;
namespace fs = std::filesystem;
namespace png = platform::png::testing;

// Where a chooser's box and entries stand on the screen.
struct Place {
    // left and top are the box's corner, ox and oy the way from there to the first entry. The
    // defaults 12 and 24 match ListChooser's originX and originY; lists that start elsewhere pass
    // their own.
    int left = 0, top = 0;
    ListLayout l;
    int ox = 12, oy = 24;
    // Column and row are counted within the entry's own page, so an entry of a later page gives
    // the spot it takes once the script has turned to that page. Nothing here turns pages.
    int x(int i) const { return left + ox + l.columnOf(i) * l.columnWidth; }
    int y(int i) const { return top + oy + l.rowOf(i) * l.rowHeight; }
    // Aims 4 pixels right and 3 down from the entry's corner, so the click falls inside the row
    // and not on its edge.
    std::string click(int i) const { return "click " + std::to_string(x(i) + 4) + " " + std::to_string(y(i) + 3) + "\n"; }
};
// Works out by hand where the box must stand: centred on (368, 240), with the paging strip counted
// in the height when there are pages, then kept on the screen. A box 276 by 243 without pages
// stands at 230, 119. The clamp matters only from a height of 479 up: at 480 the minimum is -1,
// which becomes 0.
Place placeOf(int width, int height, const ListLayout& l, int ox = 12, int oy = 24) {
    const int h = height + (l.pages() > 1 ? kPagingStrip : 0);
    Place p;
    p.left = 368 - width / 2;
    p.top = std::max(0, std::min(240 - h / 2, 479 - h));
    p.l = l;
    p.ox = ox;
    p.oy = oy;
    return p;
}
// Takes the number of textures without the "- (none)" entry, which wallWindow adds itself; that
// entry then has the index `textures`.
Place wallPlace(int textures) {
    const WallWindow w = wallWindow(textures);
    return placeOf(w.width, w.height, w.layout);
}

// Freedoom II's data set, compiled by TARVOCFG, opened as the editor opens it.
bool openFreedoomData() {
    // An empty root means there is no data set to share, and the callers skip their test. The &&
    // chain loads the type lists only after the catalogues opened without a fatal error or a call
    // for a rebuild.
    const fs::path& root = tarvo::shell::testing::sharedDataSet();
    if (root.empty()) return false;
    const auto r = datafiles::openDataFiles((root / "data").string(), 2, false);
    std::string error;
    return r.fatal.empty() && !r.rebuild &&
           datafiles::loadThingTypes((root / "data").string(), 2, error) &&
           datafiles::loadSectorTypes((root / "data").string(), 2, error);
}

class ChooserTest : public ::testing::Test {
protected:
    // Runs after skipped tests as well. The config hook has to go because one test points it at a
    // local record, which is gone by the time the next test runs.
    void TearDown() override {
        edit::hooks().config = nullptr;
        datafiles::dataFiles().close();
        platform::display::stop();
    }
};

TEST(ChooserLayout, EveryWindowFitsTheScreenAndReachesEveryEntry) {
    struct Case { int textures, columns; };
    for (const Case& c : {Case{0, 1}, Case{2, 1}, Case{3, 1}, Case{100, 4}, Case{903, 8}, Case{5000, 8}}) {
        const WallWindow w = wallWindow(c.textures);
        EXPECT_EQ(w.layout.columnsPerPage, c.columns) << c.textures;
        EXPECT_EQ(w.width, c.columns * 64 + 20);
        EXPECT_LE(w.height + (w.layout.pages() > 1 ? kPagingStrip : 0), kScreenHeight) << c.textures;
        // One more than the textures, since "- (none)" needs a place too.
        EXPECT_GE(w.layout.pages() * w.layout.perPage(), c.textures + 1) << c.textures;
    }
    // Small lists keep the layout's own size: 102 / 4 + 0.99 rows.
    EXPECT_EQ(wallWindow(100).height, 26 * 8 + 35);
    // With 904 entries in 8 columns, three pages mean between 302 and 451 entries a page, so
    // between 38 and 56 rows.
    EXPECT_EQ(wallWindow(903).layout.pages(), 3);
    for (int engine : {1, 2, 10}) {
        const FlatWindow f = flatWindow(engine, 400);
        // The strip is added without asking whether there are pages, which is stricter than the
        // check on the wall window.
        EXPECT_LE(f.height + kPagingStrip, kScreenHeight);
        EXPECT_GE(f.layout.pages() * f.layout.perPage(), 400);
    }
}

TEST(ChooserLayout, DirectionsAndTheirTargets) {
    struct Case { int angle; const char* name; };
    // A name covers the angles nearest to its multiple of 45, so 22 is still east and 23 is
    // northeast. Past 337 the nearest multiple would be 360; those angles get an empty name and do
    // not wrap round to east.
    for (const Case& c : {Case{0, "east"}, Case{22, "east"}, Case{23, "northeast"}, Case{90, "north"}, Case{180, "west"},
                          Case{270, "south"}, Case{337, "southeast"}, Case{338, ""}, Case{350, ""}})
        EXPECT_EQ(directionName(c.angle), c.name) << c.angle;
    struct Point { int dx, dy, direction; };
    // Screen y grows downwards, so a negative dy points north: (0, -30) is direction 2, 90
    // degrees, and (60, 60) is direction 7, 315 degrees. Small deviations snap to the nearest
    // direction, as (300, 5) does to 0.
    for (const Point& p : {Point{300, 5, 0}, Point{40, -45, 1}, Point{0, -30, 2}, Point{-10, 200, 6}, Point{60, 60, 7}})
        EXPECT_EQ(nearestDirection(p.dx, p.dy), p.direction) << p.dx << "," << p.dy;
}

TEST(ChooserLayout, AnimatedFlatsFollowTheGamesAnimations) {
    // Both the name and its number count: NUKAGE3 is in and NUKAGE5 is out, SLIME12 is in and
    // SLIME13 is out, and a family name without a number is no match.
    for (const char* yes : {"NUKAGE1", "NUKAGE3", "RROCK05", "SLIME09", "SLIME12", "FLTFLWW3", "BLOOD4"})
        EXPECT_TRUE(isAnimatedFlat(yes)) << yes;
    for (const char* no : {"NUKAGE5", "SLIME13", "FLTFLWW4", "FLOOR4_8", "NUKAGE", "LAVA"})
        EXPECT_FALSE(isAnimatedFlat(no)) << no;
}

// All of Freedoom II's wall textures: the last is reached by paging, both
// with the keys and with the page button, and "- (none)" gives "-".
TEST_F(ChooserTest, TheWallChooserPagesToTheLastOfAllTextures) {
    if (!openFreedoomData()) GTEST_SKIP() << "Freedoom is not installed";
    const auto& walls = datafiles::dataFiles().walls();
    ASSERT_GT(walls.size(), 800u);
    const int n = static_cast<int>(walls.size());
    const Place p = wallPlace(n);
    // Index n is "- (none)", which comes after the last texture. It must be on the third page,
    // because the scripts below turn exactly two pages.
    ASSERT_EQ(p.l.pageOf(n), 2);
    int x = 0, y = 0;
    struct Case { std::string script, expected; };
    const WallWindow w = wallWindow(n);
    // The button is hit 30 pixels from the box's right edge and 9 pixels into the 20 pixel strip.
    // The wait lets the page change before the next click arrives.
    const std::string nextButton = "click " + std::to_string(p.left + w.width - 30) + " " +
                                   std::to_string(p.top + w.height + kPagingStrip - 11) + "\nwait 2\n";
    const std::string first = walls[0].name;
    // The cases are the last texture by keys, "- (none)" by the page button, Escape after paging,
    // and a pick by keys alone. In the last one the pointer is parked outside the box, so nothing
    // is highlighted: the first Down goes to entry 0 and the second to entry 1.
    const Case cases[] = {
        {"key PgDn\nkey PgDn\n" + p.click(n - 1), walls.back().name},
        {nextButton + nextButton + p.click(n), "-"},
        {"key PgDn\nkey Esc\n", first},
        {"mouse 1 1\nkey Down\nkey Down\nkey Enter\n", walls[1].name},
    };
    for (const Case& c : cases) {
        startScreen(c.script);
        std::string name = first;
        chooseWallTexture(name, x, y, 128);
        EXPECT_EQ(name, c.expected) << c.script;
    }
}

// With "Choose textures from viewer" on, a viewer that cannot run leaves the
// pick to the lists, as F10 does.
TEST_F(ChooserTest, TheListsStandInForAViewerThatCannotRun) {
    if (!openFreedoomData()) GTEST_SKIP() << "Freedoom is not installed";
    std::string probe = "STARTAN2";
    int x = 0, y = 0;
    startScreen("");
    // Tries the viewer directly first. Where it does run, the lists would not be asked and the
    // script below would not fit, so the test is skipped.
    if (viewer::view(viewer::kPickWall, probe, x, y, 64, 128)) GTEST_SKIP() << "the viewer runs";
    tarvo::ConfigRecord config{};
    config.pickTexturesFromViewer = 1;
    // The hook hands out a pointer to the local record, so it is valid only during this test;
    // TearDown clears it.
    edit::hooks().config = [&config] { return &config; };
    const auto& walls = datafiles::dataFiles().walls();
    // F10 leaves the list for the viewer. As that cannot run, the list has to come back for the
    // click on entry 1 to land.
    startScreen("key F10\nwait 2\n" + wallPlace(static_cast<int>(walls.size())).click(1));
    std::string name = walls[0].name;  // on the first page
    chooseWallTexture(name, x, y, 128);
    EXPECT_EQ(name, walls[1].name);
    const auto& flats = datafiles::dataFiles().flats();
    const FlatWindow w = flatWindow(2, static_cast<int>(flats.size()));
    startScreen(placeOf(w.width, w.height, w.layout, 18).click(2));
    name = "FLOOR4_8";
    chooseFlat(name);
    EXPECT_EQ(name, flats[2].name);
}

// The current texture is drawn in yellow, the others in white.
TEST_F(ChooserTest, TheCurrentWallTextureIsYellow) {
    if (!openFreedoomData()) GTEST_SKIP() << "Freedoom is not installed";
    const auto& walls = datafiles::dataFiles().walls();
    const Place p = wallPlace(static_cast<int>(walls.size()));
    const fs::path shotFile = fs::path(TARVO_TEST_TMP) / "current.png";
    // The pointer waits in the corner so that neither it nor the highlight frame covers the
    // entries whose pixels are counted.
    startScreen("mouse 2 2\nwait 1\nshot " + shotFile.string() + "\nkey Esc\n");
    std::string name = walls[10].name;
    int x = 0, y = 0;
    chooseWallTexture(name, x, y, 128);
    // The two colours as the display presents them, away from the pointer.
    {
        // Draws one pixel in each colour, since the shot holds RGB values and not palette indexes.
        // Comparing with what the display itself presents keeps the test free of fixed palette
        // values.
        ui::ScreenDrawing screen;
        platform::vga::putPixel(600, 470, kCurrentColour);
        platform::vga::putPixel(601, 470, kEntryColour);
    }
    int w = 0, h = 0;
    const std::vector<std::uint8_t> rgb = platform::display::presentedRgb(w, h);
    auto colourAt = [&](int dx) {
        // Three bytes a pixel, row by row: on a screen 640 wide, pixel (600, 470) starts at byte
        // (470 * 640 + 600) * 3 = 904200. The bytes are packed with red highest, to compare with
        // shot.at.
        const std::size_t i = (470u * static_cast<std::size_t>(w) + 600u + static_cast<std::size_t>(dx)) * 3;
        return (std::uint32_t{rgb[i]} << 16) | (std::uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
    };
    png::Image shot;
    ASSERT_TRUE(png::readShot(shotFile.string(), shot));
    ASSERT_EQ(shot.width, w);
    // Counts the exact matches in the 60 by 8 cell of entry i. It does not look at pages, so it
    // suits only entries of the page on show.
    auto count = [&](int i, std::uint32_t colour) {
        int k = 0;
        for (int yy = p.y(i); yy < p.y(i) + 8; ++yy)
            for (int xx = p.x(i); xx < p.x(i) + 60; ++xx) k += shot.at(xx, yy) == colour;
        return k;
    };
    // More than 10 pixels show that text was drawn at all. The zero counts show that the colours
    // do not mix: no white in the current entry, no yellow in its neighbour.
    EXPECT_GT(count(10, colourAt(0)), 10);
    EXPECT_EQ(count(10, colourAt(1)), 0);
    EXPECT_EQ(count(11, colourAt(0)), 0);
    EXPECT_GT(count(11, colourAt(1)), 10);
}

// A list of two textures still has a column; the second list comes with a
// right click (or Insert) and has its own title.
TEST_F(ChooserTest, ShortListsAndTheSecondList) {
    WallLists lists;
    lists.names[0] = {"AAA", "BBB"};
    const Place p = wallPlace(2);
    // With AAA and BBB as entries 0 and 1, entry 2 is "- (none)".
    startScreen(p.click(2));
    std::string name = "AAA";
    EXPECT_EQ(chooseWallFrom(lists, 2, name), ListEnd::Chosen);
    EXPECT_EQ(name, "-");

    lists.names[1] = {"NEW1", "NEW2", "NEW3", "NEW4", "NEW5", "NEW6"};
    // The second list gets a box sized for its own six names, so its clicks need a place of their
    // own. The right click at (300, 20) is outside the first box, whose left edge is at 326: the
    // change works from anywhere.
    const Place second = wallPlace(6);
    for (const char* change : {"click 300 20 right\nwait 2\n", "key Insert\nwait 2\n"}) {
        startScreen(std::string(change) + second.click(4));
        name = "AAA";
        EXPECT_EQ(chooseWallFrom(lists, 2, name), ListEnd::Chosen) << change;
        EXPECT_EQ(name, "NEW5") << change;
    }
    startScreen("key F10\n");
    EXPECT_EQ(chooseWallFrom(lists, 2, name), ListEnd::Viewer);
}

TEST_F(ChooserTest, FlatsPageAndEscapeKeepsTheName) {
    if (!openFreedoomData()) GTEST_SKIP() << "Freedoom is not installed";
    const auto& flats = datafiles::dataFiles().flats();
    const int n = static_cast<int>(flats.size());
    const FlatWindow w = flatWindow(2, n);
    const Place p = placeOf(w.width, w.height, w.layout, 18);
    ASSERT_GT(w.layout.pages(), 1) << "the list fits one page";
    std::string turns;
    // Turns to the page of the last entry, one PgDn for each page before it; an entry on page 2
    // needs two.
    for (int i = 0; i < p.l.pageOf(n - 1); ++i) turns += "key PgDn\n";
    startScreen(turns + p.click(n - 1));
    std::string name = "FLOOR4_8";
    chooseFlat(name);
    EXPECT_EQ(name, flats.back().name);
    startScreen(turns + "key Esc\n");
    name = "FLOOR4_8";
    chooseFlat(name);
    EXPECT_EQ(name, "FLOOR4_8");
}

TEST_F(ChooserTest, ThingsPickTheHighlightedType) {
    if (!openFreedoomData()) GTEST_SKIP() << "Freedoom is not installed";
    const std::vector<datafiles::ThingInfo> things = thingsInChooserOrder();
    const int n = static_cast<int>(things.size());
    // Repeats the chooser's own layout by hand: three columns of 165 pixels, with the rows rounded
    // up, so 100 things want 34 rows. If the chooser's sizes change, these and the ones in
    // find_e2e_test.cpp must follow, or the clicks miss.
    const ListLayout l{n, fittingRows((n + 2) / 3, 8, 36), 3, 165, 8};
    const Place p = placeOf(520, l.rows * 8 + 36, l, 18);
    struct Case { std::string script; int expected; };
    // Here entry 0 is highlighted from the start, so one Down already reaches entry 1, and Right
    // adds a whole column, which gives 1 + l.rows. Escape returns the value passed in even though
    // an entry is highlighted.
    const Case cases[] = {
        {p.click(n / 2), things[static_cast<std::size_t>(n / 2)].type},
        // Outside the list: the first entry is highlighted at the start.
        {"click 630 470\n", things[0].type},
        {"mouse 630 470\nkey Down\nkey Right\nkey Enter\n", things[static_cast<std::size_t>(1 + l.rows)].type},
        {"mouse 630 470\nkey Down\nkey Esc\n", kNoType},
    };
    for (const Case& c : cases) {
        startScreen(c.script);
        EXPECT_EQ(chooseThing(kNoType), c.expected) << c.script;
    }
}

TEST_F(ChooserTest, ActionsAndSectorTypes) {
    if (!openFreedoomData()) GTEST_SKIP() << "Freedoom is not installed";
    const std::vector<ActionEntry> actions = gameActions();
    const int n = static_cast<int>(actions.size());
    const ListLayout l{n, fittingRows((n + 2) / 3, 8, 60), 3, 170, 8};
    const Place p = placeOf(530, l.rows * 8 + 60, l, 12, 34);
    struct Case { std::string script; int expected; };
    // The second case stays 5 pixels below the box's top, above the entries, which begin at 34.
    // Unlike the thing chooser, this one starts with no highlight, so the click gives 0, while
    // Escape gives back the current value, 1.
    const Case cases[] = {
        {p.click(5), actions[5].number},
        // Nothing highlighted yet: a click gives 0.
        {"mouse 368 " + std::to_string(p.top + 5) + "\nclick 368 " + std::to_string(p.top + 5) + "\n", 0},
        {"key Esc\n", 1},
    };
    for (const Case& c : cases) {
        startScreen(c.script);
        EXPECT_EQ(chooseAction(1), c.expected) << c.script;
    }

    // Sixteen rows for DOOM II: the rest of the types are on the next page.
    const std::vector<SectorTypeEntry> types = listedSectorTypes();
    ASSERT_GT(types.size(), 16u);
    const ListLayout sl{static_cast<int>(types.size()), 16, 1, 0, 12};
    // The box is 228 high, 248 with the strip, so it stands at 291, 116. Entry 16 is row 0 of the
    // second page and shares its spot with entry 0; only the PgDn before the click tells them
    // apart.
    const Place sp = placeOf(155, 16 * 12 + 36, sl);
    for (const auto& [script, expected] : {std::pair<std::string, int>{"key PgDn\n" + sp.click(16), types[16].type},
                                           {sp.click(3), types[3].type}, {"key Esc\n", 9}}) {
        startScreen(script);
        EXPECT_EQ(chooseSectorType(9), expected) << script;
    }
}

TEST_F(ChooserTest, TheAnglePointsAtTheMouse) {
    // The centre of the field of a 100 by 125 box over the map area.
    const int cx = 368, cy = 240;
    struct Case { std::string script; int current, expected; };
    // Up on the screen is 90 and down to the left is 225. In the third case the mouse points east
    // and Left adds 45 to that, not to the current 350. Escape returns 350 exactly, without
    // snapping it to a multiple of 45.
    const Case cases[] = {
        {"click " + std::to_string(cx) + " " + std::to_string(cy - 90) + "\n", 0, 90},
        {"click " + std::to_string(cx - 60) + " " + std::to_string(cy + 70) + "\n", 0, 225},
        {"mouse 600 " + std::to_string(cy) + "\nkey Left\nkey Enter\n", 350, 45},
        {"mouse " + std::to_string(cx) + " " + std::to_string(cy + 80) + "\nkey Esc\n", 350, 350},
    };
    for (const Case& c : cases) {
        startScreen(c.script);
        EXPECT_EQ(chooseAngle(c.current), c.expected) << c.script;
    }
}

TEST_F(ChooserTest, StylesChooseARecordOrSayThereAreNone) {
    std::vector<datafiles::StyleRecord> styles(3);
    styles[0].name = "Hall";
    styles[1].name = "Lab";
    styles[1].floor = "FLOOR0_1";
    styles[2].name = "Cave";
    const ListLayout l{3, 3, 1, 0, 12};
    const Place p = placeOf(180, 3 * 12 + 34, l);
    startScreen(p.click(1));
    datafiles::StyleRecord current = styles[0];
    // The result is 1-based, so the second style gives 2 and leaves 0 free for Escape. The whole
    // record is handed over, which the floor flat shows.
    EXPECT_EQ(chooseSectorStyleFrom(styles, current), 2);
    EXPECT_EQ(current.floor, "FLOOR0_1");
    startScreen("key Esc\n");
    current = styles[2];
    EXPECT_EQ(chooseSectorStyleFrom(styles, current), 0);
    EXPECT_EQ(current.name, "Cave");
    startScreen("wait 2\nkey Enter\n");
    // With no styles the result is also 0 and the record stays as it was, so a caller need not
    // tell this case from Escape.
    EXPECT_EQ(chooseSectorStyleFrom({}, current), 0);
    EXPECT_EQ(current.name, "Cave");
}

// F1 while a chooser is open asks for help on the chooser's own topic.
TEST_F(ChooserTest, EachChooserNamesItsHelpTopic) {
    std::vector<datafiles::StyleRecord> styles(1);
    WallLists walls;
    std::string name;
    struct Case { const char* keyword; std::function<void()> open; };
    // Empty catalogues are enough for most of these, since the chooser only has to open, answer F1
    // and close on Escape. The styles need one record because styles[0] is passed as the current
    // one.
    const Case cases[] = {
        {"Choose an angle", [] { chooseAngle(0); }},
        {"Choose a thing", [] { chooseThingFrom({}, 1); }},
        {"Choose sector style", [&] { chooseSectorStyleFrom(styles, styles[0]); }},
        {"Choose sector type", [] { chooseSectorTypeFrom({}, 2, 0); }},
        {"Choose an Action", [] { chooseActionFrom({}, 0); }},
        {"Choose floor/ceiling texture", [&] { chooseFlatFrom({}, 2, name); }},
        {"Choose wall texture", [&] { chooseWallFrom(walls, 2, name); }},
    };
    for (const Case& c : cases) {
        startScreen("key F1\nkey Esc\n");
        std::string asked;
        ui::hooks().help = [&](const std::string& keyword) { asked = keyword; };
        // A known keyword is set before opening, so the check after closing can tell that the
        // chooser put the old one back, as HelpTopic does in its destructor.
        ui::helpKeyword() = "map";
        c.open();
        EXPECT_EQ(asked, c.keyword);
        EXPECT_EQ(ui::helpKeyword(), "map");
    }
}

}  // namespace
}  // namespace choosers
