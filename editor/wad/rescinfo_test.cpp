/*
 * Checks the PWAD list against small WAD files that the tests write to disk, with a recording
 * Fixture in place of the editor. A typical test builds a WadList from the fixture's host, names
 * and opens an IWAD, appends PWADs, and then reads the entries, the map table and the provider
 * indices. Entry 0 is the IWAD and PWADs count from 1, so dropping a PWAD moves the later ones
 * down, and many expected indices depend on that. Notices arrive through the global message
 * channel, which holds one set of hooks at a time.
 */
#include "editor/messages/messages.h"
#include "editor/wad/rescinfo.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/wad_testing.h"
#include "editor/wad/wadlist_commands.h"
#include "platform/memory.h"

using namespace rescinfo;
using wad::WadWriter;
using namespace wad::testing;

namespace {

// The editor around the list, recorded.
struct Fixture {
    std::string pending;
    std::vector<std::string> journal;
    std::vector<std::string> fatal;
    std::string console;
    std::vector<int> textureSwitches, patchSwitches;
    CurrentMap map;
    // The channel's hooks point into this fixture: gone with it.
    ~Fixture() { messages::reset(); }

    // The hooks and callbacks capture this fixture's address, so it has to stay in place and
    // outlive the list. Each call also repoints the global channel: where a test has several
    // fixtures, the messages go to the one whose host() ran last.
    Host host(Game game = Game::Doom2) {
        Host h;
        h.game = game;
        h.gameName = game == Game::Doom2 ? "DOOM2" : game == Game::Doom ? "DOOM" : "HERETIC";
        h.versionReport = true;
        // Numbers without a case give an empty text. The insert is joined on here directly, so
        // these tests do not depend on the text list or its "*?*" marker.
        messages::channel().text = [](int n, const std::string& insert) -> std::string {
            switch (n) {
                case 145: return "PWAD List\\Only " + insert + " PWADs can be open at once.";
                case 162: return "[WALL00_1][DOOR2_4]";
                case 163: return "Memory\\No room for the full patch scan." + insert;
                case 266: return "[THINGS][LINEDEFS][SIDEDEFS][VERTEXES][SEGS][SSECTORS][NODES][SECTORS][REJECT][BLOCKMAP]";
            }
            return {};
        };
        messages::channel().console = [this](const std::string& s) { console += s; };
        messages::channel().journal = [this](const std::string& s) { journal.push_back(s); };
        messages::channel().fatal = [this](const std::string& s) { fatal.push_back(s); };
        messages::channel().pending = [this] { return pending; };
        messages::channel().setPending = [this](const std::string& s) { pending = s; };
        h.switchTextureProvider = [this](int i) { textureSwitches.push_back(i); };
        h.switchPatchProvider = [this](int i) { patchSwitches.push_back(i); };
        // This hands out a copy, so changes to the fixture's map come through setCurrentMapWad,
        // which alters the WAD index and leaves the map number alone.
        h.currentMap = [this] { return map; };
        h.setCurrentMapWad = [this](int w) { map.wad = w; };
        return h;
    }
};

// The first byte of DEMO1 is what the version checks read, so callers can pass another one; the
// default 109 is reported as version 1.9.
std::string iwad(std::string_view file, int demoByte = 109) {
    WadWriter w("IWAD");
    w.add("PLAYPAL", bytesOf("pal"));
    w.add("DEMO1", std::vector<std::byte>{static_cast<std::byte>(demoByte), std::byte{1}});
    w.addLabel("MAP01");
    w.add("THINGS", bytesOf("t"));
    // A patch count of 1 in four little-endian bytes, then one eight-byte name: 4 + 8 = 12. The
    // explicit length is needed because a string built from the bare literal would end at the
    // first zero byte.
    w.add("PNAMES", bytesOf(std::string("\x01\0\0\0BIGPATCH", 12)));
    return writeWad(file, w);
}

std::vector<std::byte> some() { return bytesOf("data"); }

// A PWAD with maps given by label, each followed by its data lumps.
std::string mapPwad(std::string_view file, std::vector<std::string_view> maps) {
    WadWriter w;
    for (auto m : maps) {
        w.addLabel(m);
        for (auto d : wad::kMapDataLumps) w.add(d, some());
    }
    return writeWad(file, w);
}

}  // namespace

