// Moving objects of a real map: Freedoom II's MAP01.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "common/wad.h"
#include "editor/document/document.h"
#include "editor/map/map_load.h"
#include "editor/view/drag.h"
#include "editor/view/drag_testing.h"

namespace drag {
namespace {

// Drives the real move and rotate loops on a loaded map and compares the vertices and LineDefs
// before and after. The fixture loads the map and clears its modified flag. movableSector leaves
// both a suitable pick-up and the Sectors mode behind, and the shift and rotate tests rely on
// both. Each test supplies its keys or mouse through input before it calls startMove, because
// startMove polls for them and returns only when the operation ends.
class FreedoomDrag : public testing::DragTest {
protected:
    void SetUp() override {
        testing::DragTest::SetUp();
        if (!std::filesystem::exists(kIwad)) GTEST_SKIP() << kIwad << " is not installed";
        // A move reserves four bytes per picked-up object for its old position. If that failed,
        // runMove would open a warning box and wait for a key there before any drag.
        platform::memory::setBudget(4000000);
        ASSERT_EQ(iwad.open(kIwad), wad::OpenError::None);
        em_map::MapSource src;
        list = {&iwad};
        src.wads = list;
        src.game = em_map::Game::Doom2;
        em_map::mapState().mapNumber = 1;
        ASSERT_EQ(em_map::loadMap(src, 100, em_map::LoadOptions{true, false}), em_map::LoadResult::Loaded);
        // The tests read this flag to see whether a move changed the map, so loading must not
        // leave it set.
        em_map::mapState().modified = false;
    }

    // The index is the vertex number, with deleted vertices kept in place, so two snapshots can be
    // compared vertex by vertex.
    static std::vector<Point> allVertices() {
        std::vector<Point> v;
        for (int i = 0; i < em_map::store().vertices(); ++i) v.push_back(vertexAt(i));
        return v;
    }

    // The first sector that can be picked up whole without a limit, whose
    // vertices have a whole-number mean and fit in a box of `size` units.
    static int movableSector(int size) {
        doc::current().view().editMode = view::kSectors;
        for (int s = 0; s < em_map::store().sectors(); ++s) {
            // A message left by one sector's pick-up would otherwise make the sectors after it
            // look over the limit too.
            ui::pendingMessage().clear();
            if (!pickUp(s, true) || !ui::pendingMessage().empty()) continue;
            const PickUp& p = pickUpList();
            if (p.objects.size() < 4) continue;
            long sx = 0, sy = 0;
            int x0 = 32767, x1 = -32767, y0 = 32767, y1 = -32767;
            for (int v : p.objects) {
                const Point q = vertexAt(v);
                sx += q.x;
                sy += q.y;
                x0 = std::min(x0, q.x);
                x1 = std::max(x1, q.x);
                y0 = std::min(y0, q.y);
                y1 = std::max(y1, q.y);
            }
            // Signed on purpose: with an unsigned count, % would convert a negative sum first. A
            // sum of -10 over 5 vertices would then leave 1 instead of 0, and a good sector would
            // be passed over.
            const long n = static_cast<long>(p.objects.size());
            if (sx % n == 0 && sy % n == 0 && x1 - x0 <= size && y1 - y0 <= size) return s;
        }
        return -1;
    }

