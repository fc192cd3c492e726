#include "editor/map/map_wadlist.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/wad_testing.h"
#include "editor/map/em_map.h"
#include "editor/map/map_open.h"
#include "editor/map/map_test_support.h"

namespace em_map {
namespace {

using WadListMapTest = testing::MapTest;

// A WAD holding nothing but the labels of the given maps and a sprite range
// (so that it is never outdated).
std::string labelsWad(std::string_view file, std::vector<std::string_view> maps, bool iwad = false) {
    wad::WadWriter w(iwad ? "IWAD" : "PWAD");
    if (iwad) w.add("DEMO1", std::vector<std::byte>{std::byte{109}});
    for (auto m : maps) {
        w.addLabel(m);
        w.add("THINGS", wad::testing::bytesOf("0123456789"));
    }
    w.addLabel("S_START");
    w.addLabel("S_END");
    return wad::testing::writeWad(file, w);
}

// The list reads the current map from the store and moves the store's WAD
// index when a PWAD below it goes: the status line, Save, Open map and the
// list never disagree on where the loaded map came from.
TEST_F(WadListMapTest, TheStoreHoldsTheCurrentMapForTheList) {
    struct Case {
        int mapWad;  // where the loaded map came from before the removal
        int remove;  // the PWAD removed
        int after;   // where the store says it comes from afterwards
    };
    const Case cases[] = {{3, 1, 2}, {3, 3, 0}, {1, 2, 1}, {0, 1, 0}, {255, 1, 255}};
    for (const Case& c : cases) {
        rescinfo::WadList list;
        followMapState(list);
        list.setIwadName(labelsWad("FM_IWAD.WAD", {"MAP01"}, true));
        list.addNamedWad(labelsWad("FM_A.WAD", {"MAP02"}));
        list.addNamedWad(labelsWad("FM_B.WAD", {"MAP03"}));
        list.addNamedWad(labelsWad("FM_C.WAD", {"MAP04"}));
        ASSERT_TRUE(list.openAll(false)) << list.pendingText();
        ASSERT_EQ(list.count(), 3);
        mapState() = MapState{};
        mapState().mapNumber = 4;
        mapState().mapWad = c.mapWad;
        list.removePwad(c.remove);
        EXPECT_EQ(mapState().mapWad, c.after) << c.mapWad << " remove " << c.remove;
        EXPECT_EQ(mapState().mapNumber, 4);
    }
}

// Opening the whole list again (after Save as PWAD) reports nothing about the
// loaded map: the list is the same one, only rebuilt entry by entry.
TEST_F(WadListMapTest, ReopeningTheListGivesNoUpdatedNotice) {
    rescinfo::WadList list;
    followMapState(list);
    list.setIwadName(labelsWad("RO_IWAD.WAD", {"MAP01"}, true));
    list.addNamedWad(labelsWad("RO_A.WAD", {}));
    list.addNamedWad(labelsWad("RO_B.WAD", {}));
    list.addNamedWad(labelsWad("RO_C.WAD", {"MAP01"}));
    ASSERT_TRUE(list.openAll(false)) << list.pendingText();
    mapState() = MapState{};
    mapState().mapNumber = 1;
    mapState().mapWad = 3;
    list.pending("");
    ASSERT_TRUE(list.openAll(false));
    EXPECT_EQ(list.pendingText(), "");
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(mapState().mapWad, 3);
    EXPECT_TRUE(list.noticesEnabled());
    mapState() = MapState{};
}

// A PWAD that brings a newer copy of the loaded map gives the "updated"
// notice; a map from no WAD (a new map) gets none.
TEST_F(WadListMapTest, UpdatedMapNoticeFollowsTheStore) {
    struct Case {
        int mapWad;
        const char* notice;
    };
    const Case cases[] = {
        {0, "*PWAD Notice\\This map (MAP1) has been updated by "},
        {255, ""},
    };
    for (const Case& c : cases) {
        rescinfo::WadList list;
        followMapState(list);
        list.setIwadName(labelsWad("FM_IWAD.WAD", {"MAP01"}, true));
        list.addNamedWad(labelsWad("FM_A.WAD", {"MAP02"}));
        ASSERT_TRUE(list.openAll(false)) << list.pendingText();
        mapState() = MapState{};
        mapState().mapNumber = 1;
        mapState().mapWad = c.mapWad;
        list.pending("");
        ASSERT_TRUE(list.appendPwad(labelsWad("FM_NEW.WAD", {"MAP01"})));
        EXPECT_EQ(list.pendingText().rfind(c.notice, 0), 0u) << list.pendingText();
        if (*c.notice) {
            EXPECT_NE(list.pendingText().find("FM_NEW.WAD. Some information"), std::string::npos);
        } else {
            EXPECT_EQ(list.pendingText(), "");
        }
    }
    mapState() = MapState{};
}

// A square room in HERETIC's terms (player start, gargoyle, crossbow; GRSTNPB
// walls, FLOOR00 and FLAT522) under `label`; `things` gets its THINGS lump.
void room(wad::WadWriter& w, std::string_view label, std::vector<std::byte>& things, int firstFlags = 7) {
    auto put = [](std::vector<std::byte>& v, std::initializer_list<int> values) {
        for (int x : values) wad::putI16(v, static_cast<std::int16_t>(x));
    };
    auto name = [](std::vector<std::byte>& v, std::string_view n) {
        for (std::size_t i = 0; i < 8; ++i) v.push_back(static_cast<std::byte>(i < n.size() ? n[i] : 0));
    };
    std::vector<std::byte> lines, sides, verts, sectors;
    things.clear();
    put(things, {32, 32, 90, 1, firstFlags});
    put(things, {64, 96, 180, 66, 4});
    put(things, {96, 64, 0, 2001, 7});
    put(verts, {0, 0, 0, 128, 128, 128, 128, 0});
    for (int i = 0; i < 4; ++i) {
        put(lines, {i, (i + 1) % 4, 1, 0, 0, i, -1});
        put(sides, {0, 0});
        name(sides, "-");
        name(sides, "-");
        name(sides, "GRSTNPB");
        put(sides, {0});
    }
    put(sectors, {0, 96});
    name(sectors, "FLOOR00");
    name(sectors, "FLAT522");
    put(sectors, {140, 0, 0});
    w.addLabel(label);
    w.add("THINGS", things);
    w.add("LINEDEFS", lines);
    w.add("SIDEDEFS", sides);
    w.add("VERTEXES", verts);
    w.add("SECTORS", sectors);
}

// A HERETIC-style map: E2M3 from a PWAD over a HERETIC IWAD, with HERETIC's
// thing types and flats, loads as map 12 and saves back under its ExMy label
// with the same records.
TEST_F(WadListMapTest, HereticExMyMapLoadsAndSavesUnderItsLabel) {
    platform::xms::setCapacityKB(65536);
    std::vector<std::byte> iwadThings, pwadThings;
    wad::WadWriter iw("IWAD");
    iw.add("DEMO1", std::vector<std::byte>{std::byte{3}});
    room(iw, "E1M1", iwadThings);
    wad::WadWriter pw("PWAD");
    room(pw, "E2M3", pwadThings, 5);  // its first thing differs from the IWAD map's

    rescinfo::Host h;
    h.game = rescinfo::Game::Heretic;
    h.gameName = "HERETIC";
    rescinfo::WadList list(h);
    followMapState(list);
    list.setIwadName(wad::testing::writeWad("HX_HERETIC.WAD", iw));
    const std::string pwadPath = wad::testing::writeWad("HX_E2M3.WAD", pw);
    list.addNamedWad(pwadPath);
    ASSERT_TRUE(list.openAll(false)) << list.pendingText();
    EXPECT_EQ(list.iwadVersion(), 100);  // HERETIC's demos carry no version
    EXPECT_TRUE(list.hasMap(1, 12));
    EXPECT_EQ(list.mapTable(12), 1);
    EXPECT_EQ(list.lowestMapOf(1), 12);

    std::vector<wad::WadFile*> storage;
    mapState() = MapState{};
    mapState().mapNumber = 12;
    ASSERT_EQ(loadMap(mapSourceOf(list, storage), 100, LoadOptions{true, false}), LoadResult::Loaded);
    EXPECT_EQ(mapState().mapWad, 1);
    ASSERT_EQ(store().things(), 3);
    EXPECT_EQ(store().getThing(1).type, 66);

    SaveContext c = saveContextOf(list, storage);
    mapState().modified = true;
    ASSERT_EQ(save(c, false), SaveResult::Saved) << lastPending();
    wad::WadFile saved;
    ASSERT_EQ(saved.open(pwadPath), wad::OpenError::None);
    ASSERT_EQ(saved.entryCount(), 11);
    EXPECT_EQ(wad::nameText(saved.entry(0).name), "E2M3");
    std::vector<std::byte> things;
    ASSERT_TRUE(saved.readLump(1, things));
    EXPECT_EQ(things, pwadThings);
}

// Open map file adds its PWAD without the "updated" notice that any other
// append gives when the PWAD brings a newer copy of the loaded map.
TEST_F(WadListMapTest, OpenMapFileGivesNoUpdatedNotice) {
    platform::xms::setCapacityKB(65536);
    std::vector<std::byte> things;
    wad::WadWriter iw("IWAD");
    iw.add("DEMO1", std::vector<std::byte>{std::byte{109}});
    room(iw, "MAP01", things);
    wad::WadWriter newer("PWAD");
    room(newer, "MAP01", things);
    for (bool throughOpenMapFile : {true, false}) {
        newDocument();
        rescinfo::WadList list;
        followMapState(list);
        list.setIwadName(wad::testing::writeWad("OM_IWAD.WAD", iw));
        list.addNamedWad(labelsWad("OM_SPRITES.WAD", {}));
        ASSERT_TRUE(list.openAll(false)) << list.pendingText();
        mapState().mapNumber = 1;
        std::vector<wad::WadFile*> storage;
        ASSERT_EQ(loadMap(mapSourceOf(list, storage), 100, LoadOptions{true, false}), LoadResult::Loaded);
        ASSERT_EQ(mapState().mapWad, 0);
        list.pending("");
        const std::string file = wad::testing::writeWad("OM_NEWER.WAD", newer);
        if (throughOpenMapFile) {
            EXPECT_EQ(openMapFile(list, file, LoadOptions{true, false}), OpenFileOutcome::Loaded);
            EXPECT_EQ(list.pendingText(), "");
            EXPECT_EQ(mapState().mapWad, 2);
        } else {
            ASSERT_TRUE(list.appendPwad(file));
            EXPECT_NE(list.pendingText().find("This map (MAP1) has been updated by "), std::string::npos)
                << list.pendingText();
        }
    }
}

// A map renamed and saved into its PWAD: the list's map set and map table
// follow the file, which now holds it under its new label beside the maps
// it held before.
TEST_F(WadListMapTest, ASaveUpdatesWhatTheListKnowsOfThePwad) {
    platform::xms::setCapacityKB(65536);
    std::vector<std::byte> things;
    wad::WadWriter iw("IWAD");
    iw.add("DEMO1", std::vector<std::byte>{std::byte{109}});
    room(iw, "MAP01", things);
    wad::WadWriter pw("PWAD");
    room(pw, "MAP01", things);
    room(pw, "MAP02", things);
    rescinfo::WadList list;
    followMapState(list);
    list.setIwadName(wad::testing::writeWad("SU_IWAD.WAD", iw));
    list.addNamedWad(wad::testing::writeWad("SU_PWAD.WAD", pw));
    ASSERT_TRUE(list.openAll(false)) << list.pendingText();
    ASSERT_TRUE(list.hasMap(1, 2));
    mapState() = MapState{};
    mapState().mapNumber = 1;
    std::vector<wad::WadFile*> storage;
    ASSERT_EQ(loadMap(mapSourceOf(list, storage), 100, LoadOptions{true, false}), LoadResult::Loaded);
    ASSERT_EQ(mapState().mapWad, 1);

    mapState().mapNumber = 5;  // Rename map
    mapState().modified = true;
    SaveContext c = saveContextOf(list, storage);
    ASSERT_EQ(save(c, false), SaveResult::Saved) << lastPending();
    EXPECT_TRUE(list.hasMap(1, 5));
    EXPECT_TRUE(list.hasMap(1, 1));
    EXPECT_TRUE(list.hasMap(1, 2));
    EXPECT_EQ(list.mapTable(5), 1);
    EXPECT_EQ(list.mapTable(1), 1);
    EXPECT_EQ(list.lowestMapOf(1), 1);
    EXPECT_EQ(list.entry(1).lumpCount, list.entry(1).file.headerCount());
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(mapState().mapWad, 1);
    EXPECT_EQ(list.pendingText(), "");
}

TEST_F(WadListMapTest, LoadsAndSavesThroughTheEditorsWadList) {
    const std::string iwad = "/usr/share/games/doom/freedoom2.wad";
    if (!std::filesystem::exists(iwad)) GTEST_SKIP() << iwad << " is not installed";
    platform::xms::setCapacityKB(65536);
    rescinfo::Host h;
    h.game = rescinfo::Game::Doom2;
    h.gameName = "DOOM2";
    h.pwadDirectory = std::string(TARVO_TEST_TMP) + "/wadlist";
    std::filesystem::remove_all(h.pwadDirectory);
    std::filesystem::create_directories(h.pwadDirectory);
    rescinfo::WadList list(h);
    list.setIwadName(iwad);
    ASSERT_TRUE(list.openAll(false)) << list.pendingText();
    std::vector<wad::WadFile*> storage;
    const MapSource src = mapSourceOf(list, storage);
    mapState() = MapState{};
    mapState().mapNumber = 1;
    ASSERT_EQ(loadMap(src, 100, LoadOptions{true, false}), LoadResult::Loaded);
    EXPECT_EQ(mapState().mapWad, 0);
    const int things = store().things();

    SaveContext c = saveContextOf(list, storage);
    c.ui.enterString = [](const std::string&, int) { return std::string("mine"); };
    mapState().modified = true;
    ASSERT_EQ(saveAsPwad(c), SaveResult::Saved) << lastPending();
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(mapState().mapWad, 1);
    EXPECT_EQ(list.mapTable(1), 1);

    // Saved again into its own PWAD: the list's entry follows the new file.
    SaveContext again = saveContextOf(list, storage);
    mapState().modified = true;
    ASSERT_EQ(save(again, false), SaveResult::Saved) << lastPending();
    EXPECT_EQ(list.entry(1).lumpCount, 11);
    mapState().mapNumber = 1;
    const MapSource src2 = mapSourceOf(list, storage);
    ASSERT_EQ(loadMap(src2, 100, LoadOptions{true, false}), LoadResult::Loaded);
    EXPECT_EQ(mapState().mapWad, 1);
    EXPECT_EQ(store().things(), things);
}

}  // namespace
}  // namespace em_map
