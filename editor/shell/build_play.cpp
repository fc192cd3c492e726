/*
 * Hands control from the editor to the build batch file, the game, the configuration program or
 * the info batch file. A command fills a HandOverRequest; the hand-over checks that its texts fit,
 * saves the view and configuration, fills the shared block with the restart line, the command and
 * the flags, and then ends the editor. Checks come before the store is released, so a refusal
 * leaves a pending message and a working editor. Playing a map has the hand-over stop short of
 * ending, because it must still correct the flags and add the game's own parameters.
 */
#include "editor/shell/build_play.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <span>

#include "common/wad.h"
#include "editor/document/document.h"
#include "editor/map/em_map.h"
#include "editor/map/map_load.h"
#include "editor/shell/command_line.h"
#include "editor/shell/fatal.h"
#include "editor/shell/startup.h"
#include "editor/ui/dialog.h"
#include "editor/ui/screen.h"
#include "editor/ui/text.h"
#include "editor/wad/rescinfo.h"
#include "editor/wad/wadlist_commands.h"
#include "launcher/shared_block.h"
#include "platform/bios.h"
#include "platform/console.h"
#include "platform/dosfs.h"
#include "platform/process.h"

namespace tarvo::shell {

namespace con = platform::console;

// The index of a word is its bit in playOptions. kPlayOptionLabels and kPlayOptionKeys are read
// with the same index, so all three tables must keep one order.
const char* const kPlayOptionWords[kPlayOptionCount] = {"nomonsters", "respawn", "fast",       "nosound", "nomusic",
                                                        "nosfx",      "turbo",   "deathmatch", "altdeath"};

namespace {

// The longest text that handOverProblem and the commands let into a field of the shared block.
constexpr std::size_t kFieldRoom = 255;
const char* const kPlayOptionLabels[kPlayOptionCount] = {
    "   No monsters", "   Respawing monsters", "   Fast monsters", "   No sound",           "   No music",
    "   No sound effects", "   Turbo scale..", "   Deathmatch", "   Alt-`/`Deathmatch 2.0"};
const char kPlayOptionKeys[kPlayOptionCount + 1] = "NRFSMXTDA";

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool hasBlank(std::string_view w) { return w.find_first_of(" \t") != std::string_view::npos; }

// A name from the WAD list as the file it opened: the real name on disk
// (found case-insensitively) with the current directory in front, since the
// game runs in the game directory and not here.
std::string absoluteName(const std::string& name) {
    std::string path = platform::dosfs::resolve(name);
    // With the current directory "/games/ed", the name "./maps/a.wad" becomes
    // "/games/ed/maps/a.wad"; a path that already starts with "/" is returned as resolved.
    if (path.empty() || path[0] != '/') {
        std::string dir = platform::dosfs::currentDirectory();
        if (!dir.empty() && dir.back() != '/') dir += '/';
        if (path.rfind("./", 0) == 0) path.erase(0, 2);
        path = dir + path;
    }
    return path;
}

void setPending(const std::string& message) {
    pendingMessage() = message;
    ui::setPending(message);
}

// The first "*?*" in the message is replaced by insert; a message without it is returned
// unchanged. With no messageText step set, number 109 gives "(text 109)".
std::string text(int n, const std::string& insert) {
    std::string t = startupSteps().messageText ? startupSteps().messageText(n) : "(text " + std::to_string(n) + ")";
    const std::size_t at = t.find("*?*");
    if (at != std::string::npos) t.replace(at, 3, insert);
    return t;
}

// An unset hook counts as graphics off.
bool graphicsOn() { return buildPlayHooks().graphicsOn && buildPlayHooks().graphicsOn(); }

// The map's own NODES lump (among the lumps that follow its label in the map
// WAD) holds data: the map in that WAD has been built.
bool mapHasNodes(int mapWad, int mapNumber, bool doom2) {
    // Both spellings of the map's label are tried, and the first one found decides. The search
    // covers at most ten lumps after the label and stops at the next map label, so that the NODES
    // of a following map is not taken for this map's. An empty NODES counts as not built.
    rescinfo::WadList& list = doc::current().wadList();
    if (mapWad < 1 || mapWad > list.count()) return false;
    const wad::WadFile& f = list.entry(mapWad).file;
    const em_map::Game game = doom2 ? em_map::Game::Doom2 : em_map::Game::Doom;
    for (const std::string& label : {em_map::mapLabel(mapNumber, game), em_map::otherMapLabel(mapNumber, game)}) {
        const int at = f.find(label);
        if (at < 0) continue;
        for (int i = at + 1; i < f.entryCount() && i <= at + 10; ++i) {
            if (wad::isMapLabel(f.entry(i).name)) break;
            if (wad::nameText(f.entry(i).name) == "NODES") return f.entry(i).size > 0;
        }
        return false;
    }
    return false;
}

// Puts the view into the record and writes the configuration file.
void storeViewAndConfiguration() {
    // The view must be stored first, or the file would be written without it.
    if (buildPlayHooks().storeView) buildPlayHooks().storeView();
    saveConfiguration(doc::current().editorState());
}

// Builds the restart line from the EditorArgs now in the block, which is why loadConfigFile swaps
// that field before it asks for a check. Without a pwadNames step, the names come from the
// start-up arguments, each taken once and ten at most.
std::string restartList(const HandOverRequest& r) {
    EditorStartup& s = doc::current().editorState();
    std::vector<std::string> pwads;
    if (startupSteps().pwadNames) {
        pwads = startupSteps().pwadNames();
    } else {
        for (const auto& f : s.args.files)
            if (std::find(pwads.begin(), pwads.end(), f) == pwads.end() && pwads.size() < 10) pwads.push_back(f);
    }
    // An absolute name begins with "/", which the restarted editor would
    // take for an option and drop the PWAD; with a drive in front it is a
    // file name again (the drive is dropped when the file is opened).
    for (std::string& p : pwads)
        if (!p.empty() && p[0] == '/') p = "C:" + p;
    return restartArguments(s, block().text(SharedBlock::EditorArgs), r.flagText, pwads);
}

// The result is the argument text for the command interpreter that handOverImpl puts in
// RunProgram. Each word is quoted by itself, so a blank inside a file name doesn't split it.
std::string commandFor(const HandOverRequest& r) {
    std::string out = "/C " + platform::process::shellQuote(r.program);
    for (const auto& w : r.params) out += " " + platform::process::shellQuote(w);
    return out;
}

}  // namespace

// The hooks are created on the first call, so they can be filled in at any point of start-up.
// Those used here may be left unset, and each is tested before it is called.
BuildPlayHooks& buildPlayHooks() {
    static BuildPlayHooks hooks;
    return hooks;
}

// ---- the texts ------------------------------------------------------------

std::string buildProgramName(const std::string& dataDirectory) {
    if (!dataDirectory.empty()) {
        const std::string inData = wad::joinPath(dataDirectory, "BUILD.BAT");
        if (platform::dosfs::exists(inData)) return inData;
    }
    return "BUILD.BAT";
}

// The batch file gets its words by position, so the first five are written even when they carry
// nothing: a WAD name of four characters or fewer gives an empty word, and a game other than Doom
// II gives map number 0. "/w/MAP.WAD" is passed as "/w/MAP". runInfo relies on this order when it
// replaces words 1 and 2.
std::vector<std::string> buildParameterWords(const std::string& mapWad, bool alternative, int mapNumber, bool doom2,
                                             std::uint32_t segment, std::uint32_t offset,
                                             const std::string& userParameters) {
    std::vector<std::string> words;
    words.push_back(mapWad.size() > 4 ? mapWad.substr(0, mapWad.size() - 4) : std::string());
    words.push_back(alternative ? "ALTBUILD" : "BUILD");
    words.push_back(std::to_string(doom2 ? mapNumber : 0));
    words.push_back(std::to_string(segment));
    words.push_back(std::to_string(offset));
    for (auto& w : platform::process::splitParams(userParameters)) words.push_back(std::move(w));
    return words;
}

// Makes what follows "-warp". Map 7 of Doom II with option bit 0 and a turbo scale of 150 gives "7
// -nomonsters -turbo 150".
std::string warpText(bool doom2, int mapNumber, unsigned options, int turboScale) {
    std::string t = doom2 ? std::to_string(mapNumber)
                          : std::string(1, episodeDigit(mapNumber)) + " " + std::string(1, missionDigit(mapNumber));
    for (int bit = 0; bit < kPlayOptionCount; ++bit)
        if (bit != kTurboBit && (options >> bit & 1u)) t += std::string(" -") + kPlayOptionWords[bit];
    if (deathmatch(options)) t += " -nodes 1";
    // The turbo bit is skipped in the loop because this option needs a number after it. The scale
    // alone decides, and 100 leaves the option out.
    if (turboScale != 100) t += " -turbo " + std::to_string(turboScale);
    return t;
}

std::vector<std::string> playParameterWords(const std::string& gameParameters, const std::vector<std::string>& pwads,
                                            const std::string& warp, int skill) {
    // The user's parameters keep their case: on this system an upper-cased
    // path names another file. "-file" is found in any case.
    std::vector<std::string> words = platform::process::splitParams(gameParameters);
    // The PWAD names follow the last word, so they continue a "-file" that ends the user's own
    // text: "-FILE a.wad" with b.wad gives "-FILE a.wad b.wad" and no second "-file".
    if (upper(gameParameters).find("-FILE") == std::string::npos) words.push_back("-file");
    for (const auto& p : pwads) words.push_back(p);
    words.push_back("-devparm");
    words.push_back("-warp");
    // The warp text is split again, since "7 -nomonsters" has to reach the game as two words.
    for (auto& w : platform::process::splitParams(warp)) words.push_back(std::move(w));
    words.push_back("-skill");
    words.push_back(std::to_string(skill));
    return words;
}

// Joins the words into one line, with double quotes around a word that holds a blank. An empty
// word or one with a double quote can't be written this way and gives false; out may then hold the
// words before it, so a caller must not use it.
bool playParamsText(const std::vector<std::string>& words, std::string& out) {
    out.clear();
    for (const auto& w : words) {
        if (w.empty() || w.find('"') != std::string::npos) return false;
        if (!out.empty()) out += ' ';
        out += hasBlank(w) ? "\"" + w + "\"" : w;
    }
    return true;
}

// The game reads a response file as words between white space; a word that
// begins with a double quote runs to the next double quote on the same line.
// So a word with white space is quoted and then holds no double quote; one
// without is written as it is unless it begins with a double quote; no word
// can hold a line end.
bool responseFileText(const std::vector<std::string>& words, std::string& out, std::string* refused) {
    out.clear();
    for (const auto& w : words) {
        // An empty word counts as white so that it is written as a pair of quotes; as a bare empty
        // line it would vanish among the white space.
        const bool white = w.empty() || w.find_first_of(" \t\r\v\f") != std::string::npos;
        const bool quote = w.find('"') != std::string::npos;
        if (w.find('\n') != std::string::npos || (white && quote) || (!w.empty() && w[0] == '"')) {
            // The caller gets the offending word for its message, if it passed a place for it, and
            // out is emptied so that no partial file can be written.
            if (refused) *refused = w;
            out.clear();
            return false;
        }
        out += (white ? "\"" + w + "\"" : w) + "\n";
    }
    return true;
}

// Returns an empty string when the map can be played: one thing of type 1 is enough, and
// deathmatch also needs four of type 11.
std::string thingCheckMessage(const std::vector<int>& thingTypes, bool deathmatchOn) {
    if (std::find(thingTypes.begin(), thingTypes.end(), 1) == thingTypes.end()) return "Run\\Missing Start-1 thing.";
    if (deathmatchOn && std::count(thingTypes.begin(), thingTypes.end(), 11) < 4)
        return "Run\\At least 4 DeathMatch-starts required.";
    return {};
}

// The new /C: item goes first, and the old line's C, L and P options are left out, as are its
// plain file names. A leading "-" becomes "/". Old items "-debug", "/C:old.cfg" and "a.wad" with
// the new name new.cfg leave "/C:new.cfg" and "/debug", each with a separator in front.
std::string configArguments(const std::string& configName, std::string_view currentArgs) {
    std::string list(1, kArgSeparator);
    list += "/C:" + configName;
    for (std::string item : splitEditorArgs(currentArgs)) {
        if (!item.empty() && item[0] == '-') item[0] = '/';
        if (item.size() < 2 || item[0] != '/') continue;
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(item[1])));
        if (letter == 'C' || letter == 'L' || letter == 'P') continue;
        list += kArgSeparator + item;
    }
    return list;
}

