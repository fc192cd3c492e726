/*
 * Runs the utilities as modal boxes: each opens a box, waits for one of its accepted keys, closes
 * the box and then acts. The number dialogs share one loop that edits a list of rows, and their
 * results go to the map transforms. Texture replacement takes its names from the user or from a
 * list file and shows its progress while the map changes inside one scoped edit. The configuration
 * and the INFO program are reached through hooks that may be unset, so the code has a default for
 * each. The two information windows only read.
 */
#include "editor/utilities/utility_dialogs.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "editor/choosers/choosers.h"
#include "editor/document/document.h"
#include "editor/map/em_map.h"
#include "editor/map/undo.h"
#include "editor/messages/messages.h"
#include "editor/ui/dialog.h"
#include "editor/ui/screen.h"
#include "editor/ui/text.h"
#include "editor/utilities/map_transforms.h"
#include "editor/view/view.h"
#include "editor/wad/datafiles.h"
#include "editor/wad/rescinfo.h"
#include "platform/clock.h"
#include "platform/dosfs.h"
#include "platform/memory.h"

namespace utilities {

// One shared set, created at the first call. A callback may be empty, so test it before calling
// it.
Hooks& hooks() {
    static Hooks h;
    return h;
}

namespace {

// Null when no hook is set or the hook returns null; callers must check and use their defaults.
tarvo::ConfigRecord* config() { return hooks().config ? hooks().config() : nullptr; }

// Sets font, colour and position on each call, so it does not depend on what was drawn before. The
// text position is left behind the string, where ProgressBox picks it up.
void text(int x, int y, const std::string& s, int colour = 15) {
    ui::ScreenDrawing screen;
    ui::selectFont(0);
    ui::setTextColour(colour);
    ui::setTextPosition(x, y);
    ui::drawText(s);
}

// Text is ORed into the screen, so a new value drawn over an old one would mix with it. This
// blanks 12 rows first, the height of a text line here.
void clearText(int x1, int y, int x2) {
    ui::ScreenDrawing screen;
    ui::fillBar(x1, y, x2, y + 11, 0);
}

// One number of a utility dialog: its row label, its button and how the
// value shows.
struct NumberRow {
    // `button` is the caption and also the prompt when the number is typed.
    std::string label, button;
    std::uint8_t key = 0;
    int value = 0;
    // When empty, the plain number is shown.
    std::function<std::string(int)> show;
};

// A dialog of number entries: each key asks for its value, `extra` handles
// further keys; true for Enter, false for Escape.
bool numberDialog(const std::string& title, std::vector<NumberRow>& rows, const std::vector<std::string>& notes,
                  const std::string& extraButton = {}, std::uint8_t extraKey = 0,
                  const std::function<void()>& extra = {}) {
    // Rows take 16 and notes 12 each: three rows without notes give 52 + 48 + 24 = 124, two rows
    // with two notes 132.
    const int height = 52 + static_cast<int>(rows.size()) * 16 + static_cast<int>(notes.size()) * 12 + 24;
    ui::openBox(title, 280, height);
    const ui::Box b = ui::currentBox();
    int y = b.top + 26;
    std::vector<int> rowY;
    // Collects the accepted keys while the rows are laid out, so a row cannot have a button the
    // loop does not wait for.
    std::string keys;
    for (const NumberRow& r : rows) {
        text(b.left + 12, y, r.label, 15);
        ui::addButton(b.right - 92, y, b.right - 12, y + 12, r.button, r.key, 0);
        rowY.push_back(y);
        keys += static_cast<char>(r.key);
        y += 16;
    }
    for (const std::string& n : notes) {
        text(b.left + 12, y, n, 7);
        y += 12;
    }
    // The values lie between the labels and the buttons, which start at right - 92, so clearing a
    // value touches neither.
    const int valueX = b.left + 136, valueRight = b.right - 100;
    // The cursor is hidden while the values are redrawn, so the drawing does not run over it.
    auto showValues = [&] {
        ui::hideCursor();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            clearText(valueX, rowY[i], valueRight);
            const std::string s = rows[i].show ? rows[i].show(rows[i].value) : std::to_string(rows[i].value);
            text(valueX, rowY[i], s, 14);
        }
        ui::showCursor();
    };
    showValues();
    ui::okButton();
    ui::bottomButton("cancel", 27, 0);
    if (extra) {
        ui::bottomButton(extraButton, extraKey, 0);
        keys += static_cast<char>(extraKey);
    }
    // Enter (13) and Escape (27) are accepted in every number dialog and are the only ways out of
    // the loop.
    keys += "\r\x1b";
    bool ok = false;
    while (true) {
        const ui::Key k = ui::waitForKey(keys);
        if (k.code == 13 || k.code == 27) {
            ok = k.code == 13;
            break;
        }
        // `extra` changes the rows through references its caller captured; showValues() at the end
        // of the round makes the result visible.
        if (extra && k.code == extraKey) {
            extra();
        } else {
            for (NumberRow& r : rows)
                if (r.key == k.code) {
                    // The entry works on a copy, and the row takes it over only when enterNumber
                    // returns true. The value is held to 16 bits: 40000 becomes 32767.
                    int v = r.value;
                    if (ui::enterNumber(v, r.button)) r.value = std::clamp(v, -32768, 32767);
                }
        }
        showValues();
    }
    ui::waitForRelease();
    ui::closeBox();
    return ok;
}

// The backtick is the narrow space of the font, so a small gap stands before the percent sign.
std::string percent(int v) { return std::to_string(v) + "`%"; }

// Only marks the view; nothing is drawn here.
void afterMapChange() { doc::current().view().redraw = true; }

}  // namespace

