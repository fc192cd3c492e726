// Shared set-up of the map view's tests: a headless screen, a fresh document
// (an empty store, the view and selection at their defaults), and a small map
// of two rooms.
#pragma once
#include <gtest/gtest.h>

#include "editor/document/document.h"
#include "editor/map/em_map.h"
#include "editor/map/map_host.h"
#include "editor/map/map_test_support.h"
#include "editor/ui/ui_testing.h"
#include "editor/view/select.h"
#include "editor/view/view.h"
#include "platform/vga.h"

namespace view::testing {

class ViewTest : public em_map::testing::MapTest {
protected:
    void SetUp() override {
        em_map::testing::MapTest::SetUp();
        ui::testing::startScreen(script());
        d().view().grid = false;
        thingCategoryHook(d()) = [](int type) { return type == 3004 ? 7 : type == 1 ? 1 : 0; };
        thingRadiusHook(d()) = [](int) { return 20; };
    }
    void TearDown() override { em_map::testing::MapTest::TearDown(); }
    virtual std::string script() const { return ""; }

    // The document the test works on, fresh for each test.
    // Virtual: a fixture that starts cases on fresh documents gives the one in use.
    virtual doc::Document& d() { return document(); }

    static int pixel(int x, int y) { return platform::vga::pixelAt(x, y); }

    // Two rooms of 256 by 256 side by side, joined by the two-sided LineDef 2:
    //   v1 (0,256)  v2 (256,256)  v4 (512,256)
    //   v0 (0,0)    v3 (256,0)    v5 (512,0)
    // Sector 0 is the left room, sector 1 the right one (tag 7). LineDefs run
    // clockwise round each room so their first side faces inwards.
    void twoRooms() {
        em_map::Store& st = d().store();
        const int xs[6] = {0, 0, 256, 256, 512, 512}, ys[6] = {0, 256, 256, 0, 256, 0};
        for (int i = 0; i < 6; ++i)
            st.addVertex(static_cast<std::int16_t>(xs[i]), static_cast<std::int16_t>(ys[i]));
        st.addSector(em_map::testing::sectorOf(0, 128));
        em_map::Sector b = em_map::testing::sectorOf(16, 128);
        b.tag = 7;
        st.addSector(b);
        const int ends[7][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {2, 4}, {4, 5}, {5, 3}};
        const int sec[7] = {0, 0, 0, 0, 1, 1, 1};
        for (int i = 0; i < 7; ++i) {
            em_map::LineDef l;
            l.start = static_cast<std::int16_t>(ends[i][0]);
            l.end = static_cast<std::int16_t>(ends[i][1]);
            l.side1 = static_cast<std::int16_t>(st.addSideDef(em_map::testing::sideOf(sec[i])));
            l.flags = em_map::kBlockAll;
            if (i == 2) {
                l.side2 = static_cast<std::int16_t>(st.addSideDef(em_map::testing::sideOf(1)));
                l.flags = em_map::kTwoSided;
            }
            st.addLineDef(l);
        }
        st.computeAllDisplays();
    }

    // The two rooms at zoom 10 centred on (256, 128): map x 0 is screen
    // pixel 164, 256 is 368, 512 is 572; map y 0 is row 342, 128 is 240,
    // 256 is 138.
    void twoRoomsInView() {
        twoRooms();
        d().view().zoom = 10;
        d().view().centreX = 256;
        d().view().centreY = 128;
    }
};

}  // namespace view::testing