// ---- the dialogs ----------------------------------------------------------

namespace {

void label(int x, int y, const std::string& s, int colour = 15) {
    ui::ScreenDrawing screen;
    ui::selectFont(0);
    ui::setTextColour(colour);
    ui::setTextPosition(x, y);
    ui::drawText(s);
}

void clearArea(int x1, int y1, int x2, int y2) {
    ui::ScreenDrawing screen;
    ui::fillBar(x1, y1, x2, y2, 0);
}

// Sets the help keyword for as long as the object lives and puts the former one back on any return
// from the scope.
class HelpScope {
public:
    // The member is initialised before the body runs, so saved_ holds the former keyword and not
    // the new one.
    explicit HelpScope(const char* keyword) : saved_(ui::helpKeyword()) { ui::helpKeyword() = keyword; }
    ~HelpScope() { ui::helpKeyword() = saved_; }

private:
    std::string saved_;
};

}  // namespace

// Returns the chosen skill, 1 to 5, or 0 on Escape. Options and turbo scale are written to config
// as the keys come in, so they keep their new values even when no skill is chosen.
int playOptionsDialog(ConfigRecord& config) {
    HelpScope help("play-map options");
    // The five skill buttons stand 7 pixels further apart than usual; the box
    // grows when they would not fit inside it with this font.
    ui::selectFont(0);
    int row = 25 + 8;
    // Each button takes its text width plus 12, with 35 between neighbours. If each text were 24
    // wide, the row would need 33 + 5 * 36 + 4 * 35 = 353, and the box would grow past its usual
    // 270.
    for (int k = 1; k <= 5; ++k) row += ui::textWidth(" " + std::to_string(k) + " ") + 12 + (k < 5 ? 28 + 7 : 0);
    ui::openBox("Play-map options", std::max(270, row), 310);
    const ui::Box b = ui::currentBox();
    // The buttons are placed from the right, so they are made from 5 down to 1 to read upwards
    // from the left; the extra 7 pixels move the next one further left.
    for (int k = 5; k >= 1; --k) {
        ui::bottomButton(" " + std::to_string(k) + " ", static_cast<std::uint8_t>('0' + k), 0);
        ui::currentBox().buttonX -= 7;
    }
    int y = b.top + 24;
    label(b.left + 12, y, "Options:");
    y += 14;
    int turboY = 0;
    for (int bit = 0; bit < kPlayOptionCount; ++bit) {
        ui::optionRow(y, kPlayOptionLabels[bit], kPlayOptionWords[bit], 'T',
                      static_cast<std::uint8_t>(kPlayOptionKeys[bit]), 0, (config.playOptions >> bit) & 1u);
        if (bit == kTurboBit) turboY = y;
        y += 14;
    }
    // The turbo value sits between the row's label and its button.
    const int valueRight = b.right - 60 + 11 - 60 - 8;
    const int valueLeft = valueRight - 40;
    auto showTurbo = [&] {
        ui::hideCursor();
        // The old number is cleared first, because the new one is set flush right and, if shorter,
        // would leave digits standing.
        clearArea(valueLeft, turboY, valueRight, turboY + 11);
        const std::string v = std::to_string(config.turboScale) + "`%";
        label(valueRight - ui::textWidth(v), turboY, v, 14);
        ui::showCursor();
    };
    showTurbo();
    y += 13;
    for (const char* line : {"Choose a skill level to play:", "   1: I'm too young to die.", "   2: Hey, not too rough.",
                             "   3: Hurt me plenty.", "   4: Ultra-violence.", "   5: Nightmare!"}) {
        label(b.left + 12, y, line);
        y += 13;
    }
    int skill = 0;
    for (;;) {
        const ui::Key k = ui::waitForKey(std::string_view("12345NRFSMXDAT\x1b", 15));
        if (k.code == 27) break;
        if (k.code >= '1' && k.code <= '5') {
            skill = k.code - '0';
            break;
        }
        if (k.code == 'T') {
            ui::hideCursor();
            const std::string typed = ui::textField(valueLeft, turboY, valueRight, 3, std::to_string(config.turboScale));
            ui::showCursor();
            int v = config.turboScale;
            // "**CANCEL" is the field's answer when the entry was given up. Other numbers are
            // clamped to 10 to 255, so that they fit the byte in the record: 5 is stored as 10,
            // and 300 would be stored as 255.
            if (typed != "**CANCEL" && ui::applyNumberText(typed, v))
                config.turboScale = static_cast<std::uint8_t>(std::clamp(v, 10, 255));
            showTurbo();
            continue;
        }
        const char* at = std::strchr(kPlayOptionKeys, k.code);
        // strchr also finds the terminating zero, so a key code of 0 would pass as a tenth option
        // without the second test. T never gets here, as it was handled above.
        if (!at || k.code == 0) continue;
        // The place in the key table is the bit: F is at index 2 and so flips the value 4.
        const int bit = static_cast<int>(at - kPlayOptionKeys);
        config.playOptions = static_cast<std::uint16_t>(config.playOptions ^ (1u << bit));
        for (ui::Button& button : ui::buttons())
            if (button.code == k.code && button.toggle) {
                button.toggleState = (config.playOptions >> bit) & 1u;
                ui::hideCursor();
                ui::drawButton(button);
                ui::showCursor();
            }
    }
    ui::waitForRelease();
    ui::closeBox();
    return skill;
}