TEST(WadListNames, ShortNamesExtensionsAndLabels) {
    EXPECT_EQ(shortDisplayName("MYMAP.WAD"), "../MYMAP.WAD");
    EXPECT_EQ(shortDisplayName("C:\\DOOM\\MAPS\\MYMAP.WAD"), "../MYMAP.WAD");
    // The name is cut after twelve characters, so LONGERNAMEX.WAD loses its extension but keeps
    // the dot.
    EXPECT_EQ(shortDisplayName("C:\\LONGERNAMEX.WAD"), "../LONGERNAMEX.");
    EXPECT_EQ(shortDisplayName("/home/u/maps/mymap.wad"), "../mymap.wad");
    EXPECT_EQ(addDefaultExtension("mymap", "wad"), "MYMAP.WAD");
    // The dot in the directory A.B is not taken for an extension, so .WAD is still added. In the
    // next case a short extension such as .wa counts as one and stays.
    EXPECT_EQ(addDefaultExtension("c:\\a.b\\mymap", "WAD"), "C:\\A.B\\MYMAP.WAD");
    EXPECT_EQ(addDefaultExtension("x.wa", "WAD"), "X.WA");
    // The label has no leading zero, unlike the lump name MAP07. The episode games count nine maps
    // to an episode: for 10, (10 - 1) / 9 + 1 = 2 and (10 - 1) % 9 + 1 = 1, which gives E2M1.
    EXPECT_EQ(mapLabel(Game::Doom2, 7), "MAP7");
    EXPECT_EQ(mapLabel(Game::Doom, 10), "E2M1");
    EXPECT_EQ(mapLabel(Game::Heretic, 27), "E3M9");
}

TEST(WadListNames, NamedWadsIwadsLimitAndDuplicates) {
    Fixture f;
    WadList list(f.host());
    bool iwadGiven = false;
    list.addNamedWad("doom2.wad", &iwadGiven);
    EXPECT_TRUE(iwadGiven);
    EXPECT_EQ(list.iwadName(), "DOOM2.WAD");
    // Cleared so that the next true can only come from the second call.
    iwadGiven = false;
    // Neither a directory nor a missing extension hides an IWAD name, and a later IWAD replaces
    // the earlier one without taking a place among the PWADs.
    list.addNamedWad("c:\\games\\heretic", &iwadGiven);
    EXPECT_TRUE(iwadGiven);
    EXPECT_EQ(list.iwadName(), "C:\\GAMES\\HERETIC.WAD");
    EXPECT_EQ(list.count(), 0);
    list.addNamedWad("mydoom2.wad", &iwadGiven);  // not an IWAD name
    EXPECT_EQ(list.count(), 1);
    list.addNamedWad("MYDOOM2");  // same file name once extended and upper-cased
    EXPECT_EQ(list.count(), 1);
    // MYDOOM2.WAD already holds one of the ten places, so P0 to P8 fill the other nine, and P9,
    // P10 and P11 are ignored.
    for (int i = 0; i < 12; ++i) list.addNamedWad("P" + std::to_string(i));
    EXPECT_EQ(list.count(), kMaxPwads);
    EXPECT_EQ(list.pwadFileNames().back(), "P8.WAD");
}

