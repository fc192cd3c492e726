// The constructions on small maps: the records each one writes, its
// refusals (map unchanged), and undo taking a construction back whole.
#include <gtest/gtest.h>

#include "editor/construct/align.h"
#include "editor/construct/construct.h"
#include "editor/construct/copy_paste.h"
#include "editor/construct/doors_lifts.h"
#include "editor/construct/option_dialog.h"
#include "editor/construct/placement.h"
#include "editor/construct/polygon.h"
#include "editor/construct/stairs.h"
#include "editor/construct/styles.h"
#include "editor/construct/tag_line.h"
#include "editor/construct/teleporter.h"
#include "editor/document/document.h"
#include "editor/map/undo.h"
#include "editor/ui/dialog.h"
#include "editor/view/edit_testing.h"
#include "platform/display.h"

namespace construct {
namespace {

using edit::testing::image;
using edit::testing::text8;

// Fixture for the constructions. Hooks, configuration and the pending placement are reached
// through global functions and outlive a test, so SetUp puts each into a known state, and
// configWrites counts the calls of the saveConfig hook.
class ConstructTest : public edit::testing::EditTest {
protected:
    void SetUp() override {
        EditTest::SetUp();
        hooks() = Hooks{};
        hooks().saveConfig = [this] { ++configWrites; };
        config() = tarvo::defaultConfig();
        cancelPlacement();
    }
    void TearDown() override {
        cancelPlacement();
        // The saveConfig hook holds this fixture's address, so it must be gone before the fixture
        // is destroyed.
        hooks() = Hooks{};
        EditTest::TearDown();
    }
    static em_map::Store& st() { return em_map::store(); }
    // A door's place: rooms A (0..256) and B (320..576) joined by the
    // passage D (256..320) whose walls to A and B are two-sided.
    static int threeRooms() {
        const int xs[8] = {0, 0, 256, 256, 320, 320, 576, 576}, ys[8] = {0, 128, 128, 0, 128, 0, 128, 0};
        for (int i = 0; i < 8; ++i) st().addVertex(i16(xs[i]), i16(ys[i]));
        for (int s = 0; s < 3; ++s) st().addSector(em_map::testing::sectorOf(0, 128));
        // A: 0-1-2-3, D: 3-2-4-5, B: 5-4-6-7 (clockwise, first sides inwards).
        struct L { int a, b, s1, s2; };
        // Each entry is start, end, first sector and second sector, with -1 for no second side.
        // LineDef 2 has D on its second side, while LineDef 5 has D on its first; a door built in
        // D must therefore turn one of them but not the other.
        const L ls[] = {{0, 1, 0, -1}, {1, 2, 0, -1}, {2, 3, 0, 2}, {3, 0, 0, -1}, {2, 4, 2, -1},
                        {4, 5, 2, 1},  {5, 3, 2, -1}, {4, 6, 1, -1}, {6, 7, 1, -1}, {7, 5, 1, -1}};
        for (const L& l : ls) {
            em_map::LineDef r;
            r.start = i16(l.a);
            r.end = i16(l.b);
            r.side1 = i16(st().addSideDef(em_map::testing::sideOf(l.s1)));
            if (l.s2 >= 0) {
                r.side2 = i16(st().addSideDef(em_map::testing::sideOf(l.s2, "-")));
                r.flags = em_map::kTwoSided;
            } else {
                r.flags = em_map::kBlockAll;
            }
            st().addLineDef(r);
        }
        // The number of sector D, the passage, which the door tests build in.
        return 2;
    }
    int configWrites = 0;
};

// Tags 1, 2 and 4 are taken, so the answer is the gap at 3 and not 5, one past the highest.
TEST_F(ConstructTest, NewTagIsTheSmallestNoSectorHas) {
    for (int tag : {1, 2, 4}) {
        em_map::Sector s = em_map::testing::sectorOf(0, 128);
        s.tag = i16(tag);
        st().addSector(s);
    }
    EXPECT_EQ(newTag(), 3);
}

TEST_F(ConstructTest, LiftFlipsWallsSoTheLiftLiesBehindThemAndTagsEveryWall) {
    twoRooms();  // sector 1 is tagged 7; LineDef 2 has sector 0 on its first side
    buildLift(0, liftOptions());
    const em_map::Sector lift = st().getSector(0);
    EXPECT_EQ(lift.tag, 1);
    EXPECT_EQ(text8(lift.floorFlat), "FLAT4");
    // LineDefs 0 to 3 are the walls of sector 0. All four get tag 1, the smallest free one, since
    // the only tag in use is sector 1's 7.
    for (int i : {0, 1, 2, 3}) {
        const em_map::LineDef l = st().getLineDef(i);
        EXPECT_EQ(l.tag, 1) << i;
        EXPECT_EQ(l.action, 62) << i;
        // The mask takes both pegging bits, so this holds only when the upper one is set and the
        // lower one is clear.
        EXPECT_EQ(l.flags & (em_map::kUpperPegged | em_map::kLowerPegged), em_map::kUpperPegged) << i;
    }
    const em_map::LineDef joint = st().getLineDef(2);
    EXPECT_EQ(st().sideSector(2), 1) << "flipped: the lift is behind it";
    EXPECT_EQ(st().sideSector(2 + em_map::kSecondSide), 0);
    // After the flip the second side belongs to the lift, so that is where the lower texture is
    // looked for.
    EXPECT_EQ(text8(st().getSideDef(joint.side2).lower), "SHAWN2");
    EXPECT_EQ(text8(st().getSideDef(joint.side1).middle), "-");
}

TEST_F(ConstructTest, LiftAndDoorActionsFollowTheirOptions) {
    // The pair (false, true) gives the 62 that the default lift gets in the test above, and
    // (false, false) the 21 that the dialog test gets once R has turned repeating off.
    EXPECT_EQ(liftAction(true, true), 123);
    EXPECT_EQ(liftAction(true, false), 122);
    EXPECT_EQ(liftAction(false, true), 62);
    EXPECT_EQ(liftAction(false, false), 21);
    EXPECT_EQ(doorAction(1, true, false), 26);
    EXPECT_EQ(doorAction(0, true, true), 114);
    EXPECT_EQ(doorAction(0, false, false), 31);
    EXPECT_EQ(doorAction(3, false, true), 135);
    // Outside DOOM II the fast options count as off whatever the configuration says.
    config().liftFast = config().doorFast = 1;
    // The configuration stays at 1 throughout and only the game of the view changes, so the limit
    // has to be applied whenever the options are read, not when they are stored.
    doc::current().view().game = em_map::Game::Doom;
    EXPECT_FALSE(liftOptions().fast);
    EXPECT_FALSE(doorOptions().fast);
    doc::current().view().game = em_map::Game::Doom2;
    EXPECT_TRUE(doorOptions().fast);
}

TEST_F(ConstructTest, DoorClosesTheSectorAndGivesItsFacesTheAction) {
    const int d = threeRooms();
    DoorOptions o = doorOptions();
    o.key = 1;
    ASSERT_TRUE(buildDoor(d, o));
    const em_map::Sector door = st().getSector(d);
    EXPECT_EQ(door.ceiling, door.floor);
    EXPECT_EQ(text8(door.ceilingFlat), "CEIL5_1");
    EXPECT_EQ(door.tag, 1);
    // LineDef 2 already had the door on its second side in threeRooms; LineDef 5 had it on its
    // first and must have been flipped to pass the same check.
    for (int i : {2, 5}) {  // the faces, now with the door behind them
        const em_map::LineDef l = st().getLineDef(i);
        EXPECT_EQ(l.action, 26) << i;
        EXPECT_EQ(st().sideSector(i + em_map::kSecondSide), d) << i;
        EXPECT_EQ(text8(st().getSideDef(l.side1).upper), "BIGDOOR2") << i;
    }
    for (int i : {4, 6}) {  // the jambs
        const em_map::LineDef l = st().getLineDef(i);
        EXPECT_EQ(l.action, 0);
        EXPECT_EQ(l.tag, 1);
        EXPECT_EQ(l.flags & em_map::kLowerPegged, em_map::kLowerPegged);
        EXPECT_EQ(text8(st().getSideDef(l.side1).middle), "DOORTRAK");
    }
}

// The dialogs through their keys: R makes the lift once-only; K and F ask for
// a blue key and a fast door, which a door that closes again cannot be.
TEST_F(ConstructTest, DialogKeysSetTheOptionsThatAreKeptAndWritten) {
    const int d = threeRooms();
    modes(view::kSectors);
    selection::setCurrent(doc::current(), d);
    std::string err;
    // The script is loaded before the command is called, because the dialog takes its keys from it
    // while the command is still running. Esc must leave both the map and the configuration
    // unwritten.
    ASSERT_TRUE(platform::display::loadScriptText("key Esc\n", err)) << err;
    const auto before = image();
    liftCommand();
    EXPECT_TRUE(image() == before);
    EXPECT_EQ(configWrites, 0);

    ASSERT_TRUE(platform::display::loadScriptText("key R\nkey Enter\n", err)) << err;
    liftCommand();
    EXPECT_EQ(st().getLineDef(2).action, 21);
    EXPECT_EQ(config().liftRepeatable, 0);
    EXPECT_EQ(configWrites, 1);

    // The door is built in the sector that has just become a lift, so action 26 replaces the 21 on
    // LineDef 2. F has no effect here, which is why doorFast is still 0 after Enter.
    ASSERT_TRUE(platform::display::loadScriptText("key K\nkey F\nkey Enter\n", err)) << err;
    doorCommand();
    EXPECT_EQ(st().getLineDef(2).action, 26);
    EXPECT_EQ(config().doorKey, 1);
    EXPECT_EQ(config().doorFast, 0);
    EXPECT_EQ(configWrites, 2);
    // In things mode there is no sector to work on: the command sets a message and opens no
    // dialog, so no script is loaded for it.
    modes(view::kThings);
    liftCommand();
    EXPECT_EQ(pending(), "Lift\\Text 137\\message 137");
}

TEST_F(ConstructTest, OptionValuesStandBesideTheirButtons) {
    // The row as the screen shows it while the box is open: the button's
    // pixels and those left of it.
    struct Row {
        std::vector<std::uint8_t> button, beside;
    };
    auto shown = [](const std::string& value) {
        Row row;
        OptionBox box;
        box.title = "Door";
        box.rows = {{"Door texture", "texture", 'D', false, [&] { return value; }, {}}};
        // The handler for D runs while the box is still open, which is the time its pixels can be
        // read. The Esc that follows closes the box and makes runOptionBox return false.
        box.onKey = [&](char) {
            const ui::Box b = ui::currentBox();
            int w = 0, h = 0;
            const std::vector<std::uint8_t> rgb = platform::display::presentedRgb(w, h);
            // Reads 13 rows of pixels, three bytes to a pixel. The last 109 columns before the
            // right edge, right - 109 to right - 1, go to button, and those left of them to
            // beside.
            for (int y = b.top + 24; y <= b.top + 36; ++y)
                for (int x = b.left + 1; x < b.right; ++x)
                    for (int c = 0; c < 3; ++c)
                        (x >= b.right - 109 ? row.button : row.beside)
                            .push_back(rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 3 + c]);
        };
        std::string err;
        EXPECT_TRUE(platform::display::loadScriptText("key D\nkey Esc\n", err)) << err;
        EXPECT_FALSE(runOptionBox(box));
        return row;
    };
    const Row none = shown(""), name = shown("BIGDOOR2");
    // Without this check two empty captures would compare equal and the next expectation would
    // prove nothing.
    ASSERT_FALSE(none.button.empty());
    EXPECT_TRUE(name.button == none.button) << "the value runs over the button";
    EXPECT_FALSE(name.beside == none.beside) << "the value is not shown";
}

TEST_F(ConstructTest, DoorNeedsTwoTwoSidedWalls) {
    twoRooms();
    const auto before = image();
    // The two rooms share just LineDef 2, so sector 1 has a single two-sided wall where a door
    // needs two.
    EXPECT_FALSE(buildDoor(1, doorOptions()));
    EXPECT_EQ(pending(), "Door\\Text 138\\message 138");
    EXPECT_TRUE(image() == before);
}

TEST_F(ConstructTest, PolygonOutsideAnySectorHasBlockingWallsWithTheStyleTexture) {
    // The arguments are the centre, the number of sides and the radius. Corner 0 lies one radius
    // to the east of the centre, at (1000 + 4, 1000).
    ASSERT_TRUE(buildPolygon(1000, 1000, 3, 4));
    ASSERT_EQ(st().sectors(), 1);
    ASSERT_EQ(st().lineDefs(), 3);
    EXPECT_EQ(st().getVertex(0), (em_map::Vertex{1004, 1000}));
    for (int i = 0; i < 3; ++i) {
        const em_map::LineDef l = st().getLineDef(i);
        EXPECT_EQ(l.flags, em_map::kBlockAll);
        EXPECT_EQ(l.side2, -1);
        EXPECT_EQ(st().getSideDef(l.side1).middle, edit::newSectorDefaults(d()).wallTexture);
        EXPECT_EQ(st().sideSector(i), 0);
    }
    EXPECT_TRUE(polygonFits(1000, 1000, 3, 4) == false) << "the new sector is under the centre, not its corners";
}

TEST_F(ConstructTest, PolygonInsideASectorIsTwoSidedWithTheTextureRunningOn) {
    twoRooms();
    ASSERT_TRUE(polygonFits(128, 128, 8, 64));
    ASSERT_TRUE(buildPolygon(128, 128, 8, 64));
    // twoRooms ends with LineDef 6, so the eight walls of the polygon are LineDefs 7 to 14.
    const int first = 7;
    // Corners 0 and 1 at (192, 128) and (173, 173): the first wall is 49 long.
    const int length = 49;
    for (int k = 1; k <= 8; ++k) {
        const em_map::LineDef l = st().getLineDef(first + k - 1);
        EXPECT_EQ(l.flags, em_map::kTwoSided);
        EXPECT_EQ(st().sideSector(first + k - 1 + em_map::kSecondSide), 0);
        // Each wall starts its texture where the one before it ended, which gives 0, 49, 98 and so
        // on up to 7 * 49 = 343. Both sides of a wall carry the same offset.
        EXPECT_EQ(st().getSideDef(l.side1).xOffset, (k - 1) * length);
        EXPECT_EQ(st().getSideDef(l.side2).xOffset, (k - 1) * length);
        EXPECT_EQ(text8(st().getSideDef(l.side1).middle), "-");
    }
}

TEST_F(ConstructTest, ConstructionsPastTheCoordinateRangeAreRefusedWhole) {
    twoRooms();
    const auto before = image();
    // The corner to the east would be at 32700 + 100 = 32800, past the 16-bit limit of 32767,
    // although the centre itself is in range.
    EXPECT_FALSE(buildPolygon(32700, 0, 8, 100)) << "corner 0 is the one past the edge";
    EXPECT_EQ(pending(), "*Polygon\\A corner of the polygon would lie outside the map's coordinate range.");
    StairOptions o = stairOptions();
    o.steps = 128;
    // 128 steps of 1024 ask for a run of 131072 units, twice the width of the whole 16-bit range,
    // so no starting point could hold it.
    o.depth = 1024;
    normalise(o, true);
    EXPECT_FALSE(buildStairs(0, 30000, o));
    PadOptions p = padOptions();
    EXPECT_FALSE(buildPads(-32750, 0, 128, 128, p));
    // One comparison covers all three refusals: a record left behind by any of them would show
    // here.
    EXPECT_TRUE(image() == before);
}

TEST_F(ConstructTest, OneRisingStepGetsTheTagAndItsEntryTheAction) {
    StairOptions o = stairOptions();
    o.steps = 1;
    normalise(o, true);
    // The checks on action and tag below apply to rising stairs only, so the default options must
    // really ask for them.
    ASSERT_TRUE(o.rising);
    ASSERT_TRUE(buildStairs(0, 0, o));
    ASSERT_EQ(st().sectors(), 1);
    ASSERT_EQ(st().lineDefs(), 4);
    // The sector and its entry line must carry the same tag, as a line's action finds its sectors
    // by tag. On an empty map the first free tag is 1.
    EXPECT_EQ(st().getSector(0).tag, 1);
    EXPECT_EQ(st().getLineDef(0).action, 8) << "the south side is the entry going North";
    EXPECT_EQ(st().getLineDef(0).tag, 1);
    EXPECT_EQ(text8(st().getSector(0).floorFlat), "FLAT5_4");
}

TEST_F(ConstructTest, FixedStairsOutsideAnySectorClimbAndShareTheirJoints) {
    StairOptions o = stairOptions();
    o.rising = false;
    o.rise = 16;
    o.steps = 3;
    o.depth = 32;
    o.width = 64;
    o.direction = 1;  // East
    o.headroom = 100;
    normalise(o, true);
    ASSERT_TRUE(buildStairs(0, 0, o));
    ASSERT_EQ(st().sectors(), 3);
    // Each step adds two side walls and one edge across, and one more edge closes the far end: 3 *
    // 3 + 1 = 10. The four edges have two vertices each, which makes 8, so neighbouring steps
    // share theirs.
    EXPECT_EQ(st().lineDefs(), 3 * 3 + 1);
    EXPECT_EQ(st().vertices(), 8);
    // The floors are 16, 32 and 48, the first step being one rise up already. The ceiling is the
    // same for all, measured from the top step: 48 + 100 = 148.
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(st().getSector(s).floor, 16 * (s + 1));
        EXPECT_EQ(st().getSector(s).ceiling, 3 * 16 + 100);
    }
    int joints = 0;
    for (int i = 0; i < st().lineDefs(); ++i) {
        const em_map::LineDef l = st().getLineDef(i);
        if (l.side2 < 0) {
            EXPECT_EQ(l.flags, em_map::kBlockAll);
            continue;
        }
        ++joints;
        EXPECT_EQ(l.flags, em_map::kTwoSided);
        // For the joint between steps 0 and 1 this reads 16 + 16 = 32: the first side is the lower
        // step, the one a climber comes from.
        EXPECT_EQ(st().getSector(st().sideSector(i)).floor + 16, st().getSector(st().sideSector(i + em_map::kSecondSide)).floor)
            << "first side faces the lower step";
        EXPECT_EQ(text8(st().getSideDef(l.side1).lower), "GRAY5");
        EXPECT_EQ(text8(st().getSideDef(l.side2).lower), "GRAY5");
    }
    EXPECT_EQ(joints, 2);
    // East from the centre: the first step starts at x = -48.
    EXPECT_EQ(edit::sectorAtPoint(d(), -40, 0), 0);
    // Three steps of 32 make 96 units, from -48 to 48, so the third step covers 16 to 48 and x =
    // 40 lies in it.
    EXPECT_EQ(edit::sectorAtPoint(d(), 40, 0), 2);
}