bool buildUnnecessaryDialog() {
    ui::openBox("Build Unnecessary", 230, 80);
    const ui::Box b = ui::currentBox();
    label(b.left + 12, b.top + 24, "This map has already been built.");
    ui::okButton();
    ui::bottomButton("Build anyway", 'B', 0);
    // Enter and Escape both decline; B alone builds. The literal is split because B is a
    // hexadecimal digit and would otherwise be read as part of the \x1b escape.
    const ui::Key k = ui::waitForKey(std::string_view("\r\x1b" "B", 3));
    ui::waitForRelease();
    ui::closeBox();
    return k.code == 'B';
}

// ---- hand-over ------------------------------------------------------------

std::string handOverProblem(const HandOverRequest& r) {
    // Checks lengths without changing anything, so it can be asked before the store is released
    // and asked again later. An empty result means that the restart line, the command and COMSPEC
    // all fit.
    if (restartList(r).size() > kFieldRoom)
        return "Run\\The PWAD names and options do not fit the editor's restart line; remove a PWAD and try again.";
    if (!r.program.empty() && commandFor(r).size() > kFieldRoom)
        return "Run\\The command for " + r.program + " is too long; use shorter names or fewer build parameters.";
    if (platform::process::comspec().size() > kFieldRoom) return "Run\\COMSPEC is too long.";
    return {};
}