// All rows start at 0, so Enter straight away asks for a shift that moves nothing.
void shiftDialog() {
    std::vector<NumberRow> rows = {{"X (east/west)", "change X", 'X', 0, {}},
                                   {"Y (north/south)", "change Y", 'Y', 0, {}},
                                   {"Z (up/down)", "change Z", 'Z', 0, {}}};
    // Only fills in the rows. The amounts can still be edited, and the map moves when Enter is
    // pressed. The captured references hold because `rows` is not resized while the dialog runs.
    auto centre = [&] {
        const Amounts a = centreAmounts();
        rows[0].value = a.x;
        rows[1].value = a.y;
        rows[2].value = a.z;
    };
    if (!numberDialog("Map shift", rows, {}, "center", 'C', centre)) return;
    // When the shift is refused, shiftMap has already left a notice, and the view needs no redraw.
    if (shiftMap({rows[0].value, rows[1].value, rows[2].value})) afterMapChange();
}

// The rows start at 100 percent, which leaves the map as it is.
void expandDialog() {
    std::vector<NumberRow> rows = {{"X (east/west)", "change X", 'X', 100, percent},
                                   {"Y (north/south)", "change Y", 'Y', 100, percent},
                                   {"Z (up/down)", "change Z", 'Z', 100, percent}};
    if (!numberDialog("Map expand", rows, {})) return;
    if (expandMap({rows[0].value, rows[1].value, rows[2].value})) afterMapChange();
}

// 100 percent and +0 are the neutral values. Unlike the shift there is no result to test, because
// adjustLight clamps each light and does not refuse.
void lightDialog() {
    std::vector<NumberRow> rows = {
        {"A: Amplify", "change A", 'A', 100, percent},
        {"B: Brighten", "change B", 'B', 0, [](int v) { return (v >= 0 ? "+" : "") + std::to_string(v); }}};
    const std::vector<std::string> notes = {"new`light`=`old`light`x`A`/100`+`B",
                                            "note:`light`value`must`be`in`[0..255]"};
    if (!numberDialog("Map light adjustment", rows, notes)) return;
    adjustLight(rows[0].value, rows[1].value);
    afterMapChange();
}

