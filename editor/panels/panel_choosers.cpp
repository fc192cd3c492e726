/*
 * Fills the panels' table with the editor's choosers on first use and hands out that one table for
 * changing.
 */
#include "editor/panels/panel_choosers.h"

#include "editor/choosers/choosers.h"

namespace panels {
namespace {

ChooserTable editorChoosers() {
    ChooserTable t;
    t.angle = choosers::chooseAngle;
    t.thing = choosers::chooseThing;
    t.sectorStyle = choosers::chooseSectorStyle;
    t.sectorType = choosers::chooseSectorType;
    t.action = choosers::chooseAction;
    t.flat = choosers::chooseFlat;
    t.wallTexture = [](std::string& name, int& x, int& y, int height, int width) {
        // Height comes before width; both are int, so swapping them would still compile.
        choosers::chooseWallTexture(name, x, y, height, width);
    };
    return t;
}

}  // namespace

ChooserTable& chooserTable() {
    static ChooserTable t = editorChoosers();
    return t;
}

// Overwrites the shared table, so replaced entries are lost.
void useEditorChoosers() { chooserTable() = editorChoosers(); }

}  // namespace panels
