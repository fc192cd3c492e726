/*
 * Brings up the editor's screen for a document, supplies the operations that the dispatcher runs
 * by name, and shuts the session down. Starting goes from graphics to input to view state, and a
 * loaded map then passes through one function that fits view, selection and status lines to it.
 * Loading and saving share a single save context, rebuilt from the current document at each
 * request. On leaving, the view is copied into the start-up state and the configuration before
 * that is written to disk. Many callbacks look up the current document when they run instead of
 * holding on to one.
 */
#include "editor/shell/editor_session.h"

#include <vector>

#include "editor/document/document.h"
#include "editor/help/help_context.h"
#include "editor/help/help_viewer.h"
#include "editor/messages/messages.h"
#include "editor/map/em_map.h"
#include "editor/map/map_dialogs.h"
#include "editor/map/map_host.h"
#include "editor/map/map_open.h"
#include "editor/map/map_wadlist.h"
#include "editor/map/swap_files.h"
#include "editor/shell/dispatch.h"
#include "editor/shell/fatal.h"
#include "editor/shell/journal_report.h"
#include "editor/shell/operations.h"
#include "editor/shell/startup.h"
#include "editor/ui/dialog.h"
#include "editor/ui/screen.h"
#include "editor/ui/settings.h"
#include "editor/ui/strings.h"
#include "editor/ui/text.h"
#include "editor/view/select.h"
#include "editor/view/view.h"
#include "editor/wad/datafiles.h"
#include "editor/wad/rescinfo.h"
#include "editor/wad/strings.h"
#include "editor/wad/wad_dialogs.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/memory.h"
#include "platform/vga.h"

