/*
 * Takes the editor from its program parameters to the first loaded map. runStartup fixes the
 * order: launcher block, machine checks, argument list, configuration, then afterConfiguration,
 * which fills the working state and calls the hooks in StartupSteps. State passes between these
 * steps in the current document's EditorStartup and in the launcher's shared block, so a step may
 * rely on what earlier ones stored there. Paths that cannot go on leave through fatalExit,
 * endQuietly or handOver. The same state later feeds saveConfiguration and restartArguments.
 */
#include "editor/shell/startup.h"

#include <cctype>

#include "common/wad_listing.h"
#include "editor/document/document.h"
#include "editor/map/em_map.h"
#include "editor/shell/build_play.h"
#include "editor/shell/fatal.h"
#include "launcher/shared_block.h"
#include "platform/bios.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/memory.h"
#include "platform/dosfs.h"
#include "platform/mouse.h"
#include "platform/process.h"
#include "platform/xms.h"

namespace tarvo::shell {

namespace con = platform::console;

namespace {

// The XMS driver version the layer stands in for (3.00).
constexpr unsigned kXmsVersion = 0x0300;

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool quiet() { return doc::current().editorState().args.quiet; }

// Ends the editor after a help text or listing: flags cleared, exit code 0.
[[noreturn]] void endQuietly() {
    block().clearFlags();
    con::endLineIfNeeded();
    endProgram(0);
}

void launcherCheck(EditorStartup& s, const std::vector<std::string>& params) {
    // The option is looked for first, in any position and any case. Otherwise a direct start such
    // as "/OVERRIDE /Q" has two parameters and would be taken for the pair that opens the
    // launcher's block.
    for (const std::string& p : params)
        if (upper(p) == "/OVERRIDE") s.overrideMode = true;
    if (params.size() == 2 && !s.overrideMode) {
        if (!openLauncherBlock(blockStorage(), params[0], params[1])) {
            blockStorage().makePrivate();
            fatalExit(kRequiresLauncher);
        }
        // A headless script goes on with its next part in the next editor run.
        platform::display::setScriptPositionFile(blockStorage().runtimeFile(".script"));
        return;
    }
    // A direct start works on a private block. The parameters are stored in it as EditorArgs, so
    // argumentList reads its text from the same place whichever way the editor was started.
    blockStorage().makePrivate();
    if (!s.overrideMode) fatalExit(kRequiresLauncher);
    SharedBlock& b = block();
    b.setMark();
    b.clearFlags();
    b.setText(SharedBlock::EditorArgs, joinEditorArgs(params));
}

void machineChecks() {
    StartupSteps& steps = startupSteps();
    const bool display = steps.displayAvailable ? steps.displayAvailable() : platform::display::start();
    // A headless script that cannot be read is the user's mistake, not the
    // machine's: its line and the reason are what helps.
    if (!display && !steps.displayAvailable && platform::display::scriptFailed())
        fatalExit("Headless script " + platform::display::startError());
    if (!display) fatalExit("VGA Graphics (640x480) required.");
    const bool mouse = steps.mousePresent ? steps.mousePresent() : platform::mouse::reset() != 0;
    if (!mouse) fatalExit("No mouse driver installed.");
    // At least ten further files must be openable. This runs before argumentList, so even "/?" is
    // refused on a machine with too few handles.
    if (platform::dosfs::countOpenableHandles(101) < 10) fatalExit("FILES=20 (or more) must be in CONFIG.SYS.");
}

void argumentList(EditorStartup& s) {
    // The prepared list serves the search for /DEBUG and the echo, while parseArguments gets the
    // raw text. The journal has to exist before that call, since its address is handed over only
    // if it does.
    const std::string raw = block().text(SharedBlock::EditorArgs);
    const std::string list = prepareArgumentList(raw);
    if (list.find("/DEBUG") != std::string::npos) {
        journal().create();
        con::write(" " + list);
    }
    const ArgsOutcome outcome = parseArguments(raw, s.args, journal().exists() ? &journal() : nullptr);
    const auto& usage = usageText();
    switch (outcome) {
    case ArgsOutcome::Continue: break;
    case ArgsOutcome::MissingParameter:
        con::endLineIfNeeded();
        con::writeLine(missingParameterLine(raw));
        con::writeLine();
        // Skips the first two usage lines; the line naming the missing parameter stands in their
        // place. endQuietly does not return, so this case cannot run on into the next.
        for (std::size_t i = 2; i < usage.size(); ++i) con::writeLine(usage[i]);
        endQuietly();
    case ArgsOutcome::Usage:
        con::endLineIfNeeded();
        for (const auto& line : usage) con::writeLine(line);
        endQuietly();
    case ArgsOutcome::ListingHelp:
        con::endLineIfNeeded();
        for (const auto& line : listingHelpText()) con::writeLine(line);
        endQuietly();
    }
    if (s.args.xmsOff) {
        s.xmsAvailable = false;
        platform::xms::setCapacityKB(0);  // the rest of the editor sees no driver
    }
    if (s.args.largeStore) {
        // The larger store brings the memory its pages need, beyond the usual.
        em_map::Store& st = em_map::store();
        if (st.setPageTable(em_map::kLargePageTable))
            platform::memory::setBudget(platform::memory::budget() + st.fullTableBytes());
    }
    s.configName = s.args.configName;
    if (startupSteps().addCommandLineFile)
        for (const auto& f : s.args.files) startupSteps().addCommandLineFile(f);
}

// Puts one key into the BIOS keyboard buffer, replacing what waits there.
void typeAhead(char key) {
    // The word holds the character in its low byte and zero as scan code. Head at the buffer's
    // start and tail one word later leave exactly one waiting key: for 'C', head 1Eh, tail 20h and
    // the word 0043h.
    platform::bios::writeWord(platform::bios::kBufferStart, static_cast<unsigned char>(key));
    platform::bios::writeWord(0x1A, platform::bios::kBufferStart);
    platform::bios::writeWord(0x1C, platform::bios::kBufferStart + 2);
}

// One key, upper-cased; the end of input answers `fallback`.
char promptKey(std::string_view allowed, char fallback) {
    for (;;) {
        const int k = con::readKey();
        if (k < 0) return fallback;
        if (k == 0) {
            // Without this read the scan code would pass for a typed letter: F7 sends 0 and then
            // 65, which is 'A' and would abort the configuration prompt.
            con::readKey();  // the scan code of an extended key
            continue;
        }
        const char c = static_cast<char>(std::toupper(k));
        if (allowed.find(c) != std::string_view::npos) return c;
    }
}

std::vector<std::string> currentPwads(const EditorStartup& s) {
    if (startupSteps().pwadNames) return startupSteps().pwadNames();
    std::vector<std::string> names;
    for (const auto& f : s.args.files) {
        bool seen = false;
        for (const auto& n : names) seen = seen || n == f;
        if (!seen && names.size() < 10) names.push_back(f);
    }
    return names;
}

void afterConfiguration(EditorStartup& s) {
    StartupSteps& steps = startupSteps();
    SharedBlock& b = block();
    const ConfigRecord& c = s.config;
    s.configLoaded = true;
    // Ends the version line. With /Q it stays open, so the full stop written further down gives
    // "Tarvo v1.40."; if quiet is first set by the configuration below, the line has already ended
    // and the stop stands on a line of its own.
    if (!quiet()) con::writeLine();
    b.setText(SharedBlock::GameProgram, c.gameExecutable.str());

    const std::string palette = paletteName(s.configName);
    if (!platform::dosfs::exists(palette)) {
        if (!quiet()) con::writeLine("Missing palette file.");
        handOver("TARVOCFG.EXE", s.configName, "");
    }
    // A palette file that cannot be read whole keeps the built-in colours:
    // TARVOCFG never replaces an existing one, so handing over would loop.
    s.palette = defaultPalette();
    readPalette(palette, s.palette);

    b.setText(SharedBlock::PlayParams, "");
    // Can switch quiet on but never off: a configuration that wants the text does not undo /Q.
    if (!c.startupText) s.args.quiet = true;
    switch (c.engine()) {
    case kEngineDoom: s.gameName = "DOOM"; break;
    case kEngineDoom2: s.gameName = "DOOM2"; break;
    case kEngineHeretic: s.gameName = "HERETIC"; break;
    default: break;
    }
    if (s.heretic()) s.thingType = 66;

    const std::string addFile = addFileName(s.configName);
    if (!s.args.listingRequested && steps.readAddFile && platform::dosfs::exists(addFile))
        steps.readAddFile(addFile);

    if (s.args.mapInvalid) s.mapNumber = 1;
    else s.mapNumber = s.args.mapNumber;
    if (!quiet()) {
        // Counted after the ADD file was read and before auto-loading, so an auto-loaded PWAD
        // appears as "+1 autoload" and not in the number.
        const std::vector<std::string> pwads = currentPwads(s);
        for (const auto& line : startupReport(s, static_cast<int>(pwads.size()))) con::writeLine(line);
    }
    s.autoLoad = s.args.autoLoadDisabled ? false : c.autoLoadLatestPwad != 0;
    s.editMode = c.editMode();

    const bool iwadGiven = steps.iwadGiven && steps.iwadGiven();
    const std::string iwad = joinPath(c.gameDirectory.str(), s.gameName + ".WAD");
    if (!iwadGiven && steps.setIwad) steps.setIwad(iwad);

    if (s.args.listingRequested) {
        b.clearFlags();
        std::string fatal;
        if (steps.listDirectory) {
            fatal = steps.listDirectory(s.args.listingLetters);
        } else {
            std::string out;
            wad::directoryListing(wad::parseListingLetters(s.args.listingLetters), iwad, c.gameDirectory.str(),
                                  currentPwads(s), c.pwadDirectory.str(), out, fatal);
            con::write(out);
        }
        // With an empty message the call must return, and the listing then ends with exit code 0.
        // loadScreenFiles below depends on the same behaviour.
        fatalExit(fatal);
        endQuietly();
    }

    if (steps.loadScreenFiles) fatalExit(steps.loadScreenFiles());
    // A restart, any file argument or a list already holding ten PWADs keeps the newest PWAD out,
    // even when the configuration asks for it.
    if (s.autoLoad && steps.autoLoadNewestPwad && !s.args.restart && s.args.files.empty() &&
        currentPwads(s).size() < 10)
        steps.autoLoadNewestPwad();

    s.gridIndex = c.gridIndex();
    s.snapIndex = c.snapIndex();
    s.enhanceMap = c.enhanceMap != 0;
    s.swapMouseButtons = c.swapMouseButtons != 0;

    b.setText(SharedBlock::DataDir, c.dataDirectory.str());
    b.setText(SharedBlock::GameDir, c.gameDirectory.str());
    b.setText(SharedBlock::PwadDir, c.pwadDirectory.str());
    b.clearFlags();
    if (quiet()) con::write(".");

    // The order of this list is the order of execution. checkDataFiles may hand over to TARVOCFG,
    // so it comes before the files are loaded.
    for (auto* step : {&steps.checkDataFiles, &steps.loadDataFiles, &steps.buildResourceIndex,
                       &steps.checkPatchIndex, &steps.chooseFirstMap})
        if (*step) (*step)();

    if (s.config.numLockCalculator && (platform::bios::keyboardFlags() & platform::bios::kNumLock))
        platform::bios::setKeyboardFlags(platform::bios::keyboardFlags() & ~platform::bios::kNumLock);

    if (steps.finishCatalogues) steps.finishCatalogues();
    if (steps.loadMap) steps.loadMap();
    // Has to follow loadMap: loading clears the map store's built flag, which this call sets from
    // the launcher's result.
    takeBuildResult(s, b.text(SharedBlock::RunParams));
    // From here on handOver offers the save prompt first, and restartArguments may name the
    // current map.
    s.startupIncomplete = false;
}

}  // namespace


StartupSteps& startupSteps() {
    static StartupSteps steps;
    return steps;
}

void readConfiguration(EditorStartup& s) {
    namespace fs = platform::dosfs;
    if (fs::exists(s.configName) && readConfig(s.configName, s.config) == 0) return;
    if (!fs::exists(s.configName) && fs::exists(installName(s.configName)))
        handOver("TARVOCFG.EXE", s.configName + " INSTALL $SHELL", "!NOWAD");
    for (;;) {
        const bool present = fs::exists(s.configName);
        con::endLineIfNeeded();
        con::writeLine(std::string(present ? "ERROR:corrupt config file " : "ERROR:missing config file ") +
                       s.configName + ".");
        // Default is offered only if a configuration was named and the default file exists.
        // Otherwise 'D' is not among the accepted keys and promptKey reads on.
        const bool offerDefault = s.args.configNamed && fs::exists(kDefaultConfigName);
        con::write(std::string("Abort, Create (using TARVOCFG)") + (offerDefault ? ", Default" : "") + "?");
        con::flush();
        const char key = promptKey(offerDefault ? "ACD" : "AC", 'A');
        con::write(std::string(1, key));
        con::writeLine();
        if (key == 'A') fatalExit("*** Abort");
        if (key == 'C') {
            typeAhead('C');
            handOver("TARVOCFG.EXE", s.configName + " $SHELL", "!NOWAD");
        }
        // Reached with 'D' alone, since fatalExit and handOver end the program. If the default
        // cannot be read either, the loop asks again, now reporting the default's name.
        s.configName = std::string(kDefaultConfigName);
        if (readConfig(s.configName, s.config) == 0) return;
    }
}

std::vector<std::string> startupReport(const EditorStartup& s, int pwadCount) {
    std::vector<std::string> lines;
    const CommandLine& a = s.args;
    lines.push_back(s.gameName + " configuration.");
    if (s.overrideMode) lines.push_back("Direct/override.");
    if (a.debug) lines.push_back("Debugging mode.");
    if (a.autoLoadDisabled)
        lines.push_back(s.config.autoLoadLatestPwad ? "Auto-load skipped." : "Auto-load disabled.");
    if (a.configNamed) lines.push_back("Using \"" + s.configName + "\".");
    if (a.mapGiven) {
        if (a.mapInvalid && !a.restart) {
            lines.push_back("Error in map specification: \"" + a.mapError + "\".");
        } else {
            const int n = a.mapInvalid ? 1 : a.mapNumber;
            std::string line = "Edit map " + std::to_string(n);
            // Numbers up to 27 also have an episode form of nine maps each: 12 is one full episode
            // plus 3, so "/E2M3"; 30 has none.
            if (n <= 27) line += std::string("/E") + episodeDigit(n) + "M" + missionDigit(n);
            lines.push_back(line + ".");
        }
    }
    if (a.swappingDisabled) lines.push_back("Memory to disk/XMS swapping disabled.");
    if (a.largeStore) lines.push_back("Big map store.");
    const int k = static_cast<int>(a.files.size());
    // `k` counts the file arguments, pwadCount the whole list. With 2 arguments and a count of 3
    // the line reads "3 PWADs; 1 added, 2 specified."
    std::string pw = std::to_string(pwadCount) + " PWADs";
    if (k == 0)
        pw += !a.autoLoadDisabled && s.config.autoLoadLatestPwad ? " added, +1 autoload." : " added.";
    else if (pwadCount == k)
        pw += " specified.";
    else
        pw += "; " + std::to_string(pwadCount - k) + " added, " + std::to_string(k) + " specified.";
    lines.push_back(pw);
    if (s.xmsAvailable)
        lines.push_back(std::to_string(platform::xms::freeKB()) + "K XMS v" + std::to_string(kXmsVersion >> 8) +
                        "." + std::to_string(kXmsVersion & 0xFF) + ".");
    return lines;
}

void takeBuildResult(EditorStartup& s, std::string_view runParams) {
    // An unknown error text leaves mapBuilt as it was. Text after "ERROR:" is compared without
    // regard to case, the two prefixes are not.
    if (runParams.substr(0, 5) == "BUILT") s.mapBuilt = true;
    if (runParams.substr(0, 6) == "ERROR:") {
        const std::string rest = upper(runParams.substr(6));
        if (rest == "BUILDFAILED") {
            queueNotice("Build\\Build Failed.");
            s.mapBuilt = false;
        } else if (rest == "NONPX") {
            if (startupSteps().messageText) queueNotice(startupSteps().messageText(126));
            s.mapBuilt = false;
        }
    }
    // The map store's flag is the one that saving and loading clear.
    em_map::mapState().built = s.mapBuilt;
}

bool saveConfiguration(EditorStartup& s) {
    if (!s.configLoaded) return false;
    ConfigRecord& c = s.config;
    // View, zoom and mode must fit 16 signed bits and the indexes 8 unsigned bits, since the casts
    // just narrow them. Fields not set here keep what the record already holds.
    c.lastZoom = static_cast<std::int16_t>(s.zoom);
    c.lastViewX = static_cast<std::int16_t>(s.viewX);
    c.lastViewY = static_cast<std::int16_t>(s.viewY);
    c.lastEditMode = static_cast<std::int16_t>(s.editMode);
    c.gridSizeIndex = static_cast<std::uint8_t>(s.gridIndex);
    c.snapSizeIndex = static_cast<std::uint8_t>(s.snapIndex);
    c.enhanceMap = s.enhanceMap ? 1 : 0;
    if (writeConfig(s.configName, c) == 0) return true;
    queueNotice("File\\Error writing to config file.");
    return false;
}

std::string restartArguments(const EditorStartup& s, std::string_view currentArgs, std::string_view flagText,
                             const std::vector<std::string>& pwads) {
    std::string list = "/Q";
    // This separator precedes the map part. Without that part the next item brings its own, so two
    // stand together after "/Q".
    list += kArgSeparator;
    if (!s.startupIncomplete && flagText != "!NOWAD") {
        const int map = startupSteps().currentMapNumber ? startupSteps().currentMapNumber() : s.mapNumber;
        list += "/P" + std::to_string(map) + kArgSeparator + "/L";
    }
    for (std::string item : splitEditorArgs(upper(currentArgs))) {
        if (item[0] == '-') item[0] = '/';
        // Drops file names, a bare slash and old /L and /P options: the PWADs come from `pwads`,
        // and map and /L were decided above. "-c:mine" has become "/C:MINE" and stays.
        if (item.size() < 2 || item[0] != '/' || item[1] == 'L' || item[1] == 'P') continue;
        list += kArgSeparator + item;
    }
    for (const auto& p : pwads) list += kArgSeparator + p;
    return list;
}

std::string commandParameters(std::string_view program, std::string_view params) {
    std::string out = "/C " + platform::process::shellQuote(program);
    // Words are quoted one by one, so "$SHELL" arrives as literal text and is not expanded by the
    // shell.
    for (const auto& word : platform::process::splitParams(params)) out += " " + platform::process::shellQuote(word);
    return out;
}

void handOver(std::string_view program, std::string_view params, std::string_view flagText) {
    HandOverRequest r;
    r.program = std::string(program);
    r.params = platform::process::splitParams(params);
    r.flagText = std::string(flagText);
    // Once the editor is running, the restart must not lose an unsaved edit:
    // the save prompt comes first. This hand-over cannot be put off (the
    // editor cannot go on without what it asks for), so Cancel asks again.
    if (!doc::current().editorState().startupIncomplete && buildPlayHooks().savePrompt)
        while (!buildPlayHooks().savePrompt()) {
        }
    // A refused request ends with the pending notice as the fatal message. An accepted one ends
    // with code 0; the editor itself does not run the program.
    if (!handOverRequest(r)) fatalExit(pendingMessage());
    endProgram(0);
}

void runStartup(const std::vector<std::string>& params) {
    EditorStartup& s = doc::current().editorState();
    con::endLineIfNeeded();
    con::write(kVersionLine);
    loadDefaults(s.config);
    s.xmsAvailable = platform::xms::present();
    launcherCheck(s, params);
    machineChecks();
    argumentList(s);
    readConfiguration(s);
    afterConfiguration(s);
}

}  // namespace tarvo::shell

tarvo::shell::EditorStartup& doc::Document::editorState() { return part<tarvo::shell::EditorStartup>(); }
