// The map-wide changes on the two-room map: what each does to every record,
// what it refuses, and that one undo takes the whole change back.
#include "editor/utilities/map_transforms.h"

#include <gtest/gtest.h>

#include "editor/map/undo.h"
#include "editor/view/edit_testing.h"

namespace utilities {
namespace {

using edit::testing::EditTest;
using edit::testing::image;
using edit::testing::text8;

em_map::Store& st() { return em_map::store(); }

// Works on the two-room map with one thing added, which gives each kind of record the transforms
// touch a known value.
class TransformTest : public EditTest {
protected:
    void SetUp() override {
        EditTest::SetUp();
        twoRooms();
        em_map::Thing t;
        t.x = 100;
        t.y = 50;
        t.type = 1;
        st().addThing(t);
        // The history is cleared only after the map is built, so the set-up is no undo step and
        // the first undo takes back the change under test.
        em_map::history().clear();
        em_map::history().follow(st());
        messages::clearPending();
    }
    // Undo takes the last change back whole.
    void expectUndoRestores(const edit::testing::MapImage& before) {
        std::string label;
        ASSERT_TRUE(em_map::history().undo(st(), label));
        EXPECT_EQ(image(), before);
    }
};

TEST_F(TransformTest, ShiftMovesEverythingAndUndoRestoresIt) {
    const auto before = image();
    ASSERT_TRUE(shiftMap({10, -20, 8}));
    // Vertex 4 starts at (512, 256) and sector 1 at heights 16 and 128; the tests below rely on
    // the same numbers.
    EXPECT_EQ(st().getVertex(4), (em_map::Vertex{522, 236}));
    EXPECT_EQ(st().getThing(0).x, 110);
    EXPECT_EQ(st().getThing(0).y, 30);
    EXPECT_EQ(st().getSector(1).floor, 24);
    EXPECT_EQ(st().getSector(1).ceiling, 136);
    EXPECT_TRUE(em_map::mapState().modified);
    expectUndoRestores(before);
}

TEST_F(TransformTest, ShiftAndExpandBeyondSixteenBitsAreRefusedWhole) {
    const auto before = image();
    // Each case breaks one limit: 512 + 32300 is 32812, a y of 0 would become the deletion mark
    // -32768, and the ceiling 128 + 32700 is 32828. The expansions give 512 x 100 = 51200 and 128
    // x 300 = 38400.
    struct Case {
        const char* what;
        bool shift;
        Amounts a;
    } cases[] = {
        {"x past 32767", true, {32300, 0, 0}},
        {"y below -32767", true, {0, -32768, 0}},
        {"ceiling past 32767", true, {0, 0, 32700}},
        {"expand x", false, {10000, 100, 100}},
        {"expand heights", false, {100, 100, 30000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared in each round, or the notice of the round before would satisfy the check below.
        messages::clearPending();
        EXPECT_FALSE(c.shift ? shiftMap(c.a) : expandMap(c.a));
        EXPECT_EQ(messages::pending().substr(0, 1), "*");
        EXPECT_EQ(image(), before);
    }
    // A refusal happens before a scoped edit is opened, so no step was recorded.
    EXPECT_EQ(em_map::history().undoSteps(), 0u);
    // The largest shift that fits is made.
    EXPECT_TRUE(shiftMap({32767 - 512, 0, 0}));
}

TEST_F(TransformTest, ExpandDoublesAndHalvesRoundingHalvesToEven) {
    const auto before = image();
    ASSERT_TRUE(expandMap({200, 200, 100}));
    EXPECT_EQ(st().getVertex(4), (em_map::Vertex{1024, 512}));
    EXPECT_EQ(st().getThing(0).x, 200);
    // The third percentage is 100, so heights stay while x and y double.
    EXPECT_EQ(st().getSector(1).floor, 16);
    expectUndoRestores(before);
    // The undo has restored the old scale, so the halving below starts from heights 16 and 128
    // again. The odd numbers are chosen to give exact halves.
    em_map::Vertex odd{5, 7};
    st().putVertex(0, odd);
    em_map::Thing t = st().getThing(0);
    t.x = 3;
    st().putThing(0, t);
    ASSERT_TRUE(expandMap({50, 50, 50}));
    EXPECT_EQ(st().getVertex(0), (em_map::Vertex{2, 4}));  // 2.5 -> 2, 3.5 -> 4
    EXPECT_EQ(st().getThing(0).x, 2);                      // 1.5 -> 2
    EXPECT_EQ(st().getSector(1).floor, 8);
    EXPECT_EQ(st().getSector(1).ceiling, 64);
}

TEST_F(TransformTest, CentreAmounts) {
    em_map::Sector a = st().getSector(0), b = st().getSector(1);
    a.floor = -64;
    b.floor = 0;
    st().putSector(0, a);
    st().putSector(1, b);
    const Amounts c = centreAmounts();
    EXPECT_EQ(c.x, -256);
    EXPECT_EQ(c.y, -128);
    // The lowest floor is -64 and the highest ceiling 128, so the middle is 64 / 2 = 32.
    EXPECT_EQ(c.z, -32);
}

TEST_F(TransformTest, LightAdjustment) {
    // The first two cases hit the ends of the range, and the last comes to 390 before the clamp. 5
    // and 7 at 50 percent give 2.5 and 3.5, which round to the even 2 and 4.
    struct Case {
        int old, a, b, expected;
    } cases[] = {{160, 100, 300, 255}, {160, 100, -300, 0}, {160, 150, 0, 240}, {5, 50, 0, 2}, {7, 50, 0, 4}, {200, 200, -10, 255}};
    for (const Case& c : cases) EXPECT_EQ(adjustedLight(c.old, c.a, c.b), c.expected) << c.old << " " << c.a << " " << c.b;
    const auto before = image();
    adjustLight(50, 10);
    // Both rooms start at light 160, and 160 x 50 / 100 + 10 = 90.
    EXPECT_EQ(st().getSector(0).light, 90);
    EXPECT_EQ(st().getSector(1).light, 90);
    expectUndoRestores(before);
}

TEST_F(TransformTest, ReplaceRenamesWallsAndFlatsEverywhere) {
    em_map::Sector s = st().getSector(1);
    // A wall name on a ceiling shows that one call matches SideDefs and sectors alike.
    s.ceilingFlat = em_map::name8("STARTAN3");
    st().putSector(1, s);
    int dots = 0;
    EXPECT_EQ(replaceTexture("STARTAN3", "BROWN1", [&] { ++dots; }), 9);  // 8 SideDefs, 1 sector
    // The callback ran as often as the returned count says.
    EXPECT_EQ(dots, 9);
    EXPECT_EQ(text8(st().getSideDef(0).middle), "BROWN1");
    EXPECT_EQ(text8(st().getSector(1).ceilingFlat), "BROWN1");
    EXPECT_EQ(text8(st().getSector(1).floorFlat), "FLOOR4_8");
    EXPECT_EQ(replaceTexture("STARTAN", "X"), 0);  // eight characters compared, not a prefix
}

TEST(ReplacementList, LinesNamesAndComments) {
    std::vector<Replacement> list;
    int bad = 0;
    ASSERT_TRUE(parseReplacementList("; old > new\n  startan3 > brown1 \r\n\n*step1*>\"stepTOP\"\nLONGNAME99>A_B\n", list, bad));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].from, "STARTAN3");
    EXPECT_EQ(list[0].to, "BROWN1");
    EXPECT_EQ(list[0].line, 2);
    EXPECT_EQ(list[1].from, "STEP1");
    EXPECT_EQ(list[1].to, "STEPTOP");
    EXPECT_EQ(list[2].from, "LONGNAME");
    EXPECT_EQ(list[2].to, "A_B");
    // The bad lines are, in order, one without an arrow, a left name of dots only, a right name of
    // signs only, a space inside a name, and an empty left name.
    struct Case {
        const char* text;
        int line;
    } cases[] = {
        {"A>B\nno arrow here\n", 2},
        {"; comment\nA>B\n...>B\n", 3},
        {"A>!!!\n", 1},
        {"A>B C\n", 1},
        {">B\n", 1},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(parseReplacementList(c.text, list, bad)) << c.text;
        EXPECT_EQ(bad, c.line) << c.text;
        // Empty even where a good "A>B" came before the bad line.
        EXPECT_TRUE(list.empty());
    }
}

TEST_F(TransformTest, LiveCountsAndUnbuiltSize) {
    // A deleted vertex keeps its slot: the counts leave it out, the size not.
    st().deleteVertex(st().addVertex(900, 900));
    // Six vertices of the two rooms and the deleted one.
    ASSERT_EQ(st().vertices(), 7);
    const LiveCounts c = liveCounts();
    EXPECT_EQ(c.vertices, 6);
    EXPECT_EQ(c.lineDefs, 7);
    EXPECT_EQ(c.sideDefs, 8);
    EXPECT_EQ(c.sectors, 2);
    EXPECT_EQ(c.things, 1);
    EXPECT_EQ(unbuiltSize(), 188 + 30 * 8 + 14 * 7 + 10 * 1 + 4 * 7 + 26 * 2);
}

}  // namespace
}  // namespace utilities
