/*
 * Plugs the editor's modules into the start-up sequence by filling their callback tables and the
 * table of start-up steps. The callbacks keep no data of their own: they look up the current
 * document when they run, and share the open data files and a few variables kept here. WAD names
 * gathered from the command line, an add file or the PWAD directory go into the document's WAD
 * list; building the index opens them, and only then can the patch index be checked, a first map
 * chosen and that map loaded. Data that is out of date is handed to TARVOCFG.EXE, and failures end
 * in the fatal exit.
 */
#include "editor/shell/startup_wiring.h"

#include <string>
#include <vector>

#include "common/dos_error_text.h"
#include "common/wad.h"
#include "common/wad_listing.h"
#include "editor/document/document.h"
#include "editor/map/em_map.h"
#include "editor/map/map_host.h"
#include "editor/map/map_load.h"
#include "editor/map/map_wadlist.h"
#include "editor/map/swap_files.h"
#include "editor/shell/fatal.h"
#include "editor/shell/startup.h"
#include "editor/ui/screen.h"
#include "editor/ui/text.h"
#include "editor/wad/catalog.h"
#include "editor/wad/datafiles.h"
#include "editor/wad/rescinfo.h"
#include "editor/messages/messages.h"
#include "editor/wad/strings.h"
#include "editor/wad/wadlist_commands.h"
#include "platform/console.h"
#include "platform/dosfs.h"

