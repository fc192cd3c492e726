// Shared set-up of the dragging tests: the view's fixture with the pointer
// movable, the configuration bound, and small maps built in the store.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/config_record.h"
#include "editor/document/document.h"
#include "editor/map/em_map.h"
#include "editor/ui/dialog.h"
#include "editor/ui/screen.h"
#include "editor/view/drag.h"
#include "editor/view/edit_ops.h"
#include "editor/view/select.h"
#include "editor/view/view.h"
#include "editor/view/view_testing.h"
#include "platform/bios.h"
#include "platform/display.h"

namespace drag::testing {

// The helpers write straight to the store through em_map::store() and call no edit operation, so
// merging and tidying after a move are left to the code under test.
class DragTest : public view::testing::ViewTest {
protected:
    void SetUp() override {
        view::testing::ViewTest::SetUp();
        config = tarvo::defaultConfig();
        config.snapFlags = 0;
        config.shiftStep = 1;
        // The binding is a pointer to the fixture's own member, so a test can change config after
        // SetUp and the bound record changes with it.
        bindConfig(&config);
        // Messages are collected in the order they are raised, so a test can check both their text
        // and their number.
        hooks().showMessage = [this](const std::string& m) { shown.push_back(m); };
        edit::resetState();
        ui::setAllowMove(true);
        doc::current().view().snapSize = 8;
    }
    void TearDown() override {
        // The permission is a setting of the ui and not of the fixture, so it has to be put back
        // or it would carry over into tests that run later.
        ui::setAllowMove(false);
        view::testing::ViewTest::TearDown();
    }

    // Input for the next interactive step.
    static void input(const std::string& text) {
        platform::bios::clearKeys();
        std::string err;
        // A failed ASSERT returns from this helper only; the calling test goes on and would run
        // its interactive step without the script.
        ASSERT_TRUE(platform::display::loadScriptText(text, err)) << err;
    }

    static Point vertexAt(int v) {
        const em_map::Vertex q = em_map::store().getVertex(v);
        return {q.x, q.y};
    }
    static Point thingAt(int t) {
        const em_map::Thing q = em_map::store().getThing(t);
        return {q.x, q.y};
    }
    // Coordinates are narrowed to 16 bits without a check, so callers must stay inside that range.
    static void putVertex(int v, int x, int y) {
        em_map::store().putVertex(v, em_map::Vertex{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)});
    }
    static int addThing(int x, int y) {
        em_map::Thing t;
        t.x = static_cast<std::int16_t>(x);
        t.y = static_cast<std::int16_t>(y);
        t.type = 3004;
        t.flags = 7;
        em_map::store().addThing(t);
        // The number is worked out from the count, which holds because a new thing goes to the end
        // of the list.
        return em_map::store().things() - 1;
    }
    static void addLine(int a, int b, int side1 = -1) {
        em_map::LineDef l;
        l.start = static_cast<std::int16_t>(a);
        l.end = static_cast<std::int16_t>(b);
        l.side1 = static_cast<std::int16_t>(side1);
        l.flags = em_map::kBlockAll;
        em_map::store().addLineDef(l);
    }
    // A closed sector of the given corners (clockwise with y up, so the
    // first sides face inwards); returns its number.
    static int polygonSector(const std::vector<Point>& corners) {
        em_map::Store& st = em_map::store();
        const int s = st.addSector(em_map::testing::sectorOf(0, 128));
        // Taken before the corners are added, so a polygon can be built in a store that already
        // holds vertices.
        const int first = st.vertices();
        for (const Point& c : corners)
            st.addVertex(static_cast<std::int16_t>(c.x), static_cast<std::int16_t>(c.y));
        const int n = static_cast<int>(corners.size());
        // The remainder closes the ring: with four corners the last LineDef runs from first + 3
        // back to first + 0. Each LineDef gets a SideDef of its own, all naming the same sector.
        for (int i = 0; i < n; ++i)
            addLine(first + i, first + (i + 1) % n, st.addSideDef(em_map::testing::sideOf(s)));
        st.computeAllDisplays();
        return s;
    }
    // The corners of a polygon on a circle about (0, 0), clockwise.
    static std::vector<Point> circle(int n, int radius) {
        std::vector<Point> pts;
        for (int i = 0; i < n; ++i) {
            // The negative angle makes the points run clockwise with y up: circle(4, 100) gives
            // (100, 0), (0, -100), (-100, 0), (0, 100). Rounding matters because a cosine that
            // falls just short of a whole number would be cut to the next lower one.
            const double a = -2.0 * 3.14159265358979 * i / n;
            pts.push_back({static_cast<int>(std::lround(radius * std::cos(a))),
                           static_cast<int>(std::lround(radius * std::sin(a)))});
        }
        return pts;
    }
    static int liveVertices() {
        int n = 0;
        // A deleted vertex keeps its slot with the marker in x, so the store's own count would
        // include it.
        for (int i = 0; i < em_map::store().vertices(); ++i)
            n += em_map::store().getVertex(i).x != em_map::kDeletedCoord;
        return n;
    }

    tarvo::ConfigRecord config{};
    std::vector<std::string> shown;
};

}  // namespace drag::testing
