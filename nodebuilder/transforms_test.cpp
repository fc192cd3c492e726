/*
 * Checks the level transforms against small levels with known results. The generator is compared
 * with a second formulation of its sequence, and the other transforms with values worked out by
 * hand or with properties such as a double mirror giving back the same bytes. Two wrappers let the
 * conversion and shuffle tests pass bare lists, which they move into a level and back. Failure
 * tests also look at a record that would have changed, to show that nothing was written.
 */
#include "nodebuilder/transforms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "nodebuilder/korvex_test_support.h"

namespace korvex {
namespace {

using namespace korvex::testing;

// The generator as an additive lagged sequence: r[0..30] from the seed by
// the linear congruence, r[31..33] = r[0..2], r[i] = r[i-31] + r[i-3]
// afterwards; output k is r[k + 344] shifted right by one.
std::vector<std::int32_t> laggedOutputs(std::uint32_t seed, int count) {
    // Keeps the whole history instead of a ring of 31 words, so an error in the index wrapping of
    // BsdRandom cannot be repeated here.
    std::vector<std::uint32_t> r(static_cast<std::size_t>(344 + count));
    r[0] = seed;
    for (int i = 1; i < 31; ++i) r[i] = 1103515245u * r[i - 1] + 12345u;
    // These copies let the recurrence start at 34: r[34] = r[3] + r[31], and r[31] is r[0], just
    // as the generator first adds word 0 into word 3.
    for (int i = 31; i < 34; ++i) r[i] = r[i - 31];
    for (std::size_t i = 34; i < r.size(); ++i) r[i] = r[i - 31] + r[i - 3];
    std::vector<std::int32_t> out;
    // The first sum is r[34], and the 310 dropped outputs move the first visible one to r[344].
    for (int k = 0; k < count; ++k) out.push_back(static_cast<std::int32_t>(r[static_cast<std::size_t>(k + 344)] >> 1));
    return out;
}

// The seeds include zero and one with the top bit set. At 200 outputs each, both indices go round
// the table of 31 several times.
TEST(BsdRandom, FollowsTheAdditiveFeedbackSequence) {
    for (std::uint32_t seed : {0u, 1u, 42u, 0xdeadbeefu}) {
        BsdRandom rng(seed);
        auto expected = laggedOutputs(seed, 200);
        for (int k = 0; k < 200; ++k) {
            std::int32_t got = rng.next();
            ASSERT_EQ(got, expected[static_cast<std::size_t>(k)]) << "seed " << seed << " output " << k;
            ASSERT_GE(got, 0);
        }
    }
}

// Spaces the things 32 units apart, the first at x 32, with flags 7, which differs from the 23
// that the conversion sets.
std::vector<Thing> thingsOfTypes(std::initializer_list<int> types) {
    std::vector<Thing> out;
    std::int16_t x = 0;
    for (int t : types) out.push_back({x += 32, 0, 0, static_cast<std::int16_t>(t), 7});
    return out;
}

// The transforms take a level; these tests hold only its things and sectors.
void dmit(std::vector<Thing>& things, std::vector<Sector>& sectors, int version) {
    // The lists are moved in and out again, so the caller's vectors hold the result afterwards.
    Level level;
    level.things = std::move(things);
    level.sectors = std::move(sectors);
    // The qualified name selects the function that takes a Level, not this wrapper.
    korvex::dmit(level, version);
    things = std::move(level.things);
    sectors = std::move(level.sectors);
}
void rand_thing(std::vector<Thing>& things, long seed) {
    Level level;
    level.things = std::move(things);
    korvex::rand_thing(level, seed);
    things = std::move(level.things);
}

// Twenty monsters fill the first two groups and reach the third: 2 + 15 + 3. The checks by index
// show that the types are dealt out in list order.
TEST(Dmit, VersionOneReplacesMonstersInOrder) {
    std::vector<Thing> things;
    for (int i = 0; i < 20; ++i) things.push_back({0, 0, 0, 3001, 1});
    std::vector<Sector> sectors;
    dmit(things, sectors, 1);
    std::map<int, int> count;
    for (const Thing& t : things) {
        ++count[t.type];
        EXPECT_EQ(t.flags, 23);
    }
    EXPECT_EQ(count[3005], 2);
    EXPECT_EQ(count[3004], 15);
    EXPECT_EQ(count[9], 3);
    EXPECT_EQ(things[0].type, 3005);
    EXPECT_EQ(things[2].type, 3004);
    EXPECT_EQ(things[19].type, 9);

    std::vector<Thing> many(50, Thing{0, 0, 0, 3002, 0});
    dmit(many, sectors, 1);
    // Index 41 is the last that still becomes a monster and 42 the first that becomes an item, so
    // this pair pins the border between them.
    EXPECT_EQ(many[41].type, 3006);
    EXPECT_EQ(many[42].type, 2012);
    std::vector<Thing> many2(50, Thing{0, 0, 0, 3002, 0});
    // The same fifty monsters with the other version differ in the item given to the surplus.
    dmit(many2, sectors, 2);
    EXPECT_EQ(many2[42].type, 2014);
}

TEST(Dmit, SubstitutesItemsWeaponsAndSectors) {
    struct Case {
        int version, before, after;
    };
    // The row 1, 2014, 2011 shows a single substitution, and 1, 2011, 2011 shows that its result
    // is stable. The last row shows that the table is not used for version 2.
    const Case cases[] = {{2, 2011, 2014}, {2, 2012, 2014}, {1, 2011, 2011}, {1, 2014, 2011},
                          {1, 2, 2022},    {1, 2028, 2011}, {1, 38, 17},     {2, 2, 2}};
    for (const Case& c : cases) {
        std::vector<Thing> t = thingsOfTypes({c.before});
        std::vector<Sector> s;
        dmit(t, s, c.version);
        EXPECT_EQ(t[0].type, c.after) << "version " << c.version << " type " << c.before;
    }
    // Nine weapons, with 82 among them, are two more than the fixed list holds, so the last two
    // must come out as 2001.
    std::vector<Thing> weapons = thingsOfTypes({2001, 2002, 2003, 82, 2004, 2005, 2006, 2001, 2002});
    std::vector<Sector> sectors = {sector(0, 128, 7), sector(0, 128, 5), sector(0, 128, 9)};
    dmit(weapons, sectors, 1);
    std::vector<int> types;
    for (const Thing& t : weapons) types.push_back(t.type);
    EXPECT_EQ(types, (std::vector<int>{2005, 2002, 2004, 2002, 2004, 2003, 2006, 2001, 2001}));
    EXPECT_EQ(sectors[0].type, 0);
    // The explicit length of 8 keeps the closing zero byte in the comparison, so the padding of
    // the name is checked as well.
    EXPECT_EQ(std::string(sectors[0].floorFlat.data(), 8), std::string("FLAT1_1\0", 8));
    EXPECT_EQ(sectors[1].type, 0);
    EXPECT_EQ(std::string(sectors[1].floorFlat.data(), 8), std::string("FWATER1\0", 8));
    EXPECT_EQ(sectors[2].type, 9);
}

// Of the 40 things, 16 keep their place, 8 of types 1 to 4 and 8 of type 30. The other 24 have
// types 3001 to 3006 and may move.
TEST(RandThing, MovesOnlyWhatMayMoveAndKeepsEveryPlace) {
    std::vector<Thing> things;
    for (int i = 0; i < 40; ++i) {
        // Players (1..4) and decorations (25..57) keep their place.
        int type = (i % 5 == 0) ? 1 + (i / 5) % 4 : (i % 5 == 1 ? 30 : 3001 + i % 6);
        // The y value i * 11 differs for each thing, so a place identifies one thing even where
        // two share an x.
        things.push_back({static_cast<std::int16_t>((i * 37) % 500), static_cast<std::int16_t>(i * 11),
                          static_cast<std::int16_t>(i), static_cast<std::int16_t>(type), static_cast<std::int16_t>(i % 8)});
    }
    auto before = things;
    auto a = things, b = things, c = things;
    rand_thing(a, 7);
    rand_thing(b, 7);
    rand_thing(c, 8);
    EXPECT_EQ(toBytes(a), toBytes(b)) << "the same seed gives the same level";
    EXPECT_NE(toBytes(a), toBytes(c));
    EXPECT_NE(toBytes(a), toBytes(before));

    // The angle is part of the key, so the test also shows that it stays with the position while
    // types move.
    auto key = [](const Thing& t) { return std::make_tuple(t.x, t.y, t.angle); };
    auto places = [&](std::vector<Thing> v) {
        std::vector<std::tuple<int, int, int>> out;
        for (const Thing& t : v) out.push_back(key(t));
        std::sort(out.begin(), out.end());
        return out;
    };
    // Both lists are sorted first because the shuffle changes the order of the records, which is
    // not what is tested here.
    EXPECT_EQ(places(a), places(before));
    auto movable = [](std::vector<Thing> v) {
        std::vector<std::pair<int, int>> out;
        for (const Thing& t : v)
            if (t.type > 4 && t.type != 30) out.push_back({t.type, t.flags});
        std::sort(out.begin(), out.end());
        return out;
    };
    // Types are compared together with their flags: a pair must travel as a unit, and none may be
    // lost or doubled.
    EXPECT_EQ(movable(a), movable(before));
    // A thing that keeps its place keeps its type and flags at that place.
    for (const Thing& t : before) {
        if (t.type > 4 && t.type != 30) continue;
        // The search goes by place, not by index, since the record may now stand elsewhere in the
        // list.
        auto it = std::find_if(a.begin(), a.end(), [&](const Thing& u) { return key(u) == key(t); });
        ASSERT_NE(it, a.end());
        EXPECT_EQ(it->type, t.type);
        EXPECT_EQ(it->flags, t.flags);
    }
}

// Checks single values after one mirror, then mirrors again: each step undoes itself, so the bytes
// must match the start.
TEST(Flip, MirrorsAndTwiceIsTheSameLevel) {
    Level l = twoRooms();
    Node n{};
    n.x = 256, n.y = 0, n.dx = 0, n.dy = 256;
    n.rightBox = {256, 0, 256, 512};
    // Top and bottom differ from those of the right box, so the test notices if only the left and
    // right edges were exchanged.
    n.leftBox = {250, 10, 0, 256};
    n.rightChild = 0x8000, n.leftChild = 0x8001;
    l.nodes = {n};
    // The three angles are a quarter turn each way and -32768, the value that has no positive
    // counterpart in 16 bits.
    l.segs = {{1, 2, 16384, 3, 0, 0}, {2, 1, -16384, 3, 1, 0}, {1, 0, -32768, 0, 0, 0}};
    Level m = l;
    std::string error;
    ASSERT_TRUE(flip(m, error));
    EXPECT_EQ(m.vertices[4].x, -512);
    EXPECT_EQ(m.things[1].x, -300);
    EXPECT_EQ(m.lineDefs[3].start, 2);
    EXPECT_EQ(m.lineDefs[3].end, 1);
    const Node& f = m.nodes[0];
    EXPECT_EQ(f.x, -256);
    EXPECT_EQ(f.dx, 0);
    EXPECT_EQ(f.rightBox.top, 250);
    EXPECT_EQ(f.rightBox.bottom, 10);
    EXPECT_EQ(f.rightBox.left, -256);
    EXPECT_EQ(f.rightBox.right, 0);
    // The left box now holds the old right one, 256 to 512, negated and with its edges exchanged.
    EXPECT_EQ(f.leftBox.left, -512);
    EXPECT_EQ(f.leftBox.right, -256);
    EXPECT_EQ(f.rightChild, 0x8001);
    EXPECT_EQ(f.leftChild, 0x8000);
    EXPECT_EQ(m.segs[0].start, 2);
    EXPECT_EQ(m.segs[0].angle, -16384);
    EXPECT_EQ(m.segs[2].angle, -32768);
    ASSERT_TRUE(flip(m, error));
    EXPECT_EQ(toBytes(m.things), toBytes(l.things));
    EXPECT_EQ(toBytes(m.vertices), toBytes(l.vertices));
    EXPECT_EQ(toBytes(m.lineDefs), toBytes(l.lineDefs));
    EXPECT_EQ(toBytes(m.nodes), toBytes(l.nodes));
    EXPECT_EQ(toBytes(m.segs), toBytes(l.segs));

    Level edge = twoRooms();
    // Only this vertex is out of range. Things are tested before vertices, so the check on
    // things[1] below shows that passing their test did not yet change them.
    edge.vertices[0].x = -32768;
    EXPECT_FALSE(flip(edge, error));
    EXPECT_NE(error.find("VERTEX 0"), std::string::npos) << error;
    EXPECT_EQ(edge.things[1].x, 300) << "nothing changes when the level cannot be mirrored";
}

// The three shifts differ in size and dy is negative, so a mix-up of axes or heights would show.
TEST(Shift, MovesCoordinatesBoxesAndHeights) {
    Level l = twoRooms();
    Node n{};
    n.x = 256, n.y = 0, n.dx = 0, n.dy = 256;
    n.rightBox = {256, 0, 256, 512};
    n.leftBox = {256, 0, 0, 256};
    l.nodes = {n};
    std::string error;
    ASSERT_TRUE(shift(l, 16, -8, 24, error));
    EXPECT_EQ(l.vertices[5].x, 528);
    EXPECT_EQ(l.vertices[5].y, 248);
    EXPECT_EQ(l.things[0].x, 80);
    EXPECT_EQ(l.nodes[0].x, 272);
    EXPECT_EQ(l.nodes[0].y, -8);
    // A partition's direction must stay as it is; treated as a coordinate it would have become 16.
    EXPECT_EQ(l.nodes[0].dx, 0);
    EXPECT_EQ(l.nodes[0].rightBox.top, 248);
    EXPECT_EQ(l.nodes[0].rightBox.right, 528);
    EXPECT_EQ(l.nodes[0].leftBox.left, 16);
    // Floor and ceiling both rise by 24, from 16 to 40 and from 128 to 152, so the room keeps its
    // height.
    EXPECT_EQ(l.sectors[1].floor, 40);
    EXPECT_EQ(l.sectors[1].ceiling, 152);

    Level far = twoRooms();
    // The thing at x 300 fails first, at 32800, before the vertices are looked at. Vertex 4 must
    // still be at its old place.
    EXPECT_FALSE(shift(far, 32500, 0, 0, error));
    EXPECT_EQ(far.vertices[4].x, 512) << "nothing changes when a coordinate would wrap";
}

TEST(Emstat, ReportsTheLevel) {
    Level l = twoRooms();
    // This point lies far outside the rooms, so the bounds in the report stay at (512,256) only if
    // seg vertices are left out of them.
    l.vertices.push_back({9000, 9000});  // a seg vertex, not used by LineDefs
    l.reject = {0, 0};
    l.blockmap = {0, 0, 5, 3};
    LevelSizes sizes;
    // The byte counts are given, not measured: the reject holds two bytes here, yet the report
    // must show the 1 from sizes.
    sizes.things = 20, sizes.lineDefs = 98, sizes.sideDefs = 240, sizes.vertices = 28, sizes.sectors = 52,
    sizes.reject = 1, sizes.blockmap = 8;
    std::string text = emstat(l, sizes);
    // One special and one secret sector out of two come from the same sector, because a secret one
    // counts as special too.
    EXPECT_EQ(text,
              "\tMap...........(0,0) to (512,256)\n"
              "\tThings........2 (20 bytes)\n"
              "\tLines.........7: 6 1-sided, 1 2-sided (98 bytes)\n"
              "\tSides.........8 (240 bytes)\n"
              "\tVertices......7: 6 for lines, 1 for segs (28 bytes)\n"
              "\tSegs..........0 (0 bytes)\n"
              "\tSubsectors....0 (0 bytes)\n"
              "\tNodes.........0 (0 bytes)\n"
              "\tSectors.......2: 1 special, 1 secret (52 bytes)\n"
              "\tReject........zeroed (1 bytes)\n"
              "\tBlockmap......5 x 3 (8 bytes)\n");
    // A single byte other than zero, even the last, must change the wording.
    l.reject[1] = 4;
    EXPECT_NE(emstat(l, sizes).find("non-zeroed"), std::string::npos);
}

}  // namespace
}  // namespace korvex
