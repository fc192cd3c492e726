/*
 * Draws the configuration form on the text screen and edits the Session through it. Form::run
 * reads keys and hands them to dispatch, which moves the marker, changes an item or tries to save
 * and leave. Typed entries go through the enter functions of config/detect.h, which decide what
 * reaches the record, and their messages share the bottom line with the key help. drawValues does
 * more than draw: it brings size indices and the selected PWAD back into range, so it has to run
 * after they are changed and before they are used.
 */
#include "config/form.h"

#include <array>

#include "config/detect.h"
#include "config/install.h"
#include "platform/dosfs.h"
#include "platform/textscreen.h"
#include "platform/xms.h"

namespace tarvocfg {
namespace {

namespace ts = platform::textscreen;
namespace dosfs = platform::dosfs;

constexpr std::uint8_t kBack = 0x17, kTitle = 0x1F, kValue = 0x1E, kHelp = 0x1B, kKeys = 0x70, kEntry = 0x70;
// Items 5 to 20 have the number of their screen row. Items 21 to 27 form the right-hand column on
// rows 14 to 20, so item 21 is on row 14. markItem and the arrow keys count on this distance of 7.
constexpr int kFirst = 5, kLast = 27;

// Positions are the form's 1-based rows and columns.
void at(int row, int col, std::string_view text, std::uint8_t attr = kBack) { ts::write(col - 1, row - 1, text, attr); }

void centred(int row, std::string_view text, std::uint8_t attr) {
    // Blanks the whole row first, so that a shorter text leaves nothing of a longer one. On 80
    // columns a text of 20 characters starts at column 31; one wider than the row starts at column
    // 1.
    ts::fill(0, row - 1, ts::kColumns, 1, ' ', attr);
    const int col = (ts::kColumns - static_cast<int>(text.size())) / 2 + 1;
    at(row, col < 1 ? 1 : col, text, attr);
}

struct Item {
    int row, col;
    const char* label;  // nullptr: the game's name comes first
    const char* suffix;
};

// The order must follow the item numbers, because itemAt uses item - 5 as the index: item 14 is
// entry 9, item 21 entry 16. A new line in the middle would shift the items after it away from the
// numbers used in the switch statements.
constexpr std::array<Item, 23> kItems = {{
    {5, 6, nullptr, " directory"},
    {6, 6, "Tarvo data directory", ""},
    {7, 6, "PWAD file directory", ""},
    {8, 6, nullptr, " executable"},
    {9, 6, nullptr, " parameters"},
    {10, 6, "Grid size", ""},
    {11, 6, "Snap size", ""},
    {12, 6, "Printer", ""},
    {13, 6, "Load WADs", ""},
    {14, 11, "Auto-load latest PWAD", ""},
    {15, 11, "Switch mouse buttons", ""},
    {16, 11, "Reverse panning control", ""},
    {17, 11, "Enable \"Play map\" option", ""},
    {18, 11, "Pro-Mode", ""},
    {19, 11, "No editing in full-screen", ""},
    {20, 11, "Information", ""},
    {14, 48, "Startup text", ""},
    {15, 48, "Verify operations", ""},
    {16, 48, "Choose textures from viewer", ""},
    {17, 48, "Full PWAD patch scan", ""},
    {18, 48, "List directories", ""},
    {19, 48, "Assume \"correct\" PWADs", ""},
    {20, 48, "Directory tree", ""},
}};

const Item& itemAt(int item) { return kItems[static_cast<std::size_t>(item - kFirst)]; }

// The switch an item toggles, or nullptr.
std::uint8_t* switchOf(tarvo::ConfigRecord& c, int item) {
    // Items 20 and 27 have no switch, and nullptr is how change and drawValues tell that an item
    // is not one. The pointer leads into the record itself, so writing through it changes the
    // configuration.
    switch (item) {
    case 14: return &c.autoLoadLatestPwad;
    case 15: return &c.swapMouseButtons;
    case 16: return &c.reversePanning;
    case 17: return &c.playMapEnabled;
    case 18: return &c.proMode;
    case 19: return &c.noFullScreenEdit;
    case 21: return &c.startupText;
    case 22: return &c.verifyOperations;
    case 23: return &c.pickTexturesFromViewer;
    case 24: return &c.fullPwadPatchScan;
    case 25: return &c.listDirectories;
    case 26: return &c.assumeCorrectPwads;
    default: return nullptr;
    }
}

const char* keyHelp(int item) {
    // The texts are padded to fill the space from column 21 up to column 65, where drawKeys puts
    // the ESC text.
    switch (item) {
    case 5: return "PG-UP/DN, CTRL-ENTER:scan, ENTER:edit       ";
    case 6:
    case 7: return "ENTER to edit, INSERT to create a subdir.   ";
    case 8: return "ENTER to edit.                              ";
    case 9:
    case 10:
    case 11:
    case 12: return "(+/-) to edit.                              ";
    case 13: return "ENTER:edit, PG-UP/DN:select, INSERT:add.    ";
    case 20: return "ENTER for system information.               ";
    case 27: return "ENTER for a directory tree.                 ";
    default: return "ENTER to toggle.                            ";
    }
}

std::string baseWithExtension(const std::string& configName, const char* ext) {
    return tarvo::companionName(configName, ext);
}

// An empty directory passes here, which checkSystem allows for the PWAD directory only; the game
// and data directories must be named and exist.
bool enterable(const std::string& dir) { return dir.empty() || dosfs::isDirectory(dir); }

}  // namespace

SystemInfo checkSystem(const Session& s) {
    SystemInfo i;
    // Asking for 101 lets systemInformation tell more than 100 handles from exactly 100.
    i.handles = dosfs::countOpenableHandles(101);
    i.xms = platform::xms::present();
    i.xmsKB = i.xms ? platform::xms::freeKB() : 0;
    i.gameDir = !s.config.gameDirectory.str().empty() && dosfs::isDirectory(s.config.gameDirectory.str());
    i.dataDir = !s.config.dataDirectory.str().empty() && dosfs::isDirectory(s.config.dataDirectory.str());
    i.pwadDir = enterable(s.config.pwadDirectory.str());
    return i;
}

Form::Form(Session& s, KeySource keys) : s_(s), keys_(std::move(keys)) {
    // Sends the status texts of detection and searches to the bottom line while the form exists.
    // The callback holds a pointer to this form, and the form holds a reference to the session, so
    // the session must outlive it.
    s_.status = [this](std::string_view text) { showMessage(std::string(text)); };
}

Form::~Form() {
    // Puts in a callback that does nothing, since the old one would call into a form that is gone.
    // An empty std::function would throw when called.
    s_.status = [](std::string_view) {};
}

std::string Form::gameName() const { return labelGameName(s_.config.engine()); }

void Form::drawForm() {
    ts::clear(kBack);
    ts::put(0, 0, 0xDB, kTitle);
    centred(2, "Tarvo v1.40 Configuration Utility", kTitle);
    centred(3, "config file: " + s_.configName, kBack);
    for (int item = kFirst; item <= kLast; ++item) {
        const Item& i = itemAt(item);
        at(i.row, i.col, i.label ? std::string(i.label) : gameName() + i.suffix);
    }
    at(10, 40, "8,16,32,64,128");
    at(11, 40, "1,2,4,8,16,32");
    at(12, 40, "LPT1,LPT2");
    // Empty brackets for the switches. drawValues writes the mark four columns left of the label,
    // which is inside them: 11 - 4 = 7 on the left and 48 - 4 = 44 on the right.
    for (int row = 14; row <= 19; ++row) {
        at(row, 6, "[-]");
        at(row, 43, "[-]");
    }
    drawValues();
    drawHelp();
    markItem(true);
    drawKeys();
}

void Form::drawValues() {
    tarvo::ConfigRecord& c = s_.config;
    // Wraps the grid index within 4 to 8 and the snap index within 1 to 6. change only adds or
    // subtracts one, so 9 becomes 4 and 3 becomes 8 here. This must come before the indices are
    // used in kGridSnapSizes below, and it covers values read from a file too.
    if (c.gridSizeIndex < 4) c.gridSizeIndex = 8;
    if (c.gridSizeIndex > 8) c.gridSizeIndex = 4;
    if (c.snapSizeIndex == 0) c.snapSizeIndex = 6;
    if (c.snapSizeIndex > 6) c.snapSizeIndex = 1;
    const std::string texts[] = {c.gameDirectory.str(), c.dataDirectory.str(), c.pwadDirectory.str(),
                                 c.gameExecutable.str(), c.gameParameters.str()};
    for (int row = 5; row <= 9; ++row) {
        std::string v = texts[row - 5];
        // Only the display is shortened; the record keeps the full text. The value field covers
        // columns 28 to 78, and column 79 shows a mark when something was cut off.
        const bool cut = v.size() > kMaxPath;
        if (cut) v.resize(kMaxPath);
        ts::fill(27, row - 1, 51, 1, ' ', kValue);
        at(row, 28, " " + v, kValue);
        at(row, 79, cut ? "\x10" : " ", kBack);
    }
    const char pref = s_.searchPreference == tarvo::kEngineDoom2 ? '2'
                    : s_.searchPreference == tarvo::kEngineHeretic ? 'H' : 'D';
    at(5, 24, std::string(1, pref), kBack);
    // There is room for one digit, so the 12th copy is shown as 2. A blank means that no search
    // has counted yet.
    at(5, 26, s_.searchOccurrence > 0 ? std::to_string(s_.searchOccurrence % 10) : " ", kBack);
    ts::fill(28, 9, 8, 3, ' ', kBack);
    at(10, 29, std::to_string(tarvo::kGridSnapSizes[c.gridSizeIndex]), kValue);
    at(11, 29, std::to_string(tarvo::kGridSnapSizes[c.snapSizeIndex]), kValue);
    at(12, 29, c.printerPort == 1 ? "LPT1" : c.printerPort == 2 ? "LPT2" : "none", kValue);
    ts::fill(22, 12, 57, 1, ' ', kBack);
    const int count = static_cast<int>(s_.addList.size());
    // Page keys and removals may leave the selection outside the list; it stops at the ends
    // instead of wrapping. With an empty list it ends at 1, which is why the list is indexed only
    // in the branch where count is not zero.
    if (addSelected > count) addSelected = count;
    if (addSelected < 1) addSelected = 1;
    if (count == 0) {
        at(13, 29, "none  (press INSERT to add a line)", kValue);
    } else {
        at(13, 23, " " + std::to_string(addSelected) + "/" + std::to_string(count));
        at(13, 28, " " + s_.addList[static_cast<std::size_t>(addSelected - 1)], kValue);
    }
    for (int item = 14; item <= 26; ++item) {
        const std::uint8_t* sw = switchOf(c, item);
        if (!sw) continue;
        const Item& i = itemAt(item);
        at(i.row, i.col - 4, *sw ? "x" : "-", kValue);
    }
}

void Form::drawHelp() {
    const std::string game = gameName().substr(0, 30);
    // With no game detected the label name is just "Game", so the program help for item 8 uses
    // DOOM as its example.
    const bool none = s_.config.engine() == tarvo::kEngineNone;
    std::string one, two;
    switch (item_) {
    case 5:
        one = s_.config.engine() == tarvo::kEngineDoom    ? "DOOM I detected."
            : s_.config.engine() == tarvo::kEngineDoom2   ? "DOOM II detected."
            : s_.config.engine() == tarvo::kEngineHeretic ? "HERETIC detected." : "";
        two = "The directory where DOOM/DOOM2/HERETIC is located on the hard drive.";
        break;
    case 6:
        one = "Where the data files specific to this configuration are located.";
        two = "Files here are used instead of the defaults.  INSERT will add a subdir.";
        break;
    case 7:
        one = "The directory Tarvo will use for saving and loading PWADs";
        two = "Press INSERT to add create a subdirectory in the DOOM directory.";
        break;
    case 8:
        one = "Normally \"" + (none ? std::string("DOOM") : game) + ".EXE\".";
        two = none ? std::string("Specify alternate (modified) game program executable here.")
                   : "Specify alternate (modified) " + game + " executable here.";
        break;
    case 9: one = "Extra parameters passed to " + game + " during Play-map"; break;
    case 10:
        one = "Grid size. The grid appears as blue dots when the map is";
        two = "zoomed in.  This is not related to snap size.";
        break;
    case 11:
        one = "Snap grid size. Vertices will snap to the nearest point on the";
        two = "snap grid while moving. This is not related to grid size.";
        break;
    case 12:
        one = "Location of the printer.";
        two = "(Sorry- no hard copies yet...)";
        break;
    case 13:
        one = "Text file: \"" + baseWithExtension(s_.configName, "ADD") + "\"";
        two = "specifies PWADs to add when during startup and Play-Map.";
        break;
    case 14:
        one = "Automatically scans the PWAD file directory to load";
        two = "the latest map file (*.WAD) in the PWAD directory.";
        break;
    case 15:
        one = "Switches the mouse buttons.";
        two = "(a mouse is required for Tarvo)";
        break;
    case 16:
        one = "Normally holding the second mouse button and moving to the right would";
        two = "slide the map to the right, exposing the left.  This reverses that.";
        break;
    case 17:
        one = "Disable this if " + game + " does not run properly";
        two = "in the environment Tarvo provides.";
        break;
    case 18:
        one = "Enables features otherwise handled automatically (like some SideDef data).";
        two = "Only recommended for those somewhat experienced in DOOM mechanics.";
        break;
    case 19:
        one = "This switch disables editing in full-view mode to prevent accidental";
        two = "changes because the object info/edit panel is gone.";
        break;
    case 20: one = "Press ENTER to see current system/Tarvo config information."; break;
    case 21:
        one = "If on, Tarvo will report startup progress.";
        two = "The \"/Q\" paramter has the same effect when this is off.";
        break;
    case 22:
        one = "Some operations (such as inserting a sector within another sector)";
        two = "will verify before proceeding if this option is on.";
        break;
    case 23:
        one = "Textures may be chosen from either panels or the viewer.  From texture";
        two = "panels, F10 opens the viewer.  This option skips the panel completely.";
        break;
    case 24:
        one = "Full scanning will read the IWAD directory to test for patches in PWADs.";
        two = "If off, only entries in string 162 of TEXTLIST will be searched.";
        break;
    case 25:
        one = "Lists directory entries in file listings (like F3:Load PWAD panel).";
        two = "To change the directory, click on the directory name.";
        break;
    case 26:
        one = "Assuming PWADs are \"correct\" speeds up loading.";
        two = "A correct PWAD has a \".._END\" for every \".._START\", etc.";
        break;
    case 27:
        one = "This would show the directory structure of the current drive.";
        two = "Not implemented yet.";
        break;
    default: break;
    }
    // Both rows are written even when a text is empty, as centred then clears what the previous
    // item left there.
    centred(22, one, kHelp);
    centred(23, two, kHelp);
}

void Form::drawKeys() {
    // A message takes the place of the key help until message_ is cleared, however often the form
    // is redrawn.
    if (!message_.empty()) {
        centred(25, message_, kKeys);
        return;
    }
    ts::fill(0, 24, ts::kColumns, 1, ' ', kKeys);
    at(25, 1, " Use arrow to move, ", kKeys);
    at(25, 21, keyHelp(item_), kKeys);
    at(25, 65, "ESC Save & quit ", kKeys);
}

void Form::markItem(bool on) {
    // Item 22, for example, is marked on row 15 at column 40, item 15 on the same row at column 3.
    const int row = item_ > 20 ? item_ - 7 : item_;
    const int col = item_ > 20 ? 40 : 3;
    at(row, col, on ? "->" : "  ", kTitle);
}

void Form::showMessage(const std::string& message) {
    message_ = message;
    drawKeys();
    // Presented at once, because the caller may go on with a long search or a save without reading
    // a key.
    ts::present();
}

void Form::moveTo(int item) {
    // Going up from item 5 leads to 27, and down from 27 to 5. The old arrow has to be erased
    // before item_ changes, since markItem works out its position from item_.
    if (item < kFirst) item = kLast;
    if (item > kLast) item = kFirst;
    markItem(false);
    item_ = item;
    markItem(true);
    drawHelp();
    drawKeys();
}

bool Form::readLine(int row, std::string& text) {
    // Entry starts from an empty line; the old value is not offered for editing. When false is
    // returned the text may still hold what was typed so far, so callers must check the result
    // before using it.
    text.clear();
    for (;;) {
        ts::fill(28, row - 1, 51, 1, ' ', kEntry);
        at(row, 29, text, kEntry);
        ts::setCursor(28 + static_cast<int>(text.size()), row - 1);
        ts::showCursor(true);
        const std::uint16_t key = keys_();
        const int ch = key & 0xFF;
        // Zero is the end of input, as in run; without this test the loop would never finish once
        // the keys run out.
        if (key == 0 || key == keys::kEscape) break;
        if (ch == 13 || ch == 10) {
            ts::showCursor(false);
            return true;
        }
        if (ch == 8) {
            if (!text.empty()) text.pop_back();
        } else if (ch >= 32 && ch < 127 && text.size() < kMaxPath) {
            text += static_cast<char>(ch);
        }
    }
    ts::showCursor(false);
    return false;
}

void Form::change(bool minus, bool plusKey) {
    tarvo::ConfigRecord& c = s_.config;
    if (std::uint8_t* sw = switchOf(c, item_)) {
        *sw = *sw ? 0 : 1;
        return;
    }
    if (item_ == 10 || item_ == 11) {
        std::uint8_t& index = item_ == 10 ? c.gridSizeIndex : c.snapSizeIndex;
        // May step out of range for a moment: dispatch calls drawValues right afterwards, which
        // wraps it. Enter counts as plus, since minus is then false.
        index = static_cast<std::uint8_t>(index + (minus ? -1 : 1));
        return;
    }
    // Typing starts with ENTER; "+" and "-" only on the parameters line.
    if ((minus || plusKey) && item_ != 9) return;
    std::string typed;
    Entry e;
    switch (item_) {
    case 5:
    case 6:
    case 7:
    case 9:
        // Escape leaves without a full redraw; the drawValues call in dispatch paints the old
        // value over the entry line.
        if (!readLine(item_, typed)) return;
        e = item_ == 5 ? enterGameDirectory(s_, typed)
          : item_ == 6 ? enterDataDirectory(s_, typed)
          : item_ == 7 ? enterPwadDirectory(s_, typed) : enterGameParameters(s_, typed);
        break;
    case 8:
        showMessage("Enter a new game program. Prefix with @ to search HDD (ex: @ALIENTC).");
        if (!readLine(item_, typed)) break;
        e = enterGameProgram(s_, typed);
        break;
    case 13:
        // Enter edits the selected PWAD, which needs one to exist. On an empty list only INSERT
        // starts an entry.
        if (!s_.addList.empty()) addPwad(true);
        return;
    case 20:
        systemInformation(true, false);
        keys_();
        drawForm();
        return;
    default: return;
    }
    // The whole form is drawn again, not just the values, because a new game directory can change
    // the game's name in the labels. The entry's own message follows so that it stays on the
    // bottom line.
    drawForm();
    if (!e.message.empty()) showMessage(e.message);
}

void Form::createDirectory() {
    // The data directory is created below the current directory, the PWAD directory below the game
    // directory.
    const std::string base = item_ == 6 ? dosfs::currentDirectory() : s_.config.gameDirectory.str();
    showMessage("Enter new directory name to create in " + base);
    std::string name;
    const bool typed = readLine(item_, name) && !name.empty();
    message_.clear();
    if (!typed) {
        drawValues();
        drawKeys();
        return;
    }
    const std::string path = item_ == 6 ? name : joinPath(base, name);
    std::string result;
    if (dosfs::makeDirectory(path) != 0) {
        // Failure is an error only when no directory of that name is there. One that already
        // exists is taken into the record just like a new one, with a message saying so.
        if (!dosfs::isDirectory(path)) {
            drawValues();
            showMessage("Error creating directory.");
            return;
        }
        result = "Directory already exists.";
    }
    const std::string stored = storedPath(path);
    // A path too long for the record is reported and the old entry stays, although the directory
    // itself has been created by now.
    if (stored.empty()) {
        result = "Path too long: " + path;
    } else if (item_ == 6) {
        // Only a real change of the data directory marks the data files for making; entering the
        // same one again leaves the mark as it is.
        if (s_.config.dataDirectory.str() != stored) s_.rebuild = true;
        s_.config.dataDirectory.assign(stored);
    } else {
        s_.config.pwadDirectory.assign(stored);
    }
    drawValues();
    if (!result.empty()) showMessage(result);
    else drawKeys();
}

void Form::addPwad(bool replaceSelected) {
    // The limit applies only to adding, as replacing or removing does not make the list longer.
    if (!replaceSelected && static_cast<int>(s_.addList.size()) >= kMaxAddWads) return;
    showMessage("Enter a new PWAD file. Prefix with @ to search HDD (ex: @ALITCSF).");
    std::string typed, name;
    const bool entered = readLine(13, typed);
    message_.clear();
    Entry e;
    if (entered && replaceSelected && typed.empty()) {
        // An empty entry takes the selected PWAD off the list.
        s_.addList.erase(s_.addList.begin() + (addSelected - 1));
        e.accepted = true;
    } else if (entered) {
        e = enterPwad(s_, typed, name);
        if (e.accepted) {
            if (replaceSelected) s_.addList[static_cast<std::size_t>(addSelected - 1)] = name;
            else s_.addList.push_back(name);
            if (!replaceSelected) addSelected = static_cast<int>(s_.addList.size());
        }
    }
    if (e.accepted) {
        // Removing, replacing and adding all save the list at once, not when the form is left. It
        // is then read back, so that the form goes on with the file's contents rather than the
        // edit in memory.
        const std::string addFile = tarvo::addFileName(s_.configName);
        if (writeAddList(addFile, s_.addList) != 0) e.message = "Error writing " + addFile;
        readAddList(addFile, s_.addList);
    }
    drawForm();
    if (!e.message.empty()) showMessage(e.message);
}

void Form::search() {
    if (item_ != 5 && item_ != 7) return;
    const Entry e = item_ == 5 ? findGame(s_) : findPwadDirectory(s_);
    // Drops the last progress text of the search, which would otherwise hide the key help.
    message_.clear();
    drawForm();
    if (!e.message.empty()) showMessage(e.message);
}

void Form::cyclePreference(bool back) {
    static constexpr int kOrder[] = {tarvo::kEngineDoom, tarvo::kEngineDoom2, tarvo::kEngineHeretic};
    int at = 0;
    for (int i = 0; i < 3; ++i)
        if (kOrder[i] == s_.searchPreference) at = i;
    // Two steps forward in a ring of three are one step back: from DOOM, (0 + 2) % 3 = 2 gives
    // HERETIC. A preference not in the list counts as DOOM.
    s_.searchPreference = kOrder[(at + (back ? 2 : 1)) % 3];
    // The count of copies belongs to the game searched for before, so the new one starts over.
    s_.searchOccurrence = 0;
    drawValues();
    showMessage(s_.searchPreference == tarvo::kEngineDoom    ? "search for DOOM"
                : s_.searchPreference == tarvo::kEngineDoom2 ? "search for DOOM-II" : "search for HERETIC");
}

bool Form::systemInformation(bool always, bool pressAnyKey) {
    const SystemInfo i = checkSystem(s_);
    const bool fit = i.fit();
    // When leaving, a system that fits is not shown at all. The result is the fit, not whether the
    // box was drawn.
    if (!always && fit) return true;
    const std::uint8_t plain = fit ? 0x27 : 0x67, bright = fit ? 0x2F : 0x6F;
    ts::fill(19, 5, 41, 14, ' ', plain);
    int row = 7;
    auto line = [&](const std::string& text, bool problem = false) {
        // Centres within the 41 columns from 20 on: the 18 characters of "System Information"
        // start at 20 + 23 / 2 = 31. Each call moves one row down.
        const int col = 20 + (41 - static_cast<int>(text.size())) / 2;
        at(row++, col, text, problem ? bright : plain);
    };
    line("System Information");
    line("DOS v5.0");
    line(i.xms ? std::to_string(i.xmsKB) + "K XMS v3.0" : std::string("No XMS present."));
    if (i.handles < 15) line(std::to_string(i.handles) + " Need FILES=40 in CONFIG.SYS!", true);
    else if (i.handles > 100) line("(100+ file handles)");
    else line("(" + std::to_string(i.handles) + " file handles)");
    line("(VGA availible)");
    line("(mouse installed)");
    ++row;
    line("Tarvo Configuration");
    line("FILE: " + s_.configName);
    const int engine = s_.config.engine();
    line(engine == tarvo::kEngineNone ? std::string("No game selected") : "using: " + labelGameName(engine));
    // One line shows one state, so a missing data directory hides a missing game directory, and
    // either hides whether files will be made.
    if (!i.dataDir) line("No Tarvo directory", true);
    else if (!i.gameDir) line("No DOOM directory", true);
    else line(s_.rebuild ? "files will be made" : "files are current");
    if (!i.gameDir || !i.dataDir) line("Invalid directories", true);
    else if (!i.pwadDir) line("Invalid PWAD dir", true);
    else line("directories exist");
    if (pressAnyKey) {
        // Jumps to the last row of the box, whichever lines were written above.
        row = 19;
        line("Press any key to continue...");
    }
    ts::present();
    return fit;
}

bool Form::tryLeave() {
    // Both directories must be named, but they need not exist: that is left to the system check
    // below, which can be passed.
    if (s_.config.gameDirectory.str().empty() || s_.config.dataDirectory.str().empty()) {
        showMessage("Missing directory entry.");
        return false;
    }
    if (!systemInformation(false, true)) {
        const std::uint16_t key = keys_();
        drawForm();
        // After the box Enter returns to the form, while other keys go on to save.
        if ((key & 0xFF) == 13) return false;
    }
    showMessage("Saving " + s_.configName);
    if (tarvo::writeConfig(s_.configName, s_.config) != 0) {
        showMessage("Error saving config file!");
        // Waits for a key so that the error can be read, then keeps the form open with the
        // settings still in memory.
        keys_();
        message_.clear();
        drawKeys();
        return false;
    }
    return true;
}

bool Form::dispatch(std::uint16_t key) {
    const int ch = key & 0xFF;
    const int scan = key >> 8;
    // The low byte holds the character and the high byte the scan code. Arrow and page keys carry
    // 0 or 0xE0 as character, so only their scan code is compared below.
    const bool extended = ch == 0 || ch == 0xE0;
    if (key == keys::kEscape) return tryLeave();
    if (!extended) {
        // A terminal gives Ctrl-Enter as Enter; Ctrl-F searches there.
        if (ch == 10 || ch == 6) search();
        else if (ch == 13) change(false, false);
        else if (ch == '+') change(false, true);
        else if (ch == '-') change(true, false);
        else if (ch == ',') moveTo(item_ - 1);
        else if (ch == '.') moveTo(item_ + 1);
        else return false;
        // Needed after change: it wraps a stepped size index and removes a cancelled entry line.
        drawValues();
        return false;
    }
    switch (scan) {
    case keys::kUp >> 8: moveTo(item_ - 1); break;
    case keys::kDown >> 8: moveTo(item_ + 1); break;
    case keys::kRight >> 8:
        // Items 14 to 20 have a neighbour on the same row, seven numbers higher.
        if (item_ >= 14 && item_ <= 20) moveTo(item_ + 7);
        break;
    case keys::kLeft >> 8:
        if (item_ >= 22) moveTo(item_ - 7);
        break;
    case keys::kPageUp >> 8:
    case keys::kPageDown >> 8:
        if (item_ == 5) cyclePreference(scan == keys::kPageUp >> 8);
        // Steps without looking at the list's length; drawValues below limits the result.
        if (item_ == 13) addSelected += scan == keys::kPageUp >> 8 ? -1 : 1;
        break;
    case keys::kInsert >> 8:
        if (item_ == 6 || item_ == 7) createDirectory();
        if (item_ == 13) addPwad(false);
        break;
    default: break;
    }
    drawValues();
    return false;
}

Form::Leave Form::run() {
    ts::open(25);
    ts::showCursor(false);
    drawForm();
    // A failed read takes precedence over a notice, which is then not shown.
    if (s_.readFailed) {
        // Whatever was read is not trusted: the defaults, drawn again.
        s_.config = tarvo::defaultConfig();
        drawForm();
        showMessage("Error reading config file, using defaults.");
    } else if (!s_.notice.empty()) {
        showMessage(s_.notice);
    }
    // Without both directories the data files cannot be current, so they are marked for making
    // whatever the session said before.
    if (s_.config.gameDirectory.str().empty() || s_.config.dataDirectory.str().empty()) s_.rebuild = true;
    for (;;) {
        const std::uint16_t key = keys_();
        // Ctrl-C leaves as the end of input does: nothing saved.
        if (key == 0 || (key & 0xFF) == 3) return Leave::EndOfInput;
        const bool hadMessage = !message_.empty();
        // A message lasts until the next key. It must be cleared before dispatch, which may set a
        // new one that has to stay visible.
        message_.clear();
        if (hadMessage) drawKeys();
        if (dispatch(key)) return Leave::Saved;
    }
}

}  // namespace tarvocfg
