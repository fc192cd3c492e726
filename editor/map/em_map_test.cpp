/*
 * Drives the map store through its public methods and checks what each edit leaves behind: counts,
 * record contents, slot reuse, free conventional memory, queued notices and the exact texts of
 * fatal exits. Every store case builds its own Store on the stack, but the memory budget, extended
 * memory and its disabled switch live outside the store. Records are added in dependency order,
 * vertices and sectors before the LineDefs whose display record is derived from them. Distinct
 * coordinates, sector numbers or action values act as labels, so a record can be recognised after
 * compaction, paging or swapping has moved it.
 */
#include "editor/map/em_map.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "editor/map/map_test_support.h"
#include "editor/map/xms_state.h"

namespace em_map {
namespace {

using testing::FatalExit;
using testing::sectorOf;
using testing::sideOf;
using StoreTest = testing::MapTest;

// Only x varies, so it serves as the thing's label once deletion has moved records between slots.
Thing thingAt(int x) { return Thing{static_cast<std::int16_t>(x), 0, 90, 3001, 7}; }

// A page holds 32 things and the store keeps room for the next append. Filling slot 31 therefore
// takes page 1 at once, before anything is stored in it.
TEST_F(StoreTest, TheThirtySecondThingAllocatesTheNextPageAndDeletingReleasesIt) {
    Store s;
    for (int i = 0; i < 31; ++i) s.addThing(thingAt(i));
    const auto before = platform::memory::freeBytes();
    s.addThing(thingAt(31));
    EXPECT_EQ(platform::memory::freeBytes(), before - kThingPageBytes);
    s.addThing(thingAt(32));
    EXPECT_EQ(s.things(), 33);
    // Slot 32, the only record in page 1, moves into slot 0. The count falls to 32 and page 1 is
    // released, even though the next append will need it again.
    s.deleteThing(0);
    EXPECT_EQ(s.things(), 32);
    EXPECT_EQ(platform::memory::freeBytes(), before);
    EXPECT_EQ(s.getThing(0).x, 32);  // the last thing moved into the hole
    s.addThing(thingAt(99));         // the page comes back for the slot being added
    EXPECT_EQ(s.getThing(32).x, 99);
}

// A map keeps at least one thing: the refusal leaves the count at 1 and reports through the
// pending notice instead of ending the program.
TEST_F(StoreTest, DeletingTheLastThingOnlyQueuesANotice) {
    Store s;
    s.addThing(thingAt(1));
    s.deleteThing(0);
    EXPECT_EQ(s.things(), 1);
    EXPECT_EQ(lastPending(), "Delete\\Cannot delete the last THING.");
}

TEST_F(StoreTest, FreedVerticesAreReusedHighestIndexFirst) {
    Store s;
    for (int i = 0; i < 10; ++i) s.addVertex(static_cast<std::int16_t>(i), 0);
    s.deleteVertex(5);
    EXPECT_EQ(s.getVertex(5).x, kDeletedCoord);
    EXPECT_EQ(s.freeVertices(), 1);
    EXPECT_EQ(s.addVertex(50, 50), 5);
    EXPECT_EQ(s.freeVertices(), 0);
    s.deleteVertex(5);
    s.deleteVertex(7);
    // Slots 5 and 7 are both free, so 7 is handed out first, then 5. Only when the free count is
    // back to zero does an add append, at index 10.
    EXPECT_EQ(s.addVertex(70, 70), 7);
    EXPECT_EQ(s.addVertex(51, 51), 5);
    EXPECT_EQ(s.addVertex(10, 10), 10);
}

TEST_F(StoreTest, AVertexThatSupportsALineDefStays) {
    Store s;
    s.addVertex(0, 0);
    s.addVertex(64, 0);
    // The LineDef runs from vertex 0 to vertex 1 and has no SideDefs, so vertex 1 is in use only
    // as its end.
    s.addLineDef(LineDef{0, 1, 1, 0, 0, -1, -1});
    s.deleteVertex(1);
    EXPECT_EQ(lastPending(), "Delete\\This VERTEX supports a LINEDEF.");
    EXPECT_EQ(s.getVertex(1).x, 64);
    // Deferred deletion frees the start vertex but the end vertex still counts.
    s.deleteLineDef(0, true);
    EXPECT_EQ(s.getLineDef(0).start, -1);
    EXPECT_EQ(s.deferredLineDefs(), 1);
    EXPECT_FALSE(s.vertexUsed(0));
    EXPECT_TRUE(s.vertexUsed(1));
    // A deferred deletion leaves the record in its slot with start -1, so its end still counts as
    // a use of vertex 1. Compaction removes the record, and with it that last use.
    s.compactLineDefs();
    EXPECT_EQ(s.lineDefs(), 0);
    EXPECT_FALSE(s.vertexUsed(1));
}

// Sector -1 is what marks a SideDef slot as deleted, so storing it discards the other fields:
// offsets read back as -1 and the texture name as bytes of 255.
TEST_F(StoreTest, ASideDefWithSectorMinusOneReadsBackDeleted) {
    Store s;
    s.addSideDef(sideOf(-1));
    const SideDef r = s.getSideDef(0);
    EXPECT_EQ(r.xOffset, -1);
    EXPECT_EQ(r.yOffset, -1);
    EXPECT_EQ(r.sector, -1);
    EXPECT_EQ(static_cast<unsigned char>(r.middle[0]), 255);
    EXPECT_FALSE(s.sideDefLive(0));
}

TEST_F(StoreTest, FreedSideDefsAndSectorsAreReusedHighestFirst) {
    Store s;
    for (int i = 0; i < 4; ++i) s.addSideDef(sideOf(i));
    s.deleteSideDef(1);
    s.deleteSideDef(2);
    s.deleteSideDef(2);  // already marked: counted once
    EXPECT_EQ(s.freeSideDefs(), 2);
    EXPECT_EQ(s.addSideDef(sideOf(9)), 2);
    EXPECT_EQ(s.getSideDef(2).sector, 9);
    for (int i = 0; i < 3; ++i) s.addSector(sectorOf(i, 128));
    s.deleteSector(0);
    EXPECT_EQ(s.getSector(0).light, kDeletedLight);
    // Slot 0 is refilled although three sectors exist, so the new one does not go to index 3.
    EXPECT_EQ(s.addSector(sectorOf(8, 64)), 0);
}

// The free count promises a marked slot, and the add looks for one instead of appending. Finding
// none is fatal, and turning the index checks off does not suppress that. Code that overwrites a
// deleted marker must keep the free count in step.
TEST_F(StoreTest, ALostFreeSideDefEndsTheProgram) {
    Store s;
    s.addSideDef(sideOf(0));
    s.deleteSideDef(0);
    SideDef live = sideOf(0);
    s.setChecks(false);
    s.putSideDef(0, live);  // the marker is gone but the free count says 1
    EXPECT_EQ(fatalOf([&] { s.addSideDef(live); }), "SideDef allocation error [AddSideDef]");
}

TEST_F(StoreTest, DeletingALineDefMovesTheLastOneAndItsDisplayRecord) {
    Store s;
    s.addVertex(0, 0);
    s.addVertex(60, 0);
    s.addVertex(0, 60);
    s.addLineDef(LineDef{0, 1, 0, 0, 0, -1, -1});
    s.addLineDef(LineDef{0, 2, 0, 0, 0, -1, -1});
    // The two midpoints differ, (30, 0) for the first line and (0, 30) for the second, so the
    // comparison after the delete proves that the display record moved along with its LineDef.
    const DisplayRecord last = s.display(1);
    s.deleteLineDef(0, false);
    EXPECT_EQ(s.lineDefs(), 1);
    EXPECT_EQ(s.getLineDef(0).end, 2);
    EXPECT_EQ(s.display(0).w, last.w);
    s.deleteLineDef(0, false);
    s.deleteLineDef(0, false);
    EXPECT_EQ(lastPending(), "Delete\\No LINEDEFS to delete.");
}

// Words 0 and 1 are the midpoint, 2 to 5 the tick ends of the two sides, 6 the ceiling and 7 the
// floor. The line from (0, 0) to (60, 0) has its midpoint at (30, 0) and ticks reaching 10 units
// to either side.
TEST_F(StoreTest, DisplayRecordHoldsMidpointTicksAndHeights) {
    Store s;
    s.addVertex(0, 0);
    s.addVertex(60, 0);
    // Both heights lose their two low bits: 131 becomes 128, and -13 becomes -16, which is
    // downward and not toward zero. The cleared bits leave room for the two-sided mark in the
    // ceiling word.
    s.addSector(sectorOf(-13, 131));
    s.addSideDef(sideOf(0));
    s.addLineDef(LineDef{0, 1, 0, 0, 0, 0, -1});
    const auto w = s.display(0).w;
    EXPECT_EQ(w[0], 30);
    EXPECT_EQ(w[1], 0);
    EXPECT_EQ(w[2], 30);   // first side: to the right when looking from start to end
    EXPECT_EQ(w[3], -10);
    EXPECT_EQ(w[4], 30);
    EXPECT_EQ(w[5], 10);
    EXPECT_EQ(w[6], 128);  // 131 with its two low bits cleared, one-sided
    EXPECT_EQ(w[7], -16);
    // Halves go to the even neighbour: (0 + 5) / 2 = 2.5 gives 2.
    s.addVertex(5, 3);
    s.addLineDef(LineDef{0, 2, 0, 0, 0, 0, 0});
    EXPECT_EQ(s.display(1).w[0], 2);
    EXPECT_EQ(s.display(1).w[1], 2);  // 1.5 gives 2
    EXPECT_EQ(s.display(1).w[6], 129);  // two-sided adds 1
}

// The SideDef names sector 1, not 0, so a zeroed default cannot pass for the right answer. Adding
// kSecondSide to the LineDef index selects the other side, whose reference is -1.
TEST_F(StoreTest, SecondSideWithoutSideDefHasNoSector) {
    Store s;
    s.addVertex(0, 0);
    s.addVertex(1, 1);
    s.addSector(sectorOf(0, 8));
    s.addSector(sectorOf(0, 8));
    s.addSideDef(sideOf(1));
    s.addLineDef(LineDef{0, 1, 0, 0, 0, 0, -1});
    EXPECT_EQ(s.sideSector(0), 1);
    EXPECT_EQ(s.sideSector(kSecondSide), kNoObject);
}

// A write may address the slot at index count, because appending writes there before the count
// grows. One further is fatal, and the message gives the operation, the index and the count.
TEST_F(StoreTest, IndexChecksEndTheProgramWithTheDebugMessage) {
    Store s;
    for (int i = 0; i < 5; ++i) s.addVertex(1, 1);
    s.putVertex(5, Vertex{2, 2});  // the slot being added is allowed
    EXPECT_EQ(fatalOf([&] { s.putVertex(6, Vertex{}); }), "DEBUG:em_map.wvx(6), nvx=5");
    EXPECT_EQ(fatalOf([&] { s.getSideDef(1); }), "DEBUG:em_map.gsd(1), nsd=0");
    EXPECT_EQ(fatalOf([&] { s.putSector(2, Sector{}); }), "DEBUG:em_map.wse(2), nse=0");
    EXPECT_EQ(fatalOf([&] { s.putThing(1, Thing{}); }), "DEBUG:em_map.wth(1), nth=0");
    EXPECT_EQ(fatalOf([&] { s.putLineDef(3, LineDef{}); }), "DEBUG:em_map.wld(3), nld=0");
    EXPECT_EQ(fatalOf([&] { s.putSideDef(3, SideDef{}); }), "DEBUG:em_map.wsd(3), nsd=0");
    // With checks off, the same write to slot 6 goes through, since it still lies within the first
    // vertex page of 32.
    s.setChecks(false);
    EXPECT_EQ(fatalOf([&] { s.putVertex(6, Vertex{}); }), "");
}

// The last slot of the last page is never filled: 256 pages of 32 records give 8192 slots and a
// capacity of 8191. The add after that ends the program.
TEST_F(StoreTest, CapacityLimitsEndTheProgram) {
    Store s;
    for (int i = 0; i < 8191; ++i) s.addThing(thingAt(i));
    EXPECT_EQ(s.things(), 8191);
    EXPECT_EQ(fatalOf([&] { s.addThing(thingAt(1)); }), "*** INTERNAL ERROR: Exceeded maximum THINGS.");
    Store v;
    for (int i = 0; i < 8191; ++i) v.addVertex(1, 1);
    EXPECT_EQ(fatalOf([&] { v.addVertex(2, 2); }), "*** INTERNAL ERROR: Exceeded maximum VERTEXES.");
}

TEST_F(StoreTest, TheBigStoreHoldsUpTo32767OfEachKind) {
    Store s;
    // Capacity is pages times records per page, less one: 256 * 128 - 1 = 32767 for LineDefs, 256
    // * 64 - 1 = 16383 for SideDefs and sectors. LineDefs already reach the 16-bit ceiling, so the
    // larger table gives them nothing more.
    const std::pair<Kind, int> usual[] = {{Kind::Things, 8191},     {Kind::LineDefs, 32767}, {Kind::SideDefs, 16383},
                                          {Kind::Vertices, 8191},   {Kind::Sectors, 16383}};
    for (const auto& [kind, most] : usual) EXPECT_EQ(s.capacity(kind), most);
    EXPECT_FALSE(s.setPageTable(512)) << "only the two sizes";
    ASSERT_TRUE(s.setPageTable(kLargePageTable));
    for (Kind kind : kAllKinds) EXPECT_EQ(s.capacity(kind), 32767);
    for (int i = 0; i < 32767; ++i) s.addVertex(1, 1);
    EXPECT_EQ(s.roomLeft(Kind::Vertices), 0);
    // Going back to 256 pages would allow only 8191 vertices, so the size is refused and left
    // unchanged until the store has been emptied.
    EXPECT_FALSE(s.setPageTable(kPageTable)) << "the records would not fit";
    EXPECT_EQ(s.pageTable(), kLargePageTable);
    EXPECT_EQ(fatalOf([&] { s.addVertex(2, 2); }), "*** INTERNAL ERROR: Exceeded maximum VERTEXES.");
    s.reset();
    EXPECT_TRUE(s.setPageTable(kPageTable));
    EXPECT_EQ(s.capacity(Kind::Vertices), 8191);
}

TEST_F(StoreTest, ShortMemoryEndsTheProgramNamingTheOperation) {
    Store s;
    for (int i = 0; i < 31; ++i) s.addThing(thingAt(i));
    // Budget minus free bytes is what is in use now, so adding 300 leaves exactly 300 free. The
    // page of 320 bytes that the 32nd thing needs is then 20 short.
    platform::memory::setBudget(platform::memory::budget() - platform::memory::freeBytes() + 300);
    EXPECT_EQ(fatalOf([&] { s.addThing(thingAt(31)); }), "Insufficient memory in [AddThing] by 20 bytes.");
}

// Floors 0 to 4 label the sectors. With 1 and 3 deleted, sector 4 fills hole 1 and the trailing
// hole is cut off, leaving floors 0, 4, 2. The SideDef on sector 4 must follow to 1, while the one
// on sector 2 stays.
TEST_F(StoreTest, CompactingSectorsRenumbersTheirSideDefs) {
    Store s;
    for (int i = 0; i < 5; ++i) s.addSector(sectorOf(i, 100));
    s.addSideDef(sideOf(4));
    s.addSideDef(sideOf(2));
    s.deleteSector(1);
    s.deleteSector(3);
    s.compactSectors();
    EXPECT_EQ(s.sectors(), 3);
    EXPECT_EQ(s.freeSectors(), 0);
    EXPECT_EQ(s.getSector(1).floor, 4);  // the last live sector filled the first hole
    EXPECT_EQ(s.getSideDef(0).sector, 1);
    EXPECT_EQ(s.getSideDef(1).sector, 2);
}

// SideDef 3 moves into hole 1, so the first LineDef's reference changes from 3 to 1. The second
// LineDef referred to the deleted 1 and must become -1, not pick up the record that now occupies
// that slot.
TEST_F(StoreTest, CompactingSideDefsRenumbersTheLineDefs) {
    Store s;
    s.addVertex(0, 0);
    s.addVertex(8, 8);
    s.addSector(sectorOf(0, 8));
    for (int i = 0; i < 4; ++i) s.addSideDef(sideOf(0, i == 3 ? "LAST" : "MID"));
    s.addLineDef(LineDef{0, 1, 0, 0, 0, 0, 3});
    s.addLineDef(LineDef{1, 0, 0, 0, 0, 1, 2});
    s.deleteSideDef(1);
    s.deleteSideDef(2);
    s.compactSideDefs();
    EXPECT_EQ(s.sideDefs(), 2);
    EXPECT_EQ(s.getLineDef(0).side2, 1);
    EXPECT_EQ(s.getSideDef(1).middle, name8("LAST"));
    EXPECT_EQ(s.getLineDef(1).side1, -1);
    EXPECT_EQ(s.getLineDef(1).side2, -1);
}

// Vertices 0, 2 and 3 are in use. The unused 4 and 5 at the end are cut off, but 1 can only be
// marked free, since removing it would renumber the vertices after it. The bounding box passes
// over the marked slot.
TEST_F(StoreTest, CleaningVerticesDropsTrailingAndMarksInnerUnusedOnes) {
    Store s;
    for (int i = 0; i < 6; ++i) s.addVertex(static_cast<std::int16_t>(i), 0);
    s.addLineDef(LineDef{0, 2, 0, 0, 0, -1, -1});
    s.addLineDef(LineDef{2, 3, 0, 0, 0, -1, -1});
    s.cleanVertices();
    EXPECT_EQ(s.vertices(), 4);
    EXPECT_EQ(s.freeVertices(), 1);
    EXPECT_EQ(s.getVertex(1).x, kDeletedCoord);
    const MapBounds b = s.bounds();
    EXPECT_EQ(b.minX, 0);
    EXPECT_EQ(b.maxX, 3);
}

TEST_F(StoreTest, TextureNamesAreUpperCased) {
    Store s;
    s.addSideDef(sideOf(0, "startan3"));
    s.upperCaseTextures();
    EXPECT_EQ(s.getSideDef(0).middle, name8("STARTAN3"));
}

// SideDef pages hold 64 records and share one cached page. Reading 64 brings in page 1, reading 0
// costs a move for page 0, reading 1 costs none, and 65 needs page 1 again.
TEST_F(StoreTest, SideDefPagesGoToExtendedMemoryBehindOneCachedPage) {
    platform::xms::setCapacityKB(1024);
    Store s;
    for (int i = 0; i < 130; ++i) s.addSideDef(sideOf(i));
    SideDefPages& p = s.sideDefPages();
    EXPECT_TRUE(p.inExtendedMemory(0));
    EXPECT_TRUE(p.inExtendedMemory(1));
    EXPECT_EQ(s.getSideDef(64).sector, 64);
    const auto m = p.moves();
    EXPECT_EQ(s.getSideDef(0).sector, 0);
    EXPECT_EQ(p.moves(), m + 1);
    EXPECT_EQ(s.getSideDef(1).sector, 1);
    EXPECT_EQ(p.moves(), m + 1);
    EXPECT_EQ(s.getSideDef(65).sector, 65);
    EXPECT_EQ(p.moves(), m + 2);
}

TEST_F(StoreTest, WithoutXmsEverySideDefPageIsConventional) {
    xms::setDisabled(true);
    platform::xms::setCapacityKB(1024);
    Store s;
    for (int i = 0; i < 70; ++i) s.addSideDef(sideOf(i));
    EXPECT_EQ(s.sideDefPages().extendedPages(), 0);
    EXPECT_EQ(s.getSideDef(69).sector, 69);
    // The switch outlives the Store, so it is put back for the cases that run afterwards.
    xms::setDisabled(false);
}

TEST_F(StoreTest, AReleasedXmsPageDoesNotLeaveStaleDataInTheCache) {
    platform::xms::setCapacityKB(1024);
    Store s;
    s.addSideDef(sideOf(7));
    // This read puts page 0 into the cache. Unless reset drops it, the page loaded later under the
    // same number would still read as sector 7.
    EXPECT_EQ(s.getSideDef(0).sector, 7);
    s.reset();
    std::vector<std::byte> lump(30);
    SideDef fresh = sideOf(3);
    encode(lump.data(), fresh);
    s.setChecks(false);
    ASSERT_TRUE(s.loadLump(Kind::SideDefs, lump, "too big: ", "SIDEDEFS"));
    EXPECT_EQ(s.getSideDef(0).sector, 3);
}

// Fixture for moving LineDef pages out and back. Its 300 lines span three pages of 128, the last
// one partly filled, and each action value equals the line's index, so a misplaced or damaged page
// shows up.
class SwapTest : public StoreTest {
protected:
    void fill(Store& s) {
        s.addVertex(0, 0);
        s.addVertex(1, 1);
        for (int i = 0; i < 300; ++i) s.addLineDef(LineDef{0, 1, 1, static_cast<std::int16_t>(i), 0, -1, -1});
    }
    void expectIntact(Store& s) {
        ASSERT_EQ(s.lineDefs(), 300);
        // Steps of 37 touch all three pages, and the last record is checked separately. A failed
        // count check above leaves only this helper, not the calling test.
        for (int i = 0; i < 300; i += 37) EXPECT_EQ(s.getLineDef(i).action, i);
        EXPECT_EQ(s.getLineDef(299).action, 299);
    }
};

TEST_F(SwapTest, ThreePagesGoToTheSwapFileWithoutXmsAndComeBack) {
    const std::string file = std::string(TARVO_TEST_TMP) + "/MAPDSWAP.$$$";
    std::filesystem::create_directories(TARVO_TEST_TMP);
    Store s;
    fill(s);
    ASSERT_EQ(s.openSwapFile(file), 0);
    // Taken after the swap file is open, so the difference counts only the LineDef pages. Exactly
    // three of them are freed, which means the display pages stay in memory.
    const auto before = platform::memory::freeBytes();
    s.swapLineDefsOut();
    EXPECT_TRUE(s.lineDefsSwapped());
    EXPECT_EQ(s.lineDefPagesInFile(), 3);
    EXPECT_EQ(platform::memory::freeBytes(), before + 3 * kLineDefPageBytes);
    EXPECT_EQ(std::filesystem::file_size(file), 3u * kLineDefPageBytes);
    s.swapLineDefsIn();
    EXPECT_FALSE(s.lineDefsSwapped());
    expectIntact(s);
    s.closeSwapFile(true);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(SwapTest, WithXmsThePagesGoToExtendedMemory) {
    platform::xms::setCapacityKB(1024);
    const std::string file = std::string(TARVO_TEST_TMP) + "/MAPDSWAP2.$$$";
    std::filesystem::create_directories(TARVO_TEST_TMP);
    Store s;
    fill(s);
    ASSERT_EQ(s.openSwapFile(file), 0);
    const auto xmsBefore = platform::xms::freeKB();
    s.swapLineDefsOut();
    EXPECT_EQ(s.lineDefPagesInFile(), 0);
    // Each page of 1792 bytes takes 2 KB, because extended memory is handed out in whole
    // kilobytes; three pages make 6. Swapping back in must also free the handles, or the amount
    // would not return to its start.
    EXPECT_EQ(platform::xms::freeKB(), xmsBefore - 6);
    s.swapLineDefsIn();
    EXPECT_EQ(platform::xms::freeKB(), xmsBefore);
    expectIntact(s);
    s.closeSwapFile(true);
}

TEST_F(SwapTest, SwappingDisabledKeepsThePagesInPlace) {
    Store s;
    fill(s);
    s.setSwappingDisabled(true);
    // The call must do nothing here: no swap file has been opened, and the records stay readable
    // in place.
    s.swapLineDefsOut();
    EXPECT_FALSE(s.lineDefsSwapped());
    expectIntact(s);
}

// A code without an entry of its own gets the general text, so callers have something to show for
// every code.
TEST(XmsErrorText, KnownAndUnknownCodes) {
    EXPECT_EQ(xms::errorText(0xA0), "No more free extended memory");
    EXPECT_EQ(xms::errorText(0x82), "A20 Error occured");
    EXPECT_EQ(xms::errorText(0x12), "Unknown XMS error");
}

}  // namespace
}  // namespace em_map