    static constexpr const char* kIwad = "/usr/share/games/doom/freedoom2.wad";
    wad::WadFile iwad;
    std::vector<wad::WadFile*> list;
};

TEST_F(FreedoomDrag, KeyboardShiftOfASectorMovesExactlyItsVertices) {
    const int s = movableSector(400);
    ASSERT_GE(s, 0);
    const std::vector<int> picked = pickUpList().objects;
    const std::vector<Point> before = allVertices();
    const int lines = em_map::store().lineDefs();

    // Escape first: every coordinate as it was.
    input("key 3\nkey Right\nkey 1\nkey Up\nkey Esc\n");
    startMove(s, true);
    EXPECT_EQ(allVertices(), before);
    EXPECT_FALSE(em_map::mapState().modified);

    // A digit sets the step and an arrow moves by it, so this adds 3 to x and 1 to y: a vertex at
    // (64, -32) ends at (67, -31).
    input("key 3\nkey Right\nkey 1\nkey Up\nkey Enter\n");
    startMove(s, true);
    const std::set<int> moved(picked.begin(), picked.end());
    const std::vector<Point> after = allVertices();
    for (std::size_t v = 0; v < before.size(); ++v) {
        const Point want = moved.count(static_cast<int>(v)) ? Point{before[v].x + 3, before[v].y + 1} : before[v];
        EXPECT_EQ(after[v], want) << "vertex " << v;
    }
    EXPECT_EQ(em_map::store().lineDefs(), lines);
    EXPECT_TRUE(em_map::mapState().modified);
    EXPECT_EQ(em_map::referenceProblems(), "");
}

TEST_F(FreedoomDrag, FourQuarterTurnsGiveTheSectorBack) {
    const int s = movableSector(300);
    ASSERT_GE(s, 0);
    // A copy, because each startMove below refills the shared pick-up list.
    const PickUp p = pickUpList();
    const std::vector<Point> before = allVertices();
    doc::current().view().zoom = 10;
    doc::current().view().centreX = static_cast<std::int16_t>(p.centreX);
    doc::current().view().centreY = static_cast<std::int16_t>(p.centreY);
    std::vector<Point> quarter;
    for (int turn = 1; turn <= 4; ++turn) {
        // startMove returns the transform to normal after a rotate, so it has to be switched on
        // again for each turn.
        toggleTransform('R');
        // The handle is at (436, 308); (436, 172) is a quarter turn from it.
        input("wait 1\nmouse 436 172\nclick 436 172\n");
        // The centre is drawn at (368, 240). The pointer is 68 pixels right of it and 68 above,
        // which is 45 degrees; less 315 that gives -270, the same as 90 counter-clockwise.
        startMove(s, false);
        if (turn == 1) quarter = allVertices();
    }
    // After one turn each vertex stands a quarter turn round the centre.
    for (int v : p.objects) {
        // An offset of (10, 4) from the centre becomes (-4, 10).
        const Point q = before[static_cast<std::size_t>(v)];
        EXPECT_EQ(quarter[static_cast<std::size_t>(v)],
                  Point(p.centreX - (q.y - p.centreY), p.centreY + (q.x - p.centreX)))
            << "vertex " << v;
    }
    EXPECT_EQ(allVertices(), before);
    EXPECT_TRUE(em_map::mapState().modified);
}

TEST_F(FreedoomDrag, AVertexDraggedOntoItsNeighbourMergesAndTheirLineDefGoes) {
    em_map::Store& st = em_map::store();
    // A short LineDef whose two ends have no common neighbour (so no second
    // LineDef doubles up), with an even offset the pointer can cover at
    // zoom 8 (one pixel, one map unit).
    const auto neighbours = [&st](int v) {
        std::set<int> n;
        for (int i = 0; i < st.lineDefs(); ++i) {
            const em_map::LineDef l = st.getLineDef(i);
            if (l.start == v) n.insert(l.end);
            if (l.end == v) n.insert(l.start);
        }
        return n;
    };
    int line = -1;
    for (int i = 0; i < st.lineDefs() && line < 0; ++i) {
        const em_map::LineDef l = st.getLineDef(i);
        const Point a = vertexAt(l.start), b = vertexAt(l.end);
        const int dx = b.x - a.x, dy = b.y - a.y;
        // The target is placed at the view's centre, so 200 units at one pixel each keeps the
        // start on screen. Further out, startMove would clamp the pointer to the screen edge and
        // the drag would fall short.
        if (dx % 2 || std::abs(dx) > 200 || std::abs(dy) > 200 || (dx == 0 && dy == 0)) continue;
        std::set<int> common;
        for (int n : neighbours(l.start))
            if (neighbours(l.end).count(n)) common.insert(n);
        if (common.empty()) line = i;
    }
    ASSERT_GE(line, 0);
    const em_map::LineDef l = st.getLineDef(line);
    const Point target = vertexAt(l.end);
    const int lines = st.lineDefs(), vertices = liveVertices();
    // Every other LineDef of either end ends up at the target.
    int expectAtTarget = -2;
    // The chosen LineDef is counted once for each end and then disappears, hence the start at -2.
    // With 2 LineDefs on one end and 3 on the other, 2 + 3 - 2 = 3 remain at the target.
    for (int i = 0; i < st.lineDefs(); ++i) {
        const em_map::LineDef m = st.getLineDef(i);
        expectAtTarget += (m.start == l.start || m.end == l.start) + (m.start == l.end || m.end == l.end);
    }
    doc::current().view().zoom = 8;
    doc::current().view().centreX = static_cast<std::int16_t>(target.x);
    doc::current().view().centreY = static_cast<std::int16_t>(target.y);
    // A single vertex snaps whatever the option bits say; size 1 leaves whole coordinates
    // unchanged.
    doc::current().view().snapSize = 1;
    doc::current().view().editMode = view::kVertices;
    input("mouse 368 240\nclick 368 240\n");
    startMove(l.start, false);

    EXPECT_EQ(st.lineDefs(), lines - 1);
    EXPECT_EQ(liveVertices(), vertices - 1);
    int atTarget = 0;
    for (int i = 0; i < st.lineDefs(); ++i) {
        const em_map::LineDef m = st.getLineDef(i);
        ASSERT_GE(m.start, 0);
        EXPECT_NE(vertexAt(m.start), vertexAt(m.end)) << "LineDef " << i << " has no length";
        atTarget += vertexAt(m.start) == target || vertexAt(m.end) == target;
    }
    EXPECT_EQ(atTarget, expectAtTarget);
    EXPECT_EQ(em_map::referenceProblems(), "");
}

}  // namespace
}  // namespace drag