TEST_F(ConstructTest, UndoTakesAStaircaseBackWhole) {
    twoRooms();
    // The history is cleared after twoRooms has made the map, so the staircase is the only thing
    // undo can take back.
    em_map::history().clear();
    const auto before = image();
    {
        // The whole build is grouped in one edit, and the inner block ends that edit before undo
        // is called. The single undo must then remove every vertex, side, line and sector of the
        // stairs.
        em_map::ScopedEdit edit("Stairs");
        ASSERT_TRUE(buildStairs(128, 128, stairOptions()));
        edit.commit();
    }
    // Shows that steps were really added; otherwise the final comparison would pass on a map that
    // had never changed.
    ASSERT_GT(st().sectors(), 2);
    std::string label;
    ASSERT_TRUE(em_map::history().undo(st(), label));
    EXPECT_TRUE(image() == before);
}

TEST_F(ConstructTest, TwoWayPadsTeleportEachToTheOther) {
    twoRooms();
    const PadOptions o = padOptions();
    ASSERT_TRUE(buildPads(128, 128, 384, 128, o));
    ASSERT_EQ(st().sectors(), 4);
    const em_map::Sector p1 = st().getSector(2), p2 = st().getSector(3);
    // The tags cross over. Walls 7 to 10 of the first pad carry tag 1, which is the second pad's
    // sector, and walls 11 to 14 of the second pad carry tag 2, which is the first's.
    EXPECT_EQ(p2.tag, 1);
    EXPECT_EQ(p1.tag, 2);
    EXPECT_EQ(p1.type, 8);
    EXPECT_EQ(text8(p1.floorFlat), "GATE3");
    EXPECT_EQ(text8(p1.ceilingFlat), "CEIL3_5") << "the pad keeps its room's ceiling";
    EXPECT_EQ(st().things(), 2);
    // The first destination stands in the middle of the second pad and the second one in the
    // middle of the first. The third value is the angle.
    EXPECT_EQ(st().getThing(0), (em_map::Thing{384, 128, 90, 14, 7}));
    EXPECT_EQ(st().getThing(1), (em_map::Thing{128, 128, 90, 14, 7}));
    for (int i = 7; i < 11; ++i) {
        EXPECT_EQ(st().getLineDef(i).action, 97);
        EXPECT_EQ(st().getLineDef(i).tag, 1);
        // A teleporter line works only when crossed from its first side. With that side outwards,
        // someone who has arrived can walk off the pad without being sent back.
        EXPECT_EQ(st().sideSector(i), 0) << "faces out of the pad";
    }
    for (int i = 11; i < 15; ++i) EXPECT_EQ(st().getLineDef(i).tag, 2);
}

