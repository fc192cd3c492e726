// Edits on a real map: Freedoom II's MAP01 is loaded, edited through the
// edit operations, saved as a PWAD with the ordinary save and loaded again.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/wad.h"
#include "editor/map/map_load.h"
#include "editor/map/map_save.h"
#include "editor/view/edit_ops.h"
#include "editor/view/edit_testing.h"

namespace edit {
namespace {

using testing::EditTest;

// The map with every reference resolved, so that renumbered SideDefs,
// sectors and vertices compare equal.
struct Resolved {
    struct Side {
        em_map::SideDef side;
        em_map::Sector sector;
        bool operator==(const Side&) const = default;
    };
    struct Line {
        em_map::Vertex a, b;
        std::int16_t flags, action, tag;
        Side s1, s2;
        // A missing side resolves to an all-zero Side, so this flag keeps a LineDef without a
        // second side distinct from one whose second side happens to resolve to zeros.
        bool two;
        bool operator==(const Line&) const = default;
    };
    std::vector<Line> lines;
    std::vector<em_map::Thing> things;
    bool operator==(const Resolved&) const = default;
};

// Only references are replaced by what they point to. LineDefs and things stay in store order, so
// two maps compare equal only if that order also survived.
Resolved resolve(em_map::Store& st) {
    Resolved r;
    auto side = [&](int i) {
        Resolved::Side s{};
        if (i < 0) return s;
        s.side = st.getSideDef(i);
        s.sector = st.getSector(s.side.sector);
        // Cleared once the sector has been copied: the number may differ after a save although the
        // sector itself is the same.
        s.side.sector = 0;
        return s;
    };
    for (int i = 0; i < st.lineDefs(); ++i) {
        const em_map::LineDef l = st.getLineDef(i);
        r.lines.push_back(Resolved::Line{st.getVertex(l.start), st.getVertex(l.end), l.flags, l.action, l.tag,
                                         side(l.side1), side(l.side2), l.side2 >= 0});
    }
    for (int i = 0; i < st.things(); ++i) r.things.push_back(st.getThing(i));
    return r;
}

const char* const kFreedoom2 = "/usr/share/games/doom/freedoom2.wad";

// Freedoom II's MAP01 into the document's store (the active document), from
// the IWAD opened in `iwad`.
bool loadMap01(doc::Document& d, wad::WadFile& iwad) {
    platform::memory::setBudget(4000000);
    if (iwad.open(kFreedoom2) != wad::OpenError::None) return false;
    std::vector<wad::WadFile*> list{&iwad};
    em_map::MapSource src;
    src.wads = list;
    src.game = em_map::Game::Doom2;
    d.mapState().mapNumber = 1;
    return em_map::loadMap(src, 100, em_map::LoadOptions{true, false}) == em_map::LoadResult::Loaded;
}

TEST_F(EditTest, EditsOnFreedoomMap01SurviveSaveAndReload) {
    wad::WadFile iwad;
    if (!std::filesystem::exists(kFreedoom2)) GTEST_SKIP() << kFreedoom2 << " is not installed";
    ASSERT_TRUE(loadMap01(d(), iwad));
    em_map::Store& st = d().store();
    // Later counts are written relative to these, so the test does not depend on how many objects
    // the installed map has.
    const int lines0 = st.lineDefs(), things0 = st.things();
    const em_map::MapBounds box = st.bounds();
    // Both questions are answered with yes, so the edits go through without anyone at the
    // keyboard.
    hooks().confirmSectorInSector = [](int) { return true; };
    hooks().confirmDeleteSector = [](int) { return true; };

    // A vertex on LineDef 0.
    const em_map::LineDef first = st.getLineDef(0);
    const em_map::Vertex a = st.getVertex(first.start), b = st.getVertex(first.end);
    modes(view::kLineDefs);
    selection::setCurrent(d(), 0);
    // In LineDef mode the split works on the current LineDef and ignores the coordinates, hence
    // the plain zeros.
    addSplit(d(), 0, 0);
    ASSERT_EQ(st.lineDefs(), lines0 + 1);
    const em_map::Vertex mid{static_cast<std::int16_t>(view::roundEven((a.x + b.x) / 2.0)),
                             static_cast<std::int16_t>(view::roundEven((a.y + b.y) / 2.0))};
    // The split appends one LineDef, numbered lines0, and its end vertex is the new point.
    EXPECT_EQ(st.getVertex(st.getLineDef(lines0).end), mid);

    // Two square sectors beside the map, one of them split and deleted again.
    modes(view::kSectors);
    selection::setCurrent(d(), kNoObject);
    // Starting 300 units past the largest x and y keeps the new squares clear of the existing
    // geometry.
    const int x = box.maxX + 300, y = box.maxY + 300;
    addSplit(d(), x, y);
    // The running count is one LineDef from the split plus four from the square. The second square
    // makes it 9, the next split 10, and deleting a square of four leaves 6.
    ASSERT_EQ(st.lineDefs(), lines0 + 5);
    const int square = sectorAtPoint(d(), x, y);
    ASSERT_NE(square, kNoObject);
    addSplit(d(), x + 200, y);
    ASSERT_EQ(st.lineDefs(), lines0 + 9);
    modes(view::kLineDefs);
    // lines0 is the half made by the first split, so lines0 + 1 is the first wall of the first
    // square. That is the square that stays, now with five walls, while the untouched second one
    // is deleted.
    selection::setCurrent(d(), lines0 + 1);
    addSplit(d(), 0, 0);
    ASSERT_EQ(st.lineDefs(), lines0 + 10);
    modes(view::kSectors);
    selection::setCurrent(d(), sectorAtPoint(d(), x + 200, y));
    deleteMerge(d());
    ASSERT_EQ(st.lineDefs(), lines0 + 6);
    EXPECT_EQ(sectorAtPoint(d(), x + 200, y), kNoObject);
    // The remaining square must keep its number although its neighbour was deleted.
    EXPECT_EQ(sectorAtPoint(d(), x, y), square);

    // A thing added and one deleted.
    modes(view::kThings);
    selection::setCurrent(d(), 3);
    const em_map::Thing copied = st.getThing(3);
    addSplit(d(), x, y);
    selection::setCurrent(d(), 0);
    deleteMerge(d());
    ASSERT_EQ(st.things(), things0);
    // Deleting thing 0 moves the last thing into its slot. The last one is the thing just added,
    // so slot 0 now holds the new position with the angle, type and flags copied from thing 3.
    EXPECT_EQ(st.getThing(0), (em_map::Thing{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), copied.angle,
                                             copied.type, copied.flags}));
    ASSERT_EQ(em_map::referenceProblems(), "");
    // The comparison copy is taken before the save and before the document is replaced, because st
    // refers to the store of the document being edited.
    const Resolved edited = resolve(st);

