/*
 * Offers things, sector types, actions and sector styles as lists to choose from. Each chooser
 * fills in a ListChooser with its layout and drawing callbacks, lets runList do the input, and
 * turns the index that comes back into a type, number or style. The callbacks refer to the
 * caller's list, which has to live until runList returns. Without a choice the current value is
 * returned, or 0 for styles; a choice marks the view for redrawing.
 */
#include "editor/choosers/catalogue_choosers.h"

#include <algorithm>

#include "editor/choosers/chooser_list.h"
#include "editor/choosers/choosers.h"
#include "editor/document/document.h"
#include "editor/ui/screen.h"
#include "editor/ui/strings.h"
#include "editor/ui/text.h"
#include "editor/view/edit_ops.h"
#include "editor/view/view.h"

namespace choosers {
namespace {

constexpr char kAnimatedMarker = 6;
constexpr int kSeparatorColour = 8;

// Called on a choice only, so a cancelled chooser doesn't ask for a redraw.
void chosen() { doc::current().view().redraw = true; }

// A number right-aligned to end at `right`.
void numberBefore(int right, int y, int n, int colour) {
    const std::string s = std::to_string(n);
    drawTextAt(right - ui::textWidth(s), y, s, colour, ui::currentFont());
}

void centredText(const ui::Box& box, int y, const std::string& s, int colour) {
    // The width must be measured in the font used for drawing, and drawTextAt selects its font too
    // late for that.
    ui::selectFont(1);
    drawTextAt((box.left + box.right - ui::textWidth(s)) / 2, y, s, colour, 1);
}

}  // namespace

// Open data files decide first, then the configuration; with neither, the game is taken to be 2.
int gameEngine() {
    if (datafiles::dataFiles().isOpen()) return datafiles::dataFiles().engine();
    // The hook may be unset and may also return null, and both lead to the default.
    const auto& config = edit::hooks().config;
    const tarvo::ConfigRecord* c = config ? config() : nullptr;
    return c != nullptr ? c->gameEngine : 2;
}

// ---------------------------------------------------------------- things

std::vector<datafiles::ThingInfo> thingsInChooserOrder() {
    // chooserOrder holds indices into fileOrder, not the things themselves.
    const datafiles::ThingCatalog& c = datafiles::thingCatalog();
    std::vector<datafiles::ThingInfo> out;
    for (int i : c.chooserOrder()) out.push_back(c.fileOrder()[static_cast<std::size_t>(i)]);
    return out;
}

// A kind without a label, such as 2, gives an empty string, so the name stands alone.
std::string kindLabel(int kind) {
    switch (kind) {
        case 1: return "start  ";
        case 3: return "key   ";
        case 4: return "weapn ";
        case 5: return "ammo ";
        case 6: return "bonus ";
        case 7: return "foe  ";
        case 8: return "t.dest ";
        case 9: return "obst ";
        case 10: return "pic ";
        case 11: return "sound ";
        case 12: return "h.snd ";
        default: return "";
    }
}

int chooseThingFrom(const std::vector<datafiles::ThingInfo>& things, int current) {
    HelpTopic topic("Choose a thing");
    const int n = static_cast<int>(things.size());
    ListChooser c;
    c.title = "Choose a thing";
    c.width = 520;
    // The rows are rounded up so that three columns hold all entries: 100 things want 34 rows.
    // fittingRows lowers that when the box would be too high, and the rest goes to further pages.
    c.layout = {n, fittingRows((n + 2) / 3, 8, 36), 3, 165, 8};
    c.height = c.layout.rows * 8 + 36;
    c.originX = 18;  // room for the animated marker
    c.frameWidth = 163;
    // The highlight decides the first page shown, so this list opens on page one even when the
    // current thing is on a later page.
    c.startHighlight = 0;
    c.clickAnywhere = true;
    // When several entries match, the last one is marked as current; the other choosers do the
    // same.
    for (int i = 0; i < n; ++i)
        if (things[static_cast<std::size_t>(i)].type == current) c.current = i;
    const ListLayout layout = c.layout;
    c.drawEntry = [&things, layout](int i, int x, int y, int colour) {
        const datafiles::ThingInfo& t = things[static_cast<std::size_t>(i)];
        // Bit 0x80 of the class code asks for the marker, which goes 6 pixels left of the text.
        if ((t.classCode & 0x80) != 0) drawTextAt(x - 6, y, std::string(1, kAnimatedMarker), colour);
        // A line parts two kinds within a column. The top row gets none, which also keeps i - 1
        // from going below 0 at the first entry.
        if (layout.rowOf(i) > 0 && things[static_cast<std::size_t>(i - 1)].kind() != t.kind())
            ui::drawLine(x - 2, y - 1, x + 160, y - 1, kSeparatorColour);
        drawTextAt(x, y, kindLabel(t.kind()) + t.name, colour);
    };
    const ListChoice r = runList(c);
    // The index needs its own test: with clickAnywhere, a click or Enter on an empty list comes
    // back as Chosen with -1.
    if (r.kind != ListChoice::Chosen || r.index < 0 || r.index >= n) return current;
    chosen();
    return things[static_cast<std::size_t>(r.index)].type;
}

int chooseThing(int current) { return chooseThingFrom(thingsInChooserOrder(), current); }

// ---------------------------------------------------------------- sector types

std::vector<SectorTypeEntry> listedSectorTypes() {
    const datafiles::SectorTypes& s = datafiles::sectorTypes();
    std::vector<SectorTypeEntry> out;
    // Types named "*" leave gaps, so an entry's index can differ from its type number, and a
    // choice has to be read back through the entry.
    for (int t = 0; t <= s.largest(); ++t)
        if (s.name(t) != "*") out.push_back({t, s.name(t)});
    return out;
}

int chooseSectorTypeFrom(const std::vector<SectorTypeEntry>& types, int engine, int current) {
    HelpTopic topic("Choose sector type");
    const bool heretic = engine == 10;
    const int n = static_cast<int>(types.size());
    ListChooser c;
    c.title = "Choose a Sector Type";
    c.width = 155;
    // The rows are fixed for each game: 40 of 9 pixels for HERETIC, 15 or 16 of 12 otherwise.
    // Longer lists go on to further pages.
    c.layout = {n, heretic ? 40 : engine == 1 ? 15 : 16, 1, 0, heretic ? 9 : 12};
    c.height = c.layout.rows * c.layout.rowHeight + 36;
    c.font = heretic ? 1 : 0;
    c.frameWidth = 131;
    for (int i = 0; i < n; ++i)
        if (types[static_cast<std::size_t>(i)].type == current) c.current = i;
    c.drawEntry = [&types](int i, int x, int y, int colour) {
        const SectorTypeEntry& e = types[static_cast<std::size_t>(i)];
        // x + 18 is the right edge of the number and the name starts at x + 24. currentFont() is
        // the chooser's own font, which the list selects before it draws the entries.
        numberBefore(x + 18, y, e.type, colour);
        drawTextAt(x + 24, y, e.name, colour, ui::currentFont());
    };
    const ListChoice r = runList(c);
    if (r.kind != ListChoice::Chosen || r.index < 0 || r.index >= n) return current;
    chosen();
    return types[static_cast<std::size_t>(r.index)].type;
}

int chooseSectorType(int current) { return chooseSectorTypeFrom(listedSectorTypes(), gameEngine(), current); }

// ---------------------------------------------------------------- actions

std::vector<ActionEntry> gameActions() {
    const datafiles::DataFiles& files = datafiles::dataFiles();
    std::vector<ActionEntry> out;
    for (const datafiles::ActionLabel& l : datafiles::loadActionLabels(files)) {
        // Each label carries the index of its record, from which the number and the two flags are
        // taken.
        const datafiles::ActionRecord& a = files.actions()[static_cast<std::size_t>(l.record)];
        out.push_back({a.number, a.switched, a.repeatable, l.label, a.verbose});
    }
    return out;
}

int chooseActionFrom(const std::vector<ActionEntry>& actions, int current) {
    HelpTopic topic("Choose an Action");
    const int n = static_cast<int>(actions.size());
    ListChooser c;
    c.title = "Choose an Action";
    c.width = 530;
    c.layout = {n, fittingRows((n + 2) / 3, 8, 60), 3, 170, 8};
    c.height = c.layout.rows * 8 + 60;
    // Leaves room above the entries for the legend at 22.
    c.originY = 34;
    c.frameWidth = 168;
    c.clickAnywhere = true;
    for (int i = 0; i < n; ++i)
        if (actions[static_cast<std::size_t>(i)].number == current) c.current = i;
    c.drawEntry = [&actions](int i, int x, int y, int colour) {
        const ActionEntry& a = actions[static_cast<std::size_t>(i)];
        numberBefore(x + 14, y, a.number, colour);
        if (a.switched) drawTextAt(x + 18, y, "s", colour);
        if (a.repeatable) drawTextAt(x + 23, y, "r", colour);
        drawTextAt(x + 30, y, a.label, colour);
    };
    // Drawn again with each page, because the list clears the whole field first.
    c.drawExtras = [](const ui::Box& box, int) {
        centredText(box, box.top + 22, "(``s`=`switched, r`=`repeatable``)", kEntryColour);
    };
    // Just below the last row, measured from the top of the box: with 40 rows it is 34 + 320 + 6 =
    // 360. The 60 pixels added to the height above cover both the legend and this strip.
    const int stripY = c.originY + c.layout.rows * 8 + 6;
    c.highlighted = [&actions, stripY](const ui::Box& box, int i) {
        // Wipes the description of the entry highlighted before.
        ui::fillBar(box.left + 4, box.top + stripY - 1, box.right - 4, box.top + stripY + 8, 0);
        centredText(box, box.top + stripY, actions[static_cast<std::size_t>(i)].description, kCurrentColour);
    };
    const ListChoice r = runList(c);
    if (r.kind != ListChoice::Chosen) return current;
    chosen();
    // A choice with no entry highlighted, by a click or Enter, gives 0 and not the current number.
    return r.index >= 0 && r.index < n ? actions[static_cast<std::size_t>(r.index)].number : 0;
}

int chooseAction(int current) { return chooseActionFrom(gameActions(), current); }

// ---------------------------------------------------------------- sector styles

int chooseSectorStyleFrom(const std::vector<datafiles::StyleRecord>& styles, datafiles::StyleRecord& style) {
    // With no styles, message 104 is shown in place of an empty box.
    if (styles.empty()) {
        ui::setPending(ui::text(104));
        ui::showPendingMessage();
        return 0;
    }
    HelpTopic topic("Choose sector style");
    const int n = static_cast<int>(styles.size());
    ListChooser c;
    c.title = "Choose a Sector Style";
    c.width = 180;
    c.layout = {n, fittingRows(n, 12, 34), 1, 0, 12};
    c.height = c.layout.rows * 12 + 34;
    c.font = 0;
    c.frameWidth = 156;
    for (int i = 0; i < n; ++i)
        if (styles[static_cast<std::size_t>(i)].name == style.name) c.current = i;
    c.drawEntry = [&styles](int i, int x, int y, int colour) {
        drawTextAt(x, y, styles[static_cast<std::size_t>(i)].name, colour, 0);
    };
    const ListChoice r = runList(c);
    if (r.kind != ListChoice::Chosen || r.index < 0 || r.index >= n) return 0;
    style = styles[static_cast<std::size_t>(r.index)];
    chosen();
    return r.index + 1;
}

int chooseSectorStyle(datafiles::StyleRecord& style) {
    return chooseSectorStyleFrom(datafiles::dataFiles().styles(), style);
}

}  // namespace choosers
