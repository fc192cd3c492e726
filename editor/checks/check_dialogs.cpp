/*
 * Connects the map checks to the editor's screen. A command builds a Context from the live
 * configuration, the data files and the open WADs, then hands it with a Run to the check
 * functions, which report through the callbacks set on that Run. Interactive runs stop at each
 * finding in a box, while a list run collects its findings for a window to show afterwards. Both
 * end in showObject, which changes the current document's edit mode and view. Completion messages
 * are left pending instead of being shown at once.
 */
#include "editor/checks/check_dialogs.h"

#include <algorithm>
#include <cstdio>

#include "editor/document/document.h"
#include "editor/map/em_map.h"
#include "editor/map/map_queries.h"
#include "editor/messages/messages.h"
#include "editor/ui/dialog.h"
#include "editor/ui/screen.h"
#include "editor/ui/text.h"
#include "editor/view/select.h"
#include "editor/view/view.h"
#include "editor/wad/catalog.h"
#include "editor/wad/datafiles.h"
#include "editor/wad/rescinfo.h"
#include "platform/display.h"

namespace checks {

// One shared object, created on first use, so the hook can be set at any time before a check runs.
Hooks& hooks() {
    static Hooks h;
    return h;
}

namespace {

const char* gameFileName(int engine) {
    switch (engine) {
        case tarvo::kEngineDoom: return "DOOM";
        case tarvo::kEngineHeretic: return "HERETIC";
        default: return "DOOM2";
    }
}

// Sets the help keyword for the life of a dialog and puts the former one back on leaving,
// whichever way the function returns. Nested topics therefore unwind correctly.
class HelpTopic {
public:
    explicit HelpTopic(const char* keyword) : saved_(ui::helpKeyword()) { ui::helpKeyword() = keyword; }
    ~HelpTopic() { ui::helpKeyword() = saved_; }
private:
    std::string saved_;
};

void text(int x, int y, const std::string& s, int colour) {
    ui::ScreenDrawing screen;
    ui::selectFont(0);
    ui::setTextColour(colour);
    ui::setTextPosition(x, y);
    ui::drawText(s);
}

// Type 2 with number 5 gives "LD 5". Type 0, the map itself, and unknown types give an empty
// label.
std::string objectLabel(int type, int number) {
    static const char* const kLabel[6] = {"", "VX ", "LD ", "SE ", "TH ", "SD "};
    if (type <= 0 || type > 5) return "";
    return kLabel[type] + std::to_string(number);
}

// The "Error found" box: N goes on, Enter or Escape stops.
bool errorFoundBox(const Finding& f) {
    ui::statusBox("Error^found", objectLabel(f.type, f.number));
    // The view is moved before the box opens, so the object is already selected while the user
    // reads the text.
    showObject(f.type, f.number);
    ui::openBox("Error found", 250, 100, true, 120);
    const ui::Box b = ui::currentBox();
    text(b.left + 12, b.top + 24, f.shortText, 14);
    {
        ui::ScreenDrawing screen;
        ui::setTextColour(15);
        ui::setTextPosition(b.left + 12, b.top + 38);
        ui::wrappedText(f.longText);
    }
    ui::bottomButton("next", 'N', 0);
    const ui::Key k = ui::waitForKey(std::string_view("N\r\x1b", 3));
    ui::waitForRelease();
    ui::closeBox();
    ui::statusBox("", "");
    // True tells the run to stop. Every key code but N counts as stopping.
    return k.code != 'N';
}

// Shown at once, unlike the completion messages, because the run is still under way and goes on
// afterwards.
void missingNameBox(const std::string& message, int type, int number) {
    showObject(type, number);
    messages::setPending("Textures\\" + message);
    ui::showPendingMessage();
}

}  // namespace

// Takes a snapshot: later changes to the configuration do not reach a run already started. Without
// a configuration record the Context keeps its own defaults, and the game name is derived from
// whichever engine results.
Context editorContext() {
    Context ctx;
    tarvo::ConfigRecord* config = hooks().config ? hooks().config() : nullptr;
    if (config) {
        ctx.engine = config->engine();
        ctx.enabled = config->checkFlags;
        ctx.longWallLength = config->longWallLength;
    }
    ctx.gameName = gameFileName(ctx.engine);
    ctx.thingInfo = [](int type) { return datafiles::thingInfo(type); };
    const datafiles::DataFiles& files = datafiles::dataFiles();
    ctx.walls = files.walls();
    for (const datafiles::FlatRecord& f : files.flats()) ctx.flats.push_back(f.name);
    // The flat catalogue names the game's own flats; the flats the open WADs
    // hold (an IWAD of another make, a PWAD's new flats) are as good.
    for (wad::WadFile* w : doc::current().wadList().files())
        for (std::string& f : flatNames(*w)) ctx.flats.push_back(std::move(f));
    return ctx;
}

std::vector<std::string> flatNames(const wad::WadFile& w) {
    std::vector<std::string> out;
    bool inFlats = false;
    // Only the outer markers switch the state. Inner ones such as F1_START are dropped as long as
    // they are empty lumps, because a flat must have a size above 0.
    for (const wad::Entry& e : w.entries()) {
        const std::string name = wad::nameText(e.name);
        if (name == "F_START" || name == "FF_START")
            inFlats = true;
        else if (name == "F_END" || name == "FF_END")
            inFlats = false;
        else if (inFlats && e.size > 0)
            out.push_back(name);
    }
    return out;
}

bool showObject(int type, int number) {
    doc::Document& d = doc::current();
    const em_map::EditMode mode = em_map::modeFromNumber(type);
    if (mode == em_map::EditMode::None) return false;
    // Checked before anything changes, so a dead or unknown object leaves the edit mode and view
    // as they were.
    if (!em_map::objectLive(em_map::store(), mode, number)) return false;
    view::ViewState& vs = d.view();
    if (vs.editMode != mode) {
        // Needs the old mode as well as the new one, so it comes before the assignment.
        ui::showEditMode(em_map::modeNumber(vs.editMode), type);
        vs.editMode = mode;
        vs.redraw = true;
    }
    // Is given only the number, so the edit mode must already be that of the object's type.
    return selection::gotoTarget(d, number);
}

Run interactiveRun() {
    Run run(Run::Mode::Interactive);
    run.present = errorFoundBox;
    run.status = [](const std::string& a, const std::string& b) { ui::statusBox(a, b); };
    run.missingName = missingNameBox;
    return run;
}

// The group returns its number of findings. The completion text appears only if that is 0 and the
// user did not stop the run, since a stopped run has not looked at everything.
void runGroup(int (*group)(Run&, const Context&), const std::string& completion) {
    Run run = interactiveRun();
    const Context ctx = editorContext();
    const int found = group(run, ctx);
    ui::statusBox("", "");
    if (found == 0 && !run.stopped()) messages::setPending("*Check complete\\" + completion);
}

namespace {

// Quick check and check all run the same checks and differ only in the help topic, which is held
// until the last box has closed.
void checkAllWithTopic(const char* topic) {
    HelpTopic help(topic);
    Run run = interactiveRun();
    checkAll(run, editorContext());
    if (run.count() == 0 && !run.stopped()) messages::setPending("*Check complete\\No errors detected.");
    ui::statusBox("", "");
}

}  // namespace

void quickCheck() { checkAllWithTopic("quick check"); }
void checkAllCommand() { checkAllWithTopic("check all"); }

void sectorIntegrity() { messages::setPending("*Sector integrity\\This feature is not availible yet."); }

std::string entryLine(const Finding& f) {
    static const char* const kCode[6] = {"(Map)", "Vx", "Ld", "Se", "Th", "Sd"};
    // Clamping keeps an unexpected type inside the table. The number is left out for the map: type
    // 4, number 8 starts "Th 8", type 0 just "(Map)".
    std::string s = kCode[std::clamp(f.type, 0, 5)];
    if (f.type > 0) s += " " + std::to_string(f.number);
    return s + "  " + f.shortText;
}

std::string listHeading(int n) { return std::to_string(n) + " error" + (n >= 2 ? "s" : "") + " found:"; }

namespace {

// Drawing, highlighting and mouse hits all work from these two values, so they stay in step when
// one is changed.
constexpr int kEntryTop = 40;
constexpr int kEntryHeight = 12;

// Called once to light an entry and again to put it back. The bar runs from y - 1 to y + 10, so it
// meets the next entry's bar without overlapping it.
void invertEntry(const ui::Box& b, int e) {
    const int y = b.top + kEntryTop + e * kEntryHeight;
    ui::ScreenDrawing screen;
    ui::hideCursor();
    ui::tint(b.left + 8, y - 1, b.right - 8, y + kEntryHeight - 2, 15, 1);
    ui::showCursor();
}

}  // namespace

int errorListWindow(const Run& run) {
    const std::vector<Finding>& list = run.list();
    const int n = static_cast<int>(list.size());
    // Grows by one line per entry. The fixed 70 holds the heading, the line of dots for an
    // overflowing list and the button.
    ui::openBox("Error List", 300, n * kEntryHeight + 70);
    const ui::Box b = ui::currentBox();
    text(b.left + 12, b.top + 22, listHeading(n), 15);
    for (int i = 0; i < n; ++i) text(b.left + 12, b.top + kEntryTop + i * kEntryHeight, entryLine(list[i]), 14);
    if (run.overflow()) text(b.left + 12, b.top + kEntryTop + n * kEntryHeight, ". . .", 7);
    ui::okButton();
    int lit = -1, chosen = -1;
    bool pressed = false;
    auto entryAt = [&](const ui::MouseState& m) {
        // The added 1 matches the bar, which starts one row above the text: rows 39 to 50 below
        // the box top give entry 0, row 51 gives entry 1. Negative values are refused before the
        // division, as -5 / 12 would round to 0 and hit the first entry.
        const int x = m.pixelX(), y = m.y - (b.top + kEntryTop) + 1;
        if (x < b.left + 8 || x > b.right - 8 || y < 0) return -1;
        const int e = y / kEntryHeight;
        return e < n ? e : -1;
    };
    ui::showCursor();
    while (true) {
        ui::pollInput();
        const ui::Key k = ui::readKey();
        if (k.code == 13 || k.code == 27) break;
        // Ends the loop when the input source has run out, but only after the keys still waiting
        // have been read.
        if (k.none() && platform::display::inputEnded()) break;
        const ui::MouseState m = ui::mouseState();
        const int e = entryAt(m);
        if (e != lit) {
            if (lit >= 0) invertEntry(b, lit);
            if (e >= 0) invertEntry(b, e);
            lit = e;
        }
        if (m.buttons & 1) {
            // A click counts on release, for the entry under the pointer at that moment, so the
            // user can drag off an entry to cancel.
            pressed = true;
        } else if (pressed) {
            pressed = false;
            // Findings about the map or a SideDef, and objects no longer in use, have nothing to
            // go to; clicking them leaves the window open.
            if (e >= 0 && list[e].type >= 1 && list[e].type <= 4 &&
                em_map::objectLive(em_map::store(), em_map::modeFromNumber(list[e].type), list[e].number)) {
                chosen = e;
                break;
            }
        }
    }
    ui::waitForRelease();
    ui::closeBox();
    // Done after the box is closed, so the view moves on an uncovered screen.
    if (chosen >= 0) showObject(list[chosen].type, list[chosen].number);
    return chosen;
}

void errorList() {
    Run run(Run::Mode::List);
    run.status = [](const std::string& a, const std::string& b) { ui::statusBox(a, b); };
    run.missingName = missingNameBox;
    checkAll(run, editorContext());
    ui::statusBox("", "");
    if (run.list().empty()) {
        messages::setPending("*Check complete\\No errors detected.");
        return;
    }
    errorListWindow(run);
}

// The switches are edited in a working copy and stored on closing. The length is stored as soon as
// it is entered, so Escape restores the switches but not the length.
void checkingOptions(tarvo::ConfigRecord& config) {
    HelpTopic help("checking options");
    const std::uint16_t old = config.checkFlags;
    std::uint16_t bits = old;
    ui::openBox("Checking options", 240, 250);
    const ui::Box b = ui::currentBox();
    int y = b.top + 24;
    auto heading = [&](const char* s) {
        text(b.left + 12, y, s, 15);
        y += 13;
    };
    // Each row answers to the digit of its bit, '0' to '7', and that key code is how the loop
    // below finds the button to redraw.
    auto toggle = [&](const char* s, int bit) {
        ui::optionRow(y, s, "enabled", 'T', static_cast<std::uint8_t>('0' + bit), 0, (bits >> bit) & 1u);
        y += 14;
    };
    heading("Check for");
    toggle(" Long-Wall-Error", 0);
    toggle(" Bad LineDefs", 1);
    toggle(" Things in sector", 2);
    toggle(" Things association", 3);
    toggle(" Other assoc/triggers", 4);
    heading("Check textures");
    toggle(" Missing/H`O`M", 5);
    toggle(" Short/Tutti-Fruitti", 6);
    toggle(" Bad otherwise", 7);
    heading("Values");
    const int lengthY = y;
    ui::optionRow(y, " Long-Wall-Error", "length", ' ', 'L', 0);
    auto showLength = [&] {
        ui::ScreenDrawing screen;
        ui::hideCursor();
        // Clears the old number first, as a shorter one would leave digits behind.
        ui::fillBar(b.left + 12, lengthY + 13, b.left + 120, lengthY + 25, 0);
        text(b.left + 24, lengthY + 13, std::to_string(config.longWallLength), 14);
        ui::showCursor();
    };
    showLength();
    ui::okButton();
    ui::bottomButton("cancel", 27, 0);
    while (true) {
        const ui::Key k = ui::waitForKey(std::string_view("01234567L\r\x1b", 11));
        if (k.code == 13) break;
        if (k.code == 27) {
            bits = old;
            break;
        }
        if (k.code == 'L') {
            int value = config.longWallLength;
            if (ui::enterNumber(value, "Long-Wall-Error length (512-32767)")) {
                // The upper limit is the largest 16-bit signed value, so the cast cannot overflow.
                // Entering 100 stores 512.
                config.longWallLength = static_cast<std::int16_t>(std::clamp(value, 512, 32767));
                showLength();
            }
            continue;
        }
        // Only digits are left at this point. Key 5 gives bit 5 and flips 0x20, so pressing it
        // twice changes nothing.
        const int bit = k.code - '0';
        bits = static_cast<std::uint16_t>(bits ^ (1u << bit));
        for (ui::Button& btn : ui::buttons())
            if (btn.code == k.code && btn.toggle) {
                btn.toggleState = (bits >> bit) & 1u;
                ui::hideCursor();
                ui::drawButton(btn);
                ui::showCursor();
            }
    }
    ui::waitForRelease();
    ui::closeBox();
    config.checkFlags = bits;
}

}  // namespace checks
