/*
 * Checks picking and selection by running the calls on small maps and reading back object numbers,
 * lists, status text and screen pixels. Most hover cases follow one path: build the two rooms, set
 * the edit mode, let `modePass` fill the visible table, move the mouse with `updateCurrent`, then
 * read or mark the current object. The order matters, because hovering picks from that table and
 * may itself change the edit mode. Selection and Find cases skip the mouse and pass object numbers
 * directly. State lives in the fixture's document `d()`, so later checks in a test build on what
 * earlier calls left behind.
 */
#include "editor/view/select.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/wad.h"
#include "editor/map/map_load.h"
#include "editor/view/view_testing.h"
#include "platform/memory.h"
#include "platform/xms.h"

namespace selection {
namespace {

using view::testing::ViewTest;

// The rooms share the wall x = 256: sector 0 covers x from 0 to 256, sector 1 from 256 to 512,
// both with y from 0 to 256. Points beyond the outer walls must give `kNoObject`, not the nearest
// room.
TEST_F(ViewTest, SectorAtPointFindsTheRoomOrNothing) {
    twoRooms();
    struct Case { int x, y, sector; };
    const Case cases[] = {
        {100, 100, 0}, {400, 100, 1}, {10, 250, 0}, {500, 5, 1},
        {600, 100, kNoObject}, {-5, 100, kNoObject}, {100, 300, kNoObject},
        // On a horizontal wall: the half-open test counts the top edge in.
        {100, 256, 0}, {100, 0, kNoObject},
    };
    for (const Case& c : cases) EXPECT_EQ(sectorAt(d(), c.x, c.y), c.sector) << c.x << "," << c.y;
}

// The point (5, 50) lies just right of a line running from (0, 0) to (0, 100), which is the side
// that `side1` faces. Looking only at the nearest LineDef would therefore answer sector 0. One
// line encloses nothing, so the answer must be `kNoObject`.
TEST_F(ViewTest, SectorAtPointNeedsThreeLineDefs) {
    em_map::Store& st = d().store();
    st.addVertex(0, 0);
    st.addVertex(0, 100);
    st.addSector(em_map::testing::sectorOf(0, 128));
    em_map::LineDef l;
    l.start = 0;
    l.end = 1;
    l.side1 = static_cast<std::int16_t>(st.addSideDef(em_map::testing::sideOf(0)));
    st.addLineDef(l);
    EXPECT_EQ(sectorAt(d(), 5, 50), kNoObject);
}

// In these two modes vertices and LineDef midpoints compete for the mouse, and the winner sets the
// edit mode. The first two picks both give number 2, once as a LineDef and once as a vertex, so
// only the mode check tells them apart.
TEST_F(ViewTest, HoverSwitchesBetweenVerticesAndLineDefs) {
    twoRoomsInView();
    d().view().editMode = view::kVertices;
    view::modePass(d());
    // Near L2's midpoint (368, 240).
    updateCurrent(d(), 369, 243);
    EXPECT_EQ(current(d()), 2);
    EXPECT_EQ(d().view().editMode, view::kLineDefs);
    // Near vertex 2 (368, 138).
    updateCurrent(d(), 367, 139);
    EXPECT_EQ(current(d()), 2);
    EXPECT_EQ(d().view().editMode, view::kVertices);
    // Near vertex 5 (572, 342).
    updateCurrent(d(), 570, 340);
    EXPECT_EQ(current(d()), 5);
    // Near L4's midpoint (384, 256) -> (470, 138).
    updateCurrent(d(), 470, 139);
    EXPECT_EQ(current(d()), 4);
    EXPECT_EQ(d().view().editMode, view::kLineDefs);
}

// Follows one pixel of L0 through a hover and back. Exclusive-or with 9 turns colour 3 into 10,
// and a second drawing gives 3 again, so the old highlight must be removed exactly once when
// another object becomes current.
TEST_F(ViewTest, HoverHighlightIsRemovedWhenTheMouseMovesOn) {
    twoRoomsInView();
    d().view().editMode = view::kLineDefs;
    // The lines have to be on a cleared area before the hover. The exclusive-or result depends on
    // the colour underneath, and the expected values assume 3 there.
    view::clearMapArea();
    view::backgroundPass(d(), false, false);
    view::modePass(d());
    const int before = pixel(164, 200);  // on L0
    ASSERT_EQ(before, 3);
    // Three pixels right of L0's midpoint (164, 240). The pixel read afterwards is 40 higher on
    // the same wall, which shows that the highlight covers the line and not just the spot near the
    // mouse.
    updateCurrent(d(), 164 + 3, 240);
    ASSERT_EQ(current(d()), 0);
    EXPECT_EQ(pixel(164, 200), 3 ^ 9);
    updateCurrent(d(), 572 - 3, 240);
    EXPECT_EQ(current(d()), 5);
    EXPECT_EQ(pixel(164, 200), 3);
}

// In this mode the pick is by containment, not by distance to a table entry. After the update the
// table holds a single entry, the sector found, and a point outside both rooms gives no current
// object even though sector 1 is close by.
TEST_F(ViewTest, SectorsModePicksTheSectorUnderTheMouse) {
    twoRoomsInView();
    d().view().editMode = view::kSectors;
    view::modePass(d());
    updateCurrent(d(), 470, 240);  // (384, 128)
    EXPECT_EQ(current(d()), 1);
    EXPECT_EQ(hoveredSector(d()), 1);
    ASSERT_EQ(view::visibleTable(d()).size(), 1u);
    EXPECT_EQ(view::visibleTable(d())[0].object, 1);
    updateCurrent(d(), 470, 103);  // (384, 300): outside every sector
    EXPECT_EQ(current(d()), kNoObject);
}

TEST_F(ViewTest, EmptyTableMeansNoCurrentObject) {
    d().view().editMode = view::kThings;
    view::modePass(d());
    updateCurrent(d(), 300, 300);
    EXPECT_EQ(current(d()), kNoObject);
}

// Removal fills the gap with the last entry instead of shifting the rest: taking 1 out of {1, 3,
// 5} moves 5 to the front and gives {5, 3}. Adding 1 again appends it, giving {5, 3, 1}. Code that
// remembers positions in the list must not expect them to survive a toggle.
TEST_F(ViewTest, TogglingTwiceRestoresTheSelectionButMovesTheLast) {
    twoRooms();
    d().view().editMode = view::kLineDefs;
    for (int n : {1, 3, 5}) EXPECT_TRUE(toggle(d(), n));
    EXPECT_EQ(marked(d()), kMultiple);
    EXPECT_EQ(selectionMode(d()), view::kLineDefs);
    EXPECT_TRUE(toggle(d(), 1));
    EXPECT_EQ(list(d()), (std::vector<int>{5, 3}));
    EXPECT_TRUE(toggle(d(), 1));
    EXPECT_EQ(list(d()), (std::vector<int>{5, 3, 1}));
    EXPECT_EQ(selected(d(), 1), 5);
    // Positions count from 1, so 4 is one past the end of three entries and gives `kNoObject`
    // instead of reading outside the list.
    EXPECT_EQ(selected(d(), 4), kNoObject);
    EXPECT_EQ(statusText(d()), (std::pair<std::string, std::string>{"Mult-Sel:", "3 LD"}));
    // Goes from {5, 3, 1} to {1, 3}, then {1}, then empty. Removing the last entry must also reset
    // the mark from `kMultiple` and the selection's mode to None, or objects of another mode could
    // not be selected afterwards.
    for (int n : {5, 3, 1}) toggle(d(), n);
    EXPECT_EQ(count(d()), 0);
    EXPECT_EQ(marked(d()), kNoObject);
    EXPECT_EQ(selectionMode(d()), em_map::EditMode::None);
    EXPECT_EQ(statusText(d()).first, "press F1");
}

// A single mark and a multi-selection never stand side by side here. With LineDef 2 marked,
// `toggle` uses up the call to drop the mark and returns false, so LineDef 4 is not added and a
// second call would be needed for that.
TEST_F(ViewTest, ToggleWithASingleMarkOnlyClearsTheMark) {
    twoRoomsInView();
    d().view().editMode = view::kLineDefs;
    view::modePass(d());
    updateCurrent(d(), 368, 240);
    markHovered(d());
    ASSERT_EQ(marked(d()), 2);
    EXPECT_EQ(statusText(d()), (std::pair<std::string, std::string>{"Selected:", "LineDef 2"}));
    EXPECT_FALSE(toggle(d(), 4));
    EXPECT_EQ(marked(d()), kNoObject);
    EXPECT_EQ(count(d()), 0);
}

// The list stores bare numbers with one mode for all of them. If vertex 4 could join LineDef 2, it
// would later be read as LineDef 4. The refused call leaves the list as it was.
TEST_F(ViewTest, ObjectsOfAnotherModeCannotJoinTheSelection) {
    twoRooms();
    d().view().editMode = view::kLineDefs;
    toggle(d(), 2);
    d().view().editMode = view::kVertices;
    EXPECT_FALSE(toggle(d(), 4));
    EXPECT_EQ(list(d()), std::vector<int>{2});
    EXPECT_FALSE(toggle(d(), kNoObject));
}

// No things are added to the store, yet numbers 0 to 254 are accepted, so `toggle` does not look a
// number up there. The 256th object is refused without disturbing the list. Removing 0 still works
// when the list is full, and the last entry, 254, takes its place at position 1.
TEST_F(ViewTest, SelectionHoldsAtMost255Objects) {
    d().view().editMode = view::kThings;
    for (int i = 0; i < 255; ++i) ASSERT_TRUE(toggle(d(), i));
    EXPECT_FALSE(toggle(d(), 255));
    EXPECT_EQ(count(d()), 255);
    EXPECT_FALSE(contains(d(), 255));
    EXPECT_TRUE(toggle(d(), 0));
    EXPECT_EQ(selected(d(), 1), 254);
}

// Three calls give three results. The first finds the multi-selection, whose mark is `kMultiple`,
// and only clears it. The second finds nothing marked and marks LineDef 2. The third clears that
// mark.
TEST_F(ViewTest, MarkHoveredClearsTheSelectionAndTogglesTheMark) {
    twoRoomsInView();
    d().view().editMode = view::kLineDefs;
    toggle(d(), 1);
    view::modePass(d());
    updateCurrent(d(), 368, 240);
    markHovered(d());
    EXPECT_EQ(count(d()), 0);
    EXPECT_EQ(marked(d()), kNoObject);  // something was marked (the selection): cleared
    markHovered(d());
    EXPECT_EQ(marked(d()), 2);
    markHovered(d());
    EXPECT_EQ(marked(d()), kNoObject);
}

// Screen y grows downwards, so a negative `dy` is a move up. The click zone is not symmetric: 5
// down and 7 up still count as clicks, while 6 down and 8 up are gestures. Straight down, the
// length decides as well: 6 pixels clear the selection, 30 give Things.
TEST_F(ViewTest, GesturesByDirection) {
    struct Case { int dx, dy; Gesture g; };
    const Case cases[] = {
        {0, 0, Gesture::Click},     {9, 5, Gesture::Click},        {-9, -7, Gesture::Click},
        {0, 30, Gesture::Things},   {30, 0, Gesture::Sectors},     {20, -10, Gesture::Sectors},
        {10, -30, Gesture::Vertices}, {-30, 0, Gesture::LineDefs}, {0, -8, Gesture::Vertices},
        {-30, 10, Gesture::LineDefs}, {-10, 20, Gesture::ClearSelection}, {0, 6, Gesture::ClearSelection},
    };
    for (const Case& c : cases) EXPECT_EQ(classifyGesture(c.dx, c.dy), c.g) << c.dx << "," << c.dy;
}

// The toggle comes before the area is cleared, so the highlight read here must have been drawn by
// `backgroundPass`. With its first flag true the plain wall is 7 instead of 3, and 7 ^ 9 gives 14.
TEST_F(ViewTest, SelectionIsHighlightedInItsOwnMode) {
    twoRoomsInView();
    d().view().editMode = view::kLineDefs;
    toggle(d(), 0);
    view::clearMapArea();
    view::backgroundPass(d(), true, false);
    EXPECT_EQ(pixel(164, 200), 7 ^ 9);
    // Drawing the highlight again removes it.
    highlight(d(), 0, true, view::kLineDefs);
    EXPECT_EQ(pixel(164, 200), 7);
}

// Sector 1 carries tag 7, and L0 is a wall of the other room. Giving L0 the same tag is thus the
// only reason for it to light up. The two colours keep the roles apart: the sector's own walls are
// combined with 11 (3 becomes 8), the tagged LineDef with 9 (3 becomes 10).
TEST_F(ViewTest, SectorHighlightShowsTaggedLineDefs) {
    twoRoomsInView();
    em_map::LineDef l = d().store().getLineDef(0);
    l.tag = 7;
    d().store().putLineDef(0, l);
    view::clearMapArea();
    view::backgroundPass(d(), false, false);
    highlight(d(), 1, true, view::kSectors);
    EXPECT_EQ(pixel(572, 240), 3 ^ 11);  // the right room's east wall
    EXPECT_EQ(pixel(164, 240), 3 ^ 9);   // the LineDef with the sector's tag
}

TEST_F(ViewTest, GotoRefusesAnUnusedNumber) {
    twoRooms();
    d().view().editMode = view::kLineDefs;
    EXPECT_FALSE(gotoTarget(d(), 7));
    EXPECT_EQ(ui::pendingMessage(), "Goto\\Invalid object number.");
    // The message stays pending until it is cleared. Without this the second check would pass on
    // the text left by the first call.
    ui::pendingMessage().clear();
    EXPECT_FALSE(gotoTarget(d(), -1));
    EXPECT_EQ(ui::pendingMessage(), "Goto\\Invalid object number.");
}

// Going to a sector centres the view on the mean of its vertices, here x = 1536 / 4 = 384 and y =
// 128. It also marks the object and changes the zoom, so the caller's 50 does not survive.
TEST_F(ViewTest, GotoMovesToTheObjectAndMarksIt) {
    twoRooms();
    d().view().editMode = view::kSectors;
    d().view().zoom = 50;
    ASSERT_TRUE(gotoTarget(d(), 1));
    EXPECT_EQ(marked(d()), 1);
    EXPECT_EQ(d().view().centreX, (256 + 256 + 512 + 512) / 4);
    EXPECT_EQ(d().view().centreY, 128);
    EXPECT_EQ(d().view().zoom, 15);
}

// A step needs a current object to start from, and without one nothing is marked. Going to LineDef
// 3 also makes it current, which is why the step back starts at 3 and ends at 2 although the mouse
// never moved.
TEST_F(ViewTest, GotoNextAndPreviousStepFromTheCurrentObject) {
    twoRoomsInView();
    d().view().editMode = view::kLineDefs;
    gotoObject(d(), 1);  // no current object: nothing
    EXPECT_EQ(marked(d()), kNoObject);
    view::modePass(d());
    updateCurrent(d(), 368, 240);
    ASSERT_EQ(current(d()), 2);
    gotoObject(d(), 1);
    EXPECT_EQ(marked(d()), 3);
    gotoObject(d(), -1);  // from 3
    EXPECT_EQ(marked(d()), 2);
}

// Supplies the keystrokes that the number prompt reads, so direction 0 can run without a user. The
// script has to answer the prompt completely, including the Enter that closes it.
class GotoPrompt : public ViewTest {
protected:
    std::string script() const override { return "text 4\nkey Enter\n"; }
};

TEST_F(GotoPrompt, NumberEntryGoesToTheTypedObject) {
    twoRooms();
    d().view().editMode = view::kVertices;
    gotoObject(d(), 0);
    EXPECT_EQ(marked(d()), 4);
    EXPECT_EQ(d().view().centreX, 512);
    EXPECT_EQ(d().view().centreY, 256);
}

// The tags are written in the order 5, 1, 3 so that the ascending result cannot come from the
// order of the edits. Starting in Things mode shows that Find sets the edit mode itself. Each
// further search replaces the previous selection, and the last one, with no match, leaves nothing
// marked.
TEST_F(ViewTest, FindByTagSelectsInAscendingOrder) {
    twoRooms();
    em_map::Store& st = d().store();
    for (int i : {5, 1, 3}) {
        em_map::LineDef l = st.getLineDef(i);
        l.tag = 9;
        l.action = static_cast<std::int16_t>(i == 3 ? 0 : 62);
        st.putLineDef(i, l);
    }
    toggle(d(), kNoObject);
    d().view().editMode = view::kThings;
    EXPECT_EQ(findLinesByTag(d(), 9), 3);
    EXPECT_EQ(list(d()), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(d().view().editMode, view::kLineDefs);
    EXPECT_EQ(marked(d()), kMultiple);
    EXPECT_EQ(findLinesByAction(d(), 62), 2);
    EXPECT_EQ(findSectorsByTag(d(), 7), 1);
    EXPECT_EQ(list(d()), std::vector<int>{1});
    EXPECT_EQ(findSectorsByType(d(), 5), 0);
    EXPECT_EQ(marked(d()), kNoObject);
}

// Both LineDefs start with tag 0, so they are counted in `untagged` and lead to no sector. Once
// LineDef 4 has tag 7 it leads to sector 1, and the count drops to 1.
TEST_F(ViewTest, SectorByActionCountsLineDefsWithoutATrigger) {
    twoRooms();
    em_map::Store& st = d().store();
    em_map::LineDef l = st.getLineDef(0);
    l.action = 1;
    st.putLineDef(0, l);
    l = st.getLineDef(4);
    l.action = 1;
    st.putLineDef(4, l);
    int untagged = 0;
    EXPECT_EQ(findSectorsByAction(d(), 1, untagged), 0);
    EXPECT_EQ(untagged, 2);
    l.tag = 7;
    st.putLineDef(4, l);
    EXPECT_EQ(findSectorsByAction(d(), 1, untagged), 1);
    // The count starts afresh on each call: adding to the earlier 2 would have given 3.
    EXPECT_EQ(untagged, 1);
    EXPECT_EQ(list(d()), std::vector<int>{1});
}

// Categories are passed as a bit set: `1u << 7` matches the two things of type 3004, and a set
// with bits 1 and 8 matches the one of type 1. The searches by kind depend on the names from the
// hook, not on the action numbers.
TEST_F(ViewTest, FindThingsByKindAndByActionKind) {
    em_map::Store& st = d().store();
    st.addThing(em_map::Thing{0, 0, 0, 3004, 7});
    st.addThing(em_map::Thing{10, 0, 0, 1, 7});
    st.addThing(em_map::Thing{20, 0, 0, 3004, 7});
    EXPECT_EQ(findThingsByCategories(d(), 1u << 7), 2);
    EXPECT_EQ(list(d()), (std::vector<int>{0, 2}));
    EXPECT_EQ(findThingsByCategories(d(), (1u << 1) | (1u << 8)), 1);
    EXPECT_EQ(findThingsByType(d(), 1), 1);

    twoRooms();
    for (auto [i, a] : {std::pair{0, 1}, std::pair{1, 26}, std::pair{2, 11}}) {
        em_map::LineDef l = st.getLineDef(i);
        l.action = static_cast<std::int16_t>(a);
        st.putLineDef(i, l);
    }
    // Must be set before the search by kind. Actions 1 and 26 share the text "Door" before the
    // colon, so searching with 26 also finds LineDef 0, whose action is 1. Action 11 has the kind
    // "Exit" and is left out.
    findHooks(d()).actionName = [](int a) {
        return a == 1 || a == 26 ? std::string("Door: open") : std::string("Exit: normal");
    };
    EXPECT_EQ(findLinesByKind(d(), 26), 2);
    EXPECT_EQ(list(d()), (std::vector<int>{0, 1}));
}

// One script answers two questions in turn: the key 4 picks the row in the Find dialog, then 7 and
// Enter answer the prompt for the tag.
class FindDialog : public ViewTest {
protected:
    std::string script() const override { return "key 4\ntext 7\nkey Enter\n"; }
};

TEST_F(FindDialog, SectorByTagThroughTheDialog) {
    twoRooms();
    findObjects(d());
    EXPECT_EQ(d().view().editMode, view::kSectors);
    EXPECT_EQ(list(d()), std::vector<int>{1});
}

// Freedoom's MAP01: every drawn object can be picked where it is drawn, and
// the player starts stand in sectors.
TEST_F(ViewTest, FreedoomMap01PicksWhatItDraws) {
    const std::string path = "/usr/share/games/doom/freedoom2.wad";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not installed";
    // The limits are raised before the file is opened and the map loaded, to make room for a
    // full-sized map.
    platform::memory::setBudget(4000000);
    platform::xms::setCapacityKB(65536);
    wad::WadFile iwad;
    ASSERT_EQ(iwad.open(path), wad::OpenError::None);
    std::vector<wad::WadFile*> wads{&iwad};
    em_map::MapSource src;
    src.wads = wads;
    src.game = em_map::Game::Doom2;
    d().mapState().mapNumber = 1;
    ASSERT_EQ(em_map::loadMap(src, 100, em_map::LoadOptions{true, false}), em_map::LoadResult::Loaded);
    em_map::Store& st = d().store();
    ASSERT_TRUE(view::centreMap(d()));
    d().view().zoom = 50;

    for (em_map::EditMode mode : {view::kLineDefs, view::kThings}) {
        d().view().editMode = mode;
        view::fullRedraw(d());
        // A copy, not a reference: `updateCurrent` may switch the mode and rebuild the table while
        // the loop still needs the original positions. For the same reason the current table is
        // fetched again after each pick.
        const std::vector<view::VisibleEntry> table = view::visibleTable(d());
        ASSERT_GT(table.size(), 20u);
        for (std::size_t i = 0; i < table.size(); i += 7) {
            forgetHovered(d());
            // The previous pick may have switched between vertices and LineDefs, so each round
            // sets the mode again.
            d().view().editMode = mode;
            // Table positions count from the left edge of the map area and the mouse from that of
            // the screen, hence the 96 added to x. An entry at x = 100 is hovered at 196.
            updateCurrent(d(), table[i].x + 96, table[i].y);
            // The winner stands exactly under the mouse (coincident entries
            // may share the spot).
            const auto& now = view::visibleTable(d());
            // `hoveredEntry` is an index into the current table, not an object number. It must be
            // checked before it is used as a subscript, since `kNoObject` would read far outside
            // the table.
            ASSERT_NE(hoveredEntry(d()), kNoObject);
            EXPECT_EQ(now[static_cast<std::size_t>(hoveredEntry(d()))].x, table[i].x);
            EXPECT_EQ(now[static_cast<std::size_t>(hoveredEntry(d()))].y, table[i].y);
        }
    }
    int starts = 0;
    for (int i = 0; i < st.things(); ++i) {
        const em_map::Thing t = st.getThing(i);
        // Types 1 to 4 are the player starts in Doom maps.
        if (t.type < 1 || t.type > 4) continue;
        ++starts;
        const int s = sectorAt(d(), t.x, t.y);
        EXPECT_NE(s, kNoObject) << "thing " << i;
        EXPECT_LT(s, st.sectors());
    }
    // Without at least one start the loop above would have checked nothing and still passed.
    EXPECT_GE(starts, 1);
}

}  // namespace
}  // namespace selection

namespace selection {
namespace {

// A move of (1, 1) shows nothing, one of (4, 1) brings the compass up. Drawing it lowers the
// number of pixels in colour 5, and release must bring back the exact count. The pixel read is at
// x = 380 - 30 - 12 = 338 and y = 320 - 25 = 295, inside the counted area.
TEST_F(ViewTest, CompassAppearsAfterAMoveAndGoesOnRelease) {
    view::clearMapArea();
    const int before = ui::testing::countColour(300, 250, 400, 350, 5);
    GestureTracker g;
    g.press(380, 320);
    g.move(381, 321);
    EXPECT_FALSE(g.compassShown());
    EXPECT_EQ(ui::testing::countColour(300, 250, 400, 350, 5), before);
    g.move(384, 321);
    EXPECT_TRUE(g.compassShown());
    EXPECT_LT(ui::testing::countColour(300, 250, 400, 350, 5), before);
    EXPECT_NE(pixel(350 - 12, 295), 5);  // the compass's west arm, 30 left and 25 up
    // The gesture is measured from the press, not from the last move: (380, 320) to (380, 350) is
    // 30 straight down.
    EXPECT_EQ(g.release(380, 350), Gesture::Things);
    EXPECT_EQ(ui::testing::countColour(300, 250, 400, 350, 5), before);
    // The tracker can be used again after a release, and a release with no move in between still
    // gives a gesture.
    g.press(380, 320);
    EXPECT_EQ(g.release(381, 320), Gesture::Click);
}

}  // namespace
}  // namespace selection

namespace selection {
namespace {

// The visible table in LineDefs mode holds vertices too. Here the lone vertex is its only entry,
// so it wins without a LineDef to compete with, and the mode follows the winner.
TEST_F(ViewTest, AVertexAloneInViewSwitchesToVerticesMode) {
    twoRooms();
    const int lone = d().store().addVertex(3000, 3000);
    d().view().zoom = 10;
    d().view().centreX = 3000;
    d().view().centreY = 3000;
    d().view().editMode = view::kLineDefs;
    view::modePass(d());
    ASSERT_EQ(view::visibleTable(d()).size(), 1u);
    updateCurrent(d(), 380, 250);
    EXPECT_EQ(current(d()), lone);
    EXPECT_EQ(d().view().editMode, view::kVertices);
}

TEST_F(ViewTest, ToggleHoveredAsksForARedrawWithTheSelection) {
    twoRoomsInView();
    d().view().editMode = view::kLineDefs;
    view::modePass(d());
    updateCurrent(d(), 368, 240);
    // Cleared by hand so that the true value checked below can only come from `toggleHovered`.
    d().view().redraw = false;
    toggleHovered(d());
    EXPECT_EQ(list(d()), std::vector<int>{2});
    EXPECT_TRUE(d().view().redraw);
    toggleHovered(d());
    EXPECT_EQ(count(d()), 0);
}

}  // namespace
}  // namespace selection