TEST(WadListOpen, IwadVersionCorrections) {
    // Bytes 106 and 109 stand as the version, while 5 under Doom becomes 102 and 3 under Heretic
    // becomes 100. The suffix depends on the game too: 106 gives "66", and so 1.666, for Doom but
    // 1.6 for Heretic.
    struct Case { Game game; int byte; int version; const char* suffix; const char* line; } cases[] = {
        {Game::Doom2, 109, 109, "", "DOOM2 version 1.9 detected.\n"},
        {Game::Doom, 5, 102, "", "DOOM version 1.2 detected.\n"},
        {Game::Doom, 106, 106, "66", "DOOM version 1.666 detected.\n"},
        {Game::Heretic, 3, 100, "", "HERETIC version 1.0 detected.\n"},
        {Game::Heretic, 106, 106, "", "HERETIC version 1.6 detected.\n"},
    };
    for (const auto& c : cases) {
        // A new fixture for each case keeps the console down to that case's single line.
        Fixture f;
        WadList list(f.host(c.game));
        list.setIwadName(iwad("R_IWAD_V.WAD", c.byte));
        ASSERT_TRUE(list.openAll(false));
        EXPECT_EQ(list.iwadVersion(), c.version);
        EXPECT_EQ(list.versionSuffix(), c.suffix);
        EXPECT_EQ(f.console, c.line);
        // The IWAD has all eight flag bits set, although this one holds no sounds, music or flats:
        // its flags do not come from its contents.
        EXPECT_EQ(list.entry(0).flags, 255);
    }
    // No DEMO1: the fatal exit.
    Fixture f;
    WadList list(f.host());
    WadWriter w("IWAD");
    w.add("PLAYPAL", some());
    std::string path = writeWad("R_NODEMO.WAD", w);
    list.setIwadName(path);
    EXPECT_FALSE(list.openAll(false));
    // The recorded fatal hook returns instead of ending the program, so openAll must itself stop
    // and give false. The size is asserted first because the next line reads element 0.
    ASSERT_EQ(f.fatal.size(), 1u);
    EXPECT_EQ(f.fatal[0], "Error in IWAD: " + path);
}

TEST(WadListOpen, FailuresAreNoticesAndTheEntryIsNotAdded) {
    Fixture f;
    Host h = f.host();
    h.pwadDirectory = tempPath("R_PWADDIR");
    WadList list(h);
    list.setIwadName(iwad("R_IWAD.WAD"));
    ASSERT_TRUE(list.openAll(false));
    // A bare name is looked up in pwadDirectory, which is why the notice shows the joined path.
    // The path in the next case already names its place and appears as given.
    EXPECT_FALSE(list.appendPwad("NOSUCH.WAD"));
    EXPECT_EQ(f.pending, "PWAD file\\File does not exist: " + h.pwadDirectory + "/NOSUCH.WAD");
    std::string bad = tempPath("R_BAD.WAD");
    writeBytes(bad, bytesOf("PWAX\0\0\0\0\0\0\0\0"));
    EXPECT_FALSE(list.appendPwad(bad));
    EXPECT_EQ(f.pending, "PWAD file\\Invalid PWAD file: " + bad);
    EXPECT_EQ(list.count(), 0);
    // The IWAD itself missing: open all says so and keeps the names.
    Fixture g;
    // From here on the channel reports to g, so the checks on f.pending have to come before this
    // line.
    WadList none(g.host());
    none.setIwadName(tempPath("R_MISSING_IWAD.WAD"));
    none.addNamedWad("SOME.WAD");
    EXPECT_FALSE(none.openAll(false));
    EXPECT_EQ(g.pending, "PWAD file\\File does not exist: " + tempPath("R_MISSING_IWAD.WAD"));
    EXPECT_EQ(none.pwadFileNames().size(), 1u);
    // The start-up's IWAD name is joined with the game directory already:
    // the notice names it once, not with the directory twice.
    Fixture k;
    Host kh = k.host();
    kh.gameDirectory = tempPath("R_EMPTY_GAME");
    WadList joined(kh);
    joined.setIwadName(wad::joinPath(kh.gameDirectory, "DOOM2.WAD"));
    EXPECT_FALSE(joined.openAll(false));
    EXPECT_EQ(k.pending, "PWAD file\\File does not exist: " + kh.gameDirectory + "/DOOM2.WAD");
}

