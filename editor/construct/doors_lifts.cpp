/*
 * Makes an existing sector into a lift or a door by giving it a new tag and rewriting its bounding
 * LineDefs to carry that tag. A command checks the mode and the selection, loads the options from
 * the configuration, lets the dialog change a local copy, builds, and then writes the options
 * back; a cancelled dialog returns before the build and the write-back. Both builders find the
 * LineDefs with boundary() and turn them with facingOut() before editing. The map store, the
 * current document and the configuration record are shared state reached through accessors.
 */
#include "editor/construct/doors_lifts.h"

#include <vector>

#include "editor/choosers/choosers.h"
#include "editor/construct/construct.h"
#include "editor/construct/option_dialog.h"
#include "editor/document/document.h"
#include "editor/map/map_host.h"
#include "editor/map/map_queries.h"
#include "editor/view/edit_ops.h"
#include "editor/view/select.h"
#include "editor/view/view.h"

namespace construct {
namespace {

using em_map::LineDef;

em_map::Store& st() { return em_map::store(); }

// The live LineDefs with sector s on either side, in ascending order.
std::vector<int> boundary(int s) {
    std::vector<int> out;
    for (int i = 0; i < st().lineDefs(); ++i) {
        if (!em_map::lineDefLive(st(), i)) continue;
        const LineDef l = st().getLineDef(i);
        // The second side's sector is looked up under i + kSecondSide, and only after side2 shows
        // that there is one. Both tests share one condition, so a LineDef with s on both sides is
        // listed once.
        if (st().sideSector(i) == s || (l.side2 >= 0 && st().sideSector(i + em_map::kSecondSide) == s))
            out.push_back(i);
    }
    return out;
}

// Flips a two-sided LineDef whose first side faces s, so s lies behind it.
LineDef facingOut(doc::Document& d, int i, int s) {
    LineDef l = st().getLineDef(i);
    // The games answer a use of these specials from the first side, so that side has to look away
    // from the sector. A one-sided LineDef has no other side to bring forward and stays as it is.
    if (l.side2 >= 0 && st().sideSector(i) == s) {
        edit::flipLineDef(d, i);
        // Read again after the flip: the callers write this copy back to the store, and the old
        // one would undo the flip.
        l = st().getLineDef(i);
    }
    return l;
}

bool validSector() {
    doc::Document& d = doc::current();
    // The mode is tested first, because the selection is a sector number only in Sectors mode.
    return d.view().editMode == view::kSectors && em_map::sectorLive(st(), selection::current(d));
}

std::string chooseWall(const std::string& name) {
    std::string n = name;
    int x = 0, y = 0;
    // The chooser works on the local copy of the name; whatever is left in x and y is dropped.
    choosers::chooseWallTexture(n, x, y, 128);
    return n;
}
std::string chooseFlat(const std::string& name) {
    std::string n = name;
    choosers::chooseFlat(n);
    return n;
}

void setName(tarvo::Name8& field, const std::string& s) { field.assign(s); }

}  // namespace

LiftOptions liftOptions() {
    const tarvo::ConfigRecord& c = config();
    LiftOptions o;
    // Outside DOOM II fast is off whatever the record says, so liftAction() is not led to its fast
    // specials from here.
    o.fast = doom2() && c.liftFast != 0;
    o.repeatable = c.liftRepeatable != 0;
    o.useFloor = c.liftUseFloor != 0;
    o.sideTexture = c.liftSideTexture.str();
    o.floorFlat = c.liftFloorFlat.str();
    return o;
}

DoorOptions doorOptions() {
    const tarvo::ConfigRecord& c = config();
    DoorOptions o;
    o.texture = c.doorTexture.str();
    o.sill = c.doorSillTexture.str();
    o.bottom = c.doorBottomFlat.str();
    // Masked to 0..3, so a stored 5 reads as 1 and the value can index the key names.
    o.key = c.doorKey & 3;
    o.close = c.doorCloses != 0;
    o.fast = doom2() && c.doorFast != 0;
    o.movingSill = c.doorMovingSill != 0;
    return o;
}

void storeOptions(const LiftOptions& o) {
    tarvo::ConfigRecord& c = config();
    // Left alone outside DOOM II: liftOptions() forces fast to false there, and writing that back
    // would wipe the setting kept for DOOM II.
    if (doom2()) c.liftFast = o.fast ? 1 : 0;
    c.liftRepeatable = o.repeatable ? 1 : 0;
    c.liftUseFloor = o.useFloor ? 1 : 0;
    setName(c.liftSideTexture, o.sideTexture);
    setName(c.liftFloorFlat, o.floorFlat);
}

void storeOptions(const DoorOptions& o) {
    tarvo::ConfigRecord& c = config();
    setName(c.doorTexture, o.texture);
    setName(c.doorSillTexture, o.sill);
    setName(c.doorBottomFlat, o.bottom);
    c.doorKey = static_cast<std::uint8_t>(o.key & 3);
    c.doorCloses = o.close ? 1 : 0;
    // Kept outside DOOM II for the same reason as the lift's fast setting.
    if (doom2()) c.doorFast = o.fast ? 1 : 0;
    c.doorMovingSill = o.movingSill ? 1 : 0;
}

int liftAction(bool fast, bool repeatable) {
    if (fast) return repeatable ? 123 : 122;
    return repeatable ? 62 : 21;
}

int doorAction(int key, bool close, bool fast) {
    // Four groups of four: stays open, closes, stays open fast, closes fast, each in the key order
    // of DoorOptions. A yellow key (2) on a closing door (+4) at normal speed gives index 6,
    // special 27.
    static constexpr int kActions[16] = {31, 32, 34, 33, 1, 26, 27, 28, 115, 133, 137, 135, 114, 99, 136, 134};
    return kActions[(key & 3) + (close ? 4 : 0) + (fast ? 8 : 0)];
}

void buildLift(int s, const LiftOptions& o) {
    // One tag serves the sector and its whole boundary; the game finds the sector to move by the
    // matching number.
    const int tag = newTag();
    em_map::Sector sec = st().getSector(s);
    if (o.useFloor) sec.floorFlat = em_map::name8(o.floorFlat.c_str());
    sec.tag = i16(tag);
    st().putSector(s, sec);
    const int action = liftAction(o.fast, o.repeatable);
    doc::Document& d = doc::current();
    for (int i : boundary(s)) {
        LineDef l = facingOut(d, i, s);
        // Both pegging flags are cleared and the upper one is set again, so the net change is
        // lower off, upper on, with the other flags kept.
        l.flags = i16((l.flags & ~(em_map::kUpperPegged | em_map::kLowerPegged)) | em_map::kUpperPegged);
        l.tag = i16(tag);
        l.action = i16(action);
        st().putLineDef(i, l);
        // Only two-sided LineDefs change textures: the first side loses its middle, and the
        // second, facing the lift, takes the side texture as its lower. A one-sided LineDef still
        // gets the tag and the special.
        if (l.side2 >= 0) {
            em_map::SideDef a = st().getSideDef(l.side1);
            a.middle = em_map::name8("-");
            st().putSideDef(l.side1, a);
            em_map::SideDef b = st().getSideDef(l.side2);
            b.lower = em_map::name8(o.sideTexture.c_str());
            st().putSideDef(l.side2, b);
        }
        // Takes only the number, so the new record has to be in the store by now.
        st().computeDisplay(i);
    }
    changed();
}

bool buildDoor(int s, const DoorOptions& o) {
    // The same list serves the count and the rewriting. The count comes before newTag() and the
    // first write, which is what leaves the map as it was on a refusal.
    const std::vector<int> lines = boundary(s);
    int twoSided = 0;
    for (int i : lines) twoSided += (st().getLineDef(i).flags & em_map::kTwoSided) ? 1 : 0;
    if (twoSided < 2) {
        em_map::queueError("Door\\" + em_map::textString(138));
        return false;
    }
    const int tag = newTag();
    em_map::Sector sec = st().getSector(s);
    // With the ceiling down on the floor the door starts shut, and the special has a ceiling to
    // raise.
    sec.ceiling = sec.floor;
    sec.ceilingFlat = em_map::name8(o.bottom.c_str());
    sec.tag = i16(tag);
    st().putSector(s, sec);
    const int action = doorAction(o.key, o.close, o.fast);
    doc::Document& d = doc::current();
    for (int i : lines) {
        LineDef l = facingOut(d, i, s);
        // Both pegging flags go off here, unlike on a lift; a one-sided LineDef gets one of them
        // back below.
        l.flags = i16(l.flags & ~(em_map::kUpperPegged | em_map::kLowerPegged));
        l.tag = i16(tag);
        // With no first side there is no SideDef to edit, but the tag and the cleared flags are
        // still stored.
        if (l.side1 >= 0) {
            em_map::SideDef a = st().getSideDef(l.side1);
            if (l.side2 < 0) {
                // One-sided LineDefs are the door's jambs. The flag chosen decides whether their
                // texture moves with the door or stands still.
                l.flags = i16(l.flags | (o.movingSill ? em_map::kUpperPegged : em_map::kLowerPegged));
                a.middle = em_map::name8(o.sill.c_str());
            } else {
                a.upper = em_map::name8(o.texture.c_str());
                a.middle = em_map::name8("-");
                // Only two-sided LineDefs get the special; the jambs carry the tag alone.
                l.action = i16(action);
            }
            st().putSideDef(l.side1, a);
        }
        st().putLineDef(i, l);
        st().computeDisplay(i);
    }
    changed();
    return true;
}

void liftCommand() {
    if (!validSector()) {
        em_map::queueError("Lift\\" + em_map::textString(137, "lift"));
        return;
    }
    // The rows and onKey below hold references to this local, which works because runOptionBox()
    // returns before it goes out of scope.
    LiftOptions o = liftOptions();
    OptionBox box;
    box.title = "Lift";
    box.help = "Lift";
    box.height = doom2() ? 145 : 130;
    box.rows = {
        {"Repeatable?", "repeat", 'R', true, [&] { return std::string(o.repeatable ? "repeat" : "once"); },
         [&] { return o.repeatable; }},
        {"Side texture", "texture", 'B', false, [&] { return o.sideTexture; }, {}},
        {"Use floor?", "use", 'X', true, [&] { return std::string(o.useFloor ? "use.." : "(keep)"); },
         [&] { return o.useFloor; }},
        {"Floor texture", "texture", 'T', false, [&] { return o.floorFlat; }, {}},
    };
    // The box waits only for the keys of its rows, so leaving this row out also keeps 'F' from
    // reaching onKey.
    if (doom2())
        box.rows.push_back({"Fast lift?", "fast", 'F', true, [&] { return std::string(o.fast ? "fast" : "normal"); },
                            [&] { return o.fast; }});
    box.onKey = [&](char k) {
        switch (k) {
        case 'R': o.repeatable = !o.repeatable; break;
        case 'X': o.useFloor = !o.useFloor; break;
        case 'F': o.fast = !o.fast; break;
        case 'B': o.sideTexture = chooseWall(o.sideTexture); break;
        case 'T': o.floorFlat = chooseFlat(o.floorFlat); break;
        default: break;
        }
    };
    if (!runOptionBox(box)) return;
    buildLift(selection::current(doc::current()), o);
    storeOptions(o);
    saveOptions();
}

void doorCommand() {
    if (!validSector()) {
        em_map::queueError("Door\\" + em_map::textString(137, "door"));
        return;
    }
    DoorOptions o = doorOptions();
    // Heretic shows key 3 as green instead of red; the number, and so the special, is the same.
    static const char* const kKeys[4] = {"keyless", "blue key", "yellow key", "red key"};
    OptionBox box;
    box.title = "Door";
    box.help = "Door";
    box.height = doom2() ? 175 : 160;
    box.rows = {
        {"Door texture", "texture", 'D', false, [&] { return o.texture; }, {}},
        {"Sill texture", "texture", 'S', false, [&] { return o.sill; }, {}},
        {"Bottom texture", "texture", 'B', false, [&] { return o.bottom; }, {}},
        {"Key", "next", 'K', false,
         [&] { return std::string(o.key == 3 && heretic() ? "green key" : kKeys[o.key & 3]); }, {}},
        {"Close?", "close", 'C', true, [&] { return std::string(o.close ? "6 sec" : "Stay open"); },
         [&] { return o.close; }},
        {"Moving sill?", "moving", 'M', true, [&] { return std::string(o.movingSill ? "Moving sill" : "Fixed sill"); },
         [&] { return o.movingSill; }},
    };
    if (doom2())
        box.rows.push_back({"Fast door?", "fast", 'F', true, [&] { return std::string(o.fast ? "Fast" : "Normal"); },
                            [&] { return o.fast; }});
    // The check after the switch runs on each key, so fast is dropped whichever of the three
    // settings was changed last: a keyless, closing, fast door becomes a blue key, closing, normal
    // one on 'K'.
    box.onKey = [&](char k) {
        switch (k) {
        case 'D': o.texture = chooseWall(o.texture); break;
        case 'S': o.sill = chooseWall(o.sill); break;
        case 'B': o.bottom = chooseFlat(o.bottom); break;
        // Steps round the four keys: after 3 comes 0 again.
        case 'K': o.key = (o.key + 1) & 3; break;
        case 'C': o.close = !o.close; break;
        case 'M': o.movingSill = !o.movingSill; break;
        case 'F': o.fast = !o.fast; break;
        default: break;
        }
        // Keyed doors that close again have no fast form.
        if (o.key != 0 && o.fast && o.close) o.fast = false;
    };
    if (!runOptionBox(box)) return;
    // A refused door returns before the options are stored, so the configuration keeps its earlier
    // values.
    if (!buildDoor(selection::current(doc::current()), o)) return;
    storeOptions(o);
    saveOptions();
}

}  // namespace construct
