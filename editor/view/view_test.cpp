/*
 * Tests the map view on a headless screen: conversions between map and screen, panning, zooming,
 * the drawing passes, the status texts and the configuration round trip. The tests set view fields
 * of the document from d(), call view functions, and read back those fields, the returned texts or
 * the drawn pixels. pixel() and countColour take whole-screen positions, while screenX and screenY
 * count from the map viewport, whose left edge is column 96. modePass fills the visible table, so
 * tests that hover over an object run it first. Full-screen mode is held by ui, not by the
 * document, so tests that switch it on switch it off again.
 */
#include "editor/messages/messages.h"
#include "editor/view/view.h"

#include <gtest/gtest.h>

#include "editor/view/view_testing.h"
#include "platform/memory.h"

namespace view {
namespace {

using testing::ViewTest;

// At zoom 50 one map unit is 8/50 = 0.16 pixels. Map 7 gives 1.12 and -7 gives -1.12, so both land
// one pixel from the centre; rounding down would put -7 two pixels away. The largest coordinate,
// 32767, gives 5242.72 and is cut to 5242.
TEST_F(ViewTest, ScreenPositionsTruncateTowardZero) {
    d().view().zoom = 50;
    d().view().centreX = 0;
    d().view().centreY = 0;
    struct Case { int map, sx, sy; };
    const Case cases[] = {
        {0, 272, 240}, {100, 288, 224}, {-7, 271, 241}, {7, 273, 239}, {-100, 256, 256}, {32767, 272 + 5242, 240 - 5242},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(screenX(d(), c.map), c.sx) << c.map;
        EXPECT_EQ(screenY(d(), c.map), c.sy) << c.map;
    }
    ui::setFullScreen(true);
    // The same map position moves from 272 to 320 because the full-screen view is 640 pixels wide
    // instead of 544, and the centre is half of that.
    EXPECT_EQ(screenX(d(), 0), 320);
    ui::setFullScreen(false);
}

// The inverse scale is zoom/8 map units per pixel, so one pixel at zoom 50 is 6.25 units and gives
// 6. Zooms 12, 20 and 28 are chosen because one pixel then falls exactly on a half, which is the
// only place where rounding to even differs from rounding away from zero.
TEST_F(ViewTest, MapPositionUnderTheMouseRoundsHalvesToEven) {
    d().view().centreX = 1000;
    d().view().centreY = -1000;
    struct Case { int zoom, dx, mapOffset; };
    const Case cases[] = {
        {50, 0, 0}, {50, 1, 6}, {50, 4, 25}, {5, 1, 1},
        {12, 1, 2},    // 1.5 -> 2
        {20, 1, 2},    // 2.5 -> 2
        {28, 1, 4},    // 3.5 -> 4
        {20, -1, -2},  // -2.5 -> -2
    };
    for (const Case& c : cases) {
        d().view().zoom = c.zoom;
        // The mouse position is a whole-screen one: 368 is the viewport's left edge, 96, plus its
        // half width of 272.
        EXPECT_EQ(mapXAt(d(), 368 + c.dx), 1000 + c.mapOffset) << c.zoom << " " << c.dx;
        // Screen y grows downwards, map y upwards.
        EXPECT_EQ(mapYAt(d(), 240 + c.dx), -1000 - c.mapOffset) << c.zoom << " " << c.dx;
    }
    ui::setFullScreen(true);
    EXPECT_EQ(mapXAt(d(), 320), 1000);
    ui::setFullScreen(false);
}

// At zoom 100 a pixel is 12.5 units, so column 639, 271 pixels right of the centre, would be about
// 35387. The result has to be held at the limit before it is narrowed to 16 bits, or it would come
// out negative.
TEST_F(ViewTest, MapPositionNeverWrapsOutsideTheSixteenBitRange) {
    d().view().zoom = 100;
    d().view().centreX = 32000;
    d().view().centreY = -32000;
    EXPECT_EQ(mapXAt(d(), 639), 32767);
    EXPECT_EQ(mapYAt(d(), 479), -32767);
}

// The step is 1000 / zoom + 1 in whole numbers: 201 at zoom 5, 21 at 50 and 11 at 100. One step up
// followed by two down must end at minus one step, which shows that both directions use the same
// size.
TEST_F(ViewTest, ArrowKeysMoveByTheZoomsStep) {
    struct Case { int zoom, step; };
    // Each element names Case because a range-for over a braced list must deduce the element type
    // from the elements.
    for (const Case c : {Case{5, 201}, Case{100, 11}, Case{50, 21}}) {
        d().view().zoom = c.zoom;
        d().view().centreX = 0;
        d().view().centreY = 0;
        panUp(d());
        panRight(d());
        EXPECT_EQ(d().view().centreY, c.step);
        EXPECT_EQ(d().view().centreX, c.step);
        panDown(d());
        panDown(d());
        panLeft(d());
        EXPECT_EQ(d().view().centreY, -c.step);
        EXPECT_EQ(d().view().centreX, 0);
        EXPECT_TRUE(d().view().redraw);
    }
}

// The lower limit is -32767, not -32768, because -32768 marks a deleted object. One step at zoom 5
// is 201, so 32700 would become 32901 without the limit.
TEST_F(ViewTest, PanningStopsAtTheEdgeOfTheCoordinateRange) {
    d().view().zoom = 5;
    d().view().centreX = 32700;
    d().view().centreY = -32700;
    panRight(d());
    panDown(d());
    EXPECT_EQ(d().view().centreX, 32767);
    EXPECT_EQ(d().view().centreY, -32767);
    // Negative mouse movement raises centreX and lowers centreY, so this pushes further out on
    // both axes, with a distance far larger than a key step.
    panByMouse(d(), -30000, -30000);
    EXPECT_EQ(d().view().centreX, 32767);
    EXPECT_EQ(d().view().centreY, -32767);
}

// A smaller zoom value means a closer view, so zooming in lowers the number and stops at 5, while
// zooming out stops at 100. The two keys are not exact inverses: from 50, in gives 47 and out then
// gives 49.
TEST_F(ViewTest, ZoomKeysStayInsideFiveToHundred) {
    d().view().zoom = 5;
    zoomIn(d());
    EXPECT_EQ(d().view().zoom, 5);
    d().view().zoom = 100;
    zoomOut(d());
    EXPECT_EQ(d().view().zoom, 100);
    d().view().zoom = 50;
    zoomIn(d());
    EXPECT_EQ(d().view().zoom, 47);
    zoomOut(d());
    EXPECT_EQ(d().view().zoom, 49);
}

// The map follows the mouse, so the centre moves against it: 10 pixels right takes centreX to
// -128. Both quotients are cut toward zero (128.2 and -51.3), which is why the reversed values are
// exact mirror images.
TEST_F(ViewTest, MouseMovesTheMapWithItAndReversesOnRequest) {
    d().view().zoom = 50;
    panByMouse(d(), 10, -4);  // 15000 / 117 = 128, -6000 / 117 = -51
    EXPECT_EQ(d().view().centreX, -128);
    EXPECT_EQ(d().view().centreY, -51);
    d().view().centreX = d().view().centreY = 0;
    d().view().reversePanning = true;
    panByMouse(d(), 10, -4);
    EXPECT_EQ(d().view().centreX, 128);
    EXPECT_EQ(d().view().centreY, 51);
}

// A movement of one pixel is too small to change zoom 50 in either direction. The last two cases
// overshoot and must stop at the limits, 5 and 100.
TEST_F(ViewTest, MouseZoomFollowsVerticalMovement) {
    struct Case { int zoom, dy, result; };
    const Case cases[] = {{50, -10, 39}, {50, 10, 61}, {50, 1, 50}, {50, -1, 50}, {10, -100, 5}, {90, 100, 100}};
    for (const Case& c : cases) {
        d().view().zoom = c.zoom;
        zoomByMouse(d(), c.dy);
        EXPECT_EQ(d().view().zoom, c.result) << c.zoom << " " << c.dy;
    }
}

TEST_F(ViewTest, CentreMapIsTheMeanOfTheVertices) {
    // With no vertices there is no mean to take, so the call reports false instead of dividing by
    // zero.
    EXPECT_FALSE(centreMap(d()));
    twoRooms();
    ASSERT_TRUE(centreMap(d()));
    EXPECT_EQ(d().view().centreX, (0 + 0 + 256 + 256 + 512 + 512) / 6);
    EXPECT_EQ(d().view().centreY, 128);
}

// An action changes the colour of both kinds of line: one-sided goes from 3 to 10, two-sided from
// 8 to 2.
TEST_F(ViewTest, LineDefsAreDrawnInTheColourOfTheirKind) {
    twoRoomsInView();
    em_map::Store& st = d().store();
    struct Case { int line, action, x, y, colour; };
    // L0 runs up the left wall (pixel x 164), L2 is the two-sided middle (368).
    const Case cases[] = {{0, 0, 164, 240, 3}, {0, 11, 164, 240, 10}, {2, 0, 368, 200, 8}, {2, 1, 368, 200, 2}};
    for (const Case& c : cases) {
        em_map::LineDef l = st.getLineDef(c.line);
        l.action = static_cast<std::int16_t>(c.action);
        // The edit is made on a copy, so it has to be put back before the pass can see it.
        st.putLineDef(c.line, l);
        clearMapArea();
        backgroundPass(d(), false, false);
        EXPECT_EQ(pixel(c.x, c.y), c.colour) << c.line << " " << c.action;
    }
}

// The one-sided line that the colour test finds in 3 turns to 7 as soon as an object is marked,
// even though the marked object is a vertex.
TEST_F(ViewTest, AMarkedObjectDimsTheOneSidedLineDefs) {
    twoRoomsInView();
    d().view().editMode = kVertices;
    modePass(d());
    // Vertex 0 lies at (164, 342). Pointing two pixels off on both axes shows that a near miss
    // still picks it.
    selection::updateCurrent(d(), 164 + 2, 342 + 2);
    ASSERT_EQ(selection::current(d()), 0);
    selection::markHovered(d());
    ASSERT_EQ(selection::marked(d()), 0);
    clearMapArea();
    backgroundPass(d(), false, false);
    EXPECT_EQ(pixel(164, 240), 7);
}

// The first line crosses the whole window but has its midpoint at (-2000 + 300) / 2 = -850, so it
// is left out. The second has its midpoint at 0 and is drawn, which proves that the pass ran.
// Colour 5 is the cleared background.
TEST_F(ViewTest, LineDefWithMidpointOutsideTheWindowIsNotDrawn) {
    em_map::Store& st = d().store();
    // At zoom 5 centred on the origin the window runs from x -295 to 355.
    const int a = st.addVertex(-2000, 10), b = st.addVertex(300, 10);
    const int c = st.addVertex(-100, -10), f = st.addVertex(100, -10);
    st.addSector(em_map::testing::sectorOf(0, 128));
    for (auto [s, e] : {std::pair{a, b}, std::pair{c, f}}) {
        em_map::LineDef l;
        l.start = static_cast<std::int16_t>(s);
        l.end = static_cast<std::int16_t>(e);
        l.side1 = static_cast<std::int16_t>(st.addSideDef(em_map::testing::sideOf(0)));
        st.addLineDef(l);
    }
    st.computeAllDisplays();
    d().view().zoom = 5;
    clearMapArea();
    backgroundPass(d(), false, false);
    EXPECT_EQ(pixel(368, screenY(d(), 10)), 5);   // on screen, but its midpoint (-850) is not in the window
    EXPECT_EQ(pixel(368, screenY(d(), -10)), 3);
}

// At zoom 100 a grid of 8 is 8 * 8 / 100 = 0.64 pixels wide, so dots would merge into a solid
// area. At zoom 50 a grid of 64 is 10.24 pixels wide and is drawn.
TEST_F(ViewTest, GridIsSkippedWhenTooDense) {
    d().view().grid = true;
    d().view().gridSize = 8;
    d().view().zoom = 100;
    EXPECT_TRUE(gridDense(d()));
    clearMapArea();
    backgroundPass(d(), false, false);
    EXPECT_EQ(ui::testing::countColour(96, 0, 639, 479, 11), 0);

    d().view().gridSize = 64;
    d().view().zoom = 50;
    EXPECT_FALSE(gridDense(d()));
    clearMapArea();
    backgroundPass(d(), false, false);
    // Dots every 64 units are every 10 pixels at this zoom: one at the origin.
    EXPECT_EQ(pixel(368, 240), 11);
    EXPECT_EQ(pixel(378, 240), 11);
    EXPECT_EQ(pixel(373, 240), 5);
    // About 53 columns by 47 rows of dots fit the map area, so 1000 is a loose lower bound that
    // does not depend on the exact layout.
    EXPECT_GT(ui::testing::countColour(96, 0, 639, 479, 11), 1000);
}

// Grid dots and the cross share colour 11. SetUp turns the grid off, so a count of 11 here
// measures the cross alone. At zoom 10, 50 units are 40 pixels, and a centre of 2000 leaves the
// origin far outside the window.
TEST_F(ViewTest, OriginCrossIsDrawnOnlyWhenItsSquareIsInView) {
    d().view().origin = true;
    d().view().zoom = 10;
    clearMapArea();
    backgroundPass(d(), false, false);
    EXPECT_EQ(pixel(368, 240 - 40), 11);  // (0, 50)
    EXPECT_EQ(pixel(368 + 40, 240), 11);  // (50, 0)
    d().view().centreX = 2000;
    clearMapArea();
    backgroundPass(d(), false, false);
    EXPECT_EQ(ui::testing::countColour(96, 0, 639, 479, 11), 0);
}

TEST_F(ViewTest, VerticesGetMarkersAndTableEntries) {
    twoRoomsInView();
    d().view().editMode = kVertices;
    // With a selection of vertices the Vertices pass runs.
    modePass(d());
    // This points at vertex 0 and toggles it into the selection. Vertex 2, probed below, stays
    // unselected and so shows the dim colour.
    selection::updateCurrent(d(), 164, 342);
    selection::toggleHovered(d());
    ASSERT_EQ(selection::selectionMode(d()), kVertices);
    clearMapArea();
    modePass(d());
    EXPECT_EQ(visibleTable(d()).size(), 6u);
    EXPECT_EQ(lineDefEntries(d()), 0);
    // Vertex 2 (256, 256) at (368, 138): a 5 by 5 outline, dim while a selection exists.
    EXPECT_EQ(pixel(368 - 2, 138 - 2), 6);
    EXPECT_EQ(pixel(368, 138), 5);
}

// The order of the table is a rule: entries 0 to 6 are the seven LineDefs, and the six vertices
// follow from entry 7, so lineDefEntries is also the index of the first vertex.
TEST_F(ViewTest, LineDefsPassPutsLineDefsFirstThenVertices) {
    twoRoomsInView();
    d().view().editMode = kLineDefs;
    modePass(d());
    EXPECT_EQ(lineDefEntries(d()), 7);
    ASSERT_EQ(visibleTable(d()).size(), 13u);
    // L2's midpoint (256, 128) is at the viewport's centre.
    EXPECT_EQ(visibleTable(d())[2].x, 272);
    EXPECT_EQ(visibleTable(d())[2].y, 240);
    EXPECT_EQ(visibleTable(d())[7].object, 0);
    // L2's first-side tick points west, into the left room, in colour 1.
    EXPECT_EQ(pixel(368 - 10, 240), 1);
}

// With the mask set to 1 and the Equal view, the first thing (7) fails and the second (1) passes.
// The failing thing leaves the visible table but is still drawn, in colour 8 instead of 14. The
// second thing is 80 pixels to the right, outside the counted square.
TEST_F(ViewTest, ThingsPassDrawsGlyphsAndFiltersThings) {
    em_map::Store& st = d().store();
    st.addThing(em_map::Thing{0, 0, 0, 3004, 7});
    st.addThing(em_map::Thing{100, 0, 0, 1, 1});
    d().view().zoom = 10;
    d().view().editMode = kThings;
    clearMapArea();
    modePass(d());
    ASSERT_EQ(visibleTable(d()).size(), 2u);
    EXPECT_GT(ui::testing::countColour(360, 232, 376, 248, 14), 4);

    d().view().thingView = ThingView::Equal;
    d().view().thingMask = 1;
    clearMapArea();
    modePass(d());
    ASSERT_EQ(visibleTable(d()).size(), 1u);
    EXPECT_EQ(visibleTable(d())[0].object, 1);
    EXPECT_EQ(ui::testing::countColour(360, 232, 376, 248, 14), 0);
    EXPECT_GT(ui::testing::countColour(360, 232, 376, 248, 8), 4);
}

// The factor is 50 / zoom to two decimals, so 30 gives 1.67.
TEST_F(ViewTest, ZoomLineShowsTheFactor) {
    struct Case { int zoom; const char* text; };
    for (const Case c : {Case{50, "Z:``1.00x"}, Case{5, "Z:``10.00x"}, Case{100, "Z:``0.50x"}, Case{30, "Z:``1.67x"}}) {
        d().view().zoom = c.zoom;
        EXPECT_EQ(zoomText(d()), c.text);
    }
    d().view().gridSize = 32;
    d().view().snapSize = 8;
    EXPECT_EQ(gridSnapText(d()), "G:``off|S:``8");
    d().view().grid = true;
    EXPECT_EQ(gridSnapText(d()), "G:``32|S:``8");
}

// For Doom the map number is split into episodes of nine maps: 12 is 9 + 3, the third map of the
// second episode. Doom2 keeps the plain number.
TEST_F(ViewTest, MapNameFollowsTheGameAndTheModifiedFlag) {
    d().mapState().mapNumber = 12;
    d().view().game = em_map::Game::Doom;
    // The literals are split because a hex escape takes in every hex digit after it, so a digit
    // that follows directly would become part of the escape.
    EXPECT_EQ(mapNameText(d()), "\x13" "2\x14" "3");
    d().view().game = em_map::Game::Doom2;
    d().mapState().modified = true;
    EXPECT_EQ(mapNameText(d()), "\x14\x15\x16" "12 *");
}

// The forced first call draws every band. Later calls compare values, so a pixel planted in a band
// shows whether that band was painted again.
TEST_F(ViewTest, StatusBandsAreRedrawnOnlyWhenTheirValueChanges) {
    d().view().zoom = 50;
    updateStatusLines(d(), 300, 240, true);
    const int zoomRow = 128 + 8 * 7;
    EXPECT_GT(ui::testing::countColour(8, zoomRow, 87, zoomRow + 7, 15), 10);
    // A stray pixel in the zoom band survives an update with the same zoom...
    ui::setScreenViewport();
    // The position is a whole-screen one, so the screen viewport is set for it and the map
    // viewport is put back before the next update.
    platform::vga::putPixel(80, zoomRow + 7, 12);
    ui::setMapViewport();
    updateStatusLines(d(), 300, 240);
    EXPECT_EQ(pixel(80, zoomRow + 7), 12);
    // ...and goes when the zoom changes.
    d().view().zoom = 40;
    updateStatusLines(d(), 300, 240);
    EXPECT_NE(pixel(80, zoomRow + 7), 12);
}

// Column 40 is left of the map area, so there is no map position to show and the band holds only
// grey (7). Column 400 is over the map and gives white (15).
TEST_F(ViewTest, PositionBandShowsGreyPlaceholdersOverThePanel) {
    updateStatusLines(d(), 40, 240, true);
    const int row = 128 + 8 * 8;
    EXPECT_GT(ui::testing::countColour(8, row, 87, row + 7, 7), 5);
    EXPECT_EQ(ui::testing::countColour(8, row, 87, row + 7, 15), 0);
    updateStatusLines(d(), 400, 240);
    EXPECT_GT(ui::testing::countColour(8, row, 87, row + 7, 15), 5);
}

// The number after "of" is the highest index, not the count: two sectors give 1 and seven LineDefs
// give 6.
TEST_F(ViewTest, InfoHeaderCountsObjectsAndFreeSlots) {
    twoRooms();
    EXPECT_EQ(infoHeader(d(), kSectors, 1), "Sector 1 of 1-0");
    EXPECT_EQ(infoHeader(d(), kLineDefs, 3), "LineDef 3 of 6-0");
}

// Rounding in the steps between must not leave the view near the target. No redraw is left pending
// at the end, unlike after panning with the keys.
TEST_F(ViewTest, AnimatedGotoEndsExactlyOnTheTarget) {
    twoRoomsInView();
    d().view().zoom = 60;
    animatedGoto(d(), -5000, 3000, 15);
    EXPECT_EQ(d().view().centreX, -5000);
    EXPECT_EQ(d().view().centreY, 3000);
    EXPECT_EQ(d().view().zoom, 15);
    EXPECT_FALSE(d().view().redraw);
}

TEST_F(ViewTest, EnhancedDrawingLiftsWallsByTheirHeight) {
    twoRoomsInView();
    d().view().enhanced = true;
    clearMapArea();
    backgroundPass(d(), false, false);
    // The left wall's ceiling line at height 128 is shifted 8 left and 16 up.
    EXPECT_EQ(pixel(164 - 8, 240 - 16), 3);
    // The floor line of the left wall (height 0) stays where it was.
    EXPECT_EQ(pixel(164, 240), 3);
}

}  // namespace
}  // namespace view