TEST_F(ConstructTest, OneWayPadsAndASecondPadOnTheFirstOne) {
    twoRooms();
    const auto before = image();
    PadOptions o = padOptions();
    o.twoWay = false;
    // The second centre is just 32 units away from the first in each direction, so the two pads
    // would overlap.
    EXPECT_FALSE(buildPads(128, 128, 160, 96, o));
    EXPECT_EQ(pending(), "*Teleporter\\The second pad cannot lie on the first one.");
    EXPECT_TRUE(image() == before);
    // The places are those of the two-way test, so LineDefs 11 to 14 are again the second pad's
    // walls. With no way back there is one destination, no tag on the first pad and no action on
    // the second.
    ASSERT_TRUE(buildPads(128, 128, 384, 128, o));
    EXPECT_EQ(st().things(), 1);
    EXPECT_EQ(st().getSector(2).tag, 0) << "S1's tag";
    for (int i = 11; i < 15; ++i) EXPECT_EQ(st().getLineDef(i).action, 0);
}

TEST_F(ConstructTest, APadOverAWallInsideTheRoomIsRefused) {
    twoRooms();
    EXPECT_TRUE(padFits(128, 128));
    // A short wall standing in the room: the pad's corners all lie in the
    // room, but its walls would cross this one.
    const int a = st().addVertex(120, 110), b = st().addVertex(136, 110);
    em_map::LineDef l;
    l.start = i16(a);
    l.end = i16(b);
    l.side1 = i16(st().addSideDef(em_map::testing::sideOf(0)));
    l.flags = em_map::kBlockAll;
    st().addLineDef(l);
    // The same point was accepted before the wall was added, so nothing but the wall can be the
    // reason.
    EXPECT_FALSE(padFits(128, 128));
    EXPECT_TRUE(padFits(128, 200)) << "clear of the wall";
    const auto before = image();
    // buildPads has to make the same test as padFits before it writes anything, even though the
    // second pad's place is free.
    EXPECT_FALSE(buildPads(128, 128, 384, 128, padOptions()));
    EXPECT_TRUE(image() == before);
}

