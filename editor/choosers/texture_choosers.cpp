/*
 * Lets the user pick a floor/ceiling or wall texture by name, either from a list window or in the
 * graphical viewer. chooseFlat and chooseWallTexture try the viewer first when the configuration
 * asks for it, then alternate between list and viewer until one of them settles the matter. The
 * list functions write the caller's name and flag the current view for redraw when they return
 * Chosen; on Cancelled or Viewer they leave both alone. Window sizes are worked out separately,
 * from the entry count or the game.
 */
#include "editor/choosers/texture_choosers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include "editor/choosers/catalogue_choosers.h"
#include "editor/choosers/choosers.h"
#include "editor/document/document.h"
#include "editor/map/texture_lists.h"
#include "editor/ui/screen.h"
#include "editor/ui/text.h"
#include "editor/view/edit_ops.h"
#include "editor/view/view.h"
#include "editor/viewer/viewer.h"

namespace choosers {
namespace {

constexpr char kAnimatedMarker = 6;
constexpr std::uint8_t kScanF10 = 68, kScanInsert = 82;

// False when no config hook is set or when it returns null, so the choosers then start with the
// list.
bool pickFromViewer() {
    const auto& config = edit::hooks().config;
    const tarvo::ConfigRecord* c = config ? config() : nullptr;
    return c != nullptr && c->pickTexturesFromViewer != 0;
}

std::string upper(std::string s) {
    // toupper is undefined for negative values other than EOF, which a plain char above 127 can
    // be, hence the cast to unsigned char.
    for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

// Shows the chooser's two status lines while it is open.
class StatusLines {
public:
    StatusLines(const std::string& a, const std::string& b) { ui::statusBox(a, b); }
    // Blanking the lines here covers every return path of the choosers.
    ~StatusLines() { ui::statusBox("", ""); }
    StatusLines(const StatusLines&) = delete;
    StatusLines& operator=(const StatusLines&) = delete;
};

// Any engine number other than 1 and 10 counts as DOOM2.
std::string gameName(int engine) { return engine == 1 ? "DOOM" : engine == 10 ? "HERETIC" : "DOOM2"; }

}  // namespace

WallWindow wallWindow(int textures) {
    // With 98 textures n is 100: sqrt(20) is 4.47, so 4 columns, and 100 / 4 + 0.99 gives 25 rows.
    const int n = std::max(textures, 0) + 2;
    const int columns = std::clamp(static_cast<int>(std::sqrt(n / 5.0)), 1, 8);
    // Adding 0.99 rounds up: with at most 8 columns a fraction left by the division is at least
    // 1/8.
    const int rows = static_cast<int>(static_cast<double>(n) / columns + 0.99);
    WallWindow w;
    w.layout = {std::max(textures, 0) + 1, fittingRows(rows, 8, 35), columns, 64, 8};
    w.width = columns * 64 + 20;
    // Uses the rows that fittingRows returned, not the computed ones, so the window matches the
    // layout.
    w.height = w.layout.rows * 8 + 35;
    return w;
}

FlatWindow flatWindow(int engine, int flats) {
    // The size depends on the engine alone; flats only sets the entry count.
    FlatWindow w;
    if (engine == 10) {
        w.layout = {flats, 26, 2, 180, 8};
        w.width = 375;
        w.height = 243;
    } else if (engine == 1) {
        w.layout = {flats, 49, 2, 180, 8};
        w.width = 375;
        w.height = 430;
    } else {
        w.layout = {flats, 42, 3, 173, 8};
        w.width = 530;
        w.height = 375;
    }
    return w;
}

WallLists editorWallLists() {
    WallLists l;
    for (const datafiles::WallRecord& w : datafiles::dataFiles().walls()) l.names[0].push_back(w.name);
    em_map::TextureLists& t = em_map::textureLists();
    if (t.count(em_map::TextureLists::Extra) > 0) {
        // Reading moves a position kept in the shared list. Rewinding first gives the names from
        // the start, and rewinding afterwards leaves the list ready for its next reader.
        t.rewind(em_map::TextureLists::Extra);
        std::string name;
        while (t.nextName(em_map::TextureLists::Extra, name)) l.names[1].push_back(name);
        t.rewind(em_map::TextureLists::Extra);
    }
    return l;
}

ListEnd chooseFlatFrom(const std::vector<datafiles::FlatRecord>& flats, int engine, std::string& name) {
    HelpTopic topic("Choose floor/ceiling texture");
    StatusLines status("Press^F10", "for^viewer");
    const int n = static_cast<int>(flats.size());
    const FlatWindow w = flatWindow(engine, n);
    ListChooser c;
    c.title = "Choose a Floor/Ceiling Texture";
    c.width = w.width;
    c.height = w.height;
    c.layout = w.layout;
    c.originX = 18;  // room for the animated marker
    c.frameWidth = w.layout.columnWidth - 4;
    c.endScans = std::string(1, static_cast<char>(kScanF10));
    // Case is ignored, and the last of several equal names wins. Without a match c.current keeps
    // its default.
    for (int i = 0; i < n; ++i)
        if (upper(flats[static_cast<std::size_t>(i)].name) == upper(name)) c.current = i;
    c.drawEntry = [&flats](int i, int x, int y, int colour) {
        const datafiles::FlatRecord& f = flats[static_cast<std::size_t>(i)];
        if (isAnimatedFlat(upper(f.name))) drawTextAt(x - 6, y, std::string(1, kAnimatedMarker), colour);
        drawTextAt(x, y, f.name, colour);
        drawTextAt(x + 55, y, f.description, colour);
    };
    // Places the legend 2 below the last row: 26 rows of 8 put it at originY + 210.
    const int legendY = c.originY + w.layout.rows * 8 + 2;
    c.drawExtras = [legendY](const ui::Box& box, int) {
        drawTextAt(box.left + 12, box.top + legendY,
                   std::string("(\"") + kAnimatedMarker + "\" = animated image)", kEntryColour);
    };
    const ListChoice r = runList(c);
    // endScans holds just F10, so a Key result is taken as a request for the viewer.
    if (r.kind == ListChoice::Key) return ListEnd::Viewer;
    if (r.kind != ListChoice::Chosen || r.index < 0 || r.index >= n) return ListEnd::Cancelled;
    name = upper(flats[static_cast<std::size_t>(r.index)].name);
    doc::current().view().redraw = true;
    return ListEnd::Chosen;
}

void chooseFlat(std::string& name) {
    // Flats have no use for offsets here; x and y only fill the viewer's parameters and are
    // dropped.
    int x = 0, y = 0;
    // A viewer that could not run gives the list instead.
    if (pickFromViewer() && viewer::view(viewer::kPickFlat, name, x, y, 0, 0)) return;
    while (true) {
        const ListEnd end = chooseFlatFrom(datafiles::dataFiles().flats(), gameEngine(), name);
        if (end != ListEnd::Viewer) return;
        if (viewer::view(viewer::kPickFlat, name, x, y, 0, 0)) return;
    }
}

ListEnd chooseWallFrom(const WallLists& lists, int engine, std::string& name) {
    HelpTopic topic("Choose wall texture");
    const bool second = !lists.names[1].empty();
    StatusLines status(second ? "Click^2nd" : "Press^F10", second ? "for^more" : "for^viewer");
    int list = 0;
    while (true) {
        const std::vector<std::string>& names = lists.names[list];
        const int n = static_cast<int>(names.size());
        const WallWindow w = wallWindow(n);
        ListChooser c;
        c.title = list == 0 ? "Choose a " + gameName(engine) + " Wall Texture" : "Choose a Wall Texture";
        c.width = w.width;
        c.height = w.height;
        c.layout = w.layout;
        c.frameWidth = 62;
        // Right click and Insert end the list only when there is a second one to switch to. F10
        // works either way, even when the status line advertises the click.
        c.rightClickEnds = second;
        c.endScans = std::string(1, static_cast<char>(kScanF10));
        if (second) c.endScans += static_cast<char>(kScanInsert);
        for (int i = 0; i < n; ++i)
            if (upper(names[static_cast<std::size_t>(i)]) == upper(name)) c.current = i;
        // Row n, one past the names, is the "- (none)" entry.
        if (name == "-") c.current = n;
        c.drawEntry = [&names, n](int i, int x, int y, int colour) {
            drawTextAt(x, y, i < n ? names[static_cast<std::size_t>(i)].substr(0, 8) : "- (none)", colour);
        };
        const ListChoice r = runList(c);
        if (r.kind == ListChoice::Cancelled) return ListEnd::Cancelled;
        // Must come before the next test, which treats any remaining key as a request for the
        // other list.
        if (r.kind == ListChoice::Key && r.key.scan == kScanF10) return ListEnd::Viewer;
        if (r.kind == ListChoice::RightClick || r.kind == ListChoice::Key) {
            // Swaps 0 and 1. The next pass builds a new chooser because the window size depends on
            // the list's length.
            list = 1 - list;
            continue;
        }
        // Index n is valid here, unlike in the flat chooser, as it stands for "-".
        if (r.index < 0 || r.index > n) return ListEnd::Cancelled;
        name = r.index == n ? "-" : names[static_cast<std::size_t>(r.index)];
        doc::current().view().redraw = true;
        return ListEnd::Chosen;
    }
}

void chooseWallTexture(std::string& name, int& xOffset, int& yOffset, int spaceHeight, int wallWidth) {
    // wallWidth goes in before spaceHeight, the reverse of this function's own order. Both are
    // int, so a mix-up would compile.
    if (pickFromViewer() && viewer::view(viewer::kPickWall, name, xOffset, yOffset, wallWidth, spaceHeight)) return;
    const WallLists lists = editorWallLists();
    while (true) {
        const ListEnd end = chooseWallFrom(lists, gameEngine(), name);
        if (end != ListEnd::Viewer) return;
        if (viewer::view(viewer::kPickWall, name, xOffset, yOffset, wallWidth, spaceHeight)) return;
    }
}

}  // namespace choosers