namespace tarvo::shell {

namespace con = platform::console;

namespace {

// Raised by the WAD list through the pointer passed to addNamedWad, for command-line names and
// add-file lines alike.
bool gIwadGiven = false;
// Stays 0, the IWAD's index, until chooseFirstMap has run.
int gFirstMapWad = 0;
std::vector<datafiles::ActionLabel> gActionLabels;

// Looked up afresh on each call, so callbacks installed once still follow the document that is
// current when they run.
EditorStartup& state() { return doc::current().editorState(); }
bool quiet() { return state().args.quiet; }
bool debug() { return state().args.debug; }
const ConfigRecord& config() { return state().config; }
int engine() { return config().engine(); }
std::string dataDirectory() { return config().dataDirectory.str(); }

// A fatal exit that never returns, whatever the message.
[[noreturn]] void fatalNoReturn(const std::string& message) {
    // fatalExit may return when given an empty text, so one is substituted; endProgram backs it
    // up, because running off the end of a noreturn function is undefined behaviour.
    fatalExit(message.empty() ? std::string("*** INTERNAL ERROR") : message);
    endProgram(1);
}

// Text n of the message text once the data files are open; before that a
// placeholder that still says which text was meant.
std::string messageText(int n, const std::string& insert = {}) {
    // The insert is dropped here: text 12 with the insert "A.WAD" gives just "(text 12)".
    if (!datafiles::dataFiles().isOpen()) return "(text " + std::to_string(n) + ")";
    return datafiles::getString(n, insert);
}

std::string joinWords(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& w : words) out += (out.empty() ? "" : " ") + w;
    return out;
}

// A PWAD's own texture list or patch index: used when current, otherwise
// TARVOCFG makes it and the editor starts again.
void usePwadDataFile(int wadIndex, bool textures) {
    rescinfo::WadList& list = doc::current().wadList();
    datafiles::DataFiles& files = datafiles::dataFiles();
    // PWADs are numbered from 1 to count(), so with two of them only 1 and 2 pass. Index 0 (the
    // IWAD) and anything out of range select an empty file name and skip the check for a current
    // file.
    if (wadIndex <= 0 || wadIndex > list.count()) {
        if (textures) files.useWallList("");
        else files.usePatchIndex("");
        return;
    }
    const std::string pwad = list.entry(wadIndex).fileName;
    const datafiles::PwadDataCheck c = textures ? datafiles::checkPwadTextureFile(pwad, state().configName)
                                                : datafiles::checkPwadPatchFile(pwad, state().configName);
    if (!c.current) {
        // The hand-over writes the message as its flag text.
        handOver("TARVOCFG.EXE", joinWords(c.tarvocfgArgs), c.message);
    }
    const bool ok = textures ? files.useWallList(c.fileName) : files.usePatchIndex(c.fileName);
    if (!ok) fatalNoReturn("Error opening file: " + c.fileName);
    // The callbacks stay installed after start-up, so this test keeps later switches of textures
    // or patches from writing to the console.
    if (debug() && !quiet() && state().startupIncomplete) {
        con::endLineIfNeeded();
        con::writeLine(std::string("    ") + (textures ? "texture " : "patches ") + std::to_string(wadIndex) + " " +
                       c.fileName);
    }
}

// Sets only the hooks that need no configuration; the rest wait for configureWadList, as the
// configuration may not have been read yet.
void connectWadList() {
    rescinfo::Host& h = doc::current().wadList().host();
    h.switchTextureProvider = [](int i) { usePwadDataFile(i, true); };
    h.switchPatchProvider = [](int i) { usePwadDataFile(i, false); };
    em_map::connectTextureSwapFiles(h);
    h.fileExists = [](const std::string& name) { return platform::dosfs::exists(name); };
    h.dosErrorText = [](int code) { return dos_error::text(code); };
    em_map::followMapState(doc::current().wadList());
}

// What the WAD list takes from the configuration, once it has been read.
void configureWadList() {
    rescinfo::Host& h = doc::current().wadList().host();
    const ConfigRecord& c = config();
    // An engine number other than these two, even an unknown one, counts as Doom2.
    switch (c.engine()) {
    case kEngineDoom: h.game = rescinfo::Game::Doom; break;
    case kEngineHeretic: h.game = rescinfo::Game::Heretic; break;
    default: h.game = rescinfo::Game::Doom2; break;
    }
    h.gameName = state().gameName;
    h.gameDirectory = c.gameDirectory.str();
    h.pwadDirectory = c.pwadDirectory.str();
    h.fullPwadPatchScan = c.fullPwadPatchScan != 0;
    h.assumeCorrectPwads = c.assumeCorrectPwads != 0;
    // Quiet wins over debug: with both switches given, the debug output stays off.
    h.debugConsole = debug() && !quiet();
    h.quietConsole = quiet();
    h.versionReport = !quiet();
}

// The one message channel of the editor's modules: the fatal exit that
// never returns, the pending message (set as given until the screen is up),
// the debug journal, the console and the message text.
void connectMessages() {
    messages::Channel& c = messages::channel();
    // Goes through fatalNoReturn and not fatalExit, so a module that reports an empty text still
    // ends the program.
    c.fatal = [](const std::string& message) { fatalNoReturn(message); };
    c.setPending = [](const std::string& m) { pendingMessage() = m; };
    c.pending = [] { return pendingMessage(); };
    c.journal = [](const std::string& text) { journal().add(text); };
    c.console = [](const std::string& text) { con::write(text); };
    c.text = [](int n, const std::string& insert) { return messageText(n, insert); };
    c.quit = [] { quitProgram(); };
}

void connectMapHost() {
    em_map::Host& h = em_map::host();
    h.graphicsOn = [] { return false; };
    h.newMap = [] { em_map::store().reset(); };
    h.waitKey = [] {
        // Output is flushed before the read blocks, so a prompt is visible while the user is being
        // waited for.
        con::flush();
        const int k = con::readKey();
        // A negative result means no key could be read; it becomes 13, the carriage return, so the
        // caller sees an ordinary key and not an error value.
        return k < 0 ? 13 : k;
    };
}

// Returns an empty string on success, otherwise the text of the first failure, after which nothing
// more is loaded.
std::string loadScreenFiles() {
    const std::string dir = dataDirectory();
    const datafiles::Found cursor = datafiles::findDataFile(dir, "mousepic.dat");
    if (!cursor.exists || !ui::openCursorFile(cursor.path)) return "Missing data file: mousepic.dat";
    std::string error;
    const datafiles::Found small = datafiles::findDataFile(dir, "ptx2s.dat");
    // Whether a font file exists is not tested here: loadFont gets the path either way and
    // supplies the error text.
    if (!ui::loadFont(small.path, 0, error)) return error;
    const datafiles::Found smaller = datafiles::findDataFile(dir, "ptx2s-8.dat");
    if (!ui::loadFont(smaller.path, 1, error)) return error;
    return {};
}

// "/D": the WAD list's own IWAD (the one named on the command line, if any)
// and its PWADs.
std::string listDirectory(const std::string& letters) {
    const rescinfo::WadList& list = doc::current().wadList();
    std::string out, fatal;
    wad::directoryListing(wad::parseListingLetters(letters), list.iwadName(), config().gameDirectory.str(),
                          list.pwadFileNames(), config().pwadDirectory.str(), out, fatal);
    // Written before the fatal text is returned, so whatever was listed up to an error still
    // appears.
    con::write(out);
    return fatal;
}

void autoLoadNewestPwad() {
    doc::Document& d = doc::current();
    namespace fs = platform::dosfs;
    const std::string dir = config().pwadDirectory.str();
    std::vector<fs::FindEntry> found;
    // A failed search, including one without matches, just means that nothing is auto-loaded.
    if (fs::findAll(wad::joinPath(dir, "*.WAD"), fs::kAttrArchive, found) != 0) return;
    const fs::FindEntry* newest = nullptr;
    // The comparison is strict, so of files with equal stamps the first one found is kept. The
    // pointer refers into the vector, which must not change until the name has been used.
    for (const auto& e : found)
        if (!(e.attr & fs::kAttrDirectory) && (!newest || e.stamp > newest->stamp)) newest = &e;
    if (!newest) return;
    // The backslash ties the match to the start of a file name: "MAP.WAD" is found in
    // "PWADS\MAP.WAD" but not in "BIGMAP.WAD". Each listed name gets a backslash in front as well,
    // so that a bare "MAP.WAD" matches too.
    const std::string tail = "\\" + newest->name;
    for (const auto& name : d.wadList().pwadFileNames())
        if (("\\" + name).find(tail) != std::string::npos) return;
    if (("\\" + d.wadList().iwadName()).find(tail) != std::string::npos) return;
    // No pointer to gIwadGiven is passed, so an auto-loaded file does not count as an IWAD given
    // by the user.
    d.wadList().addNamedWad(wad::joinPath(dir, newest->name));
}

void checkDataFiles() {
    const ConfigRecord& c = config();
    const std::string cfg = state().configName;
    // Comes first because the check for outdated files searches the data directory.
    if (!datafiles::directoriesValid(c.gameDirectory.str(), c.dataDirectory.str(), c.pwadDirectory.str())) {
        if (!quiet()) con::writeLine("Invalid directory in config file.");
        handOver("TARVOCFG.EXE", cfg + " $SHELL", "");
    }
    const datafiles::OutdatedCheck r = datafiles::checkOutdated(c.dataDirectory.str(), engine());
    // Leaves before the fatal text, the messages and the rebuild flag are looked at.
    if (r.clockSkipped) {
        if (!quiet()) con::writeLine("Incorrect internal clock; outdated files will not be checked.");
        return;
    }
    if (debug()) con::write("     \xC4\xC4 ");
    // Called unconditionally: an empty text lets the start-up go on.
    fatalExit(r.fatal);
    // Written before the hand-over below, so the user sees which files led to the rebuild.
    if (!quiet())
        for (const auto& m : r.messages) con::write(dataCheckText(debug(), m));
    if (r.rebuild) handOver("TARVOCFG.EXE", "REBUILD " + cfg + " $SHELL", "!NOWAD");
    if (debug()) {
        con::endLineIfNeeded();
        con::writeLine("...ok");
    }
}

void loadDataFiles() {
    const std::string dir = dataDirectory();
    // Once the files are open, messageText gives real texts in place of its placeholders.
    const datafiles::DataFiles::OpenResult r = datafiles::openDataFiles(dir, engine(), debug() && !quiet());
    if (!quiet())
        for (const auto& m : r.messages) {
            con::endLineIfNeeded();
            con::writeLine(m);
        }
    fatalExit(r.fatal);
    if (r.rebuild) handOver("TARVOCFG.EXE", "REBUILD " + state().configName + " $SHELL", "!NOWAD");
    std::string error;
    if (!datafiles::loadThingTypes(dir, engine(), error)) fatalNoReturn(error);
    if (!datafiles::loadSectorTypes(dir, engine(), error)) fatalNoReturn(error);
}

void buildResourceIndex() {
    // Must precede openAll, which works with the game, directories and switches set here.
    configureWadList();
    rescinfo::WadList& list = doc::current().wadList();
    if (!quiet()) con::endLineIfNeeded();
    if (!list.openAll(!quiet())) {
        // The IWAD (or a PWAD) could not be opened: the reason is the
        // pending message; it becomes the fatal exit's own text.
        std::string why = pendingMessage();
        // Cleared once copied, so the same reason is not reported a second time.
        pendingMessage().clear();
        // Strips a leading '*', then everything up to and including the first backslash: "*A\B\C"
        // becomes "B\C". If nothing is left, the IWAD's name is reported instead.
        if (!why.empty() && why[0] == '*') why.erase(0, 1);
        const auto slash = why.find('\\');
        if (slash != std::string::npos) why.erase(0, slash + 1);
        fatalNoReturn(why.empty() ? "Error in IWAD: " + list.iwadName() : why);
    }
    con::endLineIfNeeded();
}

void checkPatchIndex() {
    // The IWAD's own index, read from its file: a PWAD providing patches may
    // have put its PIX file in its place already.
    const datafiles::Found f =
        datafiles::findDataFile(dataDirectory(), datafiles::perGameName("PATCIDX", engine()));
    std::vector<std::byte> data;
    // A flag of 1 never passes patchIndexCurrent, so a missing, unreadable or too short file
    // counts as out of date.
    std::int32_t flag = 1, size = 0;
    if (f.exists && platform::dosfs::readFile(f.path, data) == 0 && data.size() >= 8) {
        // In a file of 108 bytes the flag is at 100 and the size at 104. The size test above also
        // keeps these unsigned subtractions from wrapping round.
        flag = wad::getI32(data, data.size() - 8);
        size = wad::getI32(data, data.size() - 4);
    }
    // Entry 0 is the IWAD, and its size is known only after buildResourceIndex has opened it.
    if (!patchIndexCurrent(flag, size, doc::current().wadList().entry(0).file.fileSize()))
        handOver("TARVOCFG.EXE", "MAKEPATCH " + state().configName + " IWAD", "");
}

void chooseFirstMap() {
    EditorStartup& s = state();
    rescinfo::WadList& list = doc::current().wadList();
    gFirstMapWad = list.lastMapPwad();
    // A map number already set is kept. Otherwise the lowest map of the chosen WAD is taken, or 1
    // when that WAD reports none.
    if (s.mapNumber == 0) {
        const int n = list.lowestMapOf(gFirstMapWad);
        s.mapNumber = n >= 1 ? n : 1;
    }
    // loadMap is given no map number, so it has to be in the map state before loadFirstMap runs.
    em_map::mapState().mapNumber = s.mapNumber;
}

// Reads the action records, so loadDataFiles must have opened the data files first.
void finishCatalogues() { gActionLabels = datafiles::loadActionLabels(datafiles::dataFiles()); }

void loadFirstMap() {
    // Filled by mapSourceOf and kept until the load is over, since the source may refer to it.
    std::vector<wad::WadFile*> storage;
    const em_map::MapSource source = em_map::mapSourceOf(doc::current().wadList(), storage);
    em_map::LoadOptions options;
    options.quiet = quiet();
    options.debug = debug();
    if (!quiet()) con::endLineIfNeeded();
    // The whole list: the map comes from the newest WAD that has it.
    em_map::loadMap(source, 100, options);
    if (!quiet()) con::endLineIfNeeded();
}

}  // namespace

