// Constructions whose dialogs and prompts open the real choosers, through the
// real launcher and editor headless on Freedoom II's MAP01: a door whose
// texture is picked by keys in the wall-texture chooser, Tag line to sector
// picking the action first, and a two-way teleporter placed by two clicks in
// open floor. The saved records carry what was picked; the expected values
// come from the data set's catalogues.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/config_record.h"
#include "editor/choosers/catalogue_choosers.h"
#include "editor/construct/construct_e2e_testing.h"
#include "editor/wad/catalog.h"
#include "editor/wad/datafiles.h"

using namespace tarvo::shell::testing;
using namespace panels::testing;
using namespace construct::testing;

namespace {

TEST(ConstructChoosersEndToEnd, DoorTextureTagLineActionAndTeleporterThroughTheEditor) {
    Dir d("construct-choosers");
    if (!d.editorOnFreedoom2()) GTEST_SKIP() << "Freedoom is not installed";
    Records base;
    ASSERT_TRUE(saveBase(d, base));

    const OpenCatalogues catalogues;
    ASSERT_TRUE(catalogues.ok) << catalogues.error;
    std::vector<std::string> walls;
    for (const datafiles::WallRecord& r : datafiles::dataFiles().walls()) walls.push_back(upper(r.name));
    const std::vector<choosers::ActionEntry> actions = choosers::gameActions();
    const std::vector<datafiles::ThingInfo> things = choosers::thingsInChooserOrder();

    const int nSectors = static_cast<int>(base.sectors.size());
    // The door: a small untagged sector between two others.
    const int door = [&] {
        for (int s = 0; s < nSectors; ++s) {
            int on = 0, twoSided = 0;
            for (const auto& l : base.lines) {
                const bool b = borders(base, l, s);
                on += b;
                twoSided += b && (l.flags & 4) && l.side2 >= 0;
            }
            if (on == 4 && twoSided == 2 && base.sectors[static_cast<std::size_t>(s)].tag == 0) return s;
        }
        return -1;
    }();
    ASSERT_GE(door, 0);
    // The chooser opens on the configured door texture: pick another.
    tarvo::ConfigRecord defaults = tarvo::defaultConfig();
    tarvo::setGameTextures(defaults, 2);
    const std::string doorWas = upper(defaults.doorTexture.str());
    const int wallPick = [&] {
        for (int i = 6; i < static_cast<int>(walls.size()); ++i)
            if (walls[static_cast<std::size_t>(i)] != doorWas) return i;
        return -1;
    }();
    const int actionPick = [&] {
        for (int i = 3; i < static_cast<int>(actions.size()); ++i)
            if (actions[static_cast<std::size_t>(i)].number > 0) return i;
        return -1;
    }();
    // Three untagged sectors with open floor at their centres, well apart:
    // the tag target and the two pads.
    const std::vector<int> open = openSectors(base, 3, 80, 256, {door});
    ASSERT_EQ(open.size(), 3u);
    // An untagged LineDef without action, off those sectors.
    const int line = first(base.lines, [&](const auto& l, int) {
        return l.action == 0 && l.tag == 0 && !borders(base, l, door) && !borders(base, l, open[0]);
    }, 20);
    ASSERT_TRUE(wallPick >= 0 && actionPick >= 0 && line >= 0);

    // The choosers open with the pointer over the panel, off every entry, so
    // the keys alone move the highlight.
    std::string script = "wait 2\n" + rest() + "key End\nwait 1\n" + gotoHere(door) + "key Alt-D\nwait 2\nkey D\nwait 2\n";
    for (int k = 0; k <= wallPick; ++k) script += "key Down\n";
    script += "key Enter\nwait 2\nkey Enter\nwait 3\n";
    // Tag line: the action first, then the sector, reached by Goto in Sectors mode.
    script += rest() + "key PgUp\nwait 1\n" + gotoHere(line) + "key F7\nwait 2\n";
    for (int k = 0; k <= actionPick; ++k) script += "key Down\n";
    script += "key Enter\nwait 2\nkey End\nwait 1\n" + gotoObject(open[0]) + "click 368 240\nwait 3\n";
    // The teleporter's pads at the centres of the two other sectors.
    script += "key Alt-T\nwait 2\nkey Enter\nwait 2\n" + gotoObject(open[1]) + "click 368 240\nwait 3\n" +
              gotoObject(open[2]) + "click 368 240\nwait 3\n";
    script += saveAs("KEYS");
    writeFile(d.path / "script.txt", script);
    std::string out;
    ASSERT_EQ(d.run("env TARVO_SCRIPT=script.txt ./tarvo", "", "", out), 0) << out;
    Records m;
    ASSERT_TRUE(readRecords(d.path / "KEYS.WAD", "MAP01", m)) << out;

    // (1) The door's faces carry the texture picked.
    int faces = 0;
    for (std::size_t i = 0; i < base.lines.size(); ++i) {
        const auto& l = m.lines[i];
        if (l.side2 >= 0 && sideSector(m, l.side2) == door) {
            ++faces;
            EXPECT_EQ(upper(name(m.sides[static_cast<std::size_t>(l.side1)].upper)), walls[static_cast<std::size_t>(wallPick)]);
        }
    }
    EXPECT_EQ(faces, 2) << out;

    // (2) The LineDef has the action picked and the clicked sector's new tag.
    const auto& tagged = m.lines[static_cast<std::size_t>(line)];
    const int sectorTag = m.sectors[static_cast<std::size_t>(open[0])].tag;
    EXPECT_EQ(tagged.action, actions[static_cast<std::size_t>(actionPick)].number);
    EXPECT_NE(sectorTag, 0);
    EXPECT_EQ(tagged.tag, sectorTag);

    // (3) Two pad sectors, each walled by four teleport LineDefs tagged to the other.
    ASSERT_EQ(static_cast<int>(m.sectors.size()), nSectors + 2) << out;
    const int pad[2] = {nSectors, nSectors + 1};
    const int padTag[2] = {m.sectors[static_cast<std::size_t>(pad[0])].tag, m.sectors[static_cast<std::size_t>(pad[1])].tag};
    EXPECT_TRUE(padTag[0] != 0 && padTag[1] != 0 && padTag[0] != padTag[1]);
    int teleportLines[2] = {0, 0};
    for (std::size_t i = base.lines.size(); i < m.lines.size(); ++i) {
        const auto& l = m.lines[i];
        const int p = borders(m, l, pad[0]) ? 0 : 1;
        const auto a = std::find_if(actions.begin(), actions.end(), [&](const auto& e) { return e.number == l.action; });
        ASSERT_NE(a, actions.end()) << i;
        EXPECT_NE(upper(a->label + a->description).find("TELEPORT"), std::string::npos) << a->label;
        EXPECT_TRUE(a->repeatable) << a->label;
        EXPECT_EQ(l.tag, padTag[1 - p]);
        ++teleportLines[p];
    }
    EXPECT_EQ(teleportLines[0], 4);
    EXPECT_EQ(teleportLines[1], 4);
    ASSERT_EQ(m.things.size(), base.things.size() + 2);
    for (std::size_t i = base.things.size(); i < m.things.size(); ++i) {
        const auto t = std::find_if(things.begin(), things.end(), [&](const auto& e) { return e.type == m.things[i].type; });
        ASSERT_NE(t, things.end());
        EXPECT_NE(upper(t->name).find("TELEPORT"), std::string::npos) << t->name;
    }
}

}  // namespace
