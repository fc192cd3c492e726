// The geometry of moving and the pick-up with its limits.
#include "editor/view/drag.h"

#include <gtest/gtest.h>

#include "editor/view/drag_testing.h"

namespace drag {
namespace {

using testing::DragTest;

// Truncation matters for negative values: -13 gives -8 where rounding down would give -16. It also
// keeps -32767 inside the vertex range, as rounding down would give -32768, which a vertex may not
// have.
TEST(DragGeometry, SnapTruncatesTowardZero) {
    struct Case { int v, size, want; };
    for (const Case c : {Case{13, 8, 8}, Case{-5, 8, 0}, Case{-13, 8, -8}, Case{16, 8, 16}, Case{7, 1, 7},
                         Case{-32767, 8, -32760}, Case{100, 32, 96}}) {
        EXPECT_EQ(snap(c.v, c.size), c.want) << c.v << " at " << c.size;
    }
}

// Things mode looks at the two thing switches, and multi picks which of them applies. The other
// modes look at kSnapMultipleVertices, except that one vertex picked without a selection snaps
// regardless. The count alone does not decide: a selection that holds a single vertex is still
// treated as a selection.
TEST(DragGeometry, SnapDecision) {
    struct Case { em_map::EditMode mode; int picked; bool multi; unsigned flags; bool want; };
    const Case cases[] = {
        {view::kVertices, 1, false, 0, true},                      // one vertex always snaps
        {view::kLineDefs, 2, false, 0, false},
        {view::kLineDefs, 2, false, kSnapMultipleVertices, true},
        {view::kVertices, 1, true, 0, false},                      // a selection of one vertex
        {view::kSectors, 4, false, kSnapMultipleVertices, true},
        {view::kSectors, 4, false, kSnapThing | kSnapMultipleThings, false},
        {view::kThings, 1, false, kSnapThing, true},
        {view::kThings, 1, false, kSnapMultipleThings | kSnapMultipleVertices, false},
        {view::kThings, 3, true, kSnapMultipleThings, true},
        {view::kThings, 3, true, kSnapThing, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(snapDecision(c.mode, c.picked, c.multi, c.flags), c.want)
            << "mode " << em_map::modeNumber(c.mode) << " picked " << c.picked << " multi " << c.multi << " flags " << c.flags;
}

// Codes 71 to 73 raise y and 79 to 81 lower it, while the outer codes of each row also change x. A
// diagonal moves the full step on both axes. Other codes, such as 82 and 28 here, give no
// movement.
TEST(DragGeometry, ShiftKeysMoveByTheStep) {
    struct Case { int scan; Point want; };
    const Case cases[] = {{71, {-3, 3}}, {72, {0, 3}},  {73, {3, 3}},   {75, {-3, 0}}, {77, {3, 0}},
                          {79, {-3, -3}}, {80, {0, -3}}, {81, {3, -3}}, {82, {0, 0}},  {28, {0, 0}}};
    for (const Case& c : cases) EXPECT_EQ(shiftKeyMovement(c.scan, 3), c.want) << "scan " << c.scan;
}

// The coordinates come in as long so that a sum such as 32768 can be tested before it is narrowed
// to the 16 bits the store takes. The lower limit is -32767 for vertices and -32768 for things.
TEST(DragGeometry, CoordinateRangeKeepsTheDeletionMarkerForVertices) {
    struct Case { long x, y; bool thing, want; };
    const Case cases[] = {{32767, -32767, false, true}, {-32768, 0, false, false}, {0, -32768, false, false},
                          {-32768, -32768, true, true}, {32768, 0, true, false},   {0, 32768, false, false}};
    for (const Case& c : cases) EXPECT_EQ(inRange(c.x, c.y, c.thing), c.want) << c.x << "," << c.y;
}

// The offset from the centre is scaled and added back: 50 + (100 - 50) * 0.5 = 75. A snap of 0
// means none; with 8 the position itself is truncated, 75 to 72, and not the offset, which would
// give 74.
TEST(DragGeometry, ResizeRoundsHalvesToEvenThenSnaps) {
    struct Case { Point p, centre; double fx, fy; int snap; Point want; };
    const Case cases[] = {
        {{1, 3}, {0, 0}, 2.5, 2.5, 0, {2, 8}},          // 2.5 -> 2, 7.5 -> 8
        {{100, 100}, {50, 50}, 0.5, 2.0, 0, {75, 150}},
        {{100, 100}, {50, 50}, 0.5, 2.0, 8, {72, 144}},
        {{0, 0}, {50, 50}, 3.0, 1.0, 0, {-100, 0}},
        {{32000, 0}, {0, 0}, 2.0, 1.0, 0, {64000, 0}},  // beyond the range: the caller refuses it
    };
    for (const Case& c : cases)
        EXPECT_EQ(resizePosition(c.p, c.centre, c.fx, c.fy, c.snap), c.want) << c.p.x << "," << c.p.y;
}

// Positive degrees turn counter-clockwise on the map, where y grows upwards. The snap works on the
// offset from the centre, unlike in a resize, so a point on the centre has offset (0, 0) and
// stays; snapping the position would send (7, 7) to (0, 0).
TEST(DragGeometry, RotateAboutTheCentre) {
    struct Case { Point p, centre; int degrees, snap; Point want; };
    const Case cases[] = {
        {{10, 0}, {0, 0}, 90, 0, {0, 10}},
        {{110, 20}, {100, 20}, -90, 0, {100, 10}},
        {{3, 4}, {0, 0}, 180, 0, {-3, -4}},
        {{150, 45}, {100, 20}, 90, 0, {75, 70}},
        {{150, 45}, {100, 20}, 90, 8, {76, 68}},  // offset (-25, 50) snapped to (-24, 48)
        {{7, 7}, {7, 7}, 45, 8, {7, 7}},          // the centre itself stays
    };
    for (const Case& c : cases)
        EXPECT_EQ(rotatePosition(c.p, c.centre, c.degrees, c.snap), c.want) << c.degrees;
}

// The factor is the mouse's distance from the centre divided by the handle's, both without sign:
// 100 / 50 = 2 on either side. On the centre it is 0. A handle at distance 0 would make this a
// division by zero, which is why startMove refuses a sector whose handle falls on the centre's
// pixel.
TEST(DragGeometry, ResizeFactorIsPositiveOnEitherSideOfTheCentre) {
    EXPECT_DOUBLE_EQ(resizeFactor(300, 200, 50), 2.0);
    EXPECT_DOUBLE_EQ(resizeFactor(100, 200, 50), 2.0);
    EXPECT_DOUBLE_EQ(resizeFactor(175, 200, -50), 0.5);
    EXPECT_DOUBLE_EQ(resizeFactor(200, 200, 50), 0.0);
}

// Screen y grows downwards. Going clockwise from the handle the values fall from 0: -45 straight
// below, -135 to the left, -225 above and -315 to the right. The counter-clockwise quarter turn at
// (340, 160) therefore reads -270, which is the same rotation as 90.
TEST(DragGeometry, RotationStartsAtZeroOnTheHandle) {
    struct Case { int x, y, want; };
    // Centre (300, 200); the handle lies right and down at 45 degrees.
    const Case cases[] = {{340, 240, 0}, {400, 200, -315}, {300, 100, -225}, {200, 200, -135},
                          {300, 300, -45}, {340, 160, -270}};
    for (const Case& c : cases) EXPECT_EQ(rotationAt(c.x, c.y, 300, 200), c.want) << c.x << "," << c.y;
}

// The factor is shown as a percentage with two decimals, so 1.23456 reads 123.46. The angle
// changes sign for display: rotationAt counts clockwise turns as negative, and the user sees them
// as positive.
TEST(DragGeometry, StatusTexts) {
    EXPECT_EQ(resizeStatusX(1.0), "X:``100.00%");
    EXPECT_EQ(resizeStatusY(0.5), "Y:``50.00%");
    EXPECT_EQ(resizeStatusX(1.23456), "X:``123.46%");
    EXPECT_EQ(rotateStatus(-270), "A:``270");
    EXPECT_EQ(rotateStatus(30), "A:``-30");
}

// ---------------------------------------------------------------- pick-up

TEST_F(DragTest, PickUpInEachMode) {
    twoRooms();
    struct Case { em_map::EditMode mode; int object; std::vector<int> select; std::vector<int> want; Point centre; };
    // Whatever the mode, the pick-up comes down to a sorted list of vertices without repeats.
    // LineDefs 1 and 4 share vertex 2, which is listed once; entering it twice would move it
    // twice.
    const Case cases[] = {
        {view::kVertices, 4, {}, {4}, {512, 256}},
        {view::kLineDefs, 2, {}, {2, 3}, {256, 128}},
        {view::kLineDefs, 0, {1, 4}, {1, 2, 4}, {256, 256}},   // the selection, not the object
        {view::kSectors, 1, {}, {2, 3, 4, 5}, {384, 128}},
        {view::kSectors, 0, {0, 1}, {0, 1, 2, 3, 4, 5}, {256, 128}},
    };
    for (const Case& c : cases) {
        // A selection takes precedence over the object passed in, so one left from the case before
        // would be picked up instead. Its numbers would also mean another kind of object after the
        // mode change.
        selection::clear(d());
        d().view().editMode = c.mode;
        for (int n : c.select) selection::toggle(d(), n);
        ASSERT_TRUE(pickUp(d(), c.object, true)) << c.mode;
        EXPECT_EQ(pickUpList(d()).objects, c.want) << "mode " << c.mode;
        EXPECT_FALSE(pickUpList(d()).things);
        EXPECT_EQ(Point(pickUpList(d()).centreX, pickUpList(d()).centreY), c.centre) << "mode " << c.mode;
    }
    selection::clear(d());
    // With neither an object nor a selection the pick-up fails, and it must also drop the list
    // left by the last case.
    EXPECT_FALSE(pickUp(d(), kNoObject, true));
    EXPECT_TRUE(pickUpList(d()).objects.empty());
}

TEST_F(DragTest, PickUpListsTheLineDefsOfEveryVertex) {
    twoRooms();
    d().view().editMode = view::kVertices;
    ASSERT_TRUE(pickUp(d(), 2, true));
    EXPECT_EQ(draggedLineDefs(d()), (std::vector<int>{1, 2, 4}));
    d().view().editMode = view::kLineDefs;
    ASSERT_TRUE(pickUp(d(), 2, true));
    // Vertex 2 brings LineDefs 1, 2 and 4 and vertex 3 brings 2, 3 and 6. LineDef 2 joins them and
    // stays in the list twice, so users of the list must allow for repeats.
    EXPECT_EQ(draggedLineDefs(d()), (std::vector<int>{1, 2, 4, 2, 3, 6}));
}

TEST_F(DragTest, CentreRoundsHalvesToEvenForVerticesAndTruncatesForThings) {
    em_map::Store& st = d().store();
    st.addVertex(0, 0);
    st.addVertex(1, 3);
    st.addVertex(2, -3);
    st.addVertex(3, -4);
    d().view().editMode = view::kVertices;
    selection::toggle(d(), 0);
    selection::toggle(d(), 1);
    ASSERT_TRUE(pickUp(d(), 0, true));
    EXPECT_EQ(Point(pickUpList(d()).centreX, pickUpList(d()).centreY), Point(0, 2));  // 0.5 -> 0, 1.5 -> 2
    selection::clear(d());
    selection::toggle(d(), 2);
    selection::toggle(d(), 3);
    ASSERT_TRUE(pickUp(d(), 2, true));
    EXPECT_EQ(Point(pickUpList(d()).centreX, pickUpList(d()).centreY), Point(2, -4));  // 2.5 -> 2, -3.5 -> -4

    selection::clear(d());
    d().view().editMode = view::kThings;
    // The sums are 3 and -7, as halves 1.5 and -3.5. The vertex rule would give (2, -4), while
    // integer division gives (1, -3).
    addThing(1, -3);
    addThing(2, -4);
    selection::toggle(d(), 0);
    selection::toggle(d(), 1);
    ASSERT_TRUE(pickUp(d(), 0, true));
    EXPECT_TRUE(pickUpList(d()).things);
    EXPECT_EQ(pickUpList(d()).objects, (std::vector<int>{0, 1}));
    EXPECT_EQ(Point(pickUpList(d()).centreX, pickUpList(d()).centreY), Point(1, -3));  // 3/2, -7/2
    EXPECT_TRUE(draggedLineDefs(d()).empty());
}

TEST_F(DragTest, PickUpLimitOf200Vertices) {
    // Two hundred vertices are picked up (their 200 LineDefs overflow the
    // dragged-LineDef list); the 201st empties the pick-up.
    struct Case { int corners; bool ok; const char* pending; };
    // The result and the message are separate: 200 vertices return true and still leave a message
    // pending, so a caller has to look at both.
    for (const Case c : {Case{200, true, kTooManyLines}, Case{201, false, kOutOfMarks}}) {
        freshDocument();
        ui::pendingMessage().clear();
        const int s = polygonSector(circle(c.corners, 4000));
        d().view().editMode = view::kSectors;
        EXPECT_EQ(pickUp(d(), s, true), c.ok) << c.corners;
        EXPECT_EQ(pickUpList(d()).objects.size(), c.ok ? 200u : 0u);
        EXPECT_EQ(ui::pendingMessage(), c.pending);
    }
}

// The pick-up's own message comes first, then the one from startMove. Showing them empties the
// pending message, so nothing is left to appear later.
TEST_F(DragTest, StartMoveOfTooManyVerticesShowsBothMessages) {
    const int s = polygonSector(circle(201, 4000));
    d().view().editMode = view::kSectors;
    const Point before = vertexAt(0);
    startMove(d(), s, false);
    EXPECT_EQ(shown, (std::vector<std::string>{kOutOfMarks, kTooManyToChange}));
    EXPECT_EQ(vertexAt(0), before);
    EXPECT_TRUE(ui::pendingMessage().empty());
    EXPECT_FALSE(d().mapState().modified);
}

TEST_F(DragTest, LineLimitsSetTheirMessagesAndTheMoveDoesNotStart) {
    struct Case { int spokes; const char* want; };
    // Twenty LineDefs on one vertex are the limit. The 21st is left out of the list and sets the
    // message, but pickUp still returns true; it is the pending message that keeps startMove from
    // going on.
    for (const Case c : {Case{20, ""}, Case{21, kTooManyForVertex}}) {
        freshDocument();
        ui::pendingMessage().clear();
        shown.clear();
        em_map::Store& st = d().store();
        st.addVertex(0, 0);
        for (int i = 0; i < c.spokes; ++i) {
            st.addVertex(static_cast<std::int16_t>(100 + i * 10), 500);
            addLine(0, i + 1);
        }
        d().view().editMode = view::kVertices;
        EXPECT_TRUE(pickUp(d(), 0, true));
        EXPECT_EQ(ui::pendingMessage(), c.want) << c.spokes;
        EXPECT_EQ(static_cast<int>(draggedLineDefs(d()).size()), std::min(c.spokes, kMaxLinesPerVertex));
    }
    // With the message pending, a click shows it and nothing moves.
    putVertex(0, 5, 5);
    ui::pendingMessage().clear();
    startMove(d(), 0, false);
    EXPECT_EQ(shown, std::vector<std::string>{kTooManyForVertex});
    EXPECT_EQ(vertexAt(0), Point(5, 5));
}

TEST_F(DragTest, DraggedLineListDropsRepeatsBeforeItIsFull) {
    struct Case { int lines; const char* want; std::size_t size; };
    // Each separate LineDef enters the list twice, once for each end.
    for (const Case c : {Case{36, "", 37}, Case{71, kTooManyLines, 70}}) {
        freshDocument();
        ui::pendingMessage().clear();
        selection::clear(d());
        em_map::Store& st = d().store();
        for (int i = 0; i < c.lines; ++i) {
            st.addVertex(static_cast<std::int16_t>(i * 16), 0);
            st.addVertex(static_cast<std::int16_t>(i * 16), 64);
            addLine(2 * i, 2 * i + 1);
        }
        d().view().editMode = view::kLineDefs;
        for (int i = 0; i < c.lines; ++i) selection::toggle(d(), i);
        EXPECT_TRUE(pickUp(d(), 0, true));
        EXPECT_EQ(ui::pendingMessage(), c.want) << c.lines;
        EXPECT_EQ(draggedLineDefs(d()).size(), c.size) << c.lines;
        std::vector<int> unique = draggedLineDefs(d());
        std::sort(unique.begin(), unique.end());
        unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
        EXPECT_EQ(unique.size(), std::min<std::size_t>(c.lines, 70)) << c.lines;
    }
}

TEST_F(DragTest, ToggleTransform) {
    struct Case { em_map::EditMode mode; char key; int before, after; const char* pending; };
    // The same key switches a transform off again, and the other key changes straight from one to
    // the other. Outside Sectors mode the state stays as it was and a message explains why, except
    // for R in Things mode, which is passed on as a key press.
    const Case cases[] = {
        {view::kSectors, 'Z', kNormal, kResize, ""},
        {view::kSectors, 'Z', kResize, kNormal, ""},
        {view::kSectors, 'R', kNormal, kRotate, ""},
        {view::kSectors, 'R', kRotate, kNormal, ""},
        {view::kSectors, 'R', kResize, kRotate, ""},
        {view::kVertices, 'Z', kNormal, kNormal, kOnlyResizeSectors},
        {view::kThings, 'Z', kNormal, kNormal, kOnlyResizeSectors},
        {view::kLineDefs, 'R', kNormal, kNormal, kOnlyRotate},
        {view::kVertices, 'R', kNormal, kNormal, kOnlyRotate},
        {view::kThings, 'R', kNormal, kNormal, ""},
    };
    for (const Case& c : cases) {
        ui::pendingMessage().clear();
        d().view().editMode = c.mode;
        setTransformState(d(), c.before);
        toggleTransform(d(), c.key);
        EXPECT_EQ(transformState(d()), c.after) << c.mode << c.key;
        EXPECT_EQ(ui::pendingMessage(), c.pending) << c.mode << c.key;
    }
    // In Things mode "R" is the thing panel's angle row.
    EXPECT_EQ(ui::readKey().code, '6');
    d().view().editMode = view::kSectors;
    setTransformState(d(), kNormal);
    toggleTransform(d(), 'Z');
    EXPECT_EQ(ui::helpKeyword(), "Size");
    toggleTransform(d(), 'R');
    EXPECT_EQ(ui::helpKeyword(), "Rotate");
}

// A keyboard shift needs the normal state. The refusal keeps kRotate, whereas a resize or rotate
// that cannot start falls back to kNormal.
TEST_F(DragTest, ShiftObjectOutsideNormalDragIsRefused) {
    twoRooms();
    d().view().editMode = view::kSectors;
    setTransformState(d(), kRotate);
    startMove(d(), 0, true);
    EXPECT_EQ(ui::pendingMessage(), kOnlyNormalShift);
    EXPECT_EQ(vertexAt(0), Point(0, 0));
    EXPECT_EQ(transformState(d()), kRotate);
}

// The step is kept in the bound configuration itself, and a value above 9 is cut to 9, the largest
// a single digit can enter.
TEST_F(DragTest, KeyboardStepFollowsTheConfiguration) {
    config.shiftStep = 4;
    EXPECT_EQ(keyboardStep(d()), 4);
    setKeyboardStep(d(), 12);
    EXPECT_EQ(config.shiftStep, 9);
    // With no configuration bound, snapFlags must fall back to a built-in value instead of reading
    // through the null pointer.
    bindConfig(d(), nullptr);
    EXPECT_EQ(snapFlags(d()), 246u);
    bindConfig(d(), &config);
}

}  // namespace
}  // namespace drag