TEST(WadListScan, ResourceFlagsDemoDigitAndPalette) {
    Fixture f;
    WadList list(f.host());
    list.setIwadName(iwad("R_IWAD.WAD"));
    ASSERT_TRUE(list.openAll(false));

    WadWriter w;
    w.add("DSPISTOL", some());
    w.add("D_RUNNIN", some());
    // One byte is enough for a demo: the name supplies the digit '2' and the byte supplies version
    // 109, both checked below.
    w.add("DEMO2", std::vector<std::byte>{std::byte{109}});
    w.add("PNAMES", some());
    w.add("PLAYPAL", some());
    w.add("TEXTURE1", some());
    w.add("wall00_1", some());  // listed in string 162
    w.addLabel("F_START");
    w.add("FLAT1", some());
    w.addLabel("F_END");
    w.addLabel("MAP02");
    for (auto d : wad::kMapDataLumps) w.add(d, some());
    w.addLabel("E1M1");  // a map label outside DOOM2's naming still counts
    w.addLabel("MAP33");  // no place in the map set, but a map all the same
    ASSERT_TRUE(list.appendPwad(writeWad("R_ALL.WAD", w)));
    ASSERT_EQ(list.count(), 1);
    const WadEntry& e = list.entry(1);
    // An exact comparison: kSprites is absent because there is no S_START range, and DEMO2 and
    // PLAYPAL add no flag but show up in demoDigit and paletteProvider.
    EXPECT_EQ(e.flags, kSounds | kMusic | kPatchList | kTextures | kPatches | kFlats | kMaps);
    EXPECT_EQ(e.demoDigit, '2');
    EXPECT_EQ(list.paletteProvider(), 1);
    EXPECT_TRUE(list.hasMap(1, 2));
    // E1M1 is filed under map number 1, as MAP01 would be.
    EXPECT_TRUE(list.hasMap(1, 1));
    EXPECT_FALSE(list.hasMap(1, 3));
    EXPECT_EQ(list.mapTable(2), 1);
    EXPECT_EQ(list.textureProvider(), 1);
    EXPECT_EQ(list.patchProvider(), 1);
    // Opening the IWAD made no switch call; the single one recorded is for the appended entry 1.
    EXPECT_EQ(f.textureSwitches, std::vector<int>{1});
    EXPECT_EQ(list.demoVersion(1), 109);
    // The report gives index and flags for each entry, followed by the entries that supply the
    // palette, the textures and the patches.
    EXPECT_EQ(list.resourceReport(),
              (std::vector<std::string>{"0:255", "1:" + std::to_string(e.flags), "playpal:1", "T:1", "P:1"}));
}

TEST(WadListScan, MapDataPassedOverAndSkipMode) {
    Fixture f;
    Host h = f.host();
    h.assumeCorrectPwads = true;
    WadList list(h);
    list.setIwadName(iwad("R_IWAD.WAD"));
    ASSERT_TRUE(list.openAll(false));
    // A map's SEGS named like a sound would count as sound if not passed over;
    // names inside a sprite range are not examined with assumeCorrectPwads.
    WadWriter w;
    w.addLabel("S_START");
    w.add("DSFAKE", some());
    // A decoy like DSFAKE: if it were examined, the palette provider would move from the IWAD to
    // entry 1.
    w.add("PLAYPAL", some());
    w.addLabel("S_END");
    ASSERT_TRUE(list.appendPwad(writeWad("R_SPRITES.WAD", w)));
    EXPECT_EQ(list.entry(1).flags, kSprites);
    EXPECT_EQ(list.paletteProvider(), 0);
}

