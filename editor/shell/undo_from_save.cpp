/*
 * Drops the edits made since the last save by loading the map from its own file again, once the
 * user has agreed, and then gives the freshly loaded map the view that was showing before.
 */
#include "editor/shell/undo_from_save.h"

#include <vector>

#include "editor/document/document.h"
#include "editor/map/em_map.h"
#include "editor/map/map_dialogs.h"
#include "editor/map/map_load.h"
#include "editor/map/map_wadlist.h"
#include "editor/shell/editor_session.h"
#include "editor/shell/startup.h"
#include "editor/ui/dialog.h"
#include "editor/view/view.h"
#include "editor/wad/rescinfo.h"
#include "platform/clock.h"

namespace tarvo::shell {

void undoFromLastSave(doc::Document& d) {
    em_map::MapState& st = d.mapState();
    // A new map has no file to go back to; an unchanged one has nothing to undo.
    if (st.mapWad == 255) {
        ui::setPending("*Undo\\This map has not been saved yet.");
        return;
    }
    if (!st.modified) {
        ui::statusBox("No^changes", "to^undo");
        return;
    }
    em_map::SaveBox box;
    box.title = "Undo?";
    box.width = 230;
    box.height = 80;
    box.lines = {"This map has been modified.", "", "Reload it from its file?"};
    box.buttons = em_map::SaveBox::Buttons::OkCancel;
    if (mapDialogs::showSaveBox(box) != em_map::Answer::Ok) return;

    // Taken before loadMap(), since they go back into the map state after it and before
    // afterMapChanged() runs.
    const view::ViewState& v = d.view();
    const int x = v.centreX, y = v.centreY, zoom = v.zoom;
    std::vector<wad::WadFile*> storage;
    const em_map::MapSource source = em_map::mapSourceOf(d.wadList(), storage);
    // A load that does not end in Loaded stops here: no view is written back and the autosave
    // clock is not restarted.
    if (em_map::loadMap(source, st.mapWad) != em_map::LoadResult::Loaded) return;
    st.viewX = x;
    st.viewY = y;
    st.zoom = zoom;
    afterMapChanged(d);
    em_map::restartAutosaveClock(d.editorState().config.timedSaveMinutes, platform::clock::minuteOfHour());
}

}  // namespace tarvo::shell