namespace {

// The "Progress..." box of a replacement run.
class ProgressBox {
public:
    ProgressBox() {
        ui::openBox("Progress...", 300, 300);
        b_ = ui::currentBox();
        y_ = b_.top + 24;
        ui::setTextPosition(b_.left + 12, y_);
    }
    void line(const std::string& s, int colour = 15) {
        // Lines that no longer fit in the box are dropped, while the replacement itself goes on.
        if (y_ > b_.bottom - 40) return;
        text(b_.left + 12, y_, s, colour);
        // Remembers where the string ended, so the dots carry on from there.
        x_ = ui::textX();
    }
    void dot() {
        // Dots stop short of the right edge. They are only a sign of progress; the count comes
        // from replaceTexture.
        if (x_ < b_.right - 20 && y_ <= b_.bottom - 40) {
            text(x_, y_, ".", 15);
            x_ = ui::textX();
        }
    }
    void next() { y_ += 12; }
    // The total, then a key closes the box.
    void finish(int total) {
        next();
        line(std::to_string(total) + " textures replaced.", 14);
        // Enter, Escape, Space, N and Y are accepted.
        ui::waitForKey(std::string_view("\r\x1b N Y", 6));
        ui::waitForRelease();
        ui::closeBox();
    }
private:
    ui::Box b_;
    // Where the next line and the next dot go; next() moves y_ down, and line() and dot() move x_.
    int y_ = 0, x_ = 0;
};

// Needs an open ProgressBox and the caller's ScopedEdit. The box gets one dot for each SideDef or
// sector that changes.
int runReplacement(ProgressBox& box, const std::string& from, const std::string& to) {
    box.line(from + "  to  " + to + "  ");
    const int n = replaceTexture(from, to, [&] { box.dot(); });
    box.line(" " + std::to_string(n));
    box.next();
    return n;
}

std::string defaultListName() {
    // The list's file name comes from the message texts, with a fixed name when that text is
    // empty.
    const std::string name = messages::text(267);
    return name.empty() ? std::string("TEXTREPL.TXT") : name;
}

void chooseName(std::string& name, bool walls) {
    if (walls) {
        // The wall chooser also takes an x and a y, which are of no use here and are dropped.
        int x = 0, y = 0;
        choosers::chooseWallTexture(name, x, y, 0);
    } else {
        choosers::chooseFlat(name);
    }
}

// "Replace specified texture": false for Escape.
bool specifyDialog(std::string& from, std::string& to, bool& walls) {
    bool ok = false;
    // The box is closed and built again for each key, so the choosers and the text entry run
    // without it on the screen, and the next round shows the new names and captions.
    while (true) {
        ui::openBox("Replace specified texture", 180, 150);
        const ui::Box b = ui::currentBox();
        text(b.left + 12, b.top + 22, walls ? "Select wall textures" : "Select floor/ceiling textures", 15);
        ui::addButton(b.left + 12, b.top + 36, b.right - 12, b.top + 48, walls ? "(floor/ceiling?)" : "(wall?)", 'F', 0);
        text(b.left + 12, b.top + 54, from, 14);
        ui::addButton(b.left + 12, b.top + 68, b.left + 80, b.top + 80, "select", 'R', 0);
        ui::addButton(b.left + 88, b.top + 68, b.right - 12, b.top + 80, "type in", 'T', 0);
        text(b.left + 12, b.top + 86, "With", 15);
        text(b.left + 60, b.top + 86, to, 14);
        ui::addButton(b.left + 12, b.top + 100, b.left + 80, b.top + 112, "select", 'W', 0);
        ui::addButton(b.left + 88, b.top + 100, b.right - 12, b.top + 112, "type in", 'Y', 0);
        ui::okButton();
        const ui::Key k = ui::waitForKey(std::string_view("FRTWY\r\x1b", 7));
        ui::waitForRelease();
        ui::closeBox();
        if (k.code == 13 || k.code == 27) {
            ok = k.code == 13;
            break;
        }
        // "?" stands for a name not chosen yet and is offered as an empty field. A cancelled or
        // empty entry, or one that cleanName refuses, keeps the old name.
        auto typed = [](std::string& name) {
            const std::string s = ui::enterString(name == "?" ? "" : name, "Texture...", 8);
            if (s != "**CANCEL" && !s.empty()) name = cleanName(s).empty() ? name : cleanName(s);
        };
        switch (k.code) {
            // Changes only the captions and which chooser opens; names already picked stay.
            case 'F': walls = !walls; break;
            case 'R': chooseName(from, walls); break;
            case 'W': chooseName(to, walls); break;
            case 'T': typed(from); break;
            case 'Y': typed(to); break;
            default: break;
        }
    }
    return ok;
}

// Works without a configuration too: the names then start as "?" and walls are selected.
void specifiedReplacement(tarvo::ConfigRecord* c) {
    std::string from = c ? c->replaceFrom.str() : "?", to = c ? c->replaceWith.str() : "?";
    if (from.empty()) from = "?";
    if (to.empty()) to = "?";
    bool walls = c ? c->replaceWalls != 0 : true;
    const bool ok = specifyDialog(from, to, walls);
    // The choices are stored before `ok` is looked at, so they are kept after Escape as well.
    if (c) {
        c->replaceFrom.assign(from);
        c->replaceWith.assign(to);
        c->replaceWalls = walls ? 1 : 0;
    }
    if (!ok) return;
    // Gives one more chance to pick a name that is still "?"; if it stays so, the replacement is
    // given up.
    auto ask = [&](std::string& name, const char* prompt) {
        if (name != "?") return true;
        ui::statusBox(prompt, "");
        chooseName(name, walls);
        ui::statusBox("", "");
        return name != "?";
    };
    // The second name is not asked for when the first was given up, and both questions come before
    // the edit is opened, so giving up leaves no edit behind.
    if (!ask(from, "Replace...") || !ask(to, "With...")) return;
    em_map::ScopedEdit edit("Texture replace");
    ProgressBox box;
    // `walls` is not passed on: the name is replaced on walls and flats alike.
    const int n = runReplacement(box, from, to);
    // Committed before finish() waits for a key, so the edit is complete while the result is on
    // the screen.
    edit.commit();
    box.finish(n);
    afterMapChange();
}

}  // namespace

