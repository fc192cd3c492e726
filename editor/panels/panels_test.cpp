/*
 * Drives the panel rows, the SideDef panel, the record editor and the info panel with typed keys
 * on a small map of two rooms. A test puts its own answers into the chooser table where a row
 * would open a chooser, runs the row as one edit, and then looks at the records, the pending
 * message and the undo step. Whole-map images taken before and after show that a refused or
 * cancelled row changed nothing. Rows run one after another on the same map, so later checks in a
 * test build on the earlier ones.
 */
#include "editor/panels/panels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/choosers/choosers.h"
#include "editor/document/document.h"
#include "editor/map/map_queries.h"
#include "editor/map/undo.h"
#include "editor/panels/panel_choosers.h"
#include "editor/view/edit_testing.h"
#include "editor/wad/catalog.h"

namespace panels {
namespace {

using edit::testing::image;
using edit::testing::MapImage;
using edit::testing::text8;
using em_map::name8;

// The values expected below rest on this map. Sector 0 reaches from floor 0 to ceiling 128 with
// light 160; sector 1 has floor 16, ceiling 128 and tag 7. LineDefs 0 and 1 are one-sided; LineDef
// 2 is two-sided, with SideDefs 2 and 3.
class PanelTest : public edit::testing::EditTest {
protected:
    void SetUp() override {
        EditTest::SetUp();
        twoRooms();
        em_map::Store& st = em_map::store();
        st.addThing(em_map::Thing{64, 64, 90, 3004, 7});   // a monster
        st.addThing(em_map::Thing{128, 64, 0, 1, 7});      // a start
        st.addThing(em_map::Thing{300, 64, 0, 2011, 4});   // a bonus
        // The history starts only after the map is built, so the first undo step belongs to the
        // first row a test runs and not to the set-up.
        em_map::history().clear();
        em_map::history().follow(st);
    }
    void TearDown() override {
        // The chooser table outlives a test, while the lambdas put into it often refer to the
        // test's local variables; the editor's own choosers must be back before the next test.
        useEditorChoosers();
        EditTest::TearDown();
    }
    // Runs a row as the shell does, one scoped edit, with `keys` typed.
    void row(em_map::EditMode mode, int object, int r, const std::string& keys = "") {
        ui::testing::startScreen(keys);
        // After this, pending() holds only what the row about to run has said.
        em_map::clearPending();
        doc::current().view().editMode = mode;
        // The whole row is one edit, however many records it writes, which is why a single undo
        // can be expected to take back a multi-edit.
        em_map::ScopedEdit edit("Object panel row");
        editRow(object, r);
        edit.commit();
    }
    // The step the last row made is taken back whole.
    void expectUndoGivesBack(const MapImage& before) {
        std::string label;
        // Exactly one undo is made, so a row that split its work over several steps would fail the
        // comparison of the images.
        ASSERT_TRUE(em_map::history().undo(em_map::store(), label));
        EXPECT_EQ(image(), before);
    }
    void pro(bool on) { edit::settings(d()).proMode = on; }
    static em_map::LineDef lineDef(int i) { return em_map::store().getLineDef(i); }
    static em_map::Sector sector(int i) { return em_map::store().getSector(i); }
    static em_map::Thing thing(int i) { return em_map::store().getThing(i); }
    static em_map::SideDef side(int i) { return em_map::store().getSideDef(i); }
};

// ---------------------------------------------------------------- sectors

TEST_F(PanelTest, SectorRowsTakeValuesInBoundsAndRefuseTheRest) {
    // field is a pointer to a member of the sector, which lets one table check ceiling, floor,
    // light and tag. An empty refusal expects no message at all; otherwise the text only has to
    // occur in the message.
    struct Case {
        int sector, row;
        std::string keys;
        std::int16_t em_map::Sector::*field;
        int expected;
        std::string refusal;
    };
    using S = em_map::Sector;
    // The cases sit in pairs on both sides of each limit: 1024 and 1025, 255 and 256. A ceiling
    // may equal the floor, so sector 1 takes 16 and refuses 15. Sector 1 already has a tag, so its
    // tag row asks first: Y goes on to the number, C leaves tag 7.
    const Case cases[] = {
        {0, 1, "text 200\nkey Enter\n", &S::ceiling, 200, ""},
        {0, 1, "text 1024\nkey Enter\n", &S::ceiling, 1024, ""},
        {0, 1, "text 1025\nkey Enter\n", &S::ceiling, 128, "Ceiling height\\Out of bounds; should be above the floor and from -1024 to 1024."},
        {1, 1, "text 16\nkey Enter\n", &S::ceiling, 16, ""},
        {1, 1, "text 15\nkey Enter\n", &S::ceiling, 128, "Ceiling height"},
        {0, 3, "text -1024\nkey Enter\n", &S::floor, -1024, ""},
        {0, 3, "text -1025\nkey Enter\n", &S::floor, 0, "Floor height\\Out of bounds; should be below the ceiling and from -1024 to 1024."},
        {0, 3, "text 128\nkey Enter\n", &S::floor, 128, ""},
        {0, 3, "text 129\nkey Enter\n", &S::floor, 0, "Floor height"},
        {0, 5, "text 255\nkey Enter\n", &S::light, 255, ""},
        {0, 5, "text 256\nkey Enter\n", &S::light, 160, "Light value\\Out of bounds; should be between 0 (total dark) and 255 (brightest)."},
        {0, 5, "text 99\nkey Esc\n", &S::light, 160, ""},
        {0, 7, "text 3\nkey Enter\n", &S::tag, 3, ""},
        {1, 7, "key Y\ntext 12\nkey Enter\n", &S::tag, 12, ""},
        {1, 7, "key C\ntext 12\nkey Enter\n", &S::tag, 7, ""},
    };
    for (const Case& c : cases) {
        const MapImage before = image();
        row(view::kSectors, c.sector, c.row, c.keys);
        EXPECT_EQ(sector(c.sector).*c.field, c.expected) << c.keys;
        if (c.refusal.empty()) {
            EXPECT_EQ(pending(), "") << c.keys;
        } else {
            EXPECT_NE(pending().find(c.refusal), std::string::npos) << c.keys << " gave " << pending();
        }
        // A case that changed the map is undone, so that each case starts from the same two
        // sectors. A refused one has no step to take back.
        if (image() != before) expectUndoGivesBack(before);
    }
}

TEST_F(PanelTest, SectorChooserRowsStoreTheChoiceAndCancelKeepsTheSector) {
    std::string flat;
    int type = 0;
    // A chooser that is left hands back what it was given: the name stays untouched here, and the
    // sector type lambda returns the current type. Clearing flat and type further down plays that
    // part.
    chooserTable().flat = [&](std::string& n) { if (!flat.empty()) n = flat; };
    chooserTable().sectorType = [&](int current) { return type ? type : current; };
    flat = "NUKAGE1";
    row(view::kSectors, 0, 2);
    EXPECT_EQ(text8(sector(0).ceilingFlat), "NUKAGE1");
    flat = "FLAT5";
    row(view::kSectors, 0, 4);
    EXPECT_EQ(text8(sector(0).floorFlat), "FLAT5");
    type = 9;
    row(view::kSectors, 0, 6);
    EXPECT_EQ(sector(0).type, 9);
    const MapImage before = image();
    flat.clear();
    type = 0;
    for (int r : {2, 4, 6}) row(view::kSectors, 0, r);
    EXPECT_EQ(image(), before);
}

// Rows 10 to 19 of a sector edit the style for new sectors, so the map image has to stay the same
// until a new sector is made. The name in brackets marks a style that no longer matches the one
// chosen.
TEST_F(PanelTest, StyleRowsChangeOnlyTheStyleAndMarkItChanged) {
    edit::useStyle(d(), {"Hall", "CEIL1_1", "FLOOR0_1", "BROWN1", 200, 120, 8});
    const MapImage before = image();
    row(view::kSectors, 0, 10, "text 100\nkey Enter\n");
    EXPECT_EQ(edit::newSectorDefaults(d()).ceiling, 100);
    EXPECT_EQ(edit::newSectorDefaults(d()).name, "(Hall)");
    row(view::kSectors, 0, 12, "text 101\nkey Enter\n");  // above the style's ceiling
    EXPECT_EQ(edit::newSectorDefaults(d()).floor, 8);
    EXPECT_NE(pending().find("Floor height"), std::string::npos);
    // A second change must not add a second pair of brackets to the name.
    row(view::kSectors, 0, 14, "text 17\nkey Enter\n");
    EXPECT_EQ(edit::newSectorDefaults(d()).light, 17);
    EXPECT_EQ(edit::newSectorDefaults(d()).name, "(Hall)");
    row(view::kSectors, 0, 16, "text 257\nkey Enter\n");
    EXPECT_NE(pending().find("Text 123"), std::string::npos);
    // The progression is a step for the next sector, not a position: the -256 typed here shows up
    // below as a view centre moved from x to x - 256.
    row(view::kSectors, 0, 19, "text -256\nkey Enter\n");
    EXPECT_EQ(edit::progression(d()).mapX, -256);
    EXPECT_EQ(edit::progression(d()).ceiling, 0);
    EXPECT_EQ(image(), before);
    // The next new sector takes the style and steps the view on.
    const int x = doc::current().view().centreX;
    int made = 0;
    ASSERT_TRUE(edit::squareSector(d(), made, 2000, 2000, false));
    EXPECT_EQ(sector(made).ceiling, 100);
    EXPECT_EQ(sector(made).light, 17);
    EXPECT_EQ(text8(sector(made).floorFlat), "FLOOR0_1");
    EXPECT_EQ(doc::current().view().centreX, x - 256);
}

// A value is tested against each selected sector on its own. Ceiling 10 fits sector 0 with floor 0
// but not sector 1 with floor 16, so one is written, the other is skipped and a message tells of
// it.
TEST_F(PanelTest, SectorMultiEditSkipsTheSectorsTheValueDoesNotFit) {
    ASSERT_TRUE(selection::setSelection(doc::current(), view::kSectors, {0, 1}));
    row(view::kSectors, 0, 1, "text 10\nkey Enter\n");
    EXPECT_EQ(sector(0).ceiling, 10);
    EXPECT_EQ(sector(1).ceiling, 128);  // its floor is 16
    EXPECT_NE(pending().find("Text 115"), std::string::npos);
    row(view::kSectors, 1, 5, "text 256\nkey Enter\n");
    EXPECT_NE(pending().find("Text 117"), std::string::npos);
    EXPECT_EQ(sector(0).light, 160);
    // Without Pro-Mode light 256 was refused for the whole selection; with it the same keys store
    // 256 in both sectors.
    pro(true);
    const MapImage before = image();
    row(view::kSectors, 1, 5, "text 256\nkey Enter\n");
    EXPECT_EQ(sector(0).light, 256);
    EXPECT_EQ(sector(1).light, 256);
    expectUndoGivesBack(before);
    // One sector already tagged: asked once, then both take the tag.
    row(view::kSectors, 0, 7, "key Y\ntext 5\nkey Enter\n");
    // Sector 1 still has its tag 7 from the start, which is why the keys begin with Y. They hold
    // just one Y, so a second question would upset the rest of the input.
    EXPECT_EQ(sector(0).tag, 5);
    EXPECT_EQ(sector(1).tag, 5);
}

// ---------------------------------------------------------------- LineDefs

TEST_F(PanelTest, LineDefFlagRowsToggleTheirBit) {
    // flagsAfter is the difference and not the final value: row 5 toggles bit 4, so 16 is expected
    // whatever other flags the LineDef has. Zero means that the row must leave the flags alone.
    struct Case {
        int line, row;
        bool pro;
        int flagsAfter;  // xor with the flags before
        std::string refusal;
    };
    const Case cases[] = {
        {1, 1, false, 0, ""},                 // block all stays on a one-sided LineDef
        {1, 1, true, 1, ""},
        {2, 1, false, 1, ""},
        {1, 2, false, 2, ""},
        {1, 3, false, 0, "Text 113"},
        {1, 3, true, 4, ""},
        {1, 4, false, 8, ""},   {1, 5, false, 16, ""},  {1, 6, false, 32, ""},
        {1, 7, false, 64, ""},  {1, 8, false, 128, ""}, {1, 9, false, 256, ""},
    };
    for (const Case& c : cases) {
        pro(c.pro);
        const MapImage before = image();
        const int flags = lineDef(c.line).flags;
        row(view::kLineDefs, c.line, c.row);
        EXPECT_EQ(lineDef(c.line).flags ^ flags, c.flagsAfter) << "row " << c.row;
        EXPECT_EQ(pending().find(c.refusal) != std::string::npos, true) << "row " << c.row;
        // Taking the toggle back gives the next case the same flags to start from; a case with no
        // change has no step to undo.
        if (c.flagsAfter) expectUndoGivesBack(before);
    }
}

// Going from one action to another keeps the tag, here 4, while action 0 drops it, since a LineDef
// that does nothing has no use for one.
TEST_F(PanelTest, ActionRowSetsTheActionAndActionZeroClearsTheTag) {
    em_map::LineDef l = lineDef(1);
    l.action = 1;
    l.tag = 4;
    em_map::store().putLineDef(1, l);
    int answer = 0;
    chooserTable().action = [&](int current) { return answer < 0 ? current : answer; };
    answer = 62;
    row(view::kLineDefs, 1, 10);
    EXPECT_EQ(lineDef(1).action, 62);
    EXPECT_EQ(lineDef(1).tag, 4);
    answer = 0;
    row(view::kLineDefs, 1, 10);
    EXPECT_EQ(lineDef(1).action, 0);
    EXPECT_EQ(lineDef(1).tag, 0);
}

// The chooser must be told how high the space is and where the texture begins in it, and the
// offsets it returns must be turned back into those of the SideDef.
TEST_F(PanelTest, TextureRowsHandTheSpaceToTheChooserAndStoreWhatComesBack) {
    em_map::Sector back = sector(1);
    back.ceiling = 96;  // LineDef 2's first side has an upper space of 32
    em_map::store().putSector(1, back);
    std::vector<int> seen;
    chooserTable().wallTexture = [&](std::string& name, int& x, int& y, int height, int) {
        // What came in is noted before x is changed, so that seen shows the row's own values.
        seen = {x, y, height};
        name = "BIGDOOR1";
        x += 8;
    };
    row(view::kLineDefs, 2, 13);
    // The upper space is 128 - 96 = 32 high. The y offset of 0 goes in as -32 and comes back
    // unchanged, so 0 is stored again; x goes in as 0, returns as 8 and is stored as 8.
    EXPECT_EQ(seen, (std::vector<int>{0, -32, 32}));
    EXPECT_EQ(text8(side(2).upper), "BIGDOOR1");
    EXPECT_EQ(side(2).xOffset, 8);
    EXPECT_EQ(side(2).yOffset, 0);
    // Row 19 is the lower part of the second side, which is SideDef 3 and not SideDef 2.
    row(view::kLineDefs, 2, 19);
    EXPECT_EQ(text8(side(3).lower), "BIGDOOR1");
    row(view::kLineDefs, 1, 14);
    EXPECT_EQ(text8(side(1).middle), "BIGDOOR1");
    const MapImage before = image();
    // LineDef 1 has no second side, so the row is refused before the chooser could put a texture
    // anywhere.
    row(view::kLineDefs, 1, 17);
    EXPECT_NE(pending().find("Text 121"), std::string::npos);
    EXPECT_EQ(image(), before);
}

// Ends and sides have to change places together; reversing only the vertices would make each
// SideDef face the wrong sector.
TEST_F(PanelTest, FlipRowReversesATwoSidedLineDef) {
    const em_map::LineDef l = lineDef(2);
    row(view::kLineDefs, 2, 20);
    EXPECT_EQ(lineDef(2).start, l.end);
    EXPECT_EQ(lineDef(2).side1, l.side2);
}

TEST_F(PanelTest, LineDefMultiEditMakesTheSelectionEqualToTheClickedLineDef) {
    // LineDef 3 is left out on purpose: it shows that the rows reach no further than the
    // selection.
    ASSERT_TRUE(selection::setSelection(doc::current(), view::kLineDefs, {0, 1, 2}));
    // Block enemy: clear on the clicked one, so set on all.
    row(view::kLineDefs, 1, 2);
    for (int l : {0, 1, 2}) EXPECT_TRUE(lineDef(l).flags & 2) << l;
    EXPECT_FALSE(lineDef(3).flags & 2);
    // The clicked LineDef now has the bit, so the same row clears it on all three.
    row(view::kLineDefs, 1, 2);
    for (int l : {0, 1, 2}) EXPECT_FALSE(lineDef(l).flags & 2) << l;
    // Block all: one-sided LineDefs keep their bit without Pro-Mode.
    row(view::kLineDefs, 2, 1);
    EXPECT_TRUE(lineDef(2).flags & 1);
    row(view::kLineDefs, 2, 1);
    EXPECT_FALSE(lineDef(2).flags & 1);
    EXPECT_TRUE(lineDef(0).flags & 1);
    EXPECT_TRUE(lineDef(1).flags & 1);
    // The action chooser left: nothing; action 0: every tag goes.
    for (int l : {0, 1}) {
        em_map::LineDef r = lineDef(l);
        r.action = 46;
        r.tag = 3;
        em_map::store().putLineDef(l, r);
    }
    // kNoAction stands for a chooser that was left and must not be confused with 0, which is a
    // real choice and clears action and tag.
    int answer = choosers::kNoAction;
    chooserTable().action = [&](int) { return answer; };
    const MapImage before = image();
    row(view::kLineDefs, 0, 10);
    EXPECT_EQ(image(), before);
    answer = 0;
    row(view::kLineDefs, 0, 10);
    for (int l : {0, 1, 2}) EXPECT_EQ(lineDef(l).tag, 0) << l;
    // One texture for every side that has that part.
    chooserTable().wallTexture = [](std::string& name, int&, int&, int, int) { name = "COMPTALL"; };
    // Row 18 is the middle of the second side, and LineDef 2 alone among the selected has one.
    // SideDef 0 is a first side and keeps its texture.
    row(view::kLineDefs, 0, 18);
    EXPECT_EQ(text8(side(3).middle), "COMPTALL");
    EXPECT_EQ(text8(side(0).middle), "STARTAN3");
    // These rows make no sense for several LineDefs at once: 12 and 16 would open the SideDef
    // panel of one of them, and 11 has no multi-edit.
    for (const auto& [r, message] : {std::pair{12, "Text 114"}, {16, "Text 114"}, {11, "Text 120"}}) {
        row(view::kLineDefs, 0, r);
        EXPECT_NE(pending().find(message), std::string::npos) << r;
    }
}

// ---------------------------------------------------------------- things

TEST_F(PanelTest, ThingRowsUseTheKindOfTheThing) {
    chooserTable().thing = [](int) { return 3001; };
    chooserTable().angle = [](int) { return 225; };
    row(view::kThings, 2, 3);
    EXPECT_EQ(thing(2).type, 3001);
    row(view::kThings, 1, 6);
    EXPECT_EQ(thing(1).angle, 225);
    row(view::kThings, 2, 6);
    EXPECT_EQ(pending(), "Thing edit\\This kind of thing does not use angle data.");
    EXPECT_EQ(thing(2).angle, 0);
    // The same row is refused for thing 1, a start, and taken for thing 0, a monster: there bit 3
    // turns flags 7 into 15, and row 11 adds 16 to make 31.
    row(view::kThings, 1, 10);
    EXPECT_NE(pending().find("Text 124"), std::string::npos);
    EXPECT_EQ(thing(1).flags, 7);
    row(view::kThings, 0, 10);
    EXPECT_EQ(thing(0).flags, 15);
    row(view::kThings, 0, 11);
    EXPECT_EQ(thing(0).flags, 31);
}

// These rows share the panel with the thing's own values but write to the view, so the map image
// must not change.
TEST_F(PanelTest, ThingDisplayRowsChangeOnlyTheView) {
    const MapImage before = image();
    std::vector<view::ThingView> views;
    // Three presses are needed to see the setting go round: Any, Equal and Any again.
    for (int i = 0; i < 3; ++i) {
        row(view::kThings, 0, 14);
        views.push_back(doc::current().view().thingView);
    }
    EXPECT_EQ(views, (std::vector<view::ThingView>{view::ThingView::Any, view::ThingView::Equal, view::ThingView::Any}));
    row(view::kThings, 0, 18);
    EXPECT_EQ(doc::current().view().thingMask, 4);
    row(view::kThings, 0, 15);
    EXPECT_TRUE(doc::current().view().circleAll);
    EXPECT_EQ(image(), before);
}

TEST_F(PanelTest, ThingMultiEditWritesToEverySelectedThing) {
    ASSERT_TRUE(selection::setSelection(doc::current(), view::kThings, {0, 2}));
    // The clicked thing decides for both, as with LineDefs: its flags are 4, without bit 4, so the
    // bit is set and 4 becomes 20 while 7 becomes 23. Thing 1 is not selected and keeps its 7.
    row(view::kThings, 2, 11);  // multi only: clear on thing 2, so set on both
    EXPECT_EQ(thing(0).flags, 7 | 16);
    EXPECT_EQ(thing(2).flags, 4 | 16);
    EXPECT_EQ(thing(1).flags, 7);
    chooserTable().thing = [](int) { return 2012; };
    row(view::kThings, 0, 1);
    EXPECT_EQ(thing(0).type, 2012);
    EXPECT_EQ(thing(2).type, 2012);
    // Row 12 still belongs to multi-edit but has nothing to do there, so it answers with a message
    // instead of changing the one thing.
    row(view::kThings, 0, 12);
    EXPECT_NE(pending().find("Text 120"), std::string::npos);
}

// ---------------------------------------------------------------- vertices

TEST_F(PanelTest, VertexLengthRowMovesTheVertexAlongItsLineDef) {
    // Vertex 2 is the end of LineDef 1, which runs from (0, 256).
    const MapImage before = image();
    // The fixed end is at x = 0 and the direction is (1, 0), so length 100 puts the vertex at x =
    // 0 + 100 and leaves y at 256.
    row(view::kVertices, 2, 12, "text 100\nkey Enter\n");
    EXPECT_EQ(em_map::store().getVertex(2).x, 100);
    EXPECT_EQ(em_map::store().getVertex(2).y, 256);
    expectUndoGivesBack(before);
    row(view::kVertices, 2, 12, "text -1\nkey Enter\n");
    EXPECT_EQ(pending(), "Length\\Cannot set length to less than zero.");
    EXPECT_EQ(image(), before);
    // Row 20 is the ninth LineDef at the vertex, counted from row 12. With fewer there the row
    // ends before it asks, and the typed keys go unused.
    row(view::kVertices, 2, 20, "text 5\nkey Enter\n");  // no ninth LineDef
    EXPECT_EQ(image(), before);
}

// Length 0 puts the vertex on its neighbour. No live LineDef may then still run from a vertex to
// itself, which is what the loop looks for.
TEST_F(PanelTest, VertexLengthZeroMergesWithTheOtherEnd) {
    row(view::kVertices, 2, 12, "text 0\nkey Enter\n");
    em_map::Store& st = em_map::store();
    for (int i = 0; i < st.lineDefs(); ++i)
        if (em_map::lineDefLive(st, i)) {
            EXPECT_NE(st.getLineDef(i).start, st.getLineDef(i).end) << i;
        }
    EXPECT_EQ(st.lineDefs(), 6);
}

TEST_F(PanelTest, VertexLengthIsRefusedWithoutADirectionOrOutsideTheMap) {
    em_map::Store& st = em_map::store();
    // The first pair lies on one spot, which gives a LineDef of length 0. The second pair lies
    // near the upper limit of 32767, with its far vertex as the one to be moved.
    const int a = st.addVertex(600, 600), b = st.addVertex(600, 600);
    const int c = st.addVertex(32000, 0), d = st.addVertex(32700, 0);
    st.addLineDef(edit::testing::line(a, b, 1, st.addSideDef(em_map::testing::sideOf(0)), -1));
    st.addLineDef(edit::testing::line(c, d, 1, st.addSideDef(em_map::testing::sideOf(0)), -1));
    const MapImage before = image();
    row(view::kVertices, b, 12, "text 10\nkey Enter\n");
    // A notice stands in the pending text with a star before its title; the errors in the tests
    // above have none. Looking for the star at position 0 therefore checks the kind of message
    // too.
    EXPECT_EQ(pending().rfind("*Length\\", 0), 0u) << pending();
    // From x = 32000 a length of 1000 leads to 33000, past 32767, so the vertex must stay where it
    // is.
    row(view::kVertices, d, 12, "text 1000\nkey Enter\n");
    EXPECT_EQ(pending().rfind("*Length\\", 0), 0u) << pending();
    EXPECT_EQ(image(), before);
    // A damaged map: the LineDef's other end is no vertex.
    const int e = st.addVertex(-700, -700);
    st.addLineDef(edit::testing::line(e, 999, 1, st.addSideDef(em_map::testing::sideOf(0)), -1));
    const MapImage damaged = image();
    // Vertex 999 does not exist. Length 0 would copy the position of the other end, so the check
    // has to come before the question and not just before the calculation.
    row(view::kVertices, e, 12, "text 0\nkey Enter\n");
    EXPECT_EQ(pending().rfind("*Length\\", 0), 0u) << pending();
    EXPECT_EQ(image(), damaged);
}

// ---------------------------------------------------------------- SideDef panel

TEST_F(PanelTest, SideDefPanelKeepsChangesOnlyOnEnter) {
    const MapImage before = image();
    // The first Enter only closes the number entry. Esc then leaves the panel itself and drops the
    // 5; the next row ends with a second Enter, which keeps both offsets.
    row(view::kLineDefs, 1, 12, "key X\ntext 5\nkey Enter\nkey Esc\n");
    EXPECT_EQ(image(), before);
    row(view::kLineDefs, 1, 12, "key X\ntext 5\nkey Enter\nkey Y\ntext -3\nkey Enter\nkey Enter\n");
    EXPECT_EQ(side(1).xOffset, 5);
    EXPECT_EQ(side(1).yOffset, -3);
    // The sector only with Pro-Mode, and only one that exists.
    row(view::kLineDefs, 2, 16, "key S\ntext 0\nkey Enter\nkey Enter\n");
    EXPECT_EQ(side(3).sector, 1);
    pro(true);
    // Sector 9 does not exist, so SideDef 3 stays in sector 1 even with Pro-Mode on; sector 0 in
    // the next row is taken.
    row(view::kLineDefs, 2, 16, "key S\ntext 9\nkey Enter\nkey Enter\n");
    EXPECT_EQ(side(3).sector, 1);
    row(view::kLineDefs, 2, 16, "key S\ntext 0\nkey Enter\nkey Enter\n");
    EXPECT_EQ(side(3).sector, 0);
    row(view::kLineDefs, 1, 16);
    EXPECT_EQ(pending(), "SideDef\\Invalid SideDef; this is a one-sided LineDef.");
}

// ---------------------------------------------------------------- Pro-Mode

class ProModeTest : public PanelTest {
protected:
    // The panel's box for a record of `size` bytes, and where its bits and
    // values are.
    ui::Box box(int size) {
        // Opens and closes a box of the panel's size just to learn where it would lie. A screen
        // has to be started before, and the width and height must match those of the real panel,
        // or the clicks below miss.
        ui::openBox("x", 200, 10 * size + 56, false);
        const ui::Box b = ui::currentBox();
        ui::closeBox();
        return b;
    }
    std::string clickBit(const ui::Box& b, int byte, int bit) {
        // Bits stand from 7 on the left to 0 on the right, 12 pixels apart, with one line of 10
        // pixels for each byte. Bit 0 of byte 2 is at left + 84 + 84 + 3 and top + 22 + 20 + 3;
        // the 3 puts the click inside the cell.
        return "click " + std::to_string(b.left + 84 + 12 * (7 - bit) + 3) + " " +
               std::to_string(b.top + 22 + 10 * byte + 3) + "\nwait 1\n";
    }
    std::string clickValue(const ui::Box& b, int byte) {
        return "click " + std::to_string(b.left + 50) + " " + std::to_string(b.top + 22 + 10 * byte + 3) + "\nwait 1\n";
    }
    // Like row(), but straight to the record editor: the keys go in with a fresh screen, old
    // messages are cleared and all bytes changed make one undo step.
    void panel(Kind kind, int object, const std::string& keys) {
        ui::testing::startScreen(keys);
        em_map::clearPending();
        em_map::ScopedEdit edit("Pro-Mode panel");
        EXPECT_TRUE(proModePanel(kind, object));
        edit.commit();
    }
};

TEST_F(ProModeTest, BitsAndBytesChangeWithProModeOnlyAndEscapeRestores) {
    ui::testing::startScreen("");
    const ui::Box b = box(4);
    const MapImage before = image();
    // With Pro-Mode off the panel still opens, but a click on a bit followed by Enter changes
    // nothing.
    panel(Kind::Vertex, 3, clickBit(b, 0, 0) + "key Enter\n");
    EXPECT_EQ(image(), before);
    pro(true);
    panel(Kind::Vertex, 3, clickBit(b, 0, 0) + "key Esc\n");
    EXPECT_EQ(image(), before);
    // Numbers are stored low byte first: bytes 0 and 1 are x, bytes 2 and 3 are y. Bit 0 of byte 0
    // makes x 256 into 257, and bit 3 of byte 2 makes y 0 into 8.
    panel(Kind::Vertex, 3, clickBit(b, 0, 0) + clickBit(b, 2, 3) + "key Enter\n");
    EXPECT_EQ(em_map::store().getVertex(3).x, 257);
    EXPECT_EQ(em_map::store().getVertex(3).y, 8);
    expectUndoGivesBack(before);
    // y is 0 again after the undo, so typing 0 for its low byte must give the same map. The first
    // Enter ends the number, the second keeps the record.
    panel(Kind::Vertex, 3, clickValue(b, 2) + "text 0\nkey Enter\nkey Enter\n");
    EXPECT_EQ(image(), before);
    panel(Kind::Vertex, 3, clickValue(b, 2) + "text 7\nkey Enter\nkey Enter\n");
    EXPECT_EQ(em_map::store().getVertex(3).y, 7);
    EXPECT_FALSE(proModePanel(Kind::Thing, 99));
}

// Bits can make any number, so the record editor must check those that name other records before
// it stores them; otherwise a LineDef or SideDef could refer to something that is not there.
TEST_F(ProModeTest, NumbersOfRecordsThatDoNotExistAreRefused) {
    pro(true);
    ui::testing::startScreen("");
    const ui::Box line = box(14), sideDef = box(30);
    const MapImage before = image();
    // Start vertex 0 + 128: no such vertex.
    panel(Kind::LineDef, 0, clickBit(line, 0, 7) + "key Enter\n");
    EXPECT_EQ(pending().rfind("*Pro-Mode\\", 0), 0u) << pending();
    // Second SideDef -1 + 256.
    panel(Kind::LineDef, 0, clickBit(line, 13, 0) + "key Enter\n");
    EXPECT_EQ(pending().rfind("*Pro-Mode\\", 0), 0u) << pending();
    // Sector 0 + 64.
    panel(Kind::SideDef, 0, clickBit(sideDef, 28, 6) + "key Enter\n");
    EXPECT_EQ(pending().rfind("*Pro-Mode\\", 0), 0u) << pending();
    EXPECT_EQ(image(), before);
    // A sector that exists is taken.
    panel(Kind::SideDef, 0, clickBit(sideDef, 28, 0) + "key Enter\n");
    // Bytes 28 and 29 hold the sector. Setting bit 0 turns 0 into 1, which exists, so this shows
    // that the refusal above was about the number and not about the field.
    EXPECT_EQ(side(0).sector, 1);
}

// ---------------------------------------------------------------- defaults

TEST_F(PanelTest, NewObjectsTakeTheGamesDefaults) {
    struct Case {
        int engine;
        std::vector<datafiles::StyleRecord> styles;
        int thingType;
        std::string wall, floorFlat;
        int light, ceiling;
    };
    // With no styles given, the defaults depend on the game alone, as in the first and last case.
    // In the middle case the values of the first style in the list take their place.
    const Case cases[] = {
        {2, {}, 3001, "STARTAN2", "FLOOR4_8", 150, 128},
        {1, {{"Lab", "CEIL5_1", "FLAT14", "COMPSPAN", 192, 104, 8}}, 3001, "COMPSPAN", "FLAT14", 192, 104},
        {10, {}, 66, "GRSTNPB", "FLAT520", 140, 96},
    };
    int x = 3000;
    for (const Case& c : cases) {
        edit::resetState(d());
        edit::presetForGame(d(), c.engine, c.styles);
        EXPECT_EQ(edit::defaultThing(d()).type, c.thingType);
        int made = 0;
        // x goes up by 200 before each square, to 3200, 3400 and 3600, so the new sectors do not
        // meet and each gets LineDefs of its own.
        ASSERT_TRUE(edit::squareSector(d(), made, x += 200, 3000, false));
        EXPECT_EQ(text8(sector(made).floorFlat), c.floorFlat) << c.engine;
        EXPECT_EQ(sector(made).light, c.light) << c.engine;
        EXPECT_EQ(sector(made).ceiling, c.ceiling) << c.engine;
        // The square has just been made, so the last LineDef in the store is one of its walls, and
        // its first side shows the default texture.
        const em_map::LineDef l = lineDef(em_map::store().lineDefs() - 1);
        EXPECT_EQ(text8(side(l.side1).middle), c.wall) << c.engine;
    }
}

TEST_F(PanelTest, InfoPanelShowsEachRowsValueBesideItsKey) {
    edit::useStyle(d(), {"Hall", "CEIL1_1", "FLOOR0_1", "BROWN1", 200, 120, 8});
    const std::vector<view::InfoLine> s = view::infoLines(d(), view::kSectors, 1);
    // An entry's index is its row number, with entry 0 ahead of the first row: twenty rows give 21
    // entries. The panel and editRow() must agree on this numbering.
    ASSERT_EQ(s.size(), 21u);
    EXPECT_EQ(s[1].text, "ceiling 128");
    EXPECT_EQ(s[7].text, "tag 7");
    EXPECT_EQ(s[9].text, " Hall");
    EXPECT_EQ(s[15].text, " BROWN1");
    const std::vector<view::InfoLine> l = view::infoLines(doc::current(), view::kLineDefs, 2);
    ASSERT_EQ(l.size(), 21u);
    EXPECT_EQ(l[3].colour, 15);  // two-sided
    EXPECT_EQ(l[1].colour, 8);
    EXPECT_EQ(l[10].text, "  (no action)");
    EXPECT_EQ(l[11].text, "length 256.0");
    // The middle space of a two-sided LineDef is what both sectors leave open: from the higher
    // floor, 16, to the lower ceiling, 128, which makes 112.
    EXPECT_EQ(l[14].text, "M STARTAN3 112");
    EXPECT_EQ(l[20].text, "(flip)");
    const std::vector<view::InfoLine> v = view::infoLines(doc::current(), view::kVertices, 2);
    ASSERT_EQ(v.size(), 15u);
    EXPECT_EQ(v[12].text, " 1: 256");
    // The map has only things 0 to 2, so thing 9 gives no lines at all.
    EXPECT_EQ(view::infoLines(doc::current(), view::kThings, 9).size(), 0u);
}

TEST_F(PanelTest, InfoPanelNamesComeFromTheGamesCatalogues) {
    struct Case {
        int engine;
        int type;
        std::string name, sectorType;
    };
    // Type 66 and sector type 7 exist in both games with different meanings, so names left over
    // from the first catalogue would show up in the second case.
    const Case cases[] = {{2, 66, " Revenant", "7 -5% hlth"}, {10, 66, " Gargoyle", "7 Sludge 4%"}};
    for (const Case& c : cases) {
        std::string error;
        ASSERT_TRUE(datafiles::loadThingTypes(TARVO_SOURCE_DIR "/data/catalogs", c.engine, error)) << error;
        ASSERT_TRUE(datafiles::loadSectorTypes(TARVO_SOURCE_DIR "/data/catalogs", c.engine, error)) << error;
        em_map::Thing t = thing(2);
        t.type = static_cast<std::int16_t>(c.type);
        em_map::store().putThing(2, t);
        // Without a hook, the category shown below cannot be the answer of a function set earlier.
        view::thingCategoryHook(doc::current()) = nullptr;
        const std::vector<view::InfoLine> lines = view::infoLines(doc::current(), view::kThings, 2);
        ASSERT_EQ(lines.size(), 21u);
        EXPECT_EQ(lines[2].text, c.name);
        EXPECT_EQ(lines[5].text, "enemy/monster");
        EXPECT_EQ(lines[13].text, "height " + std::to_string(datafiles::thingInfo(c.type).height));
        em_map::Sector s = sector(0);
        s.type = 7;
        em_map::store().putSector(0, s);
        EXPECT_EQ(view::infoLines(doc::current(), view::kSectors, 0)[6].text, c.sectorType);
    }
}

}  // namespace
}  // namespace panels