// Prints from the shared block, so the fields have to be filled before the call. When graphics are
// on it first returns to text mode, with 50 lines if more than 25 are asked for; otherwise it just
// finishes the current line. The block's contents are shown in override or debug mode alone.
void consoleReport(int rows) {
    EditorStartup& s = doc::current().editorState();
    SharedBlock& b = block();
    const bool debugLines = s.overrideMode || s.args.debug;
    if (graphicsOn()) {
        if (buildPlayHooks().graphicsOff) buildPlayHooks().graphicsOff();
        con::setColour(7);
        con::resetTextMode(rows > 25 ? 50 : 25);
        con::writeLine();
        con::writeLine();
        if (debugLines) {
            con::writeLine("Tarvo   :" + b.text(SharedBlock::EditorArgs));
            con::writeLine("exec    :" + b.text(SharedBlock::RunProgram));
            con::writeLine("param   :" + b.text(SharedBlock::RunParams));
            std::string name = s.gameName;
            // Padded to eight characters so that its colon lines up with those of the three lines
            // above.
            name.resize(std::max<std::size_t>(name.size(), 8), ' ');
            con::write(name + ":");
            if (con::isTerminal()) con::write("\x1b[K");  // to the end of the line
            con::setColour(23);
            con::write(b.text(SharedBlock::PlayParams));
            con::setColour(7);
            con::writeLine();
        }
        return;
    }
    con::endLineIfNeeded();
    if (debugLines) {
        con::writeLine("Tarvo   :" + b.text(SharedBlock::EditorArgs));
        con::writeLine("exec    :" + b.text(SharedBlock::RunProgram));
        con::writeLine("param   :" + b.text(SharedBlock::RunParams));
    }
}