TEST_F(ConstructTest, LineTeleporterMakesOrSharesTheDestination) {
    twoRooms();
    // No sector lies at (2000, 2000), so there is none whose tag the line could take.
    EXPECT_FALSE(buildLineTeleporter(2, 2000, 2000, 0));
    ASSERT_TRUE(buildLineTeleporter(2, 384, 128, 180));
    // Sector 1 has tag 7 already, and the line takes that one instead of a new one, so whatever
    // else uses the tag keeps working.
    EXPECT_EQ(st().getLineDef(2).tag, 7);
    EXPECT_EQ(st().getLineDef(2).action, 97);
    ASSERT_EQ(st().things(), 1);
    EXPECT_EQ(st().getThing(0), (em_map::Thing{384, 128, 180, 14, 7}));
    ASSERT_TRUE(buildLineTeleporter(0, 400, 100, 0));
    EXPECT_EQ(st().things(), 1) << "the destination in the sector is shared";
}

TEST_F(ConstructTest, TagCopyingTakesOrGivesTheClickedSectorsTag) {
    twoRooms();
    // The arguments are the mode, the object that is being tagged and the clicked point. (384,
    // 128) is in sector 1 and (128, 128) in sector 0.
    tagClick(view::kLineDefs, 0, 384, 128);
    EXPECT_EQ(st().getLineDef(0).tag, 7);
    tagClick(view::kLineDefs, 1, 128, 128);
    EXPECT_EQ(st().getSector(0).tag, 1) << "an untagged sector gets a new tag";
    EXPECT_EQ(st().getLineDef(1).tag, 1);
    // The click above gave sector 0 a tag, so it is cleared again. With a sector as the object, an
    // untagged target leads to a message instead of a new tag, and sector 1 keeps its 7.
    em_map::Sector s = st().getSector(0);
    s.tag = 0;
    st().putSector(0, s);
    tagClick(view::kSectors, 1, 128, 128);
    EXPECT_EQ(pending(), "Tag\\This sector has no trigger.");
    EXPECT_EQ(st().getSector(1).tag, 7);
}

