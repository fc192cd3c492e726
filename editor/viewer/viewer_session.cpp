/*
 * Runs one opening of the viewer: start() chooses a tab and a list, key() changes the tab, list,
 * position or offsets, and a redraw paints the whole screen from that state. Image lists are built
 * on first use and each has its own position; listIndex() selects the one in force. Loading
 * problems collect in notices_, while a list that does not fit in memory sets endMessage_, which
 * makes key() leave. What drawImage() finds out about the current image is read afterwards by
 * drawInfo().
 */
#include "editor/viewer/viewer_session.h"

#include <algorithm>
#include <cstdlib>

#include "editor/commands/keys.h"
#include "editor/document/document.h"
#include "editor/map/texture_lists.h"
#include "editor/messages/messages.h"
#include "platform/memory.h"
#include "platform/vga.h"

namespace viewer {

namespace {

constexpr int kNameColumn = 260;
// 33 rows of 6 pixels take 198 of the 200 screen lines; row 16 is the centre, with 16 names above
// it and 16 below.
constexpr int kNameRows = 33;
constexpr int kMiddleRow = 16;
constexpr int kInfoX = 20;
constexpr int kInfoTop = 160;
// The distance from the middle row to either end, so a page key brings the top or bottom name to
// the middle.
constexpr int kPageStep = 16;

rescinfo::WadList& wads() { return doc::current().wadList(); }

bool isIwadTexture(const std::string& name) { return em_map::textureLists().isIwadTexture(name); }

}  // namespace

Colours coloursFor(rescinfo::Game game) {
    if (game == rescinfo::Game::Heretic) return {25, 35, 158, 15, 188, 191};
    return {90, 80, 30, 110, 240, 206};
}

Session::Session(const Request& request, std::uint8_t* screen, const ViewerFont& font, bool debug)
    : request_(request), screen_(screen), font_(font), debug_(debug),
      colours_(coloursFor(wads().host().game)), gameName_(wads().host().gameName),
      x_(request.xOffset), y_(request.yOffset) {}

// Second index into lists_, built_ and positions_. It follows wallList_ and frames_, so changing
// either one also changes what list(), current() and position() refer to.
int Session::listIndex() const {
    if (mode_ == kWall) return wallList_;
    if (mode_ == kSprite) return frames_ ? 1 : 0;
    return 0;
}

std::vector<ImageEntry>& Session::list() { return lists_[mode_][listIndex()]; }

// Null when the list is empty. The pointer leads into the list itself and must not be used after
// that list is rebuilt.
const ImageEntry* Session::current() const {
    const auto& l = lists_[mode_][listIndex()];
    if (l.empty()) return nullptr;
    return &l[static_cast<std::size_t>(wrapPosition(positions_[mode_][listIndex()], static_cast<int>(l.size())))];
}

void Session::note(const std::string& text) { notices_.push_back(text); }

bool Session::buildList(Mode m, int which) {
    std::vector<ImageEntry>& out = lists_[m][which];
    // Set before anything can fail, so ensureList() does not try again; a failure ends the viewer
    // through endMessage_ instead.
    built_[m][which] = true;
    const datafiles::DataFiles& files = datafiles::dataFiles();
    switch (m) {
    case kWall:
        if (which == 0) {
            out = wallList(files.iwadWalls(), 0);
        } else {
            const int provider = wads().textureProvider();
            // The PWAD list needs a texture provider from 1 to count(); without one it stays
            // empty.
            out = provider > 0 && provider <= wads().count() ? wallList(files.walls(), provider, isIwadTexture)
                                                            : std::vector<ImageEntry>{};
        }
        break;
    case kFloor: out = markedList(wads(), rescinfo::kFlats); break;
    case kSprite:
        // The frames list is filled by toggleList(), because it depends on the sprite being looked
        // at.
        if (which == 0) out = markedList(wads(), rescinfo::kSprites);
        break;
    case kPatch: {
        std::string missing;
        if (!patchList(wads(), out, missing)) note("Missing PNAMES in " + missing);
        break;
    }
    }
    // Four bytes an entry plus 5120: a list of 1000 names needs 9120 free bytes, or it is emptied
    // again.
    const std::uint64_t need = static_cast<std::uint64_t>(out.size()) * 4 + 5120;
    if (platform::memory::freeBytes() < need) {
        out.clear();
        endMessage_ = textOr(100, "", "Viewer\\Not enough memory to list the images.");
        return false;
    }
    // Exceeding the room only gives a notice; the list keeps all its entries.
    if (out.size() > static_cast<std::size_t>(kImageRoom)) note("Exceeded maximum images in viewer!");
    return true;
}

bool Session::ensureList() {
    const int w = listIndex();
    if (built_[mode_][w]) return true;
    return buildList(mode_, w);
}

Session::Outcome Session::start() {
    // Modes 10..13 open the same four tabs as 0..3, so 12 starts in Sprite; other values are
    // clamped.
    mode_ = static_cast<Mode>(std::clamp(request_.mode >= 10 ? request_.mode - 10 : request_.mode, 0, 3));
    const bool named = request_.name != "?";
    if (mode_ == kWall) {
        // Both wall lists are needed at once: a name missing from the game's list starts the
        // viewer in the PWAD's, provided that one has more than one entry.
        if (!buildList(kWall, 0) || !buildList(kWall, 1)) return Outcome::Failed;
        pwadTextures_ = lists_[kWall][1].size() > 1;
        if (named && pwadTextures_ && findName(lists_[kWall][0], request_.name) < 0) wallList_ = 1;
    } else if (!ensureList()) {
        return Outcome::Failed;
    }
    if (named && (mode_ == kWall || mode_ == kFloor)) {
        const std::string want = mode_ == kFloor ? normaliseFlatName(request_.name) : request_.name;
        // The exact name is tried before the normalised one; a name found under neither starts at
        // entry 0.
        int at = findName(list(), request_.name);
        if (at < 0) at = findName(list(), want);
        position() = std::max(at, 0);
    }
    draw();
    // draw() has just tried to load the first image, so the flag tells whether memory ran out for
    // it.
    return insufficientMemory_ ? Outcome::Failed : Outcome::Continue;
}

void Session::move(int delta) {
    const int n = static_cast<int>(list().size());
    position() = wrapPosition(position() + delta, n);
}

// wallList_, frames_ and the positions survive a change of tab. A viewer opened on another tab has
// not built the PWAD's walls yet, and without them it is not known whether INSERT has a second
// list to offer. A failure shows in endMessage_, which key() tests after the switch.
void Session::setMode(Mode m) {
    mode_ = m;
    if (m == kWall && !built_[kWall][1]) {
        buildList(kWall, 1);
        pwadTextures_ = lists_[kWall][1].size() > 1;
    }
    ensureList();
}

void Session::toggleList() {
    if (mode_ == kWall) {
        if (pwadTextures_) wallList_ ^= 1;
        return;
    }
    if (mode_ != kSprite) return;
    if (frames_) {
        // Back to all sprites, at the sprite last looked at.
        const ImageEntry* e = current();
        // Cleared only after current() has been read; from here position() means the place in the
        // full list.
        frames_ = false;
        if (e) position() = std::max(findName(list(), e->name), 0);
        return;
    }
    const ImageEntry* e = current();
    if (!e) return;
    std::vector<ImageEntry> f = framesOf(lists_[kSprite][0], e->name);
    if (f.size() <= 1) return;
    const std::string name = e->name;
    lists_[kSprite][1] = std::move(f);
    // Marked as built so that ensureList() keeps this list when the tab is entered again.
    built_[kSprite][1] = true;
    frames_ = true;
    position() = std::max(findName(list(), name), 0);
}

// A key with no meaning in the present state returns Continue without a redraw.
Session::Outcome Session::key(std::uint8_t code, std::uint8_t scan) {
    if (!endMessage_.empty()) return Outcome::Left;
    const int n = static_cast<int>(list().size());
    if (code == keys::Escape) {
        // Leaving gives back the caller's offsets, whatever the alignment keys did to them.
        x_ = request_.xOffset;
        y_ = request_.yOffset;
        return Outcome::Left;
    }
    if (code == keys::Enter) {
        const ImageEntry* e = current();
        // Browsing modes 10..13 never equal a tab number 0..3, so Enter picks nothing there. When
        // picking, it works only on the tab that was asked for.
        if (request_.mode != static_cast<int>(mode_) || !e) return Outcome::Continue;
        picked_ = mode_ == kFloor ? normaliseFlatName(e->name) : e->name;
        return Outcome::Picked;
    }
    if (code >= '1' && code <= '9' && aligning()) {
        // Digits act by their place on the keypad: 7 8 9 lower y, 1 2 3 raise it, the left column
        // lowers x and the right one raises it. From 5, 7 the key 3 leads to 6, 8.
        const int k = code - '0';
        if (k >= 7) --y_;
        if (k <= 3) ++y_;
        if (k == 7 || k == 4 || k == 1) --x_;
        if (k == 9 || k == 6 || k == 3) ++x_;
        draw();
        return Outcome::Continue;
    }
    if (debug_ && (code == 'I' || code == 'P')) {
        if (code == 'I') drawDebugCount();
        else drawDebugPalette();
        return Outcome::Continue;
    }
    if (code >= 'A' && code <= 'Z') {
        if (n > 0) position() = letterSearch(list(), wrapPosition(position(), n), static_cast<char>(code));
    } else if (code == 0) {
        switch (scan) {
        case keys::Up: move(-1); break;
        case keys::Down: move(1); break;
        case keys::PgUp: move(-kPageStep); break;
        case keys::PgDn: move(kPageStep); break;
        case keys::Home: position() = 0; break;
        case keys::End: position() = std::max(n - 1, 0); break;
        // Adding 3 modulo 4 steps back without going negative: from Wall, 0, to Patch, 3.
        case keys::Left: setMode(static_cast<Mode>((mode_ + 3) % 4)); break;
        case keys::Right: setMode(static_cast<Mode>((mode_ + 1) % 4)); break;
        case keys::Insert: toggleList(); break;
        default: return Outcome::Continue;
        }
    } else {
        return Outcome::Continue;
    }
    // A change of tab may have failed to build its list; then the viewer leaves without drawing.
    if (!endMessage_.empty()) return Outcome::Left;
    draw();
    return Outcome::Continue;
}

// --- loading --------------------------------------------------------------

bool Session::loadLump(int wad, int index, std::vector<std::byte>& out) {
    out.clear();
    // 0 is the IWAD and 1..count() are the PWADs, so count() itself is valid. A reference out of
    // range fails without a notice.
    if (wad < 0 || wad > wads().count()) return false;
    wad::WadFile& f = wads().entry(wad).file;
    if (index < 0 || index >= f.entryCount()) return false;
    const std::uint32_t size = static_cast<std::uint32_t>(std::max(f.entry(index).size, 0));
    // The lump counts against the memory budget only during the read and is released whether or
    // not that succeeds. A refusal notes the size and the free bytes, separated by a comma.
    if (size > platform::memory::freeBytes() || !platform::memory::reserve(size)) {
        insufficientMemory_ = true;
        note(std::to_string(size) + "," + std::to_string(platform::memory::freeBytes()));
        return false;
    }
    const bool ok = f.readLump(index, out);
    platform::memory::release(size);
    if (!ok) note("Error reading " + gameName_ + ".WAD.");
    return ok;
}

bool Session::loadPatch(const std::string& name, std::vector<std::byte>& out, int* wadOut) {
    wad::LumpRef ref;
    if (!wads().findLump(name, wads().count(), ref)) return false;
    if (wadOut) *wadOut = ref.wad;
    return loadLump(ref.wad, ref.index, out);
}

const std::vector<wad::LumpName>& Session::patchNamesOf(int w) {
    // A PWAD's texture definitions use its own PNAMES, or the IWAD's.
    auto read = [this](int i) {
        if (patchNamesRead_[static_cast<std::size_t>(i)]) return;
        // Set before the read, so a bad PNAMES is read and reported once and not at each redraw.
        patchNamesRead_[static_cast<std::size_t>(i)] = true;
        wad::WadFile& f = wads().entry(i).file;
        const int at = f.find("PNAMES");
        std::vector<std::byte> data;
        std::string error;
        if (at >= 0 && f.readLump(at, data) && !wad::parsePatchNames(data, patchNames_[static_cast<std::size_t>(i)], error))
            note(error);
    };
    read(w);
    if (w > 0 && patchNames_[static_cast<std::size_t>(w)].empty()) {
        read(0);
        return patchNames_[0];
    }
    return patchNames_[static_cast<std::size_t>(w)];
}

// --- drawing --------------------------------------------------------------

void Session::text(int x, int y, const std::string& s, std::uint8_t fg) { screen_.text(font_, x, y, s, fg, 0); }

void Session::draw() {
    screen_.bar(0, 0, kScreenWidth - 1, kScreenHeight - 1, 0);
    // Has to come before drawInfo(), which reads texture_, textureShown_ and patchExternal_ as
    // left here and draws the wall's rectangle over the image.
    drawImage();
    drawTabs();
    drawNames();
    drawInfo();
    platform::vga::touch();
}

void Session::drawImage() {
    canvas_.clear();
    // Cleared for each image, so that a failed load does not show the values of the one before.
    textureShown_ = false;
    insufficientMemory_ = false;
    const ImageEntry* e = current();
    if (e) {
        switch (mode_) {
        case kWall: drawWall(*e); break;
        case kFloor: drawFlatImage(*e); break;
        case kSprite: drawSprite(*e); break;
        case kPatch: drawPatch(*e); break;
        }
    }
    screen_.image(canvas_);
    // Written after the image copy, which would otherwise cover it.
    if (insufficientMemory_) text(80, 70, "Insufficient Memory", colours_.normal);
}

void Session::drawWall(const ImageEntry& e) {
    if (e.wad < 0) return;
    wad::WadFile& f = wads().entry(e.wad).file;
    std::vector<std::byte> head, record;
    std::string error;
    if (!f.readAt(e.position, wad::kTextureHeaderSize, head)) {
        note("Error reading " + gameName_ + ".WAD.");
        return;
    }
    // The patch count at offset 20 of the header gives the length of the full record, which is
    // then read from the same position. A negative count is taken as 0.
    const int count = std::max<int>(wad::getI16(head, 20), 0);
    if (!f.readAt(e.position, textureRecordSize(count), record) || !parseTextureRecord(record, texture_, error)) {
        note(error.empty() ? "Error reading " + gameName_ + ".WAD." : error);
        return;
    }
    // From here the size and patch numbers are shown, even if some patches fail below.
    textureShown_ = true;
    const std::vector<wad::LumpName>& names = patchNamesOf(e.wad);
    std::vector<std::byte> lump;
    const PatchLookup lookup = [&](int n) -> Bytes {
        // loadPatch() does not touch lump when the name is not found, so without the clear the
        // previous patch would be returned again.
        if (!loadPatch(wad::nameText(names[static_cast<std::size_t>(n)]), lump)) lump.clear();
        return lump;
    };
    std::vector<std::string> errors;
    composeTexture(texture_, static_cast<int>(names.size()), lookup, canvas_, errors);
    for (const std::string& m : errors) note("Texture " + e.name + ": " + m);
}

void Session::drawFlatImage(const ImageEntry& e) {
    std::vector<std::byte> lump;
    std::string error;
    if (loadLump(e.wad, e.position, lump) && !drawFlat(lump, canvas_, error)) note("Flat " + e.name + ": " + error);
}

void Session::drawSprite(const ImageEntry& e) {
    std::vector<std::byte> lump;
    if (!loadLump(e.wad, e.position, lump)) return;
    PictureHeader h;
    std::string error;
    if (!checkPicture(lump, h, error)) {
        note("Sprite " + e.name + ": " + error);
        return;
    }
    // The sprite's origin goes where the two lines cross: offsets 2, 2 put its top left corner at
    // 126, 110. The lines are drawn first so that the picture covers them.
    if (h.left >= 0) {
        for (int x = 0; x < Canvas::kWidth; ++x) canvas_.put(x, 112, colours_.line);
        for (int y = 0; y < Canvas::kHeight; ++y) canvas_.put(128, y, colours_.line);
        drawPicture(lump, canvas_, 128 - h.left, 112 - h.top, error);
    } else {
        // Screen graphics carry negative offsets.
        drawPicture(lump, canvas_, std::abs(h.left) - 32, std::abs(h.top) - 56, error);
    }
}

void Session::drawPatch(const ImageEntry& e) {
    std::vector<std::byte> lump;
    int from = 0;
    patchExternal_ = false;
    if (!loadPatch(e.name, lump, &from)) {
        // A shortage of memory has already been noted by loadLump().
        if (!insufficientMemory_) note("Patch " + e.name + " not found");
        return;
    }
    patchExternal_ = from > 0;
    std::string error;
    if (!drawPicture(lump, canvas_, 0, 0, error)) note("Patch " + e.name + ": " + error);
}

void Session::drawNames() {
    const auto& l = list();
    const int n = static_cast<int>(l.size());
    if (n == 0) return;
    const int at = wrapPosition(position(), n);
    for (int r = 0; r < kNameRows; ++r) {
        // Row 16 shows the current entry and the rest wrap round, so a short list repeats: with 5
        // names at position 0, row 0 asks for entry -16 and gets 4.
        const ImageEntry& e = l[static_cast<std::size_t>(wrapPosition(at + r - kMiddleRow, n))];
        const bool mine = wad::namesEqual(e.name, request_.name);
        const std::uint8_t fg = r == kMiddleRow ? colours_.normal : mine ? colours_.highlight : colours_.normal;
        const std::uint8_t bg = r == kMiddleRow ? colours_.currentBackground : 0;
        if (r == kMiddleRow) screen_.bar(kNameColumn - 1, r * 6, kScreenWidth - 1, r * 6 + 5, bg);
        screen_.text(font_, kNameColumn, r * 6, e.name, fg, bg);
    }
}

void Session::drawTabs() {
    static constexpr struct {
        const char* label;
        int x;
    } kTabs[] = {{" Wall ", 115}, {" Floor ", 145}, {" Sprite ", 180}, {" Patch ", 220}};
    const bool picking = request_.mode < 10;
    for (int m = 0; m < 4; ++m) {
        std::uint8_t fg = colours_.normal;
        // When picking, the one tab where Enter works is highlighted and the others are dimmed.
        if (picking) fg = m == request_.mode ? colours_.highlight : colours_.dim;
        const std::uint8_t bg = m == mode_ ? colours_.currentBackground : 0;
        screen_.text(font_, kTabs[m].x, 150, kTabs[m].label, fg, bg);
    }
}

void Session::drawInfo() {
    const std::uint8_t c = colours_.normal;
    const ImageEntry* e = current();
    if (!e) return;
    switch (mode_) {
    case kWall: {
        if (e->wad < 0) {
            text(kInfoX, kInfoTop, "(no texture)", c);
        } else if (textureShown_) {
            // At most six numbers, from y 154 to 184; the count below still covers all patches.
            for (std::size_t k = 0; k < texture_.patches.size() && k < 6; ++k)
                text(80, 154 + 6 * static_cast<int>(k), std::to_string(texture_.patches[k].patch), c);
            text(kInfoX, kInfoTop, "X: " + std::to_string(texture_.width), c);
            text(kInfoX, kInfoTop + 6, "Y: " + std::to_string(texture_.height), c);
            const std::size_t np = texture_.patches.size();
            text(kInfoX, 174, np == 1 ? "single patch" : std::to_string(np) + " patches", c);
        }
        if (aligning()) {
            text(180, 160, "X", c);
            text(210, 160, "Y", c);
            text(120, 170, "Offset", c);
            text(120, 176, "Size", c);
            text(180, 170, std::to_string(x_), c);
            text(210, 170, std::to_string(y_), c);
            text(180, 176, std::to_string(request_.wallWidth), c);
            text(210, 176, std::to_string(request_.spaceHeight), c);
            if (textureShown_ && texture_.width > 0 && texture_.height > 0) {
                // Offsets wrap round the texture: -3 on a width of 128 starts at column 125. The
                // image area begins at the screen's origin, so these are screen coordinates too. A
                // 128x72 wall at 5, 7 spans columns 5..132 and rows 7..78, cut at the edge of the
                // image area.
                const int x0 = wrapPosition(x_, texture_.width);
                const int y0 = wrapPosition(y_, texture_.height);
                const int x1 = std::min(x0 + std::max(request_.wallWidth, 1) - 1, Canvas::kWidth - 1);
                const int y1 = std::min(y0 + std::max(request_.spaceHeight, 1) - 1, Canvas::kHeight - 1);
                if (x0 < Canvas::kWidth && y0 < Canvas::kHeight) screen_.rectangle(x0, y0, x1, y1, colours_.line2);
            }
        }
        if (wallList_ == 1) {
            text(115, 185, "Press INSERT to view", c);
            text(115, 191, gameName_ + " textures", c);
        } else if (pwadTextures_) {
            text(115, 185, "Press INSERT to view", c);
            text(115, 191, "additional PWAD textures", c);
        }
        break;
    }
    case kFloor:
        for (const datafiles::FlatRecord& f : datafiles::dataFiles().flats())
            if (wad::namesEqual(f.name, e->name)) {
                text(kInfoX, kInfoTop, f.description, c);
                break;
            }
        break;
    case kSprite:
        if (frames_) {
            text(115, 170, "Press INSERT to", c);
            text(115, 176, "view all sprites", c);
        } else {
            const std::size_t n = framesOf(lists_[kSprite][0], e->name).size();
            if (n <= 1) {
                text(kInfoX, kInfoTop, "1 frame", c);
            } else {
                text(115, 170, "Press INSERT to", c);
                text(115, 176, "view these frames", c);
                text(kInfoX, kInfoTop, std::to_string(n) + " frames", c);
            }
        }
        break;
    case kPatch:
        text(kInfoX, kInfoTop, std::to_string(e->patchNumber), c);
        text(kInfoX, kInfoTop + 6, std::string(patchExternal_ ? "ex" : "in") + "ternal patch", c);
        break;
    }
}

void Session::drawDebugCount() {
    const int n = static_cast<int>(list().size());
    text(20, 20, std::to_string(n) + "/" + std::to_string(std::max(n, kImageRoom)) + " names", colours_.normal);
    platform::vga::touch();
}

void Session::drawDebugPalette() {
    screen_.bar(0, 0, kScreenWidth - 1, kScreenHeight - 1, 0);
    // Eight columns of 32 rows, each number in its own colour: 100 stands at x 120, y 24.
    for (int i = 0; i < 256; ++i)
        text((i / 32) * 40, (i % 32) * 6, std::to_string(i), static_cast<std::uint8_t>(i));
    platform::vga::touch();
}

}  // namespace viewer