namespace view {
namespace {

// Out-of-range saved values must not reach the view: a zoom of 200 falls back to 50. Edit mode 3
// has to survive the trip through kSectors and come back as 3.
TEST_F(ViewTest, ViewComesFromTheConfigurationAndGoesBack) {
    tarvo::ConfigRecord config{};
    config.gridSizeIndex = 5;   // 16
    config.snapSizeIndex = 3;   // 4
    config.enhanceMap = 1;
    config.reversePanning = 1;
    config.lastZoom = 200;      // out of range: the default 50
    config.lastEditMode = 3;
    config.lastViewX = -32768;  // held off the deletion marker
    config.lastViewY = 1234;
    applyConfig(d(), config);
    EXPECT_EQ(d().view().gridSize, 16);
    EXPECT_EQ(d().view().snapSize, 4);
    EXPECT_TRUE(d().view().enhanced);
    EXPECT_TRUE(d().view().reversePanning);
    EXPECT_EQ(d().view().zoom, 50);
    EXPECT_EQ(d().view().editMode, kSectors);
    EXPECT_EQ(d().view().centreX, -32767);
    EXPECT_EQ(d().view().centreY, 1234);
    d().view().zoom = 17;
    tarvo::ConfigRecord out{};
    writeToConfig(d(), out);
    EXPECT_EQ(out.lastZoom, 17);
    EXPECT_EQ(out.lastViewY, 1234);
    EXPECT_EQ(out.lastEditMode, 3);
}

TEST_F(ViewTest, InfoPanelShowsTheObjectAndClearsForNone) {
    twoRooms();
    d().view().editMode = kVertices;
    drawInfoPanel(d(), 2);
    EXPECT_GT(ui::testing::countColour(12, 216, 94, 300, 15), 20);
    drawInfoPanel(d(), kNoObject);
    // The area checked is taller than the one above, so text left anywhere lower in the panel
    // would also fail.
    EXPECT_EQ(ui::testing::countColour(12, 216, 94, 470, 15), 0);
}

}  // namespace
}  // namespace view

