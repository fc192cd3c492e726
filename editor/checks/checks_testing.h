// Shared set-up of the checks' tests: the view's two-room fixture made into
// a map that passes every check, a small catalogue for it, and the findings
// of a list-mode run as short lines.
#pragma once
#include <string>
#include <vector>

#include "editor/checks/check_run.h"
#include "editor/view/view_testing.h"

namespace checks::testing {

inline datafiles::WallRecord wall(const char* name, int height, int patches = 1, bool transparent = false) {
    datafiles::WallRecord w;
    w.name = name;
    w.width = 64;
    w.height = static_cast<std::uint8_t>(height);
    w.patchCount = static_cast<std::uint8_t>(patches);
    w.onePatch = transparent ? 1 : 0;
    return w;
}

inline Context smallContext() {
    Context ctx;
    ctx.engine = 2;
    ctx.thingInfo = [](int type) {
        datafiles::ThingInfo t;
        t.type = type;
        if (type >= 1 && type <= 4) t.classCode = 1, t.height = 56;
        if (type == 3004) t.classCode = 7, t.height = 56;
        if (type == 14) t.classCode = 8, t.height = 16;
        return t;
    };
    ctx.walls = {wall("STARTAN3", 128), wall("STEP1", 16), wall("SHORT72", 72), wall("TALL64", 64),
                 wall("MIDGRATE", 128, 1, true), wall("MULTI", 128, 3)};
    ctx.flats = {"FLOOR4_8", "CEIL3_5"};
    return ctx;
}

// A map that passes every check: the two rooms with a step texture on the
// lower part of the joining LineDef, four player starts and four
// deathmatch starts in the left room, and an exit switch on LineDef 0.
class CheckTest : public view::testing::ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        messages::channel().text = [](int n, const std::string& insert) {
            return "T" + std::to_string(n) + (insert.empty() ? "" : "(" + insert + ")");
        };
        twoRooms();
        em_map::Store& st = em_map::store();
        em_map::SideDef s = st.getSideDef(st.getLineDef(2).side1);
        s.lower = em_map::name8("STEP1");
        st.putSideDef(st.getLineDef(2).side1, s);
        em_map::LineDef exit = st.getLineDef(0);
        exit.action = 11;
        st.putLineDef(0, exit);
        for (int type : {1, 2, 3, 4, 11, 11, 11, 11}) addThing(type, 64 + 16 * (st.things() % 8), 64);
        ctx = smallContext();
    }
    void TearDown() override {
        messages::reset();
        ViewTest::TearDown();
    }
    static int addThing(int type, int x, int y, int flags = 7) {
        em_map::Thing t;
        t.type = static_cast<std::int16_t>(type);
        t.x = static_cast<std::int16_t>(x);
        t.y = static_cast<std::int16_t>(y);
        t.flags = static_cast<std::int16_t>(flags);
        em_map::store().addThing(t);
        return em_map::store().things() - 1;
    }
    // Each finding of a list-mode run as "type number short text".
    std::vector<std::string> findings(int (*group)(checks::Run&, const Context&) = nullptr) {
        checks::Run run(checks::Run::Mode::List);
        run.missingName = [this](const std::string& m, int type, int n) {
            missing.push_back(std::to_string(type) + " " + std::to_string(n) + " " + m);
        };
        if (group)
            group(run, ctx);
        else
            checkAll(run, ctx);
        std::vector<std::string> out;
        for (const Finding& f : run.list())
            out.push_back(std::to_string(f.type) + " " + std::to_string(f.number) + " " + f.shortText);
        return out;
    }
    Context ctx;
    std::vector<std::string> missing;
};

}  // namespace checks::testing
