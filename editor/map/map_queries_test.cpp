/*
 * Checks the live tests, lump names and record sizes of the five record kinds against a small
 * store, and the mapping between edit modes, their numbers and their kinds.
 */
#include "editor/map/map_queries.h"

#include <gtest/gtest.h>

#include <string>

#include "editor/map/map_test_support.h"

namespace em_map {
namespace {

using testing::MapTest;
using testing::sectorOf;
using testing::sideOf;

class MapQueriesTest : public MapTest {};

// Each kind's lump name and record size, and its live test on a slot that is
// live, a deleted one and one past the count.
TEST_F(MapQueriesTest, EachKindIsDescribedOnce) {
    // For four of the kinds slot 0 is live and slot 1 deleted. Only one thing is added, so its
    // slot 1 lies past the count instead.
    Store& s = store();
    s.addVertex(0, 0);
    s.addVertex(64, 0);
    s.deleteVertex(1);
    s.addSector(sectorOf(0, 128));
    s.addSector(sectorOf(0, 128));
    s.deleteSector(1);
    s.addSideDef(sideOf(0));
    s.addSideDef(sideOf(0));
    s.deleteSideDef(1);
    // Both LineDefs run from vertex 0 to itself on SideDef 0, so neither refers to a slot deleted
    // above.
    LineDef l;
    l.start = 0;
    l.end = 0;
    l.side1 = 0;
    s.addLineDef(l);
    s.addLineDef(l);
    s.deleteLineDef(1, true);
    s.addThing(Thing{});
    const struct {
        Kind kind;
        const char* name;
        std::size_t bytes;
        bool liveFirst, liveSecond;
    } cases[] = {
        {Kind::Things, "THINGS", 10, true, false},   // a thing past the count
        {Kind::LineDefs, "LINEDEFS", 14, true, false},
        {Kind::SideDefs, "SIDEDEFS", 30, true, false},
        {Kind::Vertices, "VERTEXES", 4, true, false},
        {Kind::Sectors, "SECTORS", 26, true, false},
    };
    for (const auto& c : cases) {
        const KindInfo& k = describe(c.kind);
        EXPECT_EQ(k.kind, c.kind);
        EXPECT_EQ(std::string(k.lumpName), c.name);
        // The sizes are written out as numbers, not taken from the constants, so a changed
        // constant fails here.
        EXPECT_EQ(k.recordBytes, c.bytes) << c.name;
        EXPECT_EQ(k.live(s, 0), c.liveFirst) << c.name;
        EXPECT_EQ(k.live(s, 1), c.liveSecond) << c.name;
        EXPECT_FALSE(k.live(s, 2)) << c.name;
        // A negative number has to be turned down before the store is read.
        EXPECT_FALSE(k.live(s, -1)) << c.name;
    }
}

TEST(EditModes, NumbersAndKinds) {
    const struct {
        int number;
        EditMode mode;
        Kind kind;
    } cases[] = {{1, EditMode::Vertices, Kind::Vertices},
                 {2, EditMode::LineDefs, Kind::LineDefs},
                 {3, EditMode::Sectors, Kind::Sectors},
                 {4, EditMode::Things, Kind::Things}};
    for (const auto& c : cases) {
        EXPECT_EQ(modeFromNumber(c.number), c.mode);
        EXPECT_EQ(modeNumber(c.mode), c.number);
        EXPECT_EQ(kindOf(c.mode), c.kind) << c.number;
    }
    // 0 and 5 lie just outside the range of 1 to 4; all such numbers become None.
    for (int n : {0, 5, -1, 32767}) EXPECT_EQ(modeFromNumber(n), EditMode::None) << n;
}

}  // namespace
}  // namespace em_map