int firstMapWad() { return gFirstMapWad; }

bool patchIndexCurrent(std::int32_t flag, std::int32_t builtSize, std::int64_t iwadSize) {
    // Compared in 64 bits, so a large file size is not cut down to a false match. A flag of 0 with
    // a built size of 5000 fits an IWAD of 5000 bytes but not one of 5001.
    return flag == 0 && static_cast<std::int64_t>(builtSize) == iwadSize;
}

std::string dataCheckText(bool debugMode, const std::string& message) {
    // Only a message that begins with this prefix is framed: in debug mode "Outdated file: X"
    // becomes "!", a line break, then "Outdated file: X ". The trailing space separates it from
    // the next message, as no line break is added.
    if (debugMode && message.rfind("Outdated file: ", 0) == 0) return "!\n" + message + " ";
    return message + " ";
}

// Needs a current document, because the WAD-list hooks are stored in that document's own list.
void connectStartup() {
    connectMessages();
    connectWadList();
    connectMapHost();
    StartupSteps& steps = startupSteps();
    steps.addCommandLineFile = [](const std::string& name) { doc::current().wadList().addNamedWad(name, &gIwadGiven); };
    steps.iwadGiven = [] { return gIwadGiven; };
    steps.readAddFile = [](const std::string& addFile) {
        std::vector<std::string> lines;
        // An add file that cannot be read is passed over without a message.
        if (!rescinfo::readAddFile(addFile, lines)) return;
        for (const auto& line : lines)
            if (!line.empty()) doc::current().wadList().addNamedWad(line, &gIwadGiven);
    };
    steps.setIwad = [](const std::string& path) { doc::current().wadList().setIwadName(path); };
    steps.pwadNames = [] { return doc::current().wadList().pwadFileNames(); };
    steps.listDirectory = listDirectory;
    steps.loadScreenFiles = loadScreenFiles;
    steps.autoLoadNewestPwad = autoLoadNewestPwad;
    steps.checkDataFiles = checkDataFiles;
    steps.loadDataFiles = loadDataFiles;
    steps.buildResourceIndex = buildResourceIndex;
    steps.checkPatchIndex = checkPatchIndex;
    steps.chooseFirstMap = chooseFirstMap;
    steps.finishCatalogues = finishCatalogues;
    steps.loadMap = loadFirstMap;
    // Wrapped in a lambda because a default argument is not part of a function's type, and this
    // step takes the number alone.
    steps.messageText = [](int n) { return messageText(n); };
    // The map store holds the current map; the restart arguments name it.
    steps.currentMapNumber = [] { return em_map::mapState().mapNumber; };
}

}  // namespace tarvo::shell