// Without Scroll Lock this prints the flag text and returns. With it, the user may still stop the
// hand-over, which works by changing the block just before the editor ends. A flag text that
// starts with "!" is a signal between functions and is not printed.
void scrollLockConfirmation(std::string_view program, std::string_view flagText) {
    SharedBlock& b = block();
    const bool printable = !flagText.empty() && flagText[0] != '!';
    if (!(platform::bios::keyboardFlags() & platform::bios::kScrollLock)) {
        if (printable) con::writeLine(flagText);
        return;
    }
    con::writeLine(printable ? flagText : std::string_view());
    con::writeLine("[SCROLL LOCK] on");
    con::writeLine("Shell to " + std::string(program) + "?");
    con::write("Abort, Shell, Return? ");
    con::flush();
    // Abort is the default, so it is the answer when the input ends before a valid key.
    char key = 'A';
    for (;;) {
        const int k = con::readKey();
        if (k < 0) break;  // no more input: abort
        // A zero announces a special key whose code follows; the second read discards that code so
        // that it isn't taken for a letter.
        if (k == 0) {
            con::readKey();
            continue;
        }
        const char c = static_cast<char>(std::toupper(k));
        if (c == 'A' || c == 'S' || c == 'R') {
            key = c;
            break;
        }
    }
    con::write(std::string(1, key));
    con::writeLine();
    if (key == 'S') return;
    // Abort and Return both drop the command and the play and build flags. They differ in what
    // comes next: Return keeps the Return flag and the restart line, while Abort clears both.
    b.setFlag(SharedBlock::PlayMap, false);
    b.setFlag(SharedBlock::Build, false);
    b.setFlag(SharedBlock::Return, key == 'R');
    if (key == 'A') b.setText(SharedBlock::EditorArgs, "");
    b.setText(SharedBlock::RunProgram, "");
    b.setText(SharedBlock::RunParams, "");
}