TEST(WadListScan, EmptyPwadIsDropped) {
    Fixture f;
    WadList list(f.host());
    list.setIwadName(iwad("R_IWAD.WAD"));
    ASSERT_TRUE(list.openAll(false));
    WadWriter w;
    w.add("README", some());
    // True here does not mean that the PWAD was kept: it was opened and scanned, then dropped for
    // having nothing to offer. A caller that needs to know must look at count().
    EXPECT_TRUE(list.appendPwad(writeWad("R_EMPTY.WAD", w)));
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(f.pending, "WAD\\This WAD file does not contain any maps or external graphics resources.");
    EXPECT_EQ(f.journal, std::vector<std::string>{"R:no stuff"});
}

TEST(WadListRemap, LaterMapWinsAndTheEarlierIsOutdated) {
    Fixture f;
    WadList list(f.host());
    list.setIwadName(iwad("R_IWAD.WAD"));
    ASSERT_TRUE(list.openAll(false));
    std::string a = mapPwad("R_A.WAD", {"MAP01"});
    std::string b = mapPwad("R_B.WAD", {"MAP01", "MAP02"});
    ASSERT_TRUE(list.appendPwad(a));
    // Neither PWAD contains MAP03, so the notice about an updated current map cannot take the
    // place of the one checked below.
    f.map = {3, 0};  // MAP03 from the IWAD
    ASSERT_TRUE(list.appendPwad(b));
    // The second PWAD came in as entry 2 and took over MAP01, the first one's only map. The first
    // was dropped, so the second is now entry 1 and the map table must say 1 as well.
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.entry(1).fileName, b);
    EXPECT_EQ(list.mapTable(1), 1);
    EXPECT_EQ(f.pending, "*PWAD Notice\\../" + std::filesystem::path(a).filename().string().substr(0, 13) +
                             " has been outdated and dropped from the list.");
    EXPECT_EQ(f.journal, std::vector<std::string>{"R:outd(1)"});
}

TEST(WadListRemap, UpdatedMapNotice) {
    Fixture f;
    WadList list(f.host());
    list.setIwadName(iwad("R_IWAD.WAD"));
    ASSERT_TRUE(list.openAll(false));
    ASSERT_TRUE(list.appendPwad(mapPwad("R_C.WAD", {"MAP07", "MAP01"})));
    // The current map is MAP07 from entry 1, which the next PWAD also brings; that overlap causes
    // the notice.
    f.map = {7, 1};
    std::string d = mapPwad("R_D.WAD", {"MAP07"});
    ASSERT_TRUE(list.appendPwad(d));
    EXPECT_EQ(list.count(), 2);  // C still brings MAP01
    EXPECT_EQ(f.pending,
              "*PWAD Notice\\This map (MAP7) has been updated by " + d + ". Some information may be incorrect.");
    // Removing C moves the map WAD down with its entry.
    f.map = {7, 2};
    list.removePwad(1);
    EXPECT_EQ(f.map.wad, 1);
    EXPECT_EQ(list.mapTable(7), 1);
}

TEST(WadListRemap, DuplicatesKeepTheLaterEntry) {
    Fixture f;
    WadList list(f.host());
    list.setIwadName(iwad("R_IWAD.WAD"));
    std::string a = mapPwad("R_A.WAD", {"MAP01"});
    std::string e = mapPwad("R_E.WAD", {"MAP05"});
    // Names given before openAll are opened along with the IWAD, so MAP01 is in entry 1 and MAP05
    // in entry 2.
    list.addNamedWad(a);
    list.addNamedWad(e);
    ASSERT_TRUE(list.openAll(false));
    ASSERT_EQ(list.count(), 2);
    // Drops what opening may have logged, so that front() is the first line of the append.
    f.journal.clear();
    ASSERT_TRUE(list.appendPwad(list.entry(1).fileName));
    ASSERT_EQ(list.count(), 2);
    // The repeated file arrived as entry 3 and matched entry 1. The older copy goes, which leaves
    // MAP05 in entry 1 and MAP01 in entry 2.
    EXPECT_EQ(f.journal.front(), "R:rpt3,1");
    // pwadFileNames() leaves out the IWAD, so its index 0 belongs to entry 1.
    EXPECT_EQ(list.entry(1).fileName, list.pwadFileNames()[0]);
    EXPECT_TRUE(list.hasMap(1, 5));
    EXPECT_TRUE(list.hasMap(2, 1));
}

