/*
 * Shows one map record as raw bytes, with a value and eight bits per byte, and lets them be
 * changed in pro mode. The panel checks that the record is live, encodes it into a Record, and
 * then draws and edits that copy while its loop runs. The document is touched after the box has
 * closed, when changed bytes are decoded, checked and stored. A LineDef panel can then open the
 * panel of one of its SideDefs.
 */
#include <array>
#include <cstddef>
#include <string>

#include "editor/document/document.h"
#include "editor/map/map_queries.h"
#include "editor/panels/panel_common.h"
#include "editor/panels/panels.h"
#include "editor/ui/dialog.h"
#include "editor/ui/screen.h"
#include "editor/ui/text.h"
#include "editor/view/select.h"
#include "editor/view/view.h"
#include "platform/display.h"

namespace panels {

using namespace detail;

namespace {

constexpr int kRowHeight = 10;
// Offsets from the box's left edge, shared by drawRecord and clickAt so that clicks land on what
// was drawn. Eight bit columns of 12 run from 84 up to 180.
constexpr int kValueX = 40, kBitsX = 84, kBitWidth = 12;

struct Record {
    Kind kind;
    int object;
    // Must hold the largest encoded record, because encode gets a bare pointer and no length. The
    // zero fill keeps bytes past `size` equal in two copies, so whole arrays can be compared.
    std::array<std::byte, 30> bytes{};
    int size = 0;
};

const char* kindName(Kind k) {
    switch (k) {
        case Kind::Vertex: return "Vertex";
        case Kind::LineDef: return "LineDef";
        case Kind::Sector: return "Sector";
        case Kind::Thing: return "Thing";
        case Kind::SideDef: return "SideDef";
    }
    return "";
}

bool live(Kind k, int n) {
    switch (k) {
        case Kind::Vertex: return em_map::vertexLive(st(), n);
        case Kind::LineDef: return em_map::lineDefLive(st(), n);
        case Kind::Sector: return em_map::sectorLive(st(), n);
        case Kind::Thing: return em_map::thingLive(st(), n);
        // The range test has to come first, so that sideDefLive is asked about existing numbers.
        case Kind::SideDef: return n >= 0 && n < st().sideDefs() && st().sideDefLive(n);
    }
    return false;
}

// Does not check `n`; call live() first, as proModePanel does.
Record read(Kind k, int n) {
    Record r{k, n};
    std::byte* p = r.bytes.data();
    switch (k) {
        case Kind::Vertex: em_map::encode(p, st().getVertex(n)); r.size = em_map::kVertexBytes; break;
        case Kind::LineDef: em_map::encode(p, st().getLineDef(n)); r.size = em_map::kLineDefBytes; break;
        case Kind::Sector: em_map::encode(p, st().getSector(n)); r.size = em_map::kSectorBytes; break;
        case Kind::Thing: em_map::encode(p, st().getThing(n)); r.size = em_map::kThingBytes; break;
        case Kind::SideDef: em_map::encode(p, st().getSideDef(n)); r.size = em_map::kSideDefBytes; break;
    }
    return r;
}

// -1 stands for no SideDef and passes only where the side is optional, which write() allows for
// side2 but not for side1.
bool sideRefValid(int s, bool optional) {
    if (s == -1) return optional;
    return s >= 0 && s < st().sideDefs() && st().sideDefLive(s);
}

// Writes the record back. Numbers of other records it holds must name
// records that exist, or the rest of the editor would read past them.
bool write(const Record& r) {
    const std::byte* p = r.bytes.data();
    switch (r.kind) {
        case Kind::Vertex: {
            em_map::Vertex v;
            em_map::decode(p, v);
            if (v.x == em_map::kDeletedCoord) {
                refuseNotice("Pro-Mode\\X -32768 marks a deleted vertex; the vertex is left as it was.");
                return false;
            }
            st().putVertex(r.object, v);
            // computeDisplay gets just a LineDef number, so the vertex has to be stored before the
            // lines that meet at it are worked out again.
            for (int l : em_map::lineDefsAt(st(), r.object)) st().computeDisplay(l);
            st().invalidateBounds();
            return true;
        }
        case Kind::LineDef: {
            em_map::LineDef l;
            em_map::decode(p, l);
            if (!em_map::vertexLive(st(), l.start) || !em_map::vertexLive(st(), l.end)) {
                refuseNotice("Pro-Mode\\No such vertex; the LineDef is left as it was.");
                return false;
            }
            if (!sideRefValid(l.side1, false) || !sideRefValid(l.side2, true)) {
                refuseNotice("Pro-Mode\\No such SideDef; the LineDef is left as it was.");
                return false;
            }
            st().putLineDef(r.object, l);
            st().computeDisplay(r.object);
            return true;
        }
        case Kind::Sector: {
            em_map::Sector s;
            em_map::decode(p, s);
            if (s.light == em_map::kDeletedLight) {
                refuseNotice("Pro-Mode\\Light -32768 marks a deleted sector; the sector is left as it was.");
                return false;
            }
            st().putSector(r.object, s);
            // Raw bytes may have altered the heights, so the lines are refreshed after any stored
            // change to a sector.
            refreshSectorLines(r.object);
            return true;
        }
        case Kind::Thing: {
            em_map::Thing t;
            em_map::decode(p, t);
            st().putThing(r.object, t);
            return true;
        }
        case Kind::SideDef: {
            em_map::SideDef s;
            em_map::decode(p, s);
            if (!em_map::sectorLive(st(), s.sector)) {
                refuseNotice("Pro-Mode\\No such sector; the SideDef is left as it was.");
                return false;
            }
            st().putSideDef(r.object, s);
            return true;
        }
    }
    return false;
}

// Bytes that hold names: two of eight characters in a Sector (4 to 19) and three in a SideDef (4
// to 27).
bool textByte(Kind k, int i) {
    return (k == Kind::Sector && i >= 4 && i < 20) || (k == Kind::SideDef && i >= 4 && i < 28);
}

void drawRecord(const ui::Box& b, const Record& r) {
    ui::ScreenDrawing screen;
    // Wipes the old rows first, since the panel redraws over itself after a click.
    ui::fillBar(b.left + 4, b.top + 18, b.right - 4, b.top + 22 + kRowHeight * r.size, 0);
    const int oldFont = ui::currentFont();
    ui::selectFont(1);
    for (int i = 0; i < r.size; ++i) {
        const int y = b.top + 22 + kRowHeight * i;
        const unsigned v = std::to_integer<unsigned>(r.bytes[static_cast<std::size_t>(i)]);
        ui::setTextColour(7);
        ui::setTextPosition(b.left + 12, y);
        ui::drawText(std::to_string(i + 1));
        ui::setTextPosition(b.left + 30, y);
        // Bytes that don't print, such as the zeros after a short name, show as a dash.
        ui::drawText(textByte(r.kind, i) && v >= 33 && v <= 127 ? std::string(1, static_cast<char>(v)) : "-");
        ui::setTextColour(15);
        ui::setTextPosition(b.left + kValueX, y);
        ui::drawText(std::to_string(v));
        // The highest bit is drawn leftmost: bit 7 at offset 84, bit 0 at 168.
        for (int bit = 7; bit >= 0; --bit) {
            ui::setTextPosition(b.left + kBitsX + kBitWidth * (7 - bit), y);
            ui::drawText((v >> bit) & 1 ? "1" : "0");
        }
    }
    ui::selectFont(oldFont);
}

// A click on a bit inverts it; a click on the value asks for the byte.
void clickAt(const ui::Box& b, Record& r, int x, int y) {
    const int i = (y - b.top - 22) / kRowHeight;
    // Integer division rounds toward zero, so a click 5 pixels above the first row also gives row
    // 0; the test on y is what rejects it.
    if (y < b.top + 22 || i >= r.size) return;
    std::byte& byte = r.bytes[static_cast<std::size_t>(i)];
    const int dx = x - b.left;
    if (dx >= kBitsX && dx < kBitsX + 8 * kBitWidth) {
        // Undoes the column order used in drawing. A click at dx 110 gives (110 - 84) / 12 = 2, so
        // bit 5 is inverted, mask 32.
        byte ^= static_cast<std::byte>(1u << (7 - (dx - kBitsX) / kBitWidth));
    } else if (dx >= kValueX && dx < kBitsX) {
        int v = std::to_integer<int>(byte);
        // Clearing a byte is done through its bits.
        if (askNumber("Byte " + std::to_string(i + 1) + "...", v) && v >= 1 && v <= 255)
            byte = static_cast<std::byte>(v);
    }
}

}  // namespace

// Returns false when the record is not live. Otherwise returns true, even if the edit was
// cancelled or refused.
bool proModePanel(Kind kind, int object) {
    if (!live(kind, object)) return false;
    Record r = read(kind, object);
    // Serves both to undo the edits on cancel and to tell whether anything was changed.
    const Record original = r;
    const std::string oldKeyword = ui::helpKeyword();
    ui::helpKeyword() = "Pro-Mode panel";
    ui::openBox(std::string("Pro`Mode: ") + kindName(kind) + " " + std::to_string(object), 200,
                kRowHeight * r.size + 56);
    const ui::Box b = ui::currentBox();
    const bool editable = proMode();
    em_map::LineDef l;
    if (kind == Kind::LineDef) {
        // Decoded once, from the bytes as opened, so the SideDef 2 button and the '@' key keep
        // agreeing while bits are being flipped.
        em_map::decode(r.bytes.data(), l);
        ui::bottomButton("SideDef 1", '!', 0);
        if (!oneSided(l)) ui::bottomButton("SideDef 2", '@', 0);
    }
    if (editable) ui::bottomButton("cancel", 27, 0);
    ui::okButton();
    drawRecord(b, r);
    ui::showCursor();
    // Starts from the present button state, so a button still held from opening the panel does not
    // count as a click in it.
    bool wasDown = (ui::mouseState().buttons & 1) != 0;
    ui::Key k;
    while (true) {
        ui::pollInput();
        const ui::MouseState m = ui::mouseState();
        const bool down = m.buttons & 1;
        // Acts on the press alone; otherwise a held button would invert the bit again on each
        // pass.
        if (editable && down && !wasDown) {
            clickAt(b, r, m.pixelX(), m.y);
            drawRecord(b, r);
        }
        wasDown = down;
        k = ui::readKey();
        // Without this the loop would never end once input has run out. It counts as cancel, so
        // edits are dropped.
        if (k.none() && platform::display::inputEnded()) k.code = 27;
        if (k.code == 13 || k.code == 27 || k.code == '!' || (k.code == '@' && !oneSided(l))) break;
    }
    ui::waitForRelease();
    ui::closeBox();
    ui::helpKeyword() = oldKeyword;
    if (k.code == 27) r = original;
    // The order matters: write() runs only for an editable record whose bytes differ, and
    // changed() only after a successful store. Leaving through '!' or '@' saves as Enter does.
    const bool wrote = editable && r.bytes != original.bytes && write(r);
    if (wrote) changed(object);
    if (kind == Kind::LineDef && (k.code == '!' || k.code == '@')) {
        // Read again after the write. If side1 went from 5 to 7, SideDef 7 opens; if the write was
        // refused, 5 does.
        const em_map::LineDef now = st().getLineDef(object);
        proModePanel(Kind::SideDef, k.code == '!' ? now.side1 : now.side2);
    }
    return true;
}

void proModeForCurrent() {
    doc::Document& d = doc::current();
    const int n = selection::current(d);
    switch (d.view().editMode) {
        case view::kVertices: proModePanel(Kind::Vertex, n); break;
        case view::kLineDefs: proModePanel(Kind::LineDef, n); break;
        case view::kSectors: proModePanel(Kind::Sector, n); break;
        case view::kThings: proModePanel(Kind::Thing, n); break;
        default: break;
    }
}

}  // namespace panels
