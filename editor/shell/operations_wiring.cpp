/*
 * Connects the editing modules to the shell: it fills their hooks with callbacks and registers
 * their operations by name. Most callbacks look up the active document when they are called, while
 * a few settings are bound once to the document active at registration. New map and the save
 * prompt hook share a flag that carries the user's answer from one to the other. The modules' own
 * operation lists are registered last.
 */
#include "editor/shell/operations_wiring.h"

#include "editor/checks/check_dialogs.h"
#include "editor/checks/checks_operations.h"
#include "editor/choosers/choosers.h"
#include "editor/choosers/choosers_operations.h"
#include "editor/construct/construct.h"
#include "editor/construct/construct_operations.h"
#include "editor/help/help_operations.h"
#include "editor/document/document.h"
#include "editor/map/em_map.h"
#include "editor/map/map_dialogs.h"
#include "editor/shell/build_play.h"
#include "editor/shell/editor_session.h"
#include "editor/shell/operations.h"
#include "editor/shell/startup.h"
#include "editor/shell/undo_commands.h"
#include "editor/shell/undo_from_save.h"
#include "editor/panels/panels_operations.h"
#include "editor/ui/dialog.h"
#include "editor/ui/screen.h"
#include "editor/ui/strings.h"
#include "platform/display.h"
#include "editor/view/drag.h"
#include "editor/view/edit_ops.h"
#include "editor/view/select.h"
#include "editor/utilities/utilities_operations.h"
#include "editor/utilities/utility_dialogs.h"
#include "editor/view/view.h"
#include "editor/viewer/viewer_hooks.h"
#include "editor/viewer/viewer_operations.h"

namespace tarvo::shell {
namespace {

// Whether the last save prompt let the operation go on.
bool gPromptAnswered = false;

// Operations that need the map position under the mouse.
int mouseMapX() { return view::mapXAt(doc::current(), ui::mouseState().pixelX()); }
int mouseMapY() { return view::mapYAt(doc::current(), ui::mouseState().y); }

}  // namespace

// Needs an active document whose editor state outlives the bindings, since useConfig, applyConfig,
// bindConfig and the drag hooks are given this document or its configuration directly. The hooks
// that return a configuration ask doc::current() each time instead, so they follow a change of
// active document.
void registerEditingOperations() {
    ConfigRecord& config = doc::current().editorState().config;
    doc::Document& session = doc::current();
    session.useConfig(config);
    edit::applyConfig(session, config);
    edit::hooks().config = [] { return &doc::current().editorState().config; };
    viewer::hooks().config = [] { return static_cast<const ConfigRecord*>(&doc::current().editorState().config); };
    // The assignment both records the answer for New map and returns it to the caller.
    edit::hooks().savePrompt = [] { return gPromptAnswered = savePromptBeforeLeaving(); };
    drag::bindConfig(session, &config);
    construct::hooks().config = [] { return &doc::current().editorState().config; };
    // Works on the document handed to the callback, not on the active one, and adds that
    // document's dragged linedefs to the moved objects.
    drag::hooks(session).afterMove = [](doc::Document& d, const std::vector<int>& moved) {
        edit::afterMove(d, moved, drag::draggedLineDefs(d));
    };
    drag::hooks(session).vertexInfo = [](int v) { view::drawInfoPanel(doc::current(), v); };

    BuildPlayHooks& b = buildPlayHooks();
    // Leaves gPromptAnswered alone, so a prompt before a build or play does not affect New map.
    b.savePrompt = [] { return savePromptBeforeLeaving(); };
    // Any result other than Saved counts as a failure here.
    b.saveMap = [] { return mapDialogs::save(saveContext()) == em_map::SaveResult::Saved; };
    b.releaseStore = [](bool) { releaseStore(doc::current()); };
    b.storeView = [] { storeView(doc::current()); };
    b.graphicsOn = [] { return platform::display::started(); };
    b.graphicsOff = leaveGraphics;
    b.chooseConfigFile = [] {
        mapDialogs::ChooserOptions o;
        o.directory = ".";
        o.extension = "CFG";
        o.message = [](int n) { return ui::text(n); };
        return mapDialogs::fileChooser(o);
    };
    // Both build commands share buildMap; only the flag tells them apart.
    registerOperation("Build & save map", [](doc::Document& d) { buildMap(d, false); });
    registerOperation("Alternate build", [](doc::Document& d) { buildMap(d, true); });
    registerOperation("Play map", playMap);
    registerOperation("Edit config (TARVOCFG)", [] { editConfig(); });
    registerOperation("Load config file", [] { loadConfigFile(); });

    registerOperation("Add/split", [](doc::Document& d) { edit::addSplit(d, mouseMapX(), mouseMapY()); });
    registerOperation("Delete/merge", [](doc::Document& d) { edit::deleteMerge(d); });
    registerOperation("New map", [](doc::Document& d) {
        // Cleared first so that a yes from an earlier prompt cannot count for this one.
        // edit::newMap reaches the prompt through the savePrompt hook, which sets the flag; if the
        // answer is no, or the prompt is never asked, the flag stays false and the map state below
        // is left as it is.
        gPromptAnswered = false;
        edit::newMap(d);
        if (!gPromptAnswered) return;
        // A new map belongs to no WAD: saving it asks for a PWAD name.
        em_map::MapState& map = d.mapState();
        map.mapWad = 255;
        // The map state takes over the view as edit::newMap left it, before afterMapChanged runs
        // on the document.
        map.viewX = d.view().centreX;
        map.viewY = d.view().centreY;
        map.zoom = d.view().zoom;
        afterMapChanged(d);
    });
    registerOperation("Undo from last save", undoFromLastSave);
    registerOperation("Make sector", [](doc::Document& d) { edit::makeSectorFromSelection(d); });
    registerOperation("Drag", [](doc::Document& d) { drag::startMove(d, selection::current(d), false); });
    registerOperation("Shift object", [](doc::Document& d) { drag::startMove(d, selection::current(d), true); });
    registerOperation("Size", [](doc::Document& d) { drag::toggleTransform(d, 'Z'); });
    registerUndoOperations();
    registerOperation("Rotate", [](doc::Document& d) { drag::toggleTransform(d, 'R'); });
    choosers::connectFind();

    checks::hooks().config = [] { return &doc::current().editorState().config; };
    ui::hooks().checkingOptions = [] { checks::checkingOptions(doc::current().editorState().config); };
    utilities::Hooks& u = utilities::hooks();
    u.config = [] { return &doc::current().editorState().config; };
    u.configName = [] { return doc::current().editorState().configName; };
    u.runInfo = [] { runInfo(doc::current()); };

    // Registering replaces an entry of the same name, so a name in these lists wins over one
    // registered above, and a later list wins over an earlier one.
    for (const commands::OperationList& list :
         {viewer::operations(), choosers::operations(), panels::operations(), construct::operations(),
          checks::operations(), utilities::operations(), help::operations()})
        for (const commands::NamedOperation& op : list) {
            // The form that takes a document is preferred. An entry with neither form is stored
            // empty, so hasOperation reports it as missing.
            if (op.runOn)
                registerOperation(op.name, op.runOn);
            else
                registerOperation(op.name, op.run);
        }
}

}  // namespace tarvo::shell