TEST_F(ConstructTest, PlacementEndsWithEscapeAndKeepsThePadPoint) {
    startPlacement(Placing::Polygon, view::kSectors);
    EXPECT_TRUE(placementActive());
    cancelPlacement();
    EXPECT_FALSE(placementActive());
    int x = 0, y = 0;
    // Each result lies 32 past a multiple of 64, for example -96 = -128 + 32, which is the middle
    // of a tile on the 64-unit grid that floor flats repeat on.
    placedPoint(Placing::TelePad, 100, 100, x, y);
    EXPECT_EQ(x, 32);
    EXPECT_EQ(y, 96);
    placedPoint(Placing::TelePad, -100, -10, x, y);
    EXPECT_EQ(x, -96);
    EXPECT_EQ(y, 32);
}

TEST_F(ConstructTest, GrabTakesTheCommonestWallAndTextureStyleSparesActionLines) {
    twoRooms();
    em_map::SideDef odd = st().getSideDef(st().getLineDef(0).side1);
    // LineDef 0 alone becomes BROWN1 and is outvoted by the room's other walls. A grab that took
    // the first wall it met would return BROWN1.
    odd.middle = em_map::name8("BROWN1");
    st().putSideDef(st().getLineDef(0).side1, odd);
    modes(view::kSectors);
    selection::setCurrent(doc::current(), 0);
    grabStyle();
    datafiles::StyleRecord s = edit::currentStyle(doc::current());
    EXPECT_EQ(s.name, "Grabbed");
    EXPECT_EQ(s.wall, "STARTAN3");
    EXPECT_EQ(s.floorHeight, 0);
    EXPECT_EQ(s.ceilingHeight, 128);

    s.wall = "ROCK1";
    s.floor = "FLAT10";
    edit::useStyle(doc::current(), s);
    // LineDefs 4 and 5 both belong to sector 1 and differ in the action alone, so the contrast
    // below shows that the action is what spares a wall.
    em_map::LineDef door = st().getLineDef(4);
    door.action = 1;
    st().putLineDef(4, door);
    selection::setCurrent(doc::current(), 1);
    textureStyle();
    EXPECT_EQ(text8(st().getSideDef(st().getLineDef(5).side1).middle), "ROCK1");
    EXPECT_EQ(text8(st().getSideDef(st().getLineDef(4).side1).middle), "STARTAN3");
    EXPECT_EQ(text8(st().getSector(1).floorFlat), "FLAT10");
}

