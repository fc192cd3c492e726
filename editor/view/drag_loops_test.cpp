// The mouse drag, the keyboard shift, the resize and the rotate, driven by
// scripted input on small maps. The two rooms are at zoom 10 centred on
// (256, 128): map x 0 is screen pixel 164, 256 is 368, 512 is 572; map y 0
// is row 342, 128 is 240, 256 is 138.
#include <gtest/gtest.h>

#include "editor/view/drag.h"
#include "editor/view/drag_testing.h"
#include "platform/memory.h"
#include "platform/vga.h"

namespace drag {
namespace {

using testing::DragTest;

// A lone vertex goes onto the grid as soon as it is picked up. Enter without a move therefore
// still changes the map, and Escape has to bring back the position from before the snap, not just
// take back the mouse movement.
TEST_F(DragTest, ASingleVertexAlwaysSnapsAndEscapeRestoresTheSnap) {
    struct Case { const char* script; Point want; bool modified; };
    const Case cases[] = {
        {"key Enter\n", {0, 0}, true},                          // snapped, not moved
        {"key Esc\n", {5, 3}, false},                           // the snap undone too
        {"mouse 204 342\nclick 204 342\n", {48, 0}, true},      // anchor (0, 0) to (48, 0)
        {"mouse 204 342\nkey Esc\n", {5, 3}, false},
    };
    for (const Case& c : cases) {
        freshDocument();
        twoRoomsInView();
        putVertex(0, 5, 3);
        d().view().editMode = view::kVertices;
        input(c.script);
        startMove(d(), 0, false);
        EXPECT_EQ(vertexAt(0), c.want) << c.script;
        EXPECT_EQ(d().mapState().modified, c.modified) << c.script;
    }
}

TEST_F(DragTest, EscapeRestoresEveryVertexOfASector) {
    twoRoomsInView();
    config.snapFlags = kSnapMultipleVertices;
    // Off the grid on purpose: (3, 251) snaps to (0, 248) at the pick-up, so an undo that only
    // subtracted the mouse movement would leave it there.
    putVertex(1, 3, 251);
    d().view().editMode = view::kSectors;
    std::vector<Point> before;
    for (int v = 0; v < 6; ++v) before.push_back(vertexAt(v));
    input("mouse 300 300\nkey Esc\n");
    startMove(d(), 0, false);
    for (int v = 0; v < 6; ++v) EXPECT_EQ(vertexAt(v), before[static_cast<std::size_t>(v)]) << v;
    EXPECT_FALSE(d().mapState().modified);
}

// Vertices 2 to 5 bound sector 1, and 2 and 3 also end the wall it shares with sector 0. The left
// room thus changes shape while its outer corner, vertex 0, stays.
TEST_F(DragTest, SectorDragMovesItsVerticesTogether) {
    twoRoomsInView();
    config.snapFlags = kSnapMultipleVertices;
    d().view().editMode = view::kSectors;
    // Centre (384, 128) is pixel (470, 240); 40 pixels up is map y 178,
    // snapped to 176: a step of 48.
    input("mouse 470 200\nclick 470 200\n");
    startMove(d(), 1, false);
    EXPECT_EQ(vertexAt(2), Point(256, 304));
    EXPECT_EQ(vertexAt(5), Point(512, 48));
    EXPECT_EQ(vertexAt(0), Point(0, 0));
    EXPECT_TRUE(d().mapState().modified);
}

// The step is 248 - 504 = -256, which takes vertex 5 from x 512 to 256, onto vertex 3. LineDef 6
// ran between these two and would have no length, so it goes as well: seven LineDefs become six
// and six vertices become five.
TEST_F(DragTest, DraggingAVertexOntoAnotherMergesThem) {
    twoRoomsInView();
    d().view().editMode = view::kVertices;
    // Vertex 5 (512, 0) has its anchor at 504; pixel 362 is map x 248.
    input("mouse 362 342\nclick 362 342\n");
    startMove(d(), 5, false);
    em_map::Store& st = d().store();
    EXPECT_EQ(st.lineDefs(), 6);
    EXPECT_EQ(liveVertices(), 5);
    for (int i = 0; i < st.lineDefs(); ++i) {
        const em_map::LineDef l = st.getLineDef(i);
        ASSERT_GE(l.start, 0) << i;
        EXPECT_NE(vertexAt(l.start), vertexAt(l.end)) << "LineDef " << i << " has no length";
    }
    // The right room's lower wall now ends at (256, 0).
    int atCorner = 0;
    for (int i = 0; i < st.lineDefs(); ++i) {
        const em_map::LineDef l = st.getLineDef(i);
        // The condition adds 0 or 1, so a LineDef counts once even with both ends on the corner.
        // The three are the wall between the rooms and the lower wall of each room.
        atCorner += vertexAt(l.start) == Point(256, 0) || vertexAt(l.end) == Point(256, 0);
    }
    EXPECT_EQ(atCorner, 3);
    EXPECT_TRUE(d().mapState().modified);
}

// With one thing dragged, kSnapThing decides: (146, 147) truncates to (144, 144). The switch for
// several things has no effect on a single one, which then lands exactly under the mouse.
TEST_F(DragTest, ThingsFollowTheMouseSnappedByTheThingSwitch) {
    struct Case { unsigned flags; Point want; };
    // The thing at (101, 99) sits at pixel (244, 263); pixel (280, 225) is
    // map (146, 147).
    for (const Case c : {Case{kSnapThing, {144, 144}}, Case{kSnapMultipleThings, {146, 147}}, Case{0, {146, 147}}}) {
        freshDocument();
        twoRoomsInView();
        config.snapFlags = static_cast<std::uint16_t>(c.flags);
        const int t = addThing(101, 99);
        d().view().editMode = view::kThings;
        input("mouse 280 225\nclick 280 225\n");
        startMove(d(), t, false);
        EXPECT_EQ(thingAt(t), c.want) << c.flags;
        EXPECT_EQ(vertexAt(0), Point(0, 0));
        EXPECT_EQ(d().store().lineDefs(), 7);
        EXPECT_TRUE(d().mapState().modified);
    }
}

TEST_F(DragTest, KeyboardShiftWithDigitsAndArrows) {
    twoRoomsInView();
    d().view().editMode = view::kVertices;
    selection::toggle(d(), 0);
    selection::toggle(d(), 4);
    // A digit sets the step for the keys after it, so 5 serves Up and Right and 2 serves the rest.
    // Two selected vertices do not get the automatic snap of a lone one, so they can end off the
    // grid. The last digit stays in the configuration for the next shift.
    input("key 5\nkey Up\nkey Right\nkey 2\nkey Home\nkey PgDn\nkey Down\nkey Enter\n");
    startMove(d(), 0, true);
    // (0, 5) + (5, 0) + (-2, 2) + (2, -2) + (0, -2)
    EXPECT_EQ(vertexAt(0), Point(5, 3));
    EXPECT_EQ(vertexAt(4), Point(517, 259));
    EXPECT_EQ(vertexAt(1), Point(0, 256));
    EXPECT_EQ(keyboardStep(d()), 2);
    EXPECT_EQ(config.shiftStep, 2);
    EXPECT_TRUE(d().mapState().modified);
}

// The limits differ by kind. A vertex may lie from -32767 to 32767, so -32760 - 8 is refused; a
// thing may also sit at -32768 and is refused at -32769. A refused move leaves the object where it
// was instead of stopping it at the edge.
TEST_F(DragTest, MovesBeyondTheCoordinateRangeAreRefused) {
    struct Case { em_map::EditMode mode; Point start; const char* script; Point want; bool modified; const char* pending; };
    const Case cases[] = {
        {view::kVertices, {32760, 0}, "key 9\nkey Right\nkey Enter\n", {32760, 0}, false, kOutOfRange},
        {view::kVertices, {-32760, 0}, "key 8\nkey Left\nkey Enter\n", {-32760, 0}, false, kOutOfRange},
        {view::kVertices, {0, 32760}, "key 7\nkey Up\nkey Enter\n", {0, 32767}, true, ""},
        {view::kThings, {-32760, 0}, "key 8\nkey Left\nkey Enter\n", {-32768, 0}, true, ""},
        {view::kThings, {-32768, 0}, "key 1\nkey Left\nkey Enter\n", {-32768, 0}, false, kOutOfRange},
    };
    for (const Case& c : cases) {
        // The rooms keep the map above three LineDefs, so no new map follows.
        freshDocument();
        twoRooms();
        ui::pendingMessage().clear();
        d().view().editMode = c.mode;
        int n = 0;
        if (c.mode == view::kThings) {
            n = addThing(c.start.x, c.start.y);
        } else {
            n = d().store().addVertex(static_cast<std::int16_t>(c.start.x), static_cast<std::int16_t>(c.start.y));
            addLine(n, 0);  // a vertex on no LineDef is freed after a move
            // A lone vertex snaps whatever the switches say; at size 8 the third case would end at
            // 32760.
            d().view().snapSize = 1;  // 32767 is no multiple of 8
        }
        input(c.script);
        startMove(d(), n, true);
        d().view().snapSize = 8;
        EXPECT_EQ(c.mode == view::kThings ? thingAt(n) : vertexAt(n), c.want) << c.script;
        EXPECT_EQ(d().mapState().modified, c.modified) << c.script;
        EXPECT_EQ(ui::pendingMessage(), c.pending) << c.script;
    }
}

TEST_F(DragTest, WithoutMemoryForUndoTheUserChooses) {
    struct Case { const char* script; Point want; };
    // Cancel leaves the vertex alone; "drag anyway" moves it and Escape
    // cannot undo ("Can't" / "Undo!"), so Enter drops it snapped.
    for (const Case c : {Case{"key Esc\n", {5, 3}}, Case{"key D\nkey Esc\nkey Enter\n", {0, 0}}}) {
        freshDocument();
        twoRoomsInView();
        putVertex(0, 5, 3);
        d().view().editMode = view::kVertices;
        ui::pendingMessage().clear();  // the box of the case before could not save the screen
        // The budget drops after the map has been built, so that startMove is the one to run
        // short, and goes up again before the next pass builds its map.
        platform::memory::setBudget(2);
        input(c.script);
        startMove(d(), 0, false);
        platform::memory::setBudget(600000);
        EXPECT_EQ(vertexAt(0), c.want) << c.script;
    }
}

// ---------------------------------------------------------------- resize

TEST_F(DragTest, ResizeAcrossTheCentreKeepsTheSectorUnmirrored) {
    twoRoomsInView();
    d().view().editMode = view::kSectors;
    // Switches the next startMove from moving the sector to resizing it. This lasts for one drag;
    // the state is back at kNormal afterwards.
    toggleTransform(d(), 'Z');
    // Centre (384, 128) at pixel (470, 240), handle (512, 0) at (572, 342):
    // (418, 189) is up and left of the centre, factors 52/102 and 51/102.
    input("wait 1\nmouse 418 189\nclick 418 189\n");
    startMove(d(), 1, false);
    // Distances from the centre are scaled by a positive factor, so the left corners stay left
    // although the mouse has crossed over. For vertex 2, x is 384 - 128 * 52/102 = 318.7, rounded
    // to 319, and y is 128 + 128 * 51/102 = 192.
    EXPECT_EQ(vertexAt(2), Point(319, 192));
    EXPECT_EQ(vertexAt(3), Point(319, 64));
    EXPECT_EQ(vertexAt(4), Point(449, 192));
    EXPECT_EQ(vertexAt(5), Point(449, 64));
    EXPECT_EQ(vertexAt(0), Point(0, 0));
    EXPECT_TRUE(d().mapState().modified);
    EXPECT_EQ(transformState(d()), kNormal);
    // The display records follow: LineDef 5 (4 to 5) has its midpoint at (449, 128).
    EXPECT_EQ(d().store().display(5).w[0], 449);
    EXPECT_EQ(d().store().display(5).w[1], 128);
}

// The same drag as in the test before, but the resulting positions are truncated to the grid: 319
// becomes 312 and 449 becomes 448. The sector is then no longer symmetric about its centre.
TEST_F(DragTest, ResizeSnapsWhenItsSwitchIsOn) {
    twoRoomsInView();
    config.snapFlags = kSnapResizing;
    d().view().editMode = view::kSectors;
    toggleTransform(d(), 'Z');
    input("wait 1\nmouse 418 189\nclick 418 189\n");
    startMove(d(), 1, false);
    EXPECT_EQ(vertexAt(2), Point(312, 192));
    EXPECT_EQ(vertexAt(5), Point(448, 64));
}

TEST_F(DragTest, EscapeCancelsAResizeAndErasesItsOutline) {
    twoRoomsInView();
    view::fullRedraw(d());
    // The reference picture must be taken after the full redraw and before the resize. The two
    // mouse positions in the script make the outline move once, so Escape has to leave no trace of
    // either outline.
    std::vector<int> before;
    for (int y = 0; y < 480; ++y)
        for (int x = 96; x < 640; ++x) before.push_back(pixel(x, y));
    d().view().editMode = view::kSectors;
    toggleTransform(d(), 'Z');
    input("wait 1\nmouse 418 189\nmouse 430 200\nkey Esc\n");
    startMove(d(), 1, false);
    EXPECT_EQ(vertexAt(4), Point(512, 256));
    EXPECT_FALSE(d().mapState().modified);
    EXPECT_EQ(transformState(d()), kNormal);
    std::size_t i = 0, differ = 0;
    // Has to run in the same order as the loop that filled the reference, since i just counts on.
    for (int y = 0; y < 480; ++y)
        for (int x = 96; x < 640; ++x) differ += pixel(x, y) != before[i++];
    EXPECT_EQ(differ, 0u);
}

TEST_F(DragTest, TransformsThatCannotStartLeaveTheMapAlone) {
    struct Case { std::vector<Point> corners; int zoom; Point view; char key; const char* pending; };
    // At zoom 10 a map unit is 0.8 pixels, so the half width of 1000 puts the second sector's
    // handle 800 pixels from the centre, more than a 640-pixel screen holds. In the third case the
    // view is nearly 5000 units away from the sector on each axis.
    const Case cases[] = {
        // A tiny sector at the lowest zoom: its handle sits on the centre's pixel.
        {{{0, 0}, {0, 4}, {4, 4}, {4, 0}}, 100, {0, 0}, 'Z', kResizeTooSmall},
        {{{0, 0}, {0, 2000}, {2000, 2000}, {2000, 0}}, 10, {0, 0}, 'Z', kResizeTooLarge},
        {{{0, 0}, {0, 64}, {64, 64}, {64, 0}}, 10, {5000, 5000}, 'R', kRotateTooLarge},
    };
    for (const Case& c : cases) {
        freshDocument();
        ui::pendingMessage().clear();
        const int s = polygonSector(c.corners);
        d().view().zoom = c.zoom;
        d().view().centreX = static_cast<std::int16_t>(c.view.x);
        d().view().centreY = static_cast<std::int16_t>(c.view.y);
        d().view().editMode = view::kSectors;
        toggleTransform(d(), c.key);
        input("mouse 100 100\nclick 100 100\n");
        startMove(d(), s, false);
        EXPECT_EQ(ui::pendingMessage(), c.pending);
        for (int v = 0; v < 4; ++v) EXPECT_EQ(vertexAt(v), c.corners[static_cast<std::size_t>(v)]) << c.pending;
        EXPECT_FALSE(d().mapState().modified);
        // A refused start also ends the transform, so the key has to be pressed again before
        // another try.
        EXPECT_EQ(transformState(d()), kNormal);
    }
}

TEST_F(DragTest, ResizeOfASectorWithManyLineDefsLeavesNoDragMessage) {
    // 40 LineDefs overflow the dragged-LineDef list, which a resize does not use.
    const int s = polygonSector(circle(40, 100));
    d().view().zoom = 10;
    d().view().editMode = view::kSectors;
    toggleTransform(d(), 'Z');
    // Centre (0, 0) at (368, 240), handle (100, -100) at (448, 320): twice the size.
    input("wait 1\nclick 528 400\n");
    startMove(d(), s, false);
    EXPECT_EQ(vertexAt(0), Point(200, 0));
    EXPECT_EQ(ui::pendingMessage(), "");
    EXPECT_TRUE(d().mapState().modified);
    EXPECT_TRUE(shown.empty());
}

// The pick-up finds no vertices and startMove returns without a message, unlike a pick-up emptied
// by too many vertices, which is reported.
TEST_F(DragTest, ASectorWithoutLineDefsHasNothingToMove) {
    twoRooms();
    const int lone = d().store().addSector(em_map::testing::sectorOf(0, 64));
    d().view().editMode = view::kSectors;
    input("key Enter\n");
    startMove(d(), lone, false);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(ui::pendingMessage(), "");
    EXPECT_FALSE(d().mapState().modified);
}

// The x factor is 120 / 40 = 3, so the right edge would go to 32256 + 3 * 256 = 33024, past 32767.
// The left edge would still fit at 31488, but one side out of range is enough to refuse the
// resize.
TEST_F(DragTest, ResizeBeyondTheCoordinateRangeIsRefused) {
    const int s = polygonSector({{32000, 0}, {32000, 512}, {32512, 512}, {32512, 0}});
    d().view().zoom = 50;
    d().view().centreX = 32256;
    d().view().centreY = 256;
    d().view().editMode = view::kSectors;
    toggleTransform(d(), 'Z');
    // Centre at (368, 240), handle at (408, 280): x three times as wide.
    input("wait 1\nmouse 488 280\nclick 488 280\n");
    startMove(d(), s, false);
    EXPECT_EQ(ui::pendingMessage(), kOutOfRange);
    EXPECT_EQ(vertexAt(2), Point(32512, 512));
    EXPECT_FALSE(d().mapState().modified);
}

// ---------------------------------------------------------------- rotate

TEST_F(DragTest, RotateByNinetyDegrees) {
    struct Case { unsigned flags; std::vector<Point> want; };
    // A quarter turn counter-clockwise takes an offset (x, y) to (-y, x): corner (0, 0) is at
    // (-50, -25) from the centre, turns to (25, -50) and ends at (75, -25). With the switch on,
    // the offset is snapped and not the position, so the result (74, -23) is itself off the grid.
    const Case cases[] = {
        {0, {{75, -25}, {25, -25}, {25, 75}, {75, 75}}},
        // Offsets from the centre (50, 25) snapped: (25, -50) becomes (24, -48).
        {kSnapRotating, {{74, -23}, {26, -23}, {26, 73}, {74, 73}}},
    };
    for (const Case& c : cases) {
        freshDocument();
        config.snapFlags = static_cast<std::uint16_t>(c.flags);
        const int s = polygonSector({{0, 0}, {0, 50}, {100, 50}, {100, 0}});
        d().view().zoom = 10;
        d().view().centreX = 50;
        d().view().centreY = 25;
        d().view().editMode = view::kSectors;
        toggleTransform(d(), 'R');
        // Centre at (368, 240), handle at (436, 308); (436, 172) is a
        // quarter turn counter-clockwise from it.
        input("wait 1\nmouse 436 172\nclick 436 172\n");
        startMove(d(), s, false);
        for (int v = 0; v < 4; ++v) EXPECT_EQ(vertexAt(v), c.want[static_cast<std::size_t>(v)]) << v << " " << c.flags;
        EXPECT_TRUE(d().mapState().modified);
        EXPECT_EQ(transformState(d()), kNormal);
    }
}

}  // namespace
}  // namespace drag