namespace {

// The hand-over proper; `released` when run program has let the editing
// state go already.
bool handOverImpl(const HandOverRequest& r, bool released) {
    // Comes back to the caller in two cases: false after a refusal, and true for "!SUSPEND" with
    // the block filled. Otherwise it ends the program.
    EditorStartup& s = doc::current().editorState();
    SharedBlock& b = block();
    if (!r.program.empty() && platform::process::findProgram(r.program) != 0)
        fatalExit("Missing file: " + r.program);
    const std::string problem = handOverProblem(r);
    if (!problem.empty()) {
        // During start-up a refusal ends the program instead of waiting as a pending message. The
        // part up to the backslash is the box title and is cut off; if there were no backslash,
        // npos + 1 would be 0 and the whole text would be kept.
        if (s.startupIncomplete) fatalExit(problem.substr(problem.find('\\') + 1));
        setPending(problem);
        return false;
    }
    const std::string command = commandFor(r);
    // At start-up the block still holds the command the previous editor run
    // asked for. Asking for the very same command again means it ran and
    // changed nothing (it failed, or it was a mode this build lacks): handing
    // over once more would restart the editor forever.
    if (s.startupIncomplete && !r.program.empty() && b.text(SharedBlock::RunParams) == command)
        fatalExit(r.program + " ran, but the problem remains; it is not run again.");
    // From here on nothing is refused, so the editing state may go. runProgram passes released as
    // true when it has already done this.
    if (!released && buildPlayHooks().releaseStore) buildPlayHooks().releaseStore(false);
    storeViewAndConfiguration();
    // restartList reads the old EditorArgs before this call replaces it, and handOverProblem
    // measured the line built from that same old text.
    b.setText(SharedBlock::EditorArgs, restartList(r));
    // An empty program means a plain restart of the editor, so no build step is flagged. These
    // flags overwrite whatever the caller had set, which is why playMap sets its own afterwards.
    b.setFlag(SharedBlock::Build, !r.program.empty());
    b.setFlag(SharedBlock::PlayMap, false);
    b.setFlag(SharedBlock::Return, true);
    b.setText(SharedBlock::RunProgram, platform::process::comspec());
    b.setText(SharedBlock::RunParams, command);
    if (r.flagText == "!SUSPEND") return true;
    consoleReport(r.rows);
    scrollLockConfirmation(r.program, r.flagText);
    endProgram(0);
}

}  // namespace

bool handOverRequest(const HandOverRequest& r) { return handOverImpl(r, false); }

bool runProgram(const HandOverRequest& r) {
    // The checks of handOverImpl are made here first, because releaseStore(true) must not run for
    // a request that will be refused.
    if (!r.program.empty() && platform::process::findProgram(r.program) != 0)
        fatalExit("Missing file: " + r.program);
    const std::string problem = handOverProblem(r);
    if (!problem.empty()) {
        setPending(problem);
        return false;
    }
    if (buildPlayHooks().releaseStore) buildPlayHooks().releaseStore(true);
    return handOverImpl(r, true);
}

// ---- the commands ---------------------------------------------------------

bool prepareBuild(doc::Document& d, bool alternative, HandOverRequest& out) {
    // Makes sure the map is saved in a listed WAD, then fills the request and sets the block's
    // Build flag. False means that nothing should be run: there is no map WAD, or the save did not
    // go through.
    EditorStartup& s = d.editorState();
    em_map::MapState& m = d.mapState();
    rescinfo::WadList& list = d.wadList();
    if (m.mapWad == 0) {
        setPending(text(109, s.gameName));
        return false;
    }
    // A map of no WAD yet (a new map) is saved like a modified one: the save
    // asks for its PWAD.
    const bool inList = m.mapWad >= 1 && m.mapWad <= list.count();
    // A map counts as built just while it is unchanged and still belongs to a WAD in the list.
    m.built = m.built && !m.modified && inList;
    if (m.modified || !inList) {
        const bool saved = buildPlayHooks().saveMap && buildPlayHooks().saveMap();
        // The state is tested again and not taken from the save's answer alone, since list.entry
        // below needs an index from 1 to count.
        if (!saved || m.modified || m.mapWad < 1 || m.mapWad > list.count()) return false;
    }
    // This flag is how the decision reaches buildMap and playMap; both read it before the
    // hand-over overwrites it.
    block().setFlag(SharedBlock::Build, !m.built);
    out.program = buildProgramName(s.config.dataDirectory.str());
    const bool doom2 = s.config.engine() == kEngineDoom2;
    out.params = buildParameterWords(absoluteName(list.entry(m.mapWad).fileName), alternative, m.mapNumber, doom2,
                                     blockStorage().segment(), blockStorage().offset(),
                                     s.config.buildParameters.str());
    out.flagText.clear();
    out.rows = 25;
    return true;
}