namespace view {
namespace {

// The text source is replaced so that only message 110 has a text. Clearing the pending message by
// hand lets the second update show that the same low budget is not reported again.
TEST_F(ViewTest, LowMemoryIsReportedOnceWhenItFallsBelowTenK) {
    messages::channel().text = [](int n, const std::string&) { return n == 110 ? std::string("*Memory\\Only *?*K left.") : std::string(); };
    platform::memory::setBudget(9000);
    updateStatusLines(d(), 300, 240, true);
    EXPECT_EQ(ui::pendingMessage(), "*Memory\\Only 10K left.");
    ui::pendingMessage().clear();
    updateStatusLines(d(), 300, 240);
    EXPECT_EQ(ui::pendingMessage(), "");
}

TEST_F(ViewTest, FullScreenHidesTheStatusLinesAndWidensTheView) {
    ui::setFullScreen(true);
    updateStatusLines(d(), 300, 240, true);
    EXPECT_EQ(ui::testing::countColour(8, 128, 87, 199, 15), 0);
    // Positions here count from the viewport's edge: 600 fits a view of 640 pixels but not the
    // normal one of 544.
    EXPECT_TRUE(onScreen(600, 10));
    ui::setFullScreen(false);
    EXPECT_FALSE(onScreen(600, 10));
}

// Only the number of white pixels is compared, so this shows that the text changes with the
// object, not what it says.
TEST_F(ViewTest, DebugLineNamesTheCurrentObjectOrMax) {
    d().view().debug = true;
    drawDebugLine(d(), 100, 100, kNoObject);
    const int withMax = ui::testing::countColour(96, 468, 639, 479, 15);
    EXPECT_GT(withMax, 10);
    drawDebugLine(d(), 100, 100, 1);
    EXPECT_NE(ui::testing::countColour(96, 468, 639, 479, 15), withMax);
}

// The view and selection functions work on the document they are given,
// whichever one is active.
TEST_F(ViewTest, ViewAndSelectionWorkOnTheDocumentGiven) {
    // d() is given a state unlike the other document's in zoom, centre and edit mode, so a
    // function that read the wrong one would give a different result.
    twoRoomsInView();
    doc::Document other;
    other.view().zoom = 50;
    zoomIn(other);
    panUp(other);
    EXPECT_EQ(other.view().zoom, 47);
    EXPECT_EQ(other.view().centreY, 1000 / 47 + 1);
    EXPECT_EQ(d().view().zoom, 10);
    EXPECT_EQ(d().view().centreY, 128);
    EXPECT_EQ(screenX(other, 0), viewHalfWidth());
    EXPECT_NE(screenX(d(), 0), viewHalfWidth());
    other.view().editMode = kThings;
    d().view().editMode = kLineDefs;
    EXPECT_TRUE(selection::toggle(other, 7));
    EXPECT_EQ(selection::list(other), std::vector<int>{7});
    EXPECT_EQ(selection::selectionMode(other), kThings);
    EXPECT_EQ(selection::count(d()), 0);
    // All seven LineDefs have tag 0. The search runs on d() and must leave the selection of the
    // other document as it was.
    EXPECT_EQ(selection::findLinesByTag(d(), 0), 7);
    EXPECT_EQ(selection::list(other), std::vector<int>{7});
}

}  // namespace
}  // namespace view
