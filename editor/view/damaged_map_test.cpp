// A map whose LineDefs name objects that do not exist, loaded from its PWAD:
// picking each LineDef up and dropping it, deleting it and splitting it never
// reaches the fatal exit (the references were repaired as the map loaded).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "common/wad.h"
#include "editor/map/map_load.h"
#include "editor/view/drag_testing.h"

namespace drag::testing {
namespace {

namespace fs = std::filesystem;

class DamagedMapTest : public DragTest {
protected:
    // The two rooms with three damaged LineDefs, written into a PWAD and
    // loaded from it as the editor loads a map.
    void loadDamagedMap() {
        freshDocument();
        twoRoomsInView();
        em_map::Store& st = d().store();
        st.setChecks(false);
        const auto add = [&](int a, int b, int s1, int s2) {
            em_map::LineDef l;
            l.start = static_cast<std::int16_t>(a), l.end = static_cast<std::int16_t>(b);
            l.side1 = static_cast<std::int16_t>(s1), l.side2 = static_cast<std::int16_t>(s2);
            l.flags = em_map::kBlockAll;
            st.addLineDef(l);
        };
        add(0, 4000, 0, -1);  // a vertex that does not exist
        add(1, 3, 1, 900);    // a second SideDef that does not exist
        add(5, 2, -1, 4);     // no first SideDef
        em_map::Thing t;
        t.type = 1;
        st.addThing(t);
        const fs::path path = fs::path(TARVO_TEST_TMP) / "damaged.wad";
        fs::create_directories(path.parent_path());
        wad::WadWriter w;
        w.addLabel("MAP01");
        const std::pair<const char*, em_map::Kind> lumps[5] = {{"THINGS", em_map::Kind::Things},
                                                               {"LINEDEFS", em_map::Kind::LineDefs},
                                                               {"SIDEDEFS", em_map::Kind::SideDefs},
                                                               {"VERTEXES", em_map::Kind::Vertices},
                                                               {"SECTORS", em_map::Kind::Sectors}};
        for (const auto& [name, kind] : lumps) {
            std::vector<std::byte> data;
            st.appendLump(kind, data);
            w.add(name, data);
        }
        ASSERT_EQ(w.write(path.string()), 0);
        st.setChecks(true);
        // Loaded into a fresh document, as the editor loads a map.
        freshDocument();
        ASSERT_EQ(file.open(path.string()), wad::OpenError::None);
        wads = {&file, &file};
        em_map::MapSource src;
        src.wads = wads;
        d().mapState().mapNumber = 1;
        ASSERT_EQ(em_map::loadMap(src, 1), em_map::LoadResult::Loaded);
        d().view().zoom = 10;
        d().view().centreX = 256;
        d().view().centreY = 128;
    }
    wad::WadFile file;
    std::vector<wad::WadFile*> wads;
};

TEST_F(DamagedMapTest, NoOperationOnTheLoadedMapEndsTheEditor) {
    const std::pair<const char*, std::function<void(int)>> operations[] = {
        {"pick up and drop", [this](int l) {
             input("key Right\nkey Right\nkey Enter\n");
             startMove(d(), l, true);
         }},
        {"delete", [this](int l) {
             selection::setCurrent(d(), l);
             input("key Enter\n");
             edit::deleteMerge(d());
         }},
        {"split", [this](int l) {
             selection::setCurrent(d(), l);
             edit::addSplit(d(), 100, 100);
         }},
    };
    for (const auto& [name, op] : operations) {
        loadDamagedMap();
        EXPECT_EQ(em_map::referenceProblems(), "") << name;
        for (int l = d().store().lineDefs() - 1; l >= 0; --l) {
            if (l >= d().store().lineDefs()) continue;
            d().view().editMode = view::kLineDefs;
            EXPECT_EQ(fatalOf([&] { op(l); }), "") << name << " LineDef " << l;
            EXPECT_EQ(em_map::referenceProblems(), "") << name << " LineDef " << l;
        }
    }
}

}  // namespace
}  // namespace drag::testing
