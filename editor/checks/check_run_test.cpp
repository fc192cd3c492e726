// The checks over small maps made here: each fault gives exactly its
// finding, and a sound map gives none.
#include "editor/checks/check_run.h"

#include <gtest/gtest.h>

#include "editor/checks/checks_testing.h"

namespace checks {
namespace {

using testing::CheckTest;
using Lines = std::vector<std::string>;

// Runs the check groups over a small fixture map and compares the findings as text lines of object
// type, object number and short text, so "2 5 No 1S main texture" concerns LineDef 5. Tests break
// the map by editing the shared store, either directly or through the helpers below. Edits last
// until the fixture is rebuilt, so the steps within a test build on each other. Names absent from
// the catalogues arrive separately, in missing.
em_map::Store& st() { return em_map::store(); }

// Reads a copy, lets the callback alter it and writes it back. The callback must take its argument
// by reference, or the store receives the LineDef unchanged.
void setLine(int i, auto change) {
    em_map::LineDef l = st().getLineDef(i);
    change(l);
    st().putLineDef(i, l);
}

// Takes a SideDef number, not a LineDef number; callers get it from side1 of the LineDef they
// mean.
void setSide(int side, auto change) {
    em_map::SideDef s = st().getSideDef(side);
    change(s);
    st().putSideDef(side, s);
}

TEST_F(CheckTest, SoundMapHasNoFindings) {
    EXPECT_EQ(findings(), Lines{});
    // Missing names are not findings, so an empty findings list alone would not show that every
    // name was found.
    EXPECT_TRUE(missing.empty());
}

TEST_F(CheckTest, EachFaultOfTheFixtureMapsGivesExactlyItsFinding) {
    struct Case {
        const char* what;
        std::function<void()> make;
        Lines expected;
    };
    const Case cases[] = {
        {"missing texture", [] { setSide(st().getLineDef(5).side1, [](auto& s) { s.middle = em_map::name8("-"); }); },
         {"2 5 No 1S main texture"}},
        {"no player 1 start", [] { st().deleteThing(0); }, {"0 0 Missing Start-x things"}},
        {"no exit", [] { setLine(0, [](auto& l) { l.action = 0; }); }, {"0 0 No exit"}},
        {"unclosed sector",
         [] {
             // The left room loses its west wall: the player starts stand in
             // no sector (deathmatch starts are not examined).
             st().deleteLineDef(0, false);
             // LineDef 0 carried the fixture's only exit, as the case above shows. Moving an exit
             // action to LineDef 1 keeps "No exit" out of the expected lines.
             setLine(1, [](auto& l) { l.action = 11; });
         },
         {"4 0 Thing not in a sector", "4 1 Thing not in a sector", "4 2 Thing not in a sector",
          "4 3 Thing not in a sector"}},
        {"key without its door", [this] { addThing(5, 300, 100); }, {"4 8 Blue key but no blue door."}},
        {"door without its key", [] { setLine(2, [](auto& l) { l.action = 26; }); }, {"2 2 Blue door but no blue key."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rebuilds the fixture by hand before each case, since all cases run in one test and an
        // earlier fault would otherwise add its finding to later ones.
        TearDown();
        SetUp();
        c.make();
        EXPECT_EQ(findings(), c.expected);
    }
}

TEST_F(CheckTest, LineDefLengthsAndLongWalls) {
    // LineDef 7 from a new vertex: (dx, dy) from vertex 0.
    struct Case {
        // The offsets sit on the edges of the rules: 2 is short and 3 is not, and 800 is long only
        // when the LineDef slants.
        int dx, dy;
        Lines expected;
    } cases[] = {
        {0, 0, {"2 7 Bad LineDef length (0)"}},
        {2, 0, {"2 7 Bad LineDef length (short)"}},
        {3, 0, {}},
        {800, 0, {}},
        {0, -800, {}},
        {800, -10, {"2 7 Warning: long LineDef (800)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        const int v = st().addVertex(static_cast<std::int16_t>(c.dx), static_cast<std::int16_t>(c.dy));
        em_map::LineDef l;
        l.start = 0;
        l.end = static_cast<std::int16_t>(v);
        l.side1 = st().getLineDef(0).side1;
        st().addLineDef(l);
        EXPECT_EQ(findings(lineDefs), c.expected);
        // The LineDef goes before the vertex it uses. Removing both lets the next case add its
        // LineDef as number 7 again, which the expected lines rely on.
        st().deleteLineDef(7, false);
        st().deleteVertex(v);
    }
}

TEST_F(CheckTest, TwoSidedBitMustMatchTheSecondSideDef) {
    // LineDef 0 has no second SideDef and LineDef 2 has one, so the two edits give the two
    // opposite mismatches.
    setLine(0, [](auto& l) { l.flags |= em_map::kTwoSided; });
    setLine(2, [](auto& l) { l.flags = 0; });
    EXPECT_EQ(findings(lineDefs), (Lines{"2 0 2S bit set, no 2nd SideDef", "2 2 2nd SideDef, 2S bit is off"}));
}

TEST_F(CheckTest, TextureHeightsAgainstTheirSpace) {
    // The west wall of the left room is 128 high.
    struct Case {
        const char* texture;
        Lines expected;
    } cases[] = {
        {"TALL64", {}},
        {"STARTAN3", {}},
        {"SHORT72", {"2 0 Bad main texture size: \"tutti-fruitti\""}},
        {"MIDGRATE", {"2 0 Transparent texture on 1S main"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texture);
        // Each case overwrites the same texture, so nothing needs restoring between them.
        setSide(st().getLineDef(0).side1, [&](auto& s) { s.middle = em_map::name8(c.texture); });
        EXPECT_EQ(findings(textures), c.expected);
    }
}

TEST_F(CheckTest, TwoSidedTextures) {
    const int s1 = st().getLineDef(2).side1;
    // The name "-" stands for no texture, leaving the step between the two rooms bare.
    setSide(s1, [](auto& s) { s.lower = em_map::name8("-"); });
    EXPECT_EQ(findings(textures), Lines{"2 2 Missing texture on 2S"});
    // A step of 100 under a texture of 72.
    em_map::Sector high = st().getSector(1);
    high.floor = 100;
    st().putSector(1, high);
    setSide(s1, [](auto& s) { s.lower = em_map::name8("SHORT72"); });
    EXPECT_EQ(findings(textures), Lines{"2 2 Bad lower texture size: \"tutti-fruitti\""});
    // Lowers the step again so that the lower texture passes and only the middle one is at fault
    // in what follows.
    high.floor = 16;
    st().putSector(1, high);
    setSide(s1, [](auto& s) {
        s.lower = em_map::name8("STEP1");
        s.middle = em_map::name8("MULTI");
    });
    EXPECT_EQ(findings(textures), Lines{"2 2 Multi-patch on 2S main"});
    setSide(s1, [](auto& s) { s.middle = em_map::name8("STEP1"); });
    // One middle texture on a two-sided LineDef can give a warning and a size error together.
    EXPECT_EQ(findings(textures), (Lines{"2 2 Warning: hanging texture on 2S main",
                                         "2 2 Bad main texture size: \"tutti-fruitti\""}));
}

TEST_F(CheckTest, NameMissingFromTheCatalogueEndsTheTextureGroup) {
    setSide(st().getLineDef(3).side1, [](auto& s) { s.middle = em_map::name8("NOSUCH"); });
    // A fault on a later LineDef. Its absence from the findings shows that the group ended at
    // LineDef 3 and did not merely skip the unknown name.
    setSide(st().getLineDef(5).side1, [](auto& s) { s.middle = em_map::name8("-"); });
    EXPECT_EQ(findings(textures), Lines{});
    EXPECT_EQ(missing, Lines{"2 3 T140(NOSUCH)DOOM2.WAD."});
    missing.clear();
    em_map::Sector s = st().getSector(1);
    // This flat is accepted: an unknown flat is met before any LineDef texture, as the NOFLAT step
    // below shows, yet NOSUCH is still the name reported here.
    s.floorFlat = em_map::name8("NUKAGE3");
    st().putSector(1, s);
    EXPECT_EQ(findings(textures), Lines{});
    EXPECT_EQ(missing, Lines{"2 3 T140(NOSUCH)DOOM2.WAD."});
    s.ceilingFlat = em_map::name8("NOFLAT");
    st().putSector(1, s);
    // The names add up over runs, so the earlier one is cleared before the next comparison.
    missing.clear();
    findings(textures);
    EXPECT_EQ(missing, Lines{"3 1 T140(NOFLAT)DOOM2.WAD."});
}

TEST_F(CheckTest, ManualDoorsTagsAndTeleporters) {
    // Action 26 needs no tag but fails as a one-sided door and for want of a key. Action 97 with
    // tag 9 fails twice, because the teleporter pass and the general tag pass each report it.
    struct Case {
        int action, tag;
        Lines expected;
    } cases[] = {
        {1, 0, {}},
        {26, 0, {"2 0 Manual-Door on 1S LineDef", "2 0 Blue door but no blue key."}},
        {62, 0, {"2 0 No tag for LineDef action"}},
        {62, 9, {"2 0 No sectors match tag number"}},
        {62, 7, {}},
        {97, 9, {"2 0 No teleporter sector destination.", "2 0 No sectors match tag number"}},
        {97, 7, {"2 0 Missing teleporter destination"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.action) + "/" + std::to_string(c.tag));
        // Sets action and tag together, so no case inherits from the one before. The last case
        // leaves LineDef 0 as a teleporter with tag 7, which the destination steps after the loop
        // depend on.
        setLine(0, [&](auto& l) {
            l.action = static_cast<std::int16_t>(c.action);
            l.tag = static_cast<std::int16_t>(c.tag);
        });
        EXPECT_EQ(findings(associations), c.expected);
    }
    // A destination in the tagged sector satisfies the teleporter; a second
    // one in the same sector is reported.
    addThing(14, 400, 100);
    EXPECT_EQ(findings(associations), Lines{});
    addThing(14, 420, 100);
    EXPECT_EQ(findings(associations), Lines{"4 9 Multiple teleporter destinations."});
}

TEST_F(CheckTest, KeysInSomeSkillsAndHereticColours) {
    addThing(6, 300, 100, 3);  // yellow, skills 1-2 and 3 only
    // Flags 3 lack the third skill bit, since 3 & 7 is 3 and not 7. The run goes on after that
    // finding, so the absent door is reported for the same key.
    EXPECT_EQ(findings(associations),
              (Lines{"4 8 Yellow key absent in difficulty levels", "4 8 Yellow key but no yellow door."}));
    // With engine 10, type 6 no longer counts as a key, so the yellow findings vanish. Type 73 and
    // action 28 then form a matching pair of the third colour.
    ctx.engine = 10;
    addThing(73, 320, 100);
    setLine(2, [](auto& l) { l.action = 28; });
    EXPECT_EQ(findings(associations), Lines{});
}

TEST_F(CheckTest, StartsDeathmatchStartsAndExits) {
    addThing(2, 100, 100);
    // The fixture has four deathmatch starts, so seven more make 11, one above the limit of 10.
    for (int i = 0; i < 7; ++i) addThing(11, 100, 120);
    EXPECT_EQ(findings(beginEnd), (Lines{"4 8 Multiple Start-2 things", "0 0 Too many deathmatch starts"}));
    // An exit sector counts as well as an exit switch.
    setLine(0, [](auto& l) { l.action = 0; });
    em_map::Sector s = st().getSector(1);
    s.type = 11;
    st().putSector(1, s);
    // Deletes from the highest number down, so the numbers still to be deleted remain right. Thing
    // 8, the second Start-2, is kept, and the four original deathmatch starts are enough.
    for (int i = 15; i >= 9; --i) st().deleteThing(i);
    EXPECT_EQ(findings(beginEnd), Lines{"4 8 Multiple Start-2 things"});
}

TEST_F(CheckTest, ThingsInLowSectors) {
    em_map::Sector s = st().getSector(1);
    s.ceiling = 60;
    st().putSector(1, s);
    addThing(3004, 400, 100);
    addThing(3, 400, 120);
    EXPECT_EQ(findings(heightsWidths), (Lines{"4 8 Sector too short for Thing height", "4 9 Sector too short for Thing height"}));
    // A run of its own in list mode gives access to longText, which the lines from findings()
    // leave out.
    checks::Run run(checks::Run::Mode::List);
    heightsWidths(run, ctx);
    EXPECT_EQ(run.list()[0].longText, "T156(monster)");
    EXPECT_EQ(run.list()[1].longText, "T156(player start)");
}

TEST_F(CheckTest, SwitchedOffCategoryIsSilentOthersStillReport) {
    setSide(st().getLineDef(5).side1, [](auto& s) { s.middle = em_map::name8("-"); });
    setLine(0, [](auto& l) { l.action = 0; });
    // Clears bit 5 alone, giving 0xFFDF; the second mask clears bit 4, giving 0xFFEF. Each time
    // one of the two faults remains visible.
    ctx.enabled = static_cast<std::uint16_t>(0xFFFF & ~(1u << kTexturesMissing));
    EXPECT_EQ(findings(), Lines{"0 0 No exit"});
    ctx.enabled = static_cast<std::uint16_t>(0xFFFF & ~(1u << kOtherAssociations));
    EXPECT_EQ(findings(), Lines{"2 5 No 1S main texture"});
}

TEST_F(CheckTest, ListHoldsThirtyAndStopsAtTheThirtyFirst) {
    // The things stand far outside the rooms, so each gives one "Thing not in a sector". The
    // thirty-first finds the list full and sets both overflow and stop.
    for (int i = 0; i < 31; ++i) addThing(3004, 5000, 5000 + i);
    checks::Run run(checks::Run::Mode::List);
    checkAll(run, ctx);
    EXPECT_EQ(run.list().size(), 30u);
    EXPECT_TRUE(run.overflow());
    EXPECT_TRUE(run.stopped());
    checks::Run exact(checks::Run::Mode::List);
    // With one thing fewer there are exactly 30 findings. A full list is not an overflow; only a
    // further error makes it one.
    st().deleteThing(st().things() - 1);
    checkAll(exact, ctx);
    EXPECT_EQ(exact.list().size(), 30u);
    EXPECT_FALSE(exact.overflow());
}

TEST_F(CheckTest, DanglingReferencesAreCheckedWithoutHarm) {
    // A LineDef to a vertex that does not exist, SideDefs that do not exist
    // and a SideDef of a sector that does not exist.
    em_map::LineDef l;
    l.start = 0;
    l.end = 999;
    l.side1 = 999;
    l.side2 = 998;
    l.flags = em_map::kTwoSided;
    // A teleporter action with a tag in use takes this LineDef through the tag and destination
    // passes as well as the geometry and texture checks.
    l.action = 97;
    l.tag = 7;
    st().addLineDef(l);
    setSide(st().getLineDef(1).side1, [](auto& s) { s.sector = 999; });
    checks::Run list(checks::Run::Mode::List);
    checkAll(list, ctx);
    EXPECT_FALSE(list.list().empty());
    // With no present callback, interactive mode counts each error and never stops, so every group
    // runs its whole course over the broken references.
    checks::Run interactive(checks::Run::Mode::Interactive);
    checkAll(interactive, ctx);
    EXPECT_FALSE(interactive.stopped());
}

TEST(AnimatedFlats, FramesOfTheTable) {
    for (const char* yes : {"NUKAGE1", "NUKAGE3", "RROCK05", "SLIME09", "SLIME12", "FLTWAWA3", "F_SKY1"})
        EXPECT_TRUE(isAnimatedFlat(yes)) << yes;
    // These include near misses: numbers just past a sequence, one before its start, and a name
    // with no number.
    for (const char* no : {"NUKAGE5", "RROCK01", "SLIME13", "FLTWAWA4", "NUKAGE", "FLOOR4_8"})
        EXPECT_FALSE(isAnimatedFlat(no)) << no;
}

}  // namespace
}  // namespace checks