TEST(WadListRemap, TexturesFromTheLaterPwadOnly) {
    Fixture f;
    WadList list(f.host());
    list.setIwadName(iwad("R_IWAD.WAD"));
    ASSERT_TRUE(list.openAll(false));
    WadWriter t1, t2;
    t1.add("TEXTURE1", some());
    t2.add("TEXTURE2", some());
    t2.add("PNAMES", some());
    ASSERT_TRUE(list.appendPwad(writeWad("R_T1.WAD", t1)));
    EXPECT_EQ(list.textureProvider(), 1);
    ASSERT_TRUE(list.appendPwad(writeWad("R_T2.WAD", t2)));
    ASSERT_EQ(list.count(), 1);  // the first brought nothing else
    EXPECT_EQ(list.textureProvider(), 1);
    EXPECT_EQ(list.patchProvider(), 1);
    // The second switch came while the new PWAD was still entry 2. Dropping the first PWAD then
    // made it entry 1, and no further switch was reported for the renumbering.
    EXPECT_EQ(f.textureSwitches, (std::vector<int>{1, 2}));
}

TEST(WadListRemap, SinglePwadIsNeverOutdatedAndTheLimitHolds) {
    Fixture f;
    WadList list(f.host());
    list.setIwadName(iwad("R_IWAD.WAD"));
    ASSERT_TRUE(list.openAll(false));
    WadWriter t;
    t.add("TEXTURE1", some());
    std::string only = writeWad("R_ONLY.WAD", t);
    ASSERT_TRUE(list.appendPwad(only));
    EXPECT_EQ(list.count(), 1);
    // Nine PWADs with a different map each, so none outdates another; with R_ONLY.WAD, whose
    // textures nobody replaces, that makes 1 + 9 = 10.
    for (int i = 1; i < kMaxPwads; ++i)
        ASSERT_TRUE(list.appendPwad(mapPwad("R_M" + std::to_string(i) + ".WAD", {"MAP" + std::string(i < 10 ? "0" : "") + std::to_string(i)})));
    ASSERT_EQ(list.count(), kMaxPwads);
    f.pending.clear();
    EXPECT_FALSE(list.appendPwad(mapPwad("R_M11.WAD", {"MAP11"})));
    EXPECT_EQ(f.pending, "PWAD List\\Only 10 PWADs can be open at once.");
    EXPECT_EQ(list.count(), kMaxPwads);
    f.pending.clear();
    // The command gives the same notice and not one about a missing file, so the limit is checked
    // before the name is looked up.
    EXPECT_FALSE(addPwadFile(list, "R_M11"));
    EXPECT_EQ(f.pending, "PWAD List\\Only 10 PWADs can be open at once.");
}

TEST(WadListOpen, FreedoomIwadAsDoom2) {
    const char* path = "/usr/share/games/doom/freedoom2.wad";
    // Needs an installed Freedoom IWAD and is skipped on machines without one.
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no Freedoom";
    Fixture f;
    WadList list(f.host(Game::Doom2));
    list.setIwadName(path);
    // With true, the console also gets a line for the opened file after the version line; the
    // tests that pass false see the version line alone.
    ASSERT_TRUE(list.openAll(true));
    EXPECT_EQ(list.iwadVersion(), 109);
    EXPECT_EQ(f.console, std::string("DOOM2 version 1.9 detected.\n 0/0  ") + path + "\n");
    wad::LumpRef r;
    ASSERT_TRUE(list.findLump("MAP01", 5, r));
    EXPECT_EQ(r.wad, 0);
}

