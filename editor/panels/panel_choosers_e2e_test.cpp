// The choosers as the object panels open them: the real launcher and editor,
// headless on Freedoom II's MAP01, each chooser opened by its panel row, a
// value picked with the arrow keys or a click (its place worked out from the
// catalogue the chooser lists), once left with Escape; the saved records then
// hold exactly the values picked, and undo takes them all back.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "editor/choosers/angle_chooser.h"
#include "editor/choosers/catalogue_choosers.h"
#include "editor/choosers/chooser_list.h"
#include "editor/choosers/texture_choosers.h"
#include "editor/panels/panels_e2e_testing.h"

using namespace tarvo::shell::testing;
using namespace panels::testing;

namespace choosers {
namespace {

// Where the pointer rests between the steps: over the panel, off every chooser.
constexpr int kRestX = 40, kRestY = 300;
const std::string kRest = "mouse " + std::to_string(kRestX) + " " + std::to_string(kRestY) + "\nwait 1\n";

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The box a chooser of this size opens in over the map.
ui::Box boxOf(int width, int height) {
    ui::testing::startScreen("");
    ui::openBox("x", width, height, false);
    const ui::Box b = ui::currentBox();
    platform::display::stop();
    return b;
}

// A list chooser's window as the chooser sizes it.
struct Window {
    int width = 0, height = 0, originX = 12, originY = 24;
    ListLayout layout;
};

// A click on entry i (on the first page), then the pointer back to rest.
std::string clickEntry(const Window& w, int i) {
    const ui::Box b = boxOf(w.width, w.height + (w.layout.pages() > 1 ? kPagingStrip : 0));
    const int x = b.left + w.originX + w.layout.columnOf(i) * w.layout.columnWidth + 4;
    const int y = b.top + w.originY + w.layout.rowOf(i) * w.layout.rowHeight + 3;
    return "click " + std::to_string(x) + " " + std::to_string(y) + "\nwait 2\n" + kRest;
}

// Down from no highlight to entry i, then Enter.
std::string downTo(int i) {
    std::string s;
    for (int k = 0; k <= i; ++k) s += "key Down\n";
    return s + "key Enter\nwait 2\n";
}

// The first entry from `from` on the window's first page that passes.
template <typename E, typename F>
int entry(const std::vector<E>& list, const Window& w, F pass, int from) {
    for (int i = from; i < static_cast<int>(list.size()) && w.layout.pageOf(i) == 0; ++i)
        if (pass(list[static_cast<std::size_t>(i)])) return i;
    return -1;
}

struct Case {
    std::string what;
    std::string modeKey;  // the edit mode of the object
    int object = 0;
    char rowKey = 0;
    std::string inChooser;                         // the script while the chooser is open
    std::function<void(Records&)> expect;          // the change it makes
    std::function<std::string(const Records&)> field;  // the field it changes, as text
};

TEST(PanelChoosersEndToEnd, EveryChooserRowPicksByKeysOrMouseAndEscapeKeeps) {
    Dir d("panel-choosers");
    if (!d.editorOnFreedoom2()) GTEST_SKIP() << "Freedoom is not installed";
    Records base;
    ASSERT_TRUE(saveBase(d, base));

    // The catalogues the choosers list, from the same data set.
    const OpenCatalogues catalogues;
    ASSERT_TRUE(catalogues.ok) << catalogues.error;
    const std::vector<datafiles::FlatRecord> flats = datafiles::dataFiles().flats();
    std::vector<std::string> walls;
    for (const datafiles::WallRecord& r : datafiles::dataFiles().walls()) walls.push_back(r.name);
    const std::vector<SectorTypeEntry> types = listedSectorTypes();
    const std::vector<ActionEntry> actions = gameActions();
    const std::vector<datafiles::ThingInfo> things = thingsInChooserOrder();

    // The windows, sized as the choosers size them for these catalogues.
    const int nFlats = static_cast<int>(flats.size()), nTypes = static_cast<int>(types.size());
    const int nActions = static_cast<int>(actions.size()), nThings = static_cast<int>(things.size());
    const FlatWindow fw = flatWindow(2, nFlats);
    const Window flatW{fw.width, fw.height, 18, 24, fw.layout};
    const WallWindow ww = wallWindow(static_cast<int>(walls.size()));
    const Window wallW{ww.width, ww.height, 12, 24, ww.layout};
    const Window typeW{155, 16 * 12 + 36, 12, 24, {nTypes, 16, 1, 0, 12}};
    const ListLayout al{nActions, fittingRows((nActions + 2) / 3, 8, 60), 3, 170, 8};
    const Window actionW{530, al.rows * 8 + 60, 12, 34, al};
    const ListLayout tl{nThings, fittingRows((nThings + 2) / 3, 8, 36), 3, 165, 8};
    const Window thingW{520, tl.rows * 8 + 36, 18, 24, tl};

    // The objects: a sector, a two-sided LineDef with no tag, a monster and another thing.
    const int sector = first(base.sectors, [](const auto& s, int) { return s.tag == 0; }, 1);
    const int line = first(base.lines, [](const auto& l, int) { return l.side1 >= 0 && l.side2 >= 0 && l.tag == 0; }, 10);
    const int monster = first(base.things, [](const auto& t, int) { return t.type == 3004 || t.type == 9; });
    const int other = monster == 0 ? 1 : 0;
    ASSERT_TRUE(sector >= 0 && line >= 0 && monster >= 0);
    const map_records::Sector& s0 = base.sectors[static_cast<std::size_t>(sector)];
    const map_records::LineDef& l0 = base.lines[static_cast<std::size_t>(line)];
    const std::size_t side = static_cast<std::size_t>(l0.side1);
    const map_records::SideDef& sd0 = base.sides[side];
    const map_records::Thing& m0 = base.things[static_cast<std::size_t>(monster)];
    const map_records::Thing& o0 = base.things[static_cast<std::size_t>(other)];
    const std::size_t si = static_cast<std::size_t>(sector), li = static_cast<std::size_t>(line);
    const std::size_t mi = static_cast<std::size_t>(monster), oi = static_cast<std::size_t>(other);

    // The values to pick, none the one already there.
    const int ceilingPick = entry(flats, flatW, [&](const auto& f) { return upper(f.name) != name(s0.ceilingFlat); }, 3);
    const int floorPick = entry(flats, flatW, [&](const auto& f) { return upper(f.name) != name(s0.floorFlat); }, 5);
    const int typePick = entry(types, typeW, [&](const auto& t) { return t.type != s0.type; }, 2);
    const int actionPick = entry(actions, actionW, [&](const auto& a) { return a.number > 0 && a.number != l0.action; }, 3);
    const int wallPick = entry(walls, wallW, [&](const auto& w) { return upper(w) != upper(name(sd0.lower)); }, 4);
    const int thingPick = entry(things, thingW, [&](const auto& t) { return t.type != o0.type; }, 2);
    ASSERT_TRUE(ceilingPick >= 0 && floorPick >= 0 && typePick >= 0 && actionPick >= 0 && wallPick >= 0 && thingPick >= 0);
    // The angle chooser turns its pointer towards the resting pointer first; Left turns it on.
    const ui::Box ab = boxOf(100, 125);
    const int restDirection = nearestDirection(kRestX - (ab.left + ab.right) / 2, kRestY - (ab.top + ab.bottom) / 2);
    int lefts = 2;
    if ((restDirection + lefts) % 8 * 45 == m0.angle) ++lefts;
    const int anglePick = (restDirection + lefts) % 8 * 45;
    std::string turns;
    for (int i = 0; i < lefts; ++i) turns += "key Left\n";

    const std::string flatPicked[2] = {upper(flats[static_cast<std::size_t>(ceilingPick)].name),
                                       upper(flats[static_cast<std::size_t>(floorPick)].name)};
    const std::vector<Case> cases = {
        {"ceiling flat by keys", "End", sector, '2', downTo(ceilingPick),
         [&](Records& r) { r.sectors[si].ceilingFlat = map_records::name8(flatPicked[0].c_str()); },
         [&](const Records& r) { return name(r.sectors[si].ceilingFlat); }},
        {"floor flat by mouse", "End", sector, '4', clickEntry(flatW, floorPick),
         [&](Records& r) { r.sectors[si].floorFlat = map_records::name8(flatPicked[1].c_str()); },
         [&](const Records& r) { return name(r.sectors[si].floorFlat); }},
        {"sector type by keys", "End", sector, '6', downTo(typePick),
         [&](Records& r) { r.sectors[si].type = static_cast<std::int16_t>(types[static_cast<std::size_t>(typePick)].type); },
         [&](const Records& r) { return std::to_string(r.sectors[si].type); }},
        {"action by mouse", "PgUp", line, '0', clickEntry(actionW, actionPick),
         [&](Records& r) { r.lines[li].action = static_cast<std::int16_t>(actions[static_cast<std::size_t>(actionPick)].number); },
         [&](const Records& r) { return std::to_string(r.lines[li].action); }},
        {"lower texture by keys", "PgUp", line, 'K', downTo(wallPick),
         [&](Records& r) { r.sides[side].lower = map_records::name8(walls[static_cast<std::size_t>(wallPick)].c_str()); },
         [&](const Records& r) { return upper(name(r.sides[side].lower)); }},
        {"upper texture left with Escape", "PgUp", line, 'H', "key Down\nkey Down\nkey Esc\nwait 2\n",
         [](Records&) {}, [&](const Records& r) { return name(r.sides[side].upper); }},
        {"thing type by mouse", "PgDn", other, '1', clickEntry(thingW, thingPick),
         [&](Records& r) { r.things[oi].type = static_cast<std::int16_t>(things[static_cast<std::size_t>(thingPick)].type); },
         [&](const Records& r) { return std::to_string(r.things[oi].type); }},
        {"thing angle by keys", "PgDn", monster, '6', turns + "key Enter\nwait 2\n",
         [&](Records& r) { r.things[mi].angle = static_cast<std::int16_t>(anglePick); },
         [&](const Records& r) { return std::to_string(r.things[mi].angle); }},
    };

    std::string script = "wait 2\n" + kRest;
    Records expected = base;
    for (const Case& c : cases) {
        script += "key " + c.modeKey + "\nwait 1\n" + gotoHere(c.object) + "key " + c.rowKey + "\nwait 2\n" + c.inChooser;
        c.expect(expected);
    }
    script += saveAs("EDITED");
    // More undos than edits: the history ends at the map as loaded.
    for (std::size_t i = 0; i < cases.size() + 2; ++i) script += "key Ctrl-Z\nwait 1\n";
    script += saveAs("UNDONE");
    writeFile(d.path / "script.txt", script);
    std::string out;
    ASSERT_EQ(d.run("env TARVO_SCRIPT=script.txt ./tarvo", "", "", out), 0) << out;

    Records edited, undone;
    ASSERT_TRUE(readRecords(d.path / "EDITED.WAD", "MAP01", edited)) << out;
    // Every pick differs from the value before it, so a chooser that kept the value fails here.
    for (const Case& c : cases) EXPECT_EQ(c.field(edited), c.field(expected)) << c.what;
    EXPECT_EQ(differences(edited.sectors, expected.sectors), "");
    EXPECT_EQ(differences(edited.lines, expected.lines), "");
    EXPECT_EQ(differences(edited.sides, expected.sides), "");
    EXPECT_EQ(differences(edited.things, expected.things), "");
    ASSERT_TRUE(readRecords(d.path / "UNDONE.WAD", "MAP01", undone)) << out;
    EXPECT_TRUE(undone == base);
}

}  // namespace
}  // namespace choosers
