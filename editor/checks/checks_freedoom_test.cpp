// Check all over every level of both Freedoom IWADs that the store holds, in list mode and in
// interactive mode going on at every error: each run ends, and the IWAD's
// own names are all in its catalogue.
#include <gtest/gtest.h>

#include "editor/checks/check_run.h"
#include "editor/checks/freedoom_maps.h"
#include "editor/map/map_queries.h"
#include "editor/view/view_testing.h"
#include "editor/wad/catalog.h"

namespace checks {
namespace {

using testing::Iwad;

class CheckFreedoom : public view::testing::ViewTest, public ::testing::WithParamInterface<Iwad> {};

TEST_P(CheckFreedoom, CheckAllRunsToTheEndOnEveryLevel) {
    const Iwad w = GetParam();
    if (!testing::installed(w)) GTEST_SKIP() << w.path << " is not installed";
    wad::WadFile iwad;
    ASSERT_EQ(iwad.open(w.path), wad::OpenError::None);
    std::string error;
    ASSERT_TRUE(datafiles::loadThingTypes(TARVO_DATA_DIR, w.engine, error)) << error;
    Context ctx;
    ctx.engine = w.engine;
    ctx.thingInfo = [](int type) { return datafiles::thingInfo(type); };
    ctx.walls = testing::iwadWalls(iwad);
    ctx.flats = checks::flatNames(iwad);
    ASSERT_GT(ctx.walls.size(), 100u);
    ASSERT_GT(ctx.flats.size(), 50u);
    int levels = 0, reported = 0;
    for (int n = 1; n <= 32; ++n) {
        if (iwad.find(em_map::mapLabel(n, w.game)) < 0) continue;
        SCOPED_TRACE(em_map::mapLabel(n, w.game));
        messages::clearPending();
        if (!testing::loadIwadMap(iwad, w, n)) {
            // A level beyond the store's limits is refused whole (Freedoom II's MAP12).
            EXPECT_NE(messages::pending().find("Map too large"), std::string::npos) << messages::pending();
            continue;
        }
        ++levels;
        std::vector<std::string> missing;
        checks::Run list(checks::Run::Mode::List);
        list.missingName = [&](const std::string& m, int, int) { missing.push_back(m); };
        checkAll(list, ctx);
        EXPECT_TRUE(missing.empty()) << missing.front();
        EXPECT_EQ(list.stopped(), list.overflow());
        for (const Finding& f : list.list()) {
            EXPECT_GE(f.type, kMap);
            EXPECT_LE(f.type, kThing);
            EXPECT_TRUE(f.type == kMap || em_map::objectLive(em_map::store(), em_map::modeFromNumber(f.type), f.number)) << f.shortText;
        }
        int shown = 0;
        checks::Run interactive(checks::Run::Mode::Interactive);
        interactive.present = [&](const Finding&) {
            ++shown;
            return false;
        };
        checkAll(interactive, ctx);
        EXPECT_FALSE(interactive.stopped());
        EXPECT_EQ(interactive.count(), shown);
        // The list holds the first errors of the same run.
        EXPECT_EQ(static_cast<int>(list.list().size()), std::min(shown, checks::Run::kListRoom));
        reported += shown;
    }
    EXPECT_GE(levels, w.game == em_map::Game::Doom ? 27 : 31);
    EXPECT_GT(reported, 0);
}

INSTANTIATE_TEST_SUITE_P(Iwads, CheckFreedoom, ::testing::Values(testing::kFreedoom1, testing::kFreedoom2),
                         [](const auto& info) { return info.param.engine == 1 ? "Freedoom1" : "Freedoom2"; });

}  // namespace
}  // namespace checks