// Returns the number of changed records, which may be 0, or -1 with a message pending when the
// file is missing or has a bad line.
int replaceFromList(const std::string& fileName, const std::string& dataDirectory) {
    const datafiles::Found found = datafiles::findDataFile(dataDirectory, fileName);
    std::vector<std::byte> bytes;
    if (!found.exists || platform::dosfs::readFile(found.path, bytes) != 0) {
        messages::setPending("File\\Missing file: " + fileName);
        return -1;
    }
    const std::string content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::vector<Replacement> list;
    int bad = 0;
    // Every line is read before anything is replaced, so a bad line leaves
    // the map as it was.
    if (!parseReplacementList(content, list, bad)) {
        messages::setPending("*File\\Error in " + fileName + ", line " + std::to_string(bad) +
                             ". Nothing was replaced.");
        return -1;
    }
    // One edit spans the whole list, so a single undo takes all its replacements back.
    em_map::ScopedEdit edit("Texture replace");
    ProgressBox box;
    int total = 0;
    // The entries run in the order of the file and each sees the results of those before it: "A>B"
    // followed by "B>C" turns A into C.
    for (const Replacement& r : list) total += runReplacement(box, r.from, r.to);
    edit.commit();
    box.finish(total);
    return total;
}

void textureReplaceDialog() {
    tarvo::ConfigRecord* c = config();
    const std::string file = defaultListName();
    ui::openBox("Texture Replace", 283, 90);
    const ui::Box b = ui::currentBox();
    {
        ui::ScreenDrawing screen;
        ui::setTextColour(15);
        ui::setTextPosition(b.left + 12, b.top + 24);
        ui::wrappedText(messages::text(160, file));
    }
    ui::bottomButton("cancel", 27, 0);
    ui::bottomButton("specify", 'S', 0);
    ui::bottomButton(file, 'L', 0);
    // Escape matches neither branch below, so the dialog ends without a change.
    const ui::Key k = ui::waitForKey(std::string_view("SL\x1b", 3));
    ui::waitForRelease();
    ui::closeBox();
    if (k.code == 'S') {
        specifiedReplacement(c);
    } else if (k.code == 'L') {
        ui::openBox("Are you sure?", 283, 90);
        const ui::Box q = ui::currentBox();
        {
            ui::ScreenDrawing screen;
            ui::setTextColour(15);
            ui::setTextPosition(q.left + 12, q.top + 24);
            ui::wrappedText(messages::text(161) + " Are you sure you want to do this?");
        }
        ui::bottomButton("No", 'N', 0);
        ui::bottomButton("Yes", 'Y', 0);
        const ui::Key a = ui::waitForKey(std::string_view("YN\r\x1b", 4));
        ui::waitForRelease();
        ui::closeBox();
        // Only Y goes on; Enter and Escape count as No, since this replaces names throughout the
        // map.
        if (a.code != 'Y') return;
        // -1 means that nothing was replaced, so there is nothing to redraw; 0 or more marks the
        // view.
        if (replaceFromList(file, c ? c->dataDirectory.str() : "") >= 0) afterMapChange();
    }
}

