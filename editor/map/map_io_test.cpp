/*
 * Runs the map loader and saver against small WAD files written to the test directory, then
 * compares the results, the global store and map state, the pending message and the bytes on disk.
 * A test encodes a square room, lets a WadWriter lay it out, opens the file into a list and sets
 * the map number before it calls loadMap, which reads that number from mapState(). The saving
 * tests start from such a loaded map and script the user through callbacks in a SaveContext. Later
 * groups cover console progress and randomly damaged files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include "editor/messages/messages.h"
#include "common/dos_error_text.h"
#include "common/wad.h"
#include "editor/map/em_map.h"
#include "editor/map/map_load.h"
#include "editor/map/map_save.h"
#include "editor/map/map_test_support.h"
#include "platform/bios.h"

namespace em_map {
namespace {

using testing::sectorOf;
using testing::sideOf;

// The records of a small square room, as lumps.
struct Room {
    // Each vector is one lump's raw content in file format, so a test can damage, shorten or
    // enlarge a record before addTo writes it out.
    std::vector<std::byte> things, lines, sides, verts, sectors;
    explicit Room(int size = 128, int nThings = 1) {
        // Grows the lump by one record and encodes into the new tail. The old size is kept as an
        // offset and data() is taken after the resize, because growing can move the buffer.
        auto put = [](std::vector<std::byte>& v, const auto& rec, std::size_t bytes) {
            const std::size_t at = v.size();
            v.resize(at + bytes);
            encode(v.data() + at, rec);
        };
        for (int i = 0; i < nThings; ++i) put(things, Thing{32, 32, 90, 1, 7}, kThingBytes);
        const std::int16_t s = static_cast<std::int16_t>(size);
        // With size 128 the corners run (0,0), (0,128), (128,128), (128,0), which is clockwise.
        // The first side of a LINEDEF lies to its right, so the SideDefs face into the room.
        const Vertex vs[4] = {{0, 0}, {0, s}, {s, s}, {s, 0}};
        for (const Vertex& v : vs) put(verts, v, kVertexBytes);
        for (int i = 0; i < 4; ++i) {
            // LineDef i joins corner i to the next one, and the remainder closes the square:
            // LineDef 3 runs from 3 back to 0. Each has SideDef i in front and -1, no side,
            // behind.
            put(lines, LineDef{static_cast<std::int16_t>(i), static_cast<std::int16_t>((i + 1) % 4), 1, 0, 0,
                               static_cast<std::int16_t>(i), -1},
                kLineDefBytes);
            put(sides, sideOf(0), kSideDefBytes);
        }
        put(sectors, sectorOf(0, 128), kSectorBytes);
    }
    // Writes the label and six lumps, seven directory entries in all, or six without SECTORS.
    // Tests count on this order: relative to the label, THINGS is entry 1, LINEDEFS entry 2 and
    // SIDEDEFS entry 3.
    void addTo(wad::WadWriter& w, const std::string& label, bool withSectors = true) const {
        w.addLabel(label);
        w.add("THINGS", things);
        w.add("LINEDEFS", lines);
        w.add("SIDEDEFS", sides);
        w.add("VERTEXES", verts);
        w.add("SEGS", {});
        if (withSectors) w.add("SECTORS", sectors);
    }
};

std::string tmp(const std::string& name) {
    // The directory is made on demand, so the first test to ask for a path needs no setup. An
    // empty name gives the directory itself with a trailing slash.
    std::filesystem::create_directories(TARVO_TEST_TMP);
    return std::string(TARVO_TEST_TMP) + "/" + name;
}

std::string writeWad(const std::string& name, const wad::WadWriter& w) {
    const std::string path = tmp(name);
    // Truncation replaces a file left by an earlier run. The stream closes as the function
    // returns, so the bytes are flushed before a caller opens the path.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    const auto b = w.bytes();
    f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return path;
}

std::vector<std::byte> fileBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    // Stream buffer iterators copy raw characters; formatted reading would skip bytes that look
    // like white space.
    std::vector<char> c((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<std::byte> b(c.size());
    std::memcpy(b.data(), c.data(), c.size());
    return b;
}

class MapIoTest : public testing::MapTest {
protected:
    // A list of one IWAD and the given PWADs.
    MapSource source(Game game) {
        // The span only views ptrs, so openList must come first, and a source made before another
        // openList or a push_back no longer describes the list.
        MapSource s;
        s.wads = std::span<wad::WadFile* const>(ptrs.data(), ptrs.size());
        s.game = game;
        return s;
    }
    void openList(const std::vector<std::string>& files) {
        owned.clear();
        ptrs.clear();
        // All WadFile objects exist before an address is taken, so the pointers in ptrs stay valid
        // until the next openList. The position in files becomes the WAD index that mapWad and
        // mapTable use. A failed ASSERT leaves only this helper, not the test that called it.
        owned.resize(files.size());
        for (std::size_t i = 0; i < files.size(); ++i) {
            ASSERT_EQ(owned[i].open(files[i]), wad::OpenError::None) << files[i];
            ptrs.push_back(&owned[i]);
        }
    }
    std::vector<wad::WadFile> owned;
    std::vector<wad::WadFile*> ptrs;
};

TEST_F(MapIoTest, LoadsARoomAndCentresTheView) {
    wad::WadWriter w("IWAD");
    Room(128).addTo(w, "MAP01");
    openList({writeWad("room.wad", w)});
    mapState().mapNumber = 1;
    ASSERT_EQ(loadMap(source(Game::Doom2), 100), LoadResult::Loaded);
    EXPECT_EQ(store().vertices(), 4);
    EXPECT_EQ(store().lineDefs(), 4);
    EXPECT_EQ(store().sideDefs(), 4);
    EXPECT_EQ(store().sectors(), 1);
    EXPECT_EQ(store().things(), 1);
    // The room spans 0 to 128 on both axes, so the centre is 128 / 2 = 64.
    EXPECT_EQ(mapState().viewX, 64);
    EXPECT_EQ(mapState().viewY, 64);
    EXPECT_EQ(mapState().zoom, 50);
    EXPECT_EQ(mapState().mapWad, 0);
    EXPECT_FALSE(mapState().modified);
    EXPECT_TRUE(store().checks());
    EXPECT_EQ(store().display(0).w[0], 0);
    EXPECT_EQ(store().display(0).w[1], 64);
}

TEST_F(MapIoTest, TheOtherNamingIsTriedOnce) {
    wad::WadWriter w("PWAD");
    Room().addTo(w, "MAP07");
    openList({writeWad("map07.wad", w)});
    // Under Doom, number 7 stands for E1M7, which this file lacks, so the load succeeds only
    // through the other name, MAP07.
    mapState().mapNumber = 7;
    EXPECT_EQ(loadMap(source(Game::Doom), 100), LoadResult::Loaded);
    mapState().mapNumber = 8;
    // Number 8 exists under neither name. The extra thing makes the store differ from the file, so
    // an unchanged count shows that the failed search did not reload or clear it.
    store().addThing(Thing{5, 5, 0, 1, 0});
    const int before = store().things();
    EXPECT_EQ(loadMap(source(Game::Doom), 100), LoadResult::NotFound);
    EXPECT_EQ(lastPending(), "Load\\Map not found.");
    EXPECT_EQ(store().things(), before);
}

TEST_F(MapIoTest, LumpsAreKnownByTheirFirstLettersOnly) {
    wad::WadWriter w("PWAD");
    const Room a(128, 1), b(256, 3);
    // TEXTURE1 straight after the label is taken as THINGS; SEGS and
    // SSECTORS are skipped; the map lacks SECTORS and takes the next one
    // found, the next map's.
    w.addLabel("MAP01");
    w.add("TEXTURE1", b.things);
    w.add("LINEDEFS", a.lines);
    w.add("SIDEDEFS", a.sides);
    w.add("VERTEXES", a.verts);
    w.add("SEGS", {});
    w.add("SSECTORS", {});
    w.addLabel("MAP02");
    w.add("SECTORS", b.sectors);
    w.add("THINGS", a.things);
    openList({writeWad("letters.wad", w)});
    mapState().mapNumber = 1;
    ASSERT_EQ(loadMap(source(Game::Doom2), 100), LoadResult::Loaded);
    // Three things can only come from the TEXTURE1 entry, as the THINGS lump after MAP02 holds
    // one. So the first match counts and a later lump of the same kind does not replace it.
    EXPECT_EQ(store().things(), 3);
    EXPECT_EQ(store().sectors(), 1);
    EXPECT_EQ(store().getVertex(2).x, 128);
}

TEST_F(MapIoTest, AFindOlderThanTheMapTablesProviderDoesNotCount) {
    wad::WadWriter i("IWAD"), p("PWAD");
    Room(128).addTo(i, "MAP01");
    Room(256).addTo(p, "MAP01");
    openList({writeWad("iw.wad", i), writeWad("pw.wad", p)});
    MapSource src = source(Game::Doom2);
    // Names WAD 1, the PWAD, as the provider of map 1. The rooms differ in size so that corner 2
    // tells which was loaded: x is 256 from the PWAD and 128 from the IWAD. The limit of 100 lies
    // above both indexes, while 0 admits the IWAD alone.
    src.mapTable[1] = 1;
    mapState().mapNumber = 1;
    ASSERT_EQ(loadMap(src, 100), LoadResult::Loaded);
    EXPECT_EQ(mapState().mapWad, 1);
    EXPECT_EQ(store().getVertex(2).x, 256);
    // Asking for the IWAD only (below the provider) loads the IWAD's map.
    ASSERT_EQ(loadMap(src, 0), LoadResult::Loaded);
    EXPECT_EQ(mapState().mapWad, 0);
    EXPECT_EQ(store().getVertex(2).x, 128);
}

TEST_F(MapIoTest, ALumpOutsideTheFileLeavesTheStoreUnchanged) {
    wad::WadWriter w("PWAD");
    Room().addTo(w, "MAP01");
    auto bytes = w.bytes();
    // Point the LINEDEFS entry (the third) far past the end of the file.
    const std::size_t dir = static_cast<std::size_t>(wad::getI32(bytes, 8));
    // A directory entry is 16 bytes: offset, size and name. LINEDEFS follows the label and THINGS,
    // so it starts 2 * 16 = 32 bytes into the directory. Offsets are little-endian, so byte 3 is
    // the highest, and 0x7F there gives an offset of about 2 GB.
    const std::size_t e = dir + 2 * 16;
    bytes[e + 3] = std::byte{0x7F};
    const std::string path = tmp("hostile.wad");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    openList({path});
    // This thing stands for the map in memory. THINGS comes before the damaged LINEDEFS in the
    // file, so finding x still 9 shows that the readable lump did not reach the store either.
    store().addThing(Thing{9, 9, 0, 1, 0});
    mapState().mapNumber = 1;
    EXPECT_EQ(loadMap(source(Game::Doom2), 100), LoadResult::ReadFailed);
    EXPECT_EQ(store().things(), 1);
    EXPECT_EQ(store().getThing(0).x, 9);
    EXPECT_EQ(lastPending().rfind("Load\\", 0), 0u);
}

// References to objects that do not exist are repaired as the map loads, so
// that no operation meets one: the notice says what was done.
TEST_F(MapIoTest, ReferencesToMissingObjectsAreRepairedAtLoad) {
    // The room has vertices 0 to 3, sides 0 to 3 and sector 0, so 4000, 900 and 77 name nothing. A
    // missing vertex costs the whole LineDef; a missing side costs only that side, unless none is
    // left. When only the second side exists, start and end swap from 0, 1 to 1, 0, so the side
    // that moves to the front still faces the same way.
    struct Case {
        LineDef line0;       // LineDef 0 of the room, damaged
        int side1Sector;     // the sector SideDef 1 names
        int lines;           // LineDefs left
        LineDef expected0;   // LineDef 0 after the load (when 4 are left)
        const char* notice;
    } cases[] = {
        {{4000, 1, 1, 0, 0, 0, -1}, 0, 3, {3, 0, 1, 0, 0, 3, -1},
         "*Load\\This map refers to objects that do not exist; repaired: 1 LINEDEFS named missing VERTEXES and were "
         "removed."},
        {{-1, 1, 1, 0, 0, 0, -1}, 0, 3, {3, 0, 1, 0, 0, 3, -1},
         "*Load\\This map refers to objects that do not exist; repaired: 1 LINEDEFS named missing VERTEXES and were "
         "removed."},
        {{0, 1, 1, 0, 0, 0, 900}, 0, 4, {0, 1, 1, 0, 0, 0, -1},
         "*Load\\This map refers to objects that do not exist; repaired: 1 LINEDEFS named missing SIDEDEFS: those "
         "sides were dropped (a LINEDEF left with no side was removed)."},
        // Only the second side exists: the LineDef turns round to keep it.
        {{0, 1, 4, 0, 0, -1, 1}, 0, 4, {1, 0, 4, 0, 0, 1, -1},
         "*Load\\This map refers to objects that do not exist; repaired: 1 LINEDEFS named missing SIDEDEFS: those "
         "sides were dropped (a LINEDEF left with no side was removed)."},
        {{0, 1, 1, 0, 0, 900, -1}, 77, 3, {3, 0, 1, 0, 0, 3, -1},
         "*Load\\This map refers to objects that do not exist; repaired: 1 LINEDEFS named missing SIDEDEFS: those "
         "sides were dropped (a LINEDEF left with no side was removed). 1 SIDEDEFS named missing SECTORS and now "
         "belong to sector 0."},
    };
    for (const Case& c : cases) {
        Room r;
        // The encoded records are overwritten in place: LineDef 0 starts its lump, and SideDef 1
        // lies one record into its own. Each case gets a new Room, so no damage carries over.
        encode(r.lines.data(), c.line0);
        encode(r.sides.data() + kSideDefBytes, sideOf(c.side1Sector));
        wad::WadWriter w("PWAD");
        r.addTo(w, "MAP01");
        openList({writeWad("refs.wad", w)});
        mapState().mapNumber = 1;
        // Without this the notice of the previous case, which is often the same text, could
        // satisfy the check below.
        clearPending();
        ASSERT_EQ(loadMap(source(Game::Doom2), 100), LoadResult::Loaded);
        EXPECT_EQ(lastPending(), c.notice);
        EXPECT_EQ(referenceProblems(), "");
        EXPECT_EQ(store().lineDefs(), c.lines);
        // After a removal the damaged LineDef is gone and index 0 can hold another one, so its
        // fields are compared only when all four remain.
        if (c.lines == 4) {
            const LineDef l = store().getLineDef(0);
            EXPECT_EQ(std::tie(l.start, l.end, l.side1, l.side2),
                      std::tie(c.expected0.start, c.expected0.end, c.expected0.side1, c.expected0.side2));
        }
        EXPECT_EQ(store().getSideDef(1).sector, 0);
    }
}

TEST_F(MapIoTest, LowMemoryAbortsTheLoadAndMakesANewMap) {
    wad::WadWriter w("PWAD");
    Room().addTo(w, "MAP01");
    openList({writeWad("low.wad", w)});
    bool newMap = false;
    // This hook only sets a flag, so the empty store checked further down is not its work. The
    // local variables it and the journal hook refer to must outlive the load.
    host().newMap = [&] { newMap = true; };
    std::vector<std::string> journalLines;
    messages::channel().journal = [&](const std::string& t) { journalLines.push_back(t); };
    platform::memory::setBudget(8192 + 300);
    mapState().mapNumber = 1;
    EXPECT_EQ(loadMap(source(Game::Doom2), 100), LoadResult::OutOfMemory);
    EXPECT_EQ(lastPending(), "Load map\\Out of memory");
    EXPECT_TRUE(newMap);
    // back() on an empty vector is undefined, so the test stops here if nothing was written to the
    // journal.
    ASSERT_FALSE(journalLines.empty());
    EXPECT_EQ(journalLines.back(), "low mem!");
    EXPECT_EQ(store().things(), 0);
    // What is left came from no file: a save never puts it over the PWAD.
    EXPECT_EQ(mapState().mapWad, 255);
    EXPECT_FALSE(mapState().modified);
}

TEST_F(MapIoTest, TooFewRecordsEndTheProgram) {
    Room r;
    // Cuts four vertices to two. Unlike a single bad reference this is not repaired: the load ends
    // through the fatal exit, whose message fatalOf returns.
    r.verts.resize(2 * kVertexBytes);
    wad::WadWriter w("PWAD");
    r.addTo(w, "MAP01");
    openList({writeWad("small.wad", w)});
    mapState().mapNumber = 1;
    EXPECT_EQ(fatalOf([&] { loadMap(source(Game::Doom2), 100); }), "Incomplete map.");
}

// A map beyond the store's capacity (Freedoom II has some) is refused with a
// notice; the map in memory and its file stay as they were.
TEST_F(MapIoTest, ALumpBeyondThePageTableIsRefusedNamingIt) {
    wad::WadWriter small("PWAD");
    Room().addTo(small, "MAP02");
    Room r;
    // 8192 records of 10 bytes make a THINGS lump of 81920 bytes. The other lumps are normal, so
    // the notice has just one lump to name.
    r.things.resize(8192 * kThingBytes);
    r.addTo(small, "MAP01");
    openList({writeWad("huge.wad", small)});
    mapState().mapNumber = 2;
    ASSERT_EQ(loadMap(source(Game::Doom2), 100), LoadResult::Loaded);
    // A completed load leaves this flag false, so finding it still true after the refusal shows
    // that the state of the map in memory was not touched.
    mapState().modified = true;
    mapState().mapNumber = 1;
    // An empty string from fatalOf means that the fatal exit was not taken, so the refusal arrives
    // as an ordinary result.
    EXPECT_EQ(fatalOf([&] { EXPECT_EQ(loadMap(source(Game::Doom2), 100), LoadResult::TooLarge); }), "");
    EXPECT_EQ(lastPending(), "Load\\Map too large: the map store has no room for all records of lump THINGS.");
    EXPECT_EQ(store().things(), 1);
    EXPECT_EQ(store().lineDefs(), 4);
    EXPECT_TRUE(mapState().modified);
}

// Episode names count nine maps to an episode: 12 = 9 + 3 gives E2M3 and 27 = 2 * 9 + 9 gives
// E3M9. otherMapLabel returns the form that the given game does not use, which is the second name
// a load tries.
TEST(MapLabels, BothNamings) {
    EXPECT_EQ(mapLabel(12, Game::Doom), "E2M3");
    EXPECT_EQ(mapLabel(27, Game::Heretic), "E3M9");
    EXPECT_EQ(mapLabel(7, Game::Doom2), "MAP07");
    EXPECT_EQ(otherMapLabel(7, Game::Doom), "MAP07");
    EXPECT_EQ(otherMapLabel(12, Game::Doom2), "E2M3");
}

// ---- saving --------------------------------------------------------------

class SaveTest : public MapIoTest {
protected:
    // Loads a room from a fresh PWAD `name` (padded to `lumps` entries).
    std::string loadRoomPwad(const std::string& name, int lumps = 7) {
        // Puts a small IWAD at index 0 and the PWAD at index 1, and loads map 1 from the PWAD, so
        // a later save goes to the returned path. The room takes seven entries, so a `lumps` of 8
        // adds one PAD at the end. The IWAD has its own MAP01, hence the provider entry for map 1.
        wad::WadWriter w("PWAD");
        Room().addTo(w, "MAP01");
        while (w.lumpCount() < lumps) w.addLabel("PAD");
        const std::string path = writeWad(name, w);
        wad::WadWriter iw("IWAD");
        Room(64).addTo(iw, "MAP01");
        openList({writeWad("base-iwad.wad", iw), path});
        mapState().mapNumber = 1;
        MapSource src = source(Game::Doom2);
        src.mapTable[1] = 1;
        EXPECT_EQ(loadMap(src, 100), LoadResult::Loaded);
        return path;
    }
    SaveContext context(Game game = Game::Doom2) {
        SaveContext c;
        // Views ptrs, like source(), so the list must be complete before a context is made.
        c.wads = std::span<wad::WadFile* const>(ptrs.data(), ptrs.size());
        c.game = game;
        c.gameName = "DOOM II";
        // Records each box and replies with the value `answer` has at that moment. A test can
        // therefore change `answer` between calls and keep using the same context.
        c.ui.box = [this](const SaveBox& b) {
            boxes.push_back(b);
            return answer;
        };
        return c;
    }
    std::vector<SaveBox> boxes;
    Answer answer = Answer::Ok;
};

TEST_F(SaveTest, SavingWritesTheOneMapPwad) {
    const std::string path = loadRoomPwad("save1.wad");
    store().addThing(Thing{1, 2, 3, 4, 5});
    mapState().modified = true;
    // The file written below has empty node lumps, and the save must clear this flag along with
    // `modified`.
    mapState().built = true;
    SaveContext c = context();
    ASSERT_EQ(save(c, false), SaveResult::Saved);
    EXPECT_FALSE(mapState().modified);
    EXPECT_FALSE(mapState().built);
    const auto b = fileBytes(path);
    ASSERT_GE(b.size(), 12u + 176u);
    // A WAD header holds the entry count at byte 4 and the directory offset at byte 8. The label
    // and ten map lumps make 11 entries, so the directory takes 11 * 16 = 176 bytes.
    EXPECT_EQ(wad::getI32(b, 4), 11);
    const std::int32_t d = wad::getI32(b, 8);
    EXPECT_EQ(static_cast<std::size_t>(d) + 176, b.size());  // the directory is the last 176 bytes
    // The header and two things take 12 + 20 bytes, then come 56 for LineDefs, 120 for SideDefs,
    // 16 for vertices and 26 for the sector: 250 in all. Nothing is left over for the node lumps,
    // REJECT or BLOCKMAP.
    EXPECT_EQ(d, 12 + 2 * 10 + 4 * 14 + 4 * 30 + 4 * 4 + 26);
    // The list's entry now reads the new file.
    EXPECT_EQ(ptrs[1]->entryCount(), 11);
    const char* names[11] = {"MAP01", "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
                             "SSECTORS", "NODES", "SECTORS", "REJECT", "BLOCKMAP"};
    for (int i = 0; i < 11; ++i) EXPECT_EQ(wad::nameText(ptrs[1]->entry(i).name), names[i]);
    EXPECT_EQ(ptrs[1]->entry(8).offset, ptrs[1]->entry(5).offset);  // SECTORS follow the empty node lumps
    EXPECT_EQ(ptrs[1]->entry(10).offset, d);
}

// A renamed map is saved under its new label; the map it was loaded as
// stays in the file, as every lump that is not the saved map's does.
TEST_F(SaveTest, LabelsFollowTheGame) {
    loadRoomPwad("save2.wad");
    // Under Doom, 12 is E2M3, which the file does not hold yet, so the save adds a map and has
    // none to replace. Entry 0 must still be the MAP01 it was loaded from.
    mapState().mapNumber = 12;
    SaveContext c = context(Game::Doom);
    ASSERT_EQ(save(c, false), SaveResult::Saved);
    EXPECT_EQ(wad::nameText(ptrs[1]->entry(0).name), "MAP01");
    EXPECT_GE(ptrs[1]->find("E2M3"), 0);
    // The second save starts from the file the first one wrote, so it shows that a map added by a
    // save is kept by the next.
    mapState().mapNumber = 7;
    c = context(Game::Doom2);
    ASSERT_EQ(save(c, false), SaveResult::Saved);
    EXPECT_GE(ptrs[1]->find("MAP07"), 0);
    EXPECT_GE(ptrs[1]->find("E2M3"), 0);
}

// Saving into a PWAD that holds the game's resources and other maps keeps
// every lump that is not part of the saved map, byte for byte and in order,
// the map's own lumps replaced where they stood.
TEST_F(SaveTest, EveryOtherLumpOfThePwadIsKept) {
    const auto bytes = [](const std::string& text) {
        std::vector<std::byte> b;
        for (char ch : text) b.push_back(static_cast<std::byte>(ch));
        return b;
    };
    // MAP01 is entry 13, after five resource entries and the eight of MAP02. The REJECT of MAP02
    // stands right before that label, so it tests that the replaced range does not reach back into
    // the neighbouring map.
    wad::WadWriter w("PWAD");
    w.add("PNAMES", bytes("pnames data"));
    w.add("TEXTURE1", bytes("texture1 data"));
    w.addLabel("P_START");
    w.add("WALL01", bytes("a patch"));
    w.addLabel("P_END");
    Room(64).addTo(w, "MAP02");
    w.add("REJECT", bytes("map02 reject"));
    Room(128).addTo(w, "MAP01");
    w.add("NODES", bytes("old nodes"));
    w.add("REJECT", bytes("old reject"));
    w.add("BLOCKMAP", bytes("old blockmap"));
    w.addLabel("S_START");
    w.add("TROOA1", bytes("a sprite"));
    w.addLabel("S_END");
    w.add("D_RUNNIN", bytes("music"));
    const std::string path = writeWad("keep.wad", w);
    wad::WadWriter iw("IWAD");
    Room(64).addTo(iw, "MAP01");
    openList({writeWad("base-iwad.wad", iw), path});
    // A second reader opened ahead of the save. The comparisons below fetch the old lumps through
    // it after the path has been rewritten.
    wad::WadFile before;
    ASSERT_EQ(before.open(path), wad::OpenError::None);
    mapState().mapNumber = 1;
    MapSource src = source(Game::Doom2);
    src.mapTable[1] = 1;
    ASSERT_EQ(loadMap(src, 100), LoadResult::Loaded);
    store().addThing(Thing{5, 6, 7, 8, 9});
    SaveContext c = context();
    ASSERT_EQ(save(c, false), SaveResult::Saved);
    EXPECT_TRUE(boxes.empty());

    wad::WadFile& after = *ptrs[1];
    const int oldMap = before.find("MAP01"), newMap = after.find("MAP01");
    ASSERT_EQ(newMap, oldMap);
    // Before the map and after it, every lump as it was.
    const auto sameLumps = [&](int from, int to, int shift) {
        // Compares name and data of the entries from `from` up to, but not including, `to`, with
        // `shift` as the distance between old and new index. An ASSERT here leaves the lambda, not
        // the test.
        for (int i = from; i < to; ++i) {
            std::vector<std::byte> a, b;
            ASSERT_TRUE(before.readLump(i, a));
            ASSERT_TRUE(after.readLump(i + shift, b));
            EXPECT_EQ(wad::nameText(before.entry(i).name), wad::nameText(after.entry(i + shift).name));
            EXPECT_EQ(a, b) << wad::nameText(before.entry(i).name);
        }
    };
    sameLumps(0, oldMap, 0);
    // The old map had 9 entries after its label (no SSECTORS); the saved one 10.
    const int oldEnd = oldMap + 1 + 9;
    EXPECT_EQ(wad::nameText(before.entry(oldEnd).name), "S_START");
    sameLumps(oldEnd, before.entryCount(), 1);
    EXPECT_EQ(after.entryCount(), before.entryCount() + 1);
    // The map itself is the store's.
    std::vector<std::byte> things, nodes;
    ASSERT_TRUE(after.readLump(newMap + 1, things));
    EXPECT_EQ(things.size(), 2u * kThingBytes);
    // The search starts at the map's label, so it finds the NODES of this map. The lump must be
    // empty: the "old nodes" data belonged to the geometry before the save.
    ASSERT_TRUE(after.readLump(after.find("NODES", newMap), nodes));
    EXPECT_TRUE(nodes.empty());
}

// A lump whose data lies outside the file cannot be kept: the save says so
// first and writes only after OK.
TEST_F(SaveTest, ALumpThatCannotBeKeptIsNamedBeforeTheSave) {
    const std::string path = loadRoomPwad("lost.wad", 8);
    auto b = fileBytes(path);
    // The last directory entry (a PAD) is made to claim data beyond the end.
    const std::size_t last = b.size() - 16;
    // Writes a 32-bit value low byte first, the byte order of WAD files. It changes the array `b`
    // only, which is then written back to disk.
    const auto put32 = [&](std::size_t at, std::int32_t v) {
        for (int k = 0; k < 4; ++k) b[at + static_cast<std::size_t>(k)] = static_cast<std::byte>((v >> (8 * k)) & 0xFF);
    };
    // Offset 12 is within the file, but a size of 1 << 20, about a million bytes, runs far beyond
    // its end, which is only a few hundred bytes away.
    put32(last, 12);
    put32(last + 4, 1 << 20);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    // The list still has the directory read before the damage, so the file must be opened again
    // for the save to see the changed entry.
    ASSERT_EQ(ptrs[1]->open(path), wad::OpenError::None);
    // Cancel has to come first: it leaves the damaged file in place for the second round, whereas
    // OK rewrites it without the PAD.
    for (Answer a : {Answer::Cancel, Answer::Ok}) {
        boxes.clear();
        answer = a;
        SaveContext c = context();
        EXPECT_EQ(save(c, false), a == Answer::Ok ? SaveResult::Saved : SaveResult::NotSaved);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "Save warning");
        EXPECT_NE(boxes[0].lines[1].find("holds lumps that cannot be kept, as their data lies outside the file: PAD."),
                  std::string::npos)
            << boxes[0].lines[1];
        if (a == Answer::Cancel) EXPECT_EQ(fileBytes(path), b);
    }
    EXPECT_EQ(ptrs[1]->entryCount(), 11);  // the map alone: the PAD is gone
    // A header counting entries the file's end cut off.
    b = fileBytes(path);
    // The saved file has 11 entries and ends with its directory, so a count of 13 claims 13 - 11 =
    // 2 entries that are not there.
    put32(4, 13);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    ASSERT_EQ(ptrs[1]->open(path), wad::OpenError::None);
    boxes.clear();
    answer = Answer::Cancel;
    SaveContext c = context();
    EXPECT_EQ(save(c, false), SaveResult::NotSaved);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].lines[1].find(": 2 entries past the end of the file."), std::string::npos) << boxes[0].lines[1];
    EXPECT_EQ(fileBytes(path), b);
}

TEST_F(SaveTest, DeletedSideDefsAndSectorsAreNotWritten) {
    const std::string path = loadRoomPwad("compact.wad");
    // Sector 1 and the extra SideDef, number 4, are added and deleted again, and SideDef 1 of the
    // room goes as well. Three of five SideDefs and one of two sectors remain, which the lump
    // sizes must show.
    store().addSector(sectorOf(0, 64));
    const int extra = store().addSideDef(sideOf(1));
    store().deleteSideDef(extra);
    store().deleteSideDef(1);
    store().deleteSector(1);
    SaveContext c = context();
    ASSERT_EQ(save(c, false), SaveResult::Saved);
    EXPECT_EQ(ptrs[1]->entry(3).size, 3 * 30);
    EXPECT_EQ(ptrs[1]->entry(8).size, 26);
    std::vector<std::byte> lines;
    ASSERT_TRUE(ptrs[1]->readLump(2, lines));
    for (std::size_t i = 0; i < 4; ++i) {
        // A LINEDEF record is 14 bytes with its first side at byte 10. With three SideDefs
        // written, 0 to 2 are the valid numbers, so a LineDef that still said 3 would fail:
        // references have to follow the new numbering.
        const int side = wad::getI16(lines, i * 14 + 10);
        EXPECT_TRUE(side == -1 || (side >= 0 && side < 3)) << side;
    }
}

TEST_F(SaveTest, AFailedSaveKeepsTheOldFileAndTheMap) {
    // A name so long that no file can be made beside it.
    const std::string longName(248, 'x');
    // The name has 248 + 4 = 252 characters. It fits a file system limit of 255 but leaves only
    // three for a longer name next to it.
    const std::string path = tmp(longName + ".wad");
    {
        wad::WadWriter w("PWAD");
        Room().addTo(w, "MAP01");
        writeWad(longName + ".wad", w);
    }
    wad::WadWriter iw("IWAD");
    Room(64).addTo(iw, "MAP01");
    openList({writeWad("base-iwad.wad", iw), path});
    mapState().mapNumber = 1;
    MapSource src = source(Game::Doom2);
    src.mapTable[1] = 1;
    ASSERT_EQ(loadMap(src, 100), LoadResult::Loaded);
    const auto before = fileBytes(path);
    store().addThing(Thing{7, 7, 0, 1, 0});
    mapState().modified = true;
    SaveContext c = context();
    EXPECT_EQ(save(c, false), SaveResult::NotSaved);
    EXPECT_EQ(lastPending().rfind("PWAD Save\\", 0), 0u) << lastPending();
    // Only that some text follows the title is checked, not its wording.
    EXPECT_GT(lastPending().size(), std::string("PWAD Save\\").size());
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_TRUE(mapState().modified);
    EXPECT_EQ(store().things(), 2);
}

TEST_F(SaveTest, AnIwadMapIsNeverWrittenIntoTheIwad) {
    loadRoomPwad("iw-case.wad");
    const auto iwadBefore = fileBytes(ptrs[0]->fileName());
    // Index 0 is the IWAD, so this makes the loaded map count as the IWAD's. Even the answer OK
    // must then end in NotSaved.
    mapState().mapWad = 0;
    mapState().modified = true;
    answer = Answer::Ok;
    SaveContext c = context();
    EXPECT_EQ(save(c, false), SaveResult::NotSaved);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Save warning");
    EXPECT_EQ(boxes[0].lines[1], "This map belongs to the DOOM II IWAD, which is never changed.");
    EXPECT_EQ(boxes[0].buttons, SaveBox::Buttons::Ok);
    // Escape restarts the autosave clock.
    answer = Answer::Cancel;
    c.timedSaveMinutes = 5;
    // 99 is not a minute of the hour, so a value below 60 afterwards proves that the clock was set
    // again.
    mapState().autosaveMinute = 99;
    EXPECT_EQ(save(c, true), SaveResult::NotSaved);
    EXPECT_EQ(boxes[1].buttons, SaveBox::Buttons::SaveAsCancel);
    EXPECT_LT(mapState().autosaveMinute, 60);
    EXPECT_EQ(fileBytes(ptrs[0]->fileName()), iwadBefore);
}

TEST_F(SaveTest, SaveAsRefusesTheIwadAndOpenWads) {
    const std::string pwad = loadRoomPwad("open-one.wad");
    SaveContext c = context();
    // Both names belong to files already in the list. The callback refers to `target`, so it is
    // set anew in each round, and the bytes are read before the attempt for comparison.
    for (const std::string& target : {ptrs[0]->fileName(), pwad}) {
        c.ui.enterString = [&](const std::string&, int) { return target; };
        const auto before = fileBytes(target);
        EXPECT_EQ(saveAsPwad(c), SaveResult::NotSaved);
        EXPECT_EQ(lastPending().rfind("File\\", 0), 0u);
        EXPECT_EQ(fileBytes(target), before);
    }
}

TEST_F(SaveTest, SaveAsWritesANewPwadAndAddsItToTheList) {
    loadRoomPwad("source.wad");
    const std::string dir = tmp("");
    // Clears what an earlier run left, so the name entered below does not belong to an existing
    // file.
    std::filesystem::remove(tmp("NEWMAP.WAD"));
    SaveContext c = context();
    c.pwadDirectory = dir;
    c.ui.enterString = [](const std::string& title, int max) {
        EXPECT_EQ(title, "Save map to PWAD file...");
        EXPECT_EQ(max, 30);
        return std::string("NEWMAP");
    };
    std::string added;
    // The number returned here becomes mapWad. 2 is the next free index after the IWAD at 0 and
    // the source PWAD at 1.
    c.addPwad = [&](const std::string& f) {
        added = f;
        return 2;
    };
    bool reopened = false;
    c.reopenAll = [&] { reopened = true; };
    mapState().modified = true;
    ASSERT_EQ(saveAsPwad(c), SaveResult::Saved);
    EXPECT_EQ(added, wad::joinPath(dir, "NEWMAP.WAD"));
    EXPECT_TRUE(reopened);
    EXPECT_EQ(mapState().mapWad, 2);
    EXPECT_FALSE(mapState().modified);
    wad::WadFile f;
    ASSERT_EQ(f.open(added), wad::OpenError::None);
    // 11 entries are one map alone; Save as does not copy other lumps from the source.
    EXPECT_EQ(f.entryCount(), 11);
}

TEST_F(SaveTest, SaveAsStopsAtTenPwads) {
    loadRoomPwad("ten.wad");
    while (ptrs.size() < 11) ptrs.push_back(ptrs[1]);
    // Eleven pointers are one IWAD and ten PWADs. Repeating the same PWAD is enough, as the limit
    // goes by the length of the list. The context is made after the list has grown, because its
    // span fixes the length.
    SaveContext c = context();
    bool asked = false;
    c.ui.enterString = [&](const std::string&, int) {
        asked = true;
        return std::string("X");
    };
    EXPECT_EQ(saveAsPwad(c), SaveResult::NotSaved);
    // The limit is checked before the name is asked for, so the user does not type one in vain.
    EXPECT_FALSE(asked);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].lines[1], "Already 10 PWADs are open: remove one before saving the map as a new PWAD.");
}

TEST_F(SaveTest, ThePromptContinuesOnNoAndStopsOnCancel) {
    loadRoomPwad("prompt.wad");
    SaveContext c = context();
    // A true result means that the caller may go on. An unmodified map gives it without a box, No
    // gives it and leaves the map modified, OK gives it after saving, and Cancel alone gives
    // false.
    EXPECT_TRUE(savePrompt(c));  // not modified: no box
    EXPECT_TRUE(boxes.empty());
    mapState().modified = true;
    answer = Answer::No;
    EXPECT_TRUE(savePrompt(c));
    EXPECT_TRUE(mapState().modified);
    answer = Answer::Cancel;
    EXPECT_FALSE(savePrompt(c));
    answer = Answer::Ok;
    EXPECT_TRUE(savePrompt(c));
    EXPECT_FALSE(mapState().modified);
    EXPECT_EQ(boxes[0].title, "Save?");
}

TEST_F(SaveTest, TheTimedSaveRunsInItsMinuteOnly) {
    loadRoomPwad("timed.wad");
    SaveContext c = context();
    c.timedSaveMinutes = 10;
    mapState().modified = true;
    mapState().autosaveMinute = 30;
    // The due minute is 30: a check at 29 does nothing, and the one at 30 saves, which clears the
    // flag.
    timedSaveCheck(c, 29);
    EXPECT_TRUE(mapState().modified);
    timedSaveCheck(c, 30);
    EXPECT_FALSE(mapState().modified);
    // A map without a WAD: the Save as prompt comes back while the minute lasts.
    mapState().mapWad = 255;
    mapState().modified = true;
    int prompts = 0;
    c.ui.enterString = [&](const std::string&, int) {
        ++prompts;
        return std::string("**CANCEL");
    };
    // The save above may have moved the due minute, so it is read again. Both checks use that
    // value: the reply "**CANCEL" leaves it unchanged, so the second check asks once more.
    const int minute = mapState().autosaveMinute;
    timedSaveCheck(c, minute);
    timedSaveCheck(c, minute);
    EXPECT_EQ(prompts, 2);
    EXPECT_EQ(mapState().autosaveMinute, minute);
}

TEST_F(SaveTest, RenameMapAcceptsOnlyValidNumbers) {
    SaveContext c = context(Game::Doom);
    const struct {
        Game game;
        int typed;
        // For Doom the typed digits are episode and map, not the map number: 12 gives 0 * 9 + 2 =
        // 2 and 39 gives 2 * 9 + 9 = 27. 40 and 10 name no map and are refused. Doom2 takes the
        // number as typed, up to 32.
        int expect;
    } cases[] = {{Game::Doom, 12, 2},  {Game::Doom, 39, 27}, {Game::Doom, 40, 5},
                 {Game::Doom, 10, 5},  {Game::Doom2, 32, 32}, {Game::Doom2, 33, 5},
                 {Game::Other, 12, 5}};
    for (const auto& tc : cases) {
        // 5 is the mark for "unchanged": no accepted case leads to it, so a refused number must
        // leave it standing.
        mapState().mapNumber = 5;
        c.game = tc.game;
        std::string prompt;
        c.ui.numberBox = [&](const std::string& p, int& v) {
            prompt = p;
            v = tc.typed;
            return true;
        };
        renameMap(c);
        EXPECT_EQ(mapState().mapNumber, tc.expect) << tc.typed;
        if (tc.game == Game::Doom) {
            EXPECT_EQ(prompt, "Map...  (ex:``\"12\"=`E1`M2`)");
        } else if (tc.game == Game::Doom2) {
            EXPECT_EQ(prompt, "Map... (1..99)");
        }
    }
}

TEST(ReportDosError, SetsTheMessageOnlyForErrors) {
    // A plain TEST has no fixture to clear the message channel, so a message left by an earlier
    // test has to be removed before the empty one is checked.
    resetHost();
    EXPECT_EQ(reportDosError("PWAD Save", 0), 0);
    EXPECT_EQ(lastPending(), "");
    EXPECT_EQ(reportDosError("PWAD Save", 3), 3);
    EXPECT_EQ(lastPending(), "PWAD Save\\Path not found.");
}

}  // namespace
}  // namespace em_map

namespace em_map {
namespace {
// The name is put in capitals but the directory is not, and a backslash joins them. ".WAD" is
// added only when there is no extension, so "a.b" stays "A.B". A name with its own path, such as
// "C:\X", ignores the directory but still gets the extension.
TEST(SavePath, DefaultExtensionAndDirectory) {
    EXPECT_EQ(savePathFor("mine", "/maps"), "/maps\\MINE.WAD");
    EXPECT_EQ(savePathFor("a.b", ""), "A.B");
    EXPECT_EQ(savePathFor("longname", ""), "LONGNAME.WAD");
    EXPECT_EQ(savePathFor("C:\\X", "/maps"), "C:\\X.WAD");
}
}  // namespace
}  // namespace em_map

namespace em_map {
namespace {
class ConsoleLoadTest : public MapIoTest {};

TEST_F(ConsoleLoadTest, TheConsoleShowsProgressAndWaitsWithScrollLock) {
    wad::WadWriter w("IWAD");
    Room().addTo(w, "MAP01");
    const std::string path = writeWad("console.wad", w);
    wad::WadFile f;
    ASSERT_EQ(f.open(path), wad::OpenError::None);
    std::vector<wad::WadFile*> list{&f};
    MapSource src;
    // The span views the local `list`, which must therefore outlive all three loads.
    src.wads = list;
    std::string out;
    // The text may arrive in several pieces, so it is joined and compared as a whole, order
    // included.
    messages::channel().console = [&](const std::string& t) { out += t; };
    int keys = 0;
    host().waitKey = [&] {
        ++keys;
        return 13;
    };
    // With Scroll Lock on, the load adds "Done." and the key prompt and calls waitKey once.
    platform::bios::setKeyboardFlags(platform::bios::kScrollLock);
    mapState().mapNumber = 1;
    ASSERT_EQ(loadMap(src, 100), LoadResult::Loaded);
    EXPECT_EQ(out, "Loading MAP01 from " + path + ".....Done.\n     \xC4\xC4 Hit a key");
    EXPECT_EQ(keys, 1);
    // Ctrl-C at the key ends the program quietly (the orderly quit).
    host().waitKey = [] { return 3; };
    EXPECT_EQ(fatalOf([&] { loadMap(src, 100); }), "@");
    // The flags outlive the test, so they are cleared. The key hook still returns 3 here, so the
    // last load would end the program if it waited for a key; it also prints no more than the line
    // of dots.
    platform::bios::setKeyboardFlags(0);
    out.clear();
    ASSERT_EQ(loadMap(src, 100), LoadResult::Loaded);
    EXPECT_EQ(out, "Loading MAP01 from " + path + ".....");
}
}  // namespace
}  // namespace em_map

namespace em_map {
namespace {
class HostileMapTest : public MapIoTest {};

// Damaged copies of a small map WAD (bytes changed anywhere, the file cut
// short) either load, are refused with a notice, or end through the fatal
// exit: none reads outside the file or the store.
TEST_F(HostileMapTest, DamagedWadsNeverCrashTheLoader) {
    wad::WadWriter w("PWAD");
    Room().addTo(w, "MAP01");
    const std::vector<std::byte> good = w.bytes();
    // A fixed seed makes each run damage the same bytes, so a failing round can be repeated.
    // Unsigned overflow wraps by definition, and the shift and mask give numbers from 0 to 32767,
    // enough to reach every byte of this small file.
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    const std::string path = tmp("fuzz.wad");
    int loaded = 0, refused = 0, fatal = 0;
    for (int round = 0; round < 400; ++round) {
        std::vector<std::byte> b = good;
        const int flips = 1 + static_cast<int>(next() % 8);
        // The right side of an assignment is evaluated first since C++17, so the new byte is drawn
        // before its position. Swapping the two would change all later rounds.
        for (int k = 0; k < flips; ++k) b[next() % b.size()] = static_cast<std::byte>(next() & 0xFF);
        // Every fifth round also cuts the file, possibly to nothing. This follows the byte changes
        // because their remainder by b.size() needs a size above zero.
        if (round % 5 == 0) b.resize(next() % b.size());
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
        wad::WadFile f;
        // A file that does not open as a WAD counts as refused, and the loader is not called for
        // it.
        if (f.open(path) != wad::OpenError::None) {
            ++refused;
            continue;
        }
        std::vector<wad::WadFile*> list{&f};
        MapSource src;
        src.wads = list;
        mapState().mapNumber = 1;
        // The fatal exit leaves the lambda early, and its message tells so. It can also come after
        // `loaded` was raised, so the three counts need not add up to 400.
        const std::string end = fatalOf([&] {
            if (loadMap(src, 100, LoadOptions{true, false}) == LoadResult::Loaded) {
                ++loaded;
                // Every record can be read and the map saved again.
                for (int i = 0; i < store().lineDefs(); ++i) store().computeDisplay(i);
                // Even a map with few records gives the 12-byte header and 11 directory entries of
                // 16 bytes, 176 together, so this size is the least possible.
                std::vector<std::byte> image = buildMapPwad("MAP01");
                EXPECT_GE(image.size(), 12u + 176u);
            } else {
                ++refused;
            }
        });
        if (!end.empty()) ++fatal;
    }
    // Both outcomes must occur at least once; otherwise the damage would be too heavy to reach the
    // checks on a loaded map, or too light to test a refusal.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}
}  // namespace
}  // namespace em_map