void buildMap(doc::Document& d, bool alternative) {
    HandOverRequest r;
    if (!prepareBuild(d, alternative, r)) return;
    if (!block().flag(SharedBlock::Build)) {
        if (!buildUnnecessaryDialog()) return;
        // Marking the map modified makes the second prepareBuild save it and clear built, so the
        // Build flag comes out set.
        d.mapState().modified = true;
        if (!prepareBuild(d, alternative, r)) return;
    }
    block().setFlag(SharedBlock::PlayMap, false);
    runProgram(r);
}

void playMap(doc::Document& d) {
    // Checks everything that could stop the game before the store is released: the skill, the
    // start things, the save and the length and spelling of the parameters. After runProgram
    // succeeds there is no way back to the editor, and a failed write of the response file ends
    // the program.
    EditorStartup& s = d.editorState();
    ConfigRecord& c = s.config;
    if (!c.playMapEnabled) {
        setPending("Play map\\This function has been disabled.");
        return;
    }
    int skill = c.playSkill;
    // A skill set in the configuration skips the dialog; a result of 0 from the dialog means that
    // the user left it.
    if (skill <= 0) {
        skill = playOptionsDialog(c);
        if (skill == 0) return;
    }
    const unsigned options = c.playOptions;
    {
        std::vector<int> types;
        em_map::Store& store = d.store();
        for (int i = 0; i < store.things(); ++i) types.push_back(store.getThing(i).type);
        const std::string problem = thingCheckMessage(types, deathmatch(options));
        if (!problem.empty()) {
            setPending(problem);
            return;
        }
    }
    HandOverRequest r;
    if (!prepareBuild(d, false, r)) return;
    const em_map::MapState& m = d.mapState();
    const bool doom2 = c.engine() == kEngineDoom2;
    bool build = block().flag(SharedBlock::Build);
    // A map whose NODES lump already holds data is played without a build, even if the flag asks
    // for one.
    if (mapHasNodes(m.mapWad, m.mapNumber, doom2) && !m.modified) build = false;

    // The game's arguments, made and checked before anything is let go.
    rescinfo::WadList& list = d.wadList();
    std::vector<std::string> pwads;
    const std::string addFile = rescinfo::addFileName(s.configName);
    std::vector<std::string> lines;
    if (rescinfo::readAddFile(addFile, lines))
        for (const auto& line : lines)
            if (!line.empty() && platform::dosfs::exists(line)) pwads.push_back(absoluteName(line));
    // The map's own WAD goes last, because the game uses the last loaded lump of a given name.
    pwads.push_back(absoluteName(list.entry(m.mapWad).fileName));
    const std::vector<std::string> words =
        playParameterWords(c.gameParameters.str(), pwads, warpText(doom2, m.mapNumber, options, c.turboScale), skill);
    // Heretic, or an IWAD version above 102, gets its parameters through RUNPARAM.TXT, and the
    // command line then holds a single "@" word. Otherwise all the words must fit on the line
    // itself.
    const bool responseFile = s.heretic() || list.iwadVersion() > 102;
    std::string play, response, refused;
    if (responseFile && !responseFileText(words, response, &refused)) {
        // The refused word may hold a line end, so control characters are replaced before it goes
        // into the message.
        for (char& ch : refused)
            if (static_cast<unsigned char>(ch) < 32) ch = '?';
        setPending("Play map\\The game cannot read the name " + refused +
                   " from RUNPARAM.TXT: it holds a double quote or a line end.  Rename the file.");
        return;
    }
    if (responseFile) {
        // One word for the launcher even when the directory holds a blank.
        if (!playParamsText({"@" + absoluteName("RUNPARAM.TXT")}, play)) {
            setPending("Play map\\The working directory's name cannot be passed to the game.");
            return;
        }
    } else if (!playParamsText(words, play) || play.size() >= kFieldRoom) {
        setPending("Play map\\" + s.gameName + " parameter list too long. Use fewer parameters, or upgrade to " +
                   s.gameName + " v1.666 (or later).");
        return;
    }
    if (play.size() > kFieldRoom) {
        setPending("Play map\\The path of RUNPARAM.TXT is too long for the game's parameter line.");
        return;
    }
    // Asks handOverImpl to fill the block and return instead of ending the program, so that the
    // steps below can still run.
    r.flagText = "!SUSPEND";
    if (!runProgram(r)) return;
    // The hand-over set Build because a program was named, and cleared PlayMap; both get their
    // real values here, with build as worked out before the call.
    block().setFlag(SharedBlock::Build, build);
    block().setFlag(SharedBlock::PlayMap, true);
    if (responseFile) {
        const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(response.data()), response.size());
        // The relative name lands in the current directory, the same place that absoluteName gave
        // to the "@" word.
        if (platform::dosfs::replaceFile("RUNPARAM.TXT", bytes) != 0)
            fatalExit("Error writing RUNPARAM.TXT");
    }
    block().setText(SharedBlock::PlayParams, play);
    // The hand-over skipped its own report, and this one has to wait until PlayParams is in the
    // block, as it prints that field.
    consoleReport(25);
    con::writeLine(build ? "Building map to run in " + s.gameName + "..." : "Loading " + s.gameName + "...");
    scrollLockConfirmation(r.program, "");
    endProgram(0);
}