std::string mapSizeLine() { return "File size (unbuilt): " + std::to_string(unbuiltSize()); }

// Hours 0 and 12 both show as 12: 0:05 gives "12:05am", 12:05 gives "12:05pm" and 13:07 gives
// "1:07pm".
std::string clockText(int hour, int minute) {
    const int h = hour % 12 == 0 ? 12 : hour % 12;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d:%02d%s", h, minute % 60, hour < 12 ? "am" : "pm");
    return buf;
}

namespace {

void drawClock(const ui::Box& b) {
    const platform::clock::DateTime t = platform::clock::now();
    const std::string s = clockText(t.hour, t.minute);
    // The width is measured in the selected font, so font 0 must be chosen before the
    // right-aligned position is worked out.
    ui::selectFont(0);
    text(b.right - 12 - ui::textWidth(s), b.top + 22, s, 7);
}

// The window closes on a key or its button; "run INFO" hands over to INFO.BAT.
void closeWithRunInfo() {
    ui::okButton();
    ui::bottomButton("run``INFO", 'I', 0);
    const ui::Key k = ui::waitForKey(std::string_view("I\r\x1b "));
    ui::waitForRelease();
    ui::closeBox();
    // The box is already closed when the hook takes over. Without a hook the key just closes the
    // window.
    if (k.code == 'I' && hooks().runInfo) hooks().runInfo();
}

}  // namespace

void mapInformation() {
    doc::Document& d = doc::current();
    ui::openBox("Map Information", 240, 200);
    const ui::Box b = ui::currentBox();
    drawClock(b);
    std::string name = view::mapNameText(d);
    // A trailing " *" is cut off so that "from" follows the bare name. The length test keeps the
    // compare position in range and the name from becoming empty.
    if (name.size() > 2 && name.compare(name.size() - 2, 2, " *") == 0) name.resize(name.size() - 2);
    {
        // The map-name glyphs are in the small font.
        ui::ScreenDrawing screen;
        ui::selectFont(1);
        ui::setTextColour(15);
        ui::setTextPosition(b.left + 12, b.top + 24);
        ui::drawText(name + " from");
        // Back to the normal font, so the small one does not stay selected after this line.
        ui::selectFont(0);
    }
    const em_map::MapState& m = em_map::mapState();
    rescinfo::WadList& wads = d.wadList();
    const std::string wad = m.mapWad >= 0 && m.mapWad <= wads.count() ? wads.entry(m.mapWad).fileName : "(new map)";
    text(b.left + 12, b.top + 34, wad, 14);
    // These are live records only, while the size line below counts deleted slots too, so the two
    // need not agree.
    const LiveCounts c = liveCounts();
    const std::pair<const char*, int> rows[] = {{"  Vertices:", c.vertices},
                                                {"  LineDefs:", c.lineDefs},
                                                {"  SideDefs:", c.sideDefs},
                                                {"  Sectors:", c.sectors},
                                                {"  Things:", c.things}};
    int y = b.top + 52;
    for (const auto& [label, n] : rows) {
        text(b.left + 12, y, label, 15);
        text(b.left + 132, y, std::to_string(n), 14);
        y += 12;
    }
    text(b.left + 12, y + 6, mapSizeLine(), 15);
    // Shown only while the built map has no later changes.
    if (m.built && !m.modified) text(b.left + 12, y + 20, "This map is ready to run.", 10);
    closeWithRunInfo();
}