namespace tarvo::shell {
namespace {

std::string dataDirectory(doc::Document& d) { return d.editorState().config.dataDirectory.str(); }

// The call to endProgram keeps the [[noreturn]] promise even if fatalExit comes back. An empty
// message is replaced so that the user is told something.
[[noreturn]] void fatalNoReturn(const std::string& message) {
    fatalExit(message.empty() ? std::string("*** INTERNAL ERROR") : message);
    endProgram(1);
}

// Filled together with gSave by saveContext(). Both live at file level because callers receive a
// reference to gSave that has to outlast the call.
std::vector<wad::WadFile*> gStorage;
em_map::SaveContext gSave;
// Sort order of the file chooser. Its address goes into each ChooserOptions, so one value serves
// all choosers of the session and the pointer stays valid.
bool gChooserByTime = false;


// Once the screen is up, notices go to the message box and progress to the
// status box instead of the console.
void connectGraphicsHosts() {
    messages::Channel& c = messages::channel();
    c.setPending = [](const std::string& m) { ui::setPending(m); };
    c.pending = [] { return ui::pendingMessage(); };
    em_map::Host& h = em_map::host();
    h.status = [](const std::string& a, const std::string& b) { ui::statusBox(a, b); };
    h.graphicsOn = [] { return true; };
    // Goes by name through the registry, so the operation has to be registered under exactly this
    // text.
    h.newMap = [] { runOperation("New map"); };
}

// The debug flag and the NumLock setting are read once, here. The callbacks ask for the current
// document at each call, so they follow a change of document.
void connectToolkitHooks(doc::Document& d) {
    ui::Hooks& h = ui::hooks();
    h.debug = d.editorState().args.debug;
    h.numLockCalculator = d.editorState().config.numLockCalculator != 0;
    h.help = [](const std::string& keyword) { help::helpFromF1(keyword); };
    help::context().configName = [] { return doc::current().editorState().configName; };
    h.calculator = [] { runOperation("Calculator"); };
    h.abort = [] { endProgram(0); };
    h.redrawMap = [] { doc::current().view().redraw = true; };
    h.saveConfig = [] {
        doc::Document& d = doc::current();
        // The view's settings go into the configuration first; saving before this step would write
        // the old ones.
        view::writeToConfig(d, d.editorState().config);
        saveConfiguration(d.editorState());
    };
    h.selectionStatus = [] { return selection::statusText(doc::current()); };
    ui::setStringProvider([](int n) {
        // Gives an empty string while the data files are closed, so text can be asked for at any
        // time.
        return datafiles::dataFiles().isOpen() ? datafiles::getString(n) : std::string();
    });
}

// What the status lines name: the map's WAD and whether it is the IWAD's.
void describeMap(doc::Document& d) {
    view::ViewState& v = d.view();
    const rescinfo::WadList& list = d.wadList();
    v.game = em_map::gameOf(list.host().game);
    // Index 0 is the IWAD. With two PWADs, mapWad 2 gives the second one's short name, while 0
    // sets iwadMap and leaves the name empty, as does an index out of range.
    const int w = d.mapState().mapWad;
    v.iwadMap = w == 0;
    // Entries 1 to count() are the PWADs; the newest (a PWAD just saved) is the last.
    v.fileName = (w >= 1 && w <= list.count()) ? list.entry(w).shortName : std::string();
}

mapDialogs::GridText gridText(doc::Document& d) {
    mapDialogs::GridText t;
    t.game = d.view().game;
    t.title = [](int mapNumber) {
        const datafiles::DataFiles& files = datafiles::dataFiles();
        if (!files.isOpen()) return std::string();
        return em_map::mapTitle(mapNumber, files.engine(), files.stringCount(),
                                [](int n) { return datafiles::getString(n); });
    };
    // Unlike describeMap, this also accepts 0, the IWAD. The list is captured by reference, so the
    // result must not outlive the document.
    t.shortName = [&list = d.wadList()](int w) {
        return w >= 0 && w <= list.count() ? list.entry(w).shortName : std::string();
    };
    return t;
}

mapDialogs::ChooserOptions chooserOptions(doc::Document& d) {
    mapDialogs::ChooserOptions o;
    o.directory = d.editorState().config.pwadDirectory.str();
    o.sortByTime = &gChooserByTime;
    o.list = &d.wadList();
    o.message = [](int n) { return ui::text(n); };
    return o;
}

void loadMapFrom(doc::Document& d, int w) {
    // Handed to mapSourceOf to fill, and kept in this scope so that it lasts until openMap has
    // finished with the source.
    std::vector<wad::WadFile*> storage;
    const em_map::MapSource source = em_map::mapSourceOf(d.wadList(), storage);
    // When openMap returns false, the view and the selection are left alone.
    if (mapDialogs::openMap(saveContext(), source, w, gridText(d))) afterMapChanged(d);
}

void saveMap(doc::Document& d) {
    mapDialogs::save(saveContext());
    // Done after each save, because saving can add a PWAD to the list and so change the name that
    // the status lines show.
    describeMap(d);
    view::invalidateStatusLines(d);
}

void quitBox() {
    ui::openBox("Quit", 250, 90);
    ui::wrappedText("Are you sure you want to quit Tarvo?");
    ui::bottomButton("Cancel", 'C', 0);
    ui::bottomButton("Quit Tarvo", 'Q', 0);
    // Accepts Q, C or Escape. Only Q ends the editor, and only after the box has been closed; the
    // other two return to the map.
    const ui::Key k = ui::waitForKey("QC\x1b");
    ui::waitForRelease();
    ui::closeBox();
    if (k.code == 'Q') endEditor();
}

// The object allocation display of debug mode: counts, free slots and the
// pages in use of each kind.
void objectAllocation(doc::Document& d) {
    em_map::Store& st = d.store();
    struct Kind {
        const char* name;
        int count, free, perPage;
        em_map::Kind kind;
    };
    // Objects per page come from the page size divided by the record size, such as 14 bytes for a
    // LineDef; SideDefs have a fixed 64. Things have no free count and show 0, and LineDefs show
    // their deferred ones.
    const Kind kinds[] = {
        {"Thing allocation  ", st.things(), 0, static_cast<int>(em_map::kThingPageBytes / 10), em_map::Kind::Things},
        {"LineDef allocation  ", st.lineDefs(), st.deferredLineDefs(), static_cast<int>(em_map::kLineDefPageBytes / 14),
         em_map::Kind::LineDefs},
        {"SideDef allocation  ", st.sideDefs(), st.freeSideDefs(), 64, em_map::Kind::SideDefs},
        {"Vertex allocation  ", st.vertices(), st.freeVertices(), static_cast<int>(em_map::kVertexPageBytes / 4),
         em_map::Kind::Vertices},
        {"Sector allocation  ", st.sectors(), st.freeSectors(), static_cast<int>(em_map::kSectorPageBytes / 26),
         em_map::Kind::Sectors},
    };
    view::clearMapArea();
    ui::ScreenDrawing screen;
    ui::selectFont(0);
    int y = 20;
    for (const Kind& k : kinds) {
        // Rounded up to whole pages: 65 SideDefs at 64 per page take 2 pages, and the line then
        // shows room for 128.
        const int pages = (k.count + k.perPage - 1) / k.perPage;
        ui::setTextColour(15);
        ui::setTextPosition(ui::layout().mapLeft() + 20, y);
        ui::drawText(std::string(k.name) + std::to_string(k.count) + "  " + std::to_string(k.free) + " / " +
                     std::to_string(pages * k.perPage));
        y += 14;
        // At most 256 boxes fit; with the larger store one box stands for
        // several pages and is lit when any of them is in use.
        const int limit = st.pageLimit(k.kind);
        // Pages per box, rounded up. With a table of 256, a limit of 1024 pages gives groups of 4
        // and 256 boxes, while a limit of 100 gives groups of 1 and 100 boxes.
        const int group = (limit + em_map::kPageTable - 1) / em_map::kPageTable;
        const int boxes = (limit + group - 1) / group;
        for (int b = 0; b < boxes; ++b) {
            const int x = ui::layout().mapLeft() + 20 + (b % 64) * 8;
            const int cy = y + (b / 64) * 8;
            // A box is lit when the first page of its group is in use. With groups of 4 and 5
            // pages used, boxes 0 and 1 are lit, since 0 and 4 are below 5 and 8 is not.
            ui::fillBar(x, cy, x + 6, cy + 6, b * group < pages ? 10 : 8);
        }
        // Moves below the rows of 64 boxes, rounded up: 65 boxes fill two rows, so y grows by 16
        // plus a gap of 14.
        y += ((boxes + 63) / 64) * 8 + 14;
    }
    ui::setTextColour(14);
    ui::setTextPosition(ui::layout().mapLeft() + 20, y);
    ui::drawText("press any key to continue");
    while (true) {
        ui::pollInput();
        const ui::Key k = ui::readKey();
        // The test for ended input lets the loop finish when no key or click can come any more.
        if (!k.none() || (ui::mouseState().buttons & 7) || platform::display::inputEnded()) break;
    }
    ui::waitForRelease();
    // The display was drawn over the cleared map area, so the map has to be drawn again.
    d.view().redraw = true;
}

void debugControl(doc::Document& d) {
    journal().add("==- debug -==");
    ui::journal("==- debug -==");
    ui::drawJournal();
    // The panel returns the key of the chosen tool. An unlisted key does nothing beyond the
    // journal redraw at the end.
    switch (ui::debugControlPanel()) {
    case ' ': objectAllocation(d); break;
    case 'J': journalReport(); break;
    case 'R': d.store().compactSectors(); break;
    case 'P': d.wadList().reMapPWADs(); break;
    case 'S': {
        // Shows free memory before and after a full round trip. The LineDefs are swapped back in
        // within the same case, so the map is complete again afterwards.
        const std::uint32_t before = platform::memory::freeBytes();
        d.store().swapLineDefsOut();
        d.store().swapLineDefsIn();
        ui::journal(std::to_string(before) + " " + std::to_string(platform::memory::freeBytes()));
        break;
    }
    case 'X': {
        const ui::MouseState m = ui::mouseState();
        ui::journal(std::to_string(selection::sectorAt(d, view::mapXAt(d, m.pixelX()), view::mapYAt(d, m.y))));
        break;
    }
    case 'L': runOperation("Make sector"); break;
    case 'A': {
        for (const std::string& line : d.wadList().resourceReport()) ui::journal(line);
        break;
    }
    case 'N': ui::journal("snap:" + std::to_string(d.view().snapSize)); break;
    default: break;
    }
    ui::drawJournal();
}

}  // namespace

// The console keeps what start-up wrote: its last line is ended so that
// what follows starts on a line of its own.
void leaveGraphics() {
    // Cleared first, because the registered callback is this very function (see
    // startEditorScreen).
    setGraphicsActive(nullptr);
    platform::vga::closeGraph();
    platform::display::stop();
    platform::console::endLineIfNeeded();
}

// Saves the view in two places: the configuration, and the start-up state's own fields. The mode
// is stored as a number, which startEditorScreen turns back into a mode.
void storeView(doc::Document& d) {
    EditorStartup& s = d.editorState();
    const view::ViewState& v = d.view();
    view::writeToConfig(d, s.config);
    s.zoom = v.zoom;
    s.viewX = v.centreX;
    s.viewY = v.centreY;
    s.editMode = em_map::modeNumber(v.editMode);
    s.enhanceMap = v.enhanced;
}

// Gives up the SideDef pages and deletes the swap files, so call it only when the map is no longer
// needed; endEditor does so on the way out.
void releaseStore(doc::Document& d) {
    d.store().sideDefPages().releaseAll();
    em_map::closeAndDeleteSwapFiles();
}

std::string paletteFileName() {
    std::string name = doc::current().editorState().configName;
    // Swaps the last three characters, so OTHER.CFG gives OTHER.PAL. This counts on a three-letter
    // extension; a name shorter than three characters comes back unchanged.
    if (name.size() >= 3) name.replace(name.size() - 3, 3, "PAL");
    return name;
}

// Each call rebuilds the one shared context from the current document, so a reference from an
// earlier call shows the new contents too. Ask for it again at each use instead of keeping it.
em_map::SaveContext& saveContext() {
    doc::Document& d = doc::current();
    const EditorStartup& s = d.editorState();
    gStorage.clear();
    // Replaces the whole structure, so the fields below have to be set after it.
    gSave = em_map::saveContextOf(d.wadList(), gStorage);
    gSave.ui = mapDialogs::saveUi();
    gSave.gameName = s.gameName;
    gSave.alwaysSave = s.config.alwaysSave != 0;
    gSave.timedSaveMinutes = s.config.timedSaveMinutes;
    gSave.pwadDirectory = s.config.pwadDirectory.str();
    return gSave;
}

// False means the user should stay in the editor; quitToDos stops on it.
bool savePromptBeforeLeaving() { return mapDialogs::savePrompt(saveContext()); }

void afterMapChanged(doc::Document& d) {
    view::ViewState& v = d.view();
    const em_map::MapState& m = d.mapState();
    // The value 32767 in either coordinate means that no view was stored with the map, and the map
    // is centred instead.
    if (m.viewX != 32767 && m.viewY != 32767) {
        v.centreX = static_cast<std::int16_t>(m.viewX);
        v.centreY = static_cast<std::int16_t>(m.viewY);
        v.zoom = m.zoom;
    } else {
        view::centreMap(d);
    }
    // Needed on both paths, as a stored zoom may lie outside the allowed range.
    view::clampZoom(d);
    // Selected numbers refer to objects of the previous map and mean nothing in the new one.
    selection::reset(d);
    describeMap(d);
    view::invalidateStatusLines(d);
    d.dispatchState().shownObject = -2;
    v.redraw = true;
}

void startEditorScreen(doc::Document& d) {
    EditorStartup& s = d.editorState();
    std::string error;
    if (!ui::startGraphics(dataDirectory(d), error, s.editMode)) fatalNoReturn(error);
    // Set as soon as graphics are up, ahead of startInput, whose failure is already a fatal exit
    // from a graphics screen.
    setGraphicsActive([] { leaveGraphics(); });
    connectToolkitHooks(d);
    const datafiles::Found cursor = datafiles::findDataFile(dataDirectory(d), "mousepic.dat");
    if (!ui::startInput(s.config, paletteFileName(), cursor.path, error)) fatalNoReturn(error);
    connectGraphicsHosts();
    d.dispatchState().debug = s.args.debug;

    // The reset comes before applyConfig and the mode, which would otherwise be wiped again.
    view::resetState(d);
    view::applyConfig(d, s.config);
    // A stored mode number outside 1 to 4 falls back to Vertices.
    d.view().editMode = s.editMode >= 1 && s.editMode <= 4 ? em_map::modeFromNumber(s.editMode) : view::kVertices;
    d.view().debug = s.args.debug;
    afterMapChanged(d);
    // A restart after a hand-over comes back to the same place.
    if (s.args.restart && s.config.lastViewX != 32767 && s.config.lastViewY != 32767) {
        d.view().centreX = s.config.lastViewX;
        d.view().centreY = s.config.lastViewY;
        d.view().zoom = s.config.lastZoom;
        view::clampZoom(d);
    }
    ui::drawLeftPanel(em_map::modeNumber(d.view().editMode));
    // Records the mode that the panel was just drawn for, so the dispatcher's idea of what is
    // shown matches the screen.
    d.dispatchState().shownMode = d.view().editMode;
    ui::setMapViewport();
    em_map::restartAutosaveClock(s.config.timedSaveMinutes, platform::clock::minuteOfHour());
}

// Two questions in turn: the save prompt can stop the exit, and the quit box can still cancel
// after a save.
void quitToDos() {
    if (!savePromptBeforeLeaving()) return;
    quitBox();
}

// Asks nothing, unlike quitToDos, and goes straight to the shutdown.
void quitFromClosedWindow() { endEditor(); }

// The order matters at the end: storeView must fill the configuration before saveConfiguration
// writes it, and quitProgram comes last.
void endEditor() {
    doc::Document& d = doc::current();
    ui::pendingMessage().clear();
    releaseStore(d);
    storeView(d);
    saveConfiguration(d.editorState());
    quitProgram();
}

void registerSessionOperations(doc::Document& session) {
    // The operations work on the document with the session's configuration.
    session.useConfig(session.editorState().config);
    registerOperation("Save map data", [](doc::Document& d) { saveMap(d); });
    registerOperation("Save as PWAD...", [](doc::Document& d) {
        mapDialogs::saveAsPwad(saveContext());
        describeMap(d);
        view::invalidateStatusLines(d);
    });
    registerOperation("Open map file", [](doc::Document& d) {
        if (mapDialogs::openMapFile(saveContext(), d.wadList(), chooserOptions(d))) afterMapChanged(d);
    });
    registerOperation("Load PWAD map", [](doc::Document& d) { loadMapFrom(d, 100); });
    registerOperation("Load IWAD map", [](doc::Document& d) { loadMapFrom(d, 0); });
    registerOperation("Rename map", [](doc::Document& d) {
        mapDialogs::renameMap(saveContext());
        view::invalidateStatusLines(d);
    });
    registerOperation("List WADs", [](doc::Document& d) { wadDialogs::listWads(d.wadList()); });
    registerOperation("Add PWAD file", [](doc::Document& d) { wadDialogs::addPwadFile(d.wadList()); });
    registerOperation("Write ADD file", [](doc::Document& d) {
        wadDialogs::writeAddFile(d.wadList(), d.editorState().configName);
    });
    registerOperation("Preferences", [](doc::Document& d) { ui::preferencesDialog(d.config(), paletteFileName()); });
    registerOperation("Snap/grid", [](doc::Document& d) {
        if (ui::gridSnapDialog(d.config())) {
            // The view works from its own copy of the grid and snap settings, so an accepted
            // dialog has to be applied to it. A false result changes nothing.
            view::applyConfig(d, d.config());
            d.view().redraw = true;
        }
    });
    registerOperation("Grid on/off", [](doc::Document& d) {
        d.view().grid = !d.view().grid;
        d.view().redraw = true;
    });
    registerOperation("Center map", [](doc::Document& d) {
        if (!view::centreMap(d)) ui::setPending("TARVOD2.FindCenter: NVX=0");
    });
    registerOperation("Refresh display", [](doc::Document& d) {
        // The left panel is not part of the full-screen layout, so it is drawn only outside it.
        if (!ui::layout().fullScreen) ui::drawLeftPanel(em_map::modeNumber(d.view().editMode));
        d.dispatchState().shownMode = d.view().editMode;
        ui::setMapViewport();
        view::invalidateStatusLines(d);
        // The same value that afterMapChanged sets, so that the object on display is shown afresh.
        d.dispatchState().shownObject = -2;
        d.view().redraw = true;
    });
    registerOperation("Next object", [](doc::Document& d) { selection::gotoObject(d, +1); });
    registerOperation("Previous object", [](doc::Document& d) { selection::gotoObject(d, -1); });
    registerOperation("Goto object", [](doc::Document& d) { selection::gotoObject(d, 0); });
    registerOperation("Find objects", [](doc::Document& d) { selection::findObjects(d); });
    registerOperation("Quit to DOS", quitToDos);
    registerOperation("Debug control", [](doc::Document& d) { debugControl(d); });
    registerOperation("Object allocation", [](doc::Document& d) { objectAllocation(d); });
}

}  // namespace tarvo::shell