void editConfig() {
    // A false answer from the save prompt cancels the command; with no hook set it goes on without
    // asking.
    if (buildPlayHooks().savePrompt && !buildPlayHooks().savePrompt()) return;
    HandOverRequest r;
    r.program = "TARVOCFG.EXE";
    r.params = {doc::current().editorState().configName, "$SHELL"};
    runProgram(r);
}

void loadConfigFile() {
    if (!buildPlayHooks().chooseConfigFile) {
        ui::notAvailable("Load config file");
        return;
    }
    const std::string name = buildPlayHooks().chooseConfigFile();
    // An empty name and "**CANCEL" both mean that no file was chosen.
    if (!name.empty() && name != "**CANCEL") loadConfigFile(name);
}

void loadConfigFile(const std::string& configName) {
    EditorStartup& s = doc::current().editorState();
    // Names are compared without regard to case, and asking for the configuration already in use
    // does nothing.
    if (upper(configName) == upper(s.configName)) return;
    SharedBlock& b = block();
    const std::string before = b.text(SharedBlock::EditorArgs);
    const std::string list = configArguments(configName, before);
    HandOverRequest r;
    r.flagText = "Loading " + configName + "...";
    // Checked with the new list in place; the old one comes back on refusal.
    if (list.size() > kFieldRoom) {
        setPending("Run\\The configuration file's name does not fit the editor's restart line.");
        return;
    }
    if (buildPlayHooks().savePrompt && !buildPlayHooks().savePrompt()) return;
    // The new list must be in the block before the check, because restartList builds the line to
    // be measured from this field.
    b.setText(SharedBlock::EditorArgs, list);
    if (!handOverProblem(r).empty()) {
        b.setText(SharedBlock::EditorArgs, before);
        setPending(handOverProblem(r));
        return;
    }
    handOverRequest(r);
    // Reached just when the hand-over was refused, since this request doesn't suspend and success
    // ends the program. The old arguments are put back for the editor that goes on running.
    b.setText(SharedBlock::EditorArgs, before);
}

void runInfo(doc::Document& d) {
    EditorStartup& s = d.editorState();
    if (buildPlayHooks().savePrompt && !buildPlayHooks().savePrompt()) return;
    HandOverRequest r;
    r.program = "INFO.BAT";
    const std::string dataDir = s.config.dataDirectory.str();
    if (!dataDir.empty() && platform::dosfs::exists(wad::joinPath(dataDir, "INFO.BAT")))
        r.program = wad::joinPath(dataDir, "INFO.BAT");
    // INFO.BAT is told which map to show: the map WAD without its last four
    // characters, "INFO", the map's label and the block's address.
    const em_map::MapState& m = d.mapState();
    rescinfo::WadList& list = d.wadList();
    if (m.mapWad >= 0 && m.mapWad <= list.count()) {
        const bool doom2 = s.config.engine() == kEngineDoom2;
        // The false and true passed here affect words 1 and 2 alone, and both are replaced below.
        // The label, unlike the number, names the map for either kind of game.
        r.params = buildParameterWords(absoluteName(list.entry(m.mapWad).fileName), false, m.mapNumber, true,
                                       blockStorage().segment(), blockStorage().offset(), "");
        r.params[1] = "INFO";
        r.params[2] = em_map::mapLabel(m.mapNumber, doom2 ? em_map::Game::Doom2 : em_map::Game::Doom);
    }
    // More than 25 rows makes consoleReport choose the 50-line text mode.
    r.rows = 50;
    runProgram(r);
}

}  // namespace tarvo::shell