void systemInformation() {
    tarvo::ConfigRecord* c = config();
    ui::openBox("System Information", 300, 260);
    const ui::Box b = ui::currentBox();
    drawClock(b);
    int y = b.top + 22;
    // Each call moves `y` on, so the order of the calls is the order on the screen. An empty value
    // leaves the label alone, as a heading.
    auto row = [&](const std::string& label, const std::string& value) {
        text(b.left + 12, y, label, 15);
        if (!value.empty()) text(b.left + 120, y, value, 14);
        y += 12;
    };
    static const char* const kGames[] = {"none", "DOOM", "DOOM II", "HERETIC"};
    const int engine = c ? c->engine() : 0;
    row("Configuration: ", "");
    row(" Config file", hooks().configName ? hooks().configName() : std::string(tarvo::kDefaultConfigName));
    // Engine 10 picks the fourth name; other numbers are held to 0..2, so an unknown one cannot
    // read past the table.
    row("   Game: ", kGames[engine == 10 ? 3 : std::clamp(engine, 0, 2)]);
    row("   Data: ", c ? c->dataDirectory.str() : "");
    const double freeKb = platform::memory::freeBytes() / 1024.0;
    // The memory at start-up is the whole conventional memory the editor has.
    const std::uint32_t start = std::max(platform::memory::budget(), platform::memory::freeBytes());
    const double startKb = start / 1024.0;
    char buf[96];
    // The test of startKb avoids a division by zero when no memory is reported.
    std::snprintf(buf, sizeof buf, "%.3f`k`=`%.1f`%%`of`%.0f`k", freeKb, startKb > 0 ? freeKb * 100 / startKb : 0.0,
                  startKb);
    row("Memory Available: ", "");
    text(b.left + 24, y, buf, 14);
    y += 16;
    text(b.left + 12, y, "Memory Used:", 15);
    text(b.left + 120, y, "blks", 7);
    text(b.left + 160, y, "x  size", 7);
    text(b.left + 220, y, "= used", 7);
    y += 12;
    em_map::Store& st = em_map::store();
    // Rounds up, so a partly filled page counts whole: with 32 records to a page, 33 records take
    // 2 blocks.
    auto blocks = [](int count, int per) { return (count + per - 1) / per; };
    double resources = 0;
    // Draws a line and also adds its size to `resources`, so all tables must run before the
    // totals. Three blocks of 1792 bytes give 5.25 k.
    auto table = [&](const char* label, const std::string& blks, int nblocks, int size) {
        const double kb = double(nblocks) * size / 1024.0;
        resources += kb;
        char used[32];
        std::snprintf(used, sizeof used, "%.2f``k", kb);
        text(b.left + 12, y, label, 15);
        text(b.left + 120, y, blks, 14);
        text(b.left + 160, y, std::to_string(size), 14);
        text(b.left + 220, y, used, 14);
        y += 12;
    };
    const int v = blocks(st.vertices(), em_map::kVerticesPerPage), l = blocks(st.lineDefs(), em_map::kLineDefsPerPage),
              s = blocks(st.sideDefs(), em_map::kSideDefsPerPage), se = blocks(st.sectors(), em_map::kSectorsPerPage),
              t = blocks(st.things(), em_map::kThingsPerPage);
    table("   Vertices:", std::to_string(v), v, 128);
    table("   LineDefs:", std::to_string(l), l, 1792);
    // The SideDef pages: the one cache page, the pages in conventional
    // memory, and all of them.
    int conventional = 0;
    em_map::SideDefPages& pages = st.sideDefPages();
    // inExtendedMemory is asked only about pages that exist.
    for (int k = 0; k < em_map::SideDefPages::kPages; ++k)
        conventional += pages.exists(k) && !pages.inExtendedMemory(k);
    table("   SideDefs:", "1+" + std::to_string(conventional) + "/" + std::to_string(s), s, 1920);
    table("   Sectors:", std::to_string(se), se, 1664);
    table("   Things:", std::to_string(t), t, 320);
    // The sizes are unsigned, so the comparison keeps a larger free amount from wrapping into a
    // huge number.
    const double used = start > platform::memory::freeBytes() ? (start - platform::memory::freeBytes()) / 1024.0 : 0.0;
    auto total = [&](const char* label, double kb) {
        // The resources are worked out from page counts and not measured, so "used" less
        // "resources" can fall below zero; it then shows as 0.00.
        std::snprintf(buf, sizeof buf, "%.2f``k", std::max(kb, 0.0));
        text(b.left + 12, y, label, 15);
        text(b.left + 220, y, buf, 14);
        y += 12;
    };
    total("   (total resources)", resources);
    total(" Editor data", used - resources);
    total(" Total program", used);
    closeWithRunInfo();
}

}  // namespace utilities