    // Saved through the ordinary save into a PWAD of its own.
    const std::string out = std::string(TARVO_TEST_TMP) + "/edit_map01.wad";
    // A run that stopped at a failed ASSERT leaves its file behind, as the clean-up at the end is
    // then skipped.
    std::filesystem::remove(out);
    wad::WadWriter seed("PWAD");
    // The seed holds nothing but the map's label, so whatever is loaded later beyond that label
    // was put there by the save.
    seed.addLabel("MAP01");
    ASSERT_EQ(seed.write(out), 0);
    wad::WadFile pwad;
    ASSERT_EQ(pwad.open(out), wad::OpenError::None);
    std::vector<wad::WadFile*> saveList{&iwad, &pwad};
    em_map::SaveContext ctx;
    ctx.wads = saveList;
    ctx.game = em_map::Game::Doom2;
    // 1 is the position of pwad in saveList; the reload below names the same position in its
    // mapTable.
    d().mapState().mapWad = 1;
    ASSERT_EQ(em_map::save(ctx, false), em_map::SaveResult::Saved);

    // Loaded again into a fresh document.
    freshDocument();
    d().mapState().mapNumber = 1;
    em_map::MapSource again;
    again.wads = saveList;
    again.game = em_map::Game::Doom2;
    again.mapTable[1] = 1;
    ASSERT_EQ(em_map::loadMap(again, 1, em_map::LoadOptions{true, false}), em_map::LoadResult::Loaded);
    const Resolved reloaded = resolve(d().store());
    EXPECT_EQ(reloaded.things, edited.things);
    ASSERT_EQ(reloaded.lines.size(), edited.lines.size());
    // Compared one by one, so that a failure names the LineDef concerned.
    for (std::size_t i = 0; i < edited.lines.size(); ++i) EXPECT_TRUE(reloaded.lines[i] == edited.lines[i]) << "LineDef " << i;
    pwad.close();
    std::filesystem::remove(out);
}

TEST_F(EditTest, VertexBreaksAndMergesOnFreedoomMap01KeepTheMapSound) {
    wad::WadFile iwad;
    if (!std::filesystem::exists(kFreedoom2)) GTEST_SKIP() << kFreedoom2 << " is not installed";
    ASSERT_TRUE(loadMap01(d(), iwad));
    em_map::Store& st = d().store();
    // Positions are compared, not vertex numbers, so a LineDef between two separate vertices at
    // the same place counts as lengthless too.
    auto lengthless = [&st] {
        int n = 0;
        for (int i = 0; i < st.lineDefs(); ++i) {
            const em_map::LineDef l = st.getLineDef(i);
            n += st.getVertex(l.start) == st.getVertex(l.end);
        }
        return n;
    };
    // Each LineDef's start dragged onto its end, for a few LineDefs.
    for (int k = 0; k < 10; ++k) {
        // Steps of 37 spread the picks over the map: 0, 37, 74 and so on up to 333. The remainder
        // uses the present count, which shrinks from round to round.
        const int l = k * 37 % st.lineDefs();
        const em_map::LineDef r = st.getLineDef(l);
        const int lines = st.lineDefs();
        st.putVertex(r.start, st.getVertex(r.end));
        afterMove(d(), {r.start});
        // The dragged LineDef itself must vanish, so the count falls by one at least; walls that
        // come to coincide can lower it further.
        EXPECT_LT(st.lineDefs(), lines) << "LineDef " << l;
        ASSERT_EQ(em_map::referenceProblems(), "") << "LineDef " << l;
        // A negative start marks a deleted LineDef. None may be left, because afterMove compacts
        // the list.
        for (int i = 0; i < st.lineDefs(); ++i) ASSERT_GE(st.getLineDef(i).start, 0);
    }

    // Every corner of three or more LineDefs among the first 400 vertices:
    // no LineDef loses its length and every reference stays valid.
    const int lengthless0 = lengthless();
    int breaks = 0;
    for (int v = 0; v < 400 && v < st.vertices(); ++v) {
        int users = 0;
        for (int i = 0; i < st.lineDefs(); ++i) {
            const em_map::LineDef l = st.getLineDef(i);
            // The condition adds one at most, so a LineDef with both ends on v is counted once.
            users += l.start == v || l.end == v;
        }
        if (users < 3) continue;
        const int before = st.vertices();
        // Old messages are dropped first, so one found after a refused break must come from that
        // break.
        em_map::clearPending();
        if (vertexBreak(d(), v)) {
            ++breaks;
            EXPECT_GE(st.vertices(), before);
        } else {
            EXPECT_NE(pending(), "") << "vertex " << v;
        }
    }
    // Without this the loop would also pass if nearly every break were refused.
    EXPECT_GT(breaks, 10);
    EXPECT_EQ(em_map::referenceProblems(), "");
    EXPECT_EQ(lengthless(), lengthless0);
}

}  // namespace
}  // namespace edit