TEST_F(ConstructTest, AlignmentRunsRoundARoomAndStopsAtAnotherTexture) {
    twoRooms();
    // The left room: LineDefs 0, 1, 2, 3 run round it, each 256 long.
    alignSector(0, kAlignX);
    for (int i = 0; i < 4; ++i) {
        const em_map::LineDef l = st().getLineDef(i);
        // Each offset is the sum of the lengths before it, 0, 256, 512 and 768, and is kept as
        // that plain sum.
        EXPECT_EQ(st().getSideDef(l.side1).xOffset, 256 * i) << i;
    }
    em_map::SideDef other = st().getSideDef(st().getLineDef(5).side1);
    other.middle = em_map::name8("BROWN1");
    // The offset 5 is a marker: a walk that carried on through this wall would overwrite it.
    other.xOffset = 5;
    st().putSideDef(st().getLineDef(5).side1, other);
    alignFromLineDef(6, kAlignX);
    EXPECT_EQ(st().getSideDef(st().getLineDef(6).side1).xOffset, 0);
    EXPECT_EQ(st().getSideDef(st().getLineDef(5).side1).xOffset, 5) << "another texture ends the walk";
}

TEST_F(ConstructTest, PastedSectorsEqualTheCopiedOnes) {
    twoRooms();
    const Clipboard c = copyObjects(view::kSectors, {1});
    ASSERT_EQ(c.sectors.size(), 1u);
    // Four lines, because the joint, LineDef 2, borders the copied sector and comes along although
    // its other sector does not.
    ASSERT_EQ(c.lines.size(), 4u);
    std::vector<int> made;
    ASSERT_TRUE(pasteObjects(c, 2000, 2000, made));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(st().getSector(made[0]), st().getSector(1));
    EXPECT_EQ(edit::sectorAtPoint(d(), 2000, 2000), made[0]);
    // The joint to the room left behind became a wall.
    int walls = 0;
    // The comparison counts as 0 or 1. The map had LineDefs 0 to 6, so counting from 7 looks at
    // the pasted lines only.
    for (int i = 7; i < st().lineDefs(); ++i) walls += st().getLineDef(i).side2 < 0;
    EXPECT_EQ(walls, 4);
    const auto before = image();
    // Centred on x = 32700 the room would reach past 32767. The range is checked before the first
    // record is added, so nothing has to be taken back.
    EXPECT_FALSE(pasteObjects(c, 32700, 0, made));
    EXPECT_TRUE(image() == before);

    // Another map: the copy goes in as it was taken.
    const em_map::Sector copied = st().getSector(1);
    // With the store emptied, the paste has only the clipboard to draw on. It works because the
    // clipboard's numbers are its own and do not refer to the map that was copied from.
    st().reset();
    ASSERT_TRUE(pasteObjects(c, 0, 0, made));
    ASSERT_EQ(st().sectors(), 1);
    EXPECT_EQ(st().getSector(0), copied);
    EXPECT_EQ(st().lineDefs(), 4);
}

}  // namespace
}  // namespace construct