TEST(WadListScan, FullPatchScanUsesTheIwadPatchNamesWhenMemoryAllows) {
    WadWriter w;
    w.add("BIGPATCH", some());  // in the IWAD's PNAMES, not in string 162
    w.add("DSBOOM", some());    // keeps the PWAD listed either way
    const std::string pwad = writeWad("R_BIGPATCH.WAD", w);
    struct Case { std::uint32_t budget; bool patches; bool notice; } cases[] = {
        {600000, true, false},
        {4, false, true},  // no room for the names: the notice, and no match
    };
    for (const auto& c : cases) {
        Fixture f;
        Host h = f.host();
        h.fullPwadPatchScan = true;
        WadList list(h);
        list.setIwadName(iwad("R_IWAD.WAD"));
        ASSERT_TRUE(list.openAll(false));
        // The budget is global to the process, so it is saved here and put back before the
        // assertions that could leave the test early.
        const std::uint32_t before = platform::memory::budget();
        // Set only after the IWAD is open, so that the tight limit affects nothing but the append.
        platform::memory::setBudget(c.budget);
        const std::uint32_t freeBefore = platform::memory::freeBytes();
        list.appendPwad(pwad);
        EXPECT_EQ(platform::memory::freeBytes(), freeBefore);  // the names are released after the pass
        platform::memory::setBudget(before);
        ASSERT_EQ(list.count(), 1);
        EXPECT_EQ(list.entry(1).flags, c.patches ? kPatches | kSounds : kSounds);
        // rfind with position 0 tests for a prefix, since text 163 may carry an insert at its end.
        // The result has to equal c.notice, so an unexpected notice fails too.
        EXPECT_EQ(f.pending.rfind("Memory\\No room for the full patch scan.", 0) == 0, c.notice) << f.pending;
    }
}

TEST(WadListRemap, FirstMapChoice) {
    Fixture f;
    WadList list(f.host());
    list.setIwadName(iwad("R_IWAD.WAD"));
    ASSERT_TRUE(list.openAll(false));
    EXPECT_EQ(list.lastMapPwad(), 0);
    EXPECT_EQ(list.lowestMapOf(0), 1);
    // MAP09 comes first in the file, so the 4 expected below shows that the lowest number counts
    // and not the first label.
    ASSERT_TRUE(list.appendPwad(mapPwad("R_F1.WAD", {"MAP09", "MAP04"})));
    WadWriter t;
    t.add("TEXTURE1", some());
    ASSERT_TRUE(list.appendPwad(writeWad("R_F2.WAD", t)));
    // Entry 2 has textures but no maps, so the search falls back to entry 1. For such an entry
    // lowestMapOf gives 0, which is no valid map number.
    EXPECT_EQ(list.lastMapPwad(), 1);
    EXPECT_EQ(list.lowestMapOf(1), 4);
    EXPECT_EQ(list.lowestMapOf(2), 0);
    EXPECT_EQ(list.mapTableArray()[9], 1);
    EXPECT_EQ(list.files().size(), 3u);
}

TEST(WadListRemap, SpritesOnlyPwadIsNeverOutdated) {
    Fixture f;
    WadList list(f.host());
    list.setIwadName(iwad("R_IWAD.WAD"));
    ASSERT_TRUE(list.openAll(false));
    WadWriter s;
    s.addLabel("S_START");
    s.add("TROOA1", some());
    s.addLabel("S_END");
    ASSERT_TRUE(list.appendPwad(writeWad("R_SPR.WAD", s)));
    ASSERT_TRUE(list.appendPwad(mapPwad("R_SPRMAP.WAD", {"MAP01"})));
    // The second MAP01 makes the list drop a PWAD, which shows that the outdated check ran and
    // still passed over the sprites in entry 1.
    ASSERT_TRUE(list.appendPwad(mapPwad("R_SPRMAP2.WAD", {"MAP01"})));
    ASSERT_EQ(list.count(), 2);  // the first map PWAD went, the sprites stayed
    EXPECT_EQ(list.entry(1).flags, kSprites);
    EXPECT_EQ(listRows(list)[1].description, "Sprites ");
}
