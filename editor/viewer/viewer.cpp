/*
 * Runs the viewer as one modal session and gives the editor its screen back afterwards. Two scope
 * objects carry the clean-up: one returns swapped LineDef pages, the other restores the screen,
 * mouse and Num Lock. Between them, view loads the font and palette, switches to the 256-colour
 * mode and feeds keys to a Session until it reports something other than Continue. Results are
 * copied out before the session ends, and messages are raised only once the editor's screen is
 * back.
 */
#include "editor/viewer/viewer.h"

#include <algorithm>
#include <array>
#include <vector>

#include "editor/document/document.h"
#include "editor/map/em_map.h"
#include "editor/messages/messages.h"
#include "editor/ui/dialog.h"
#include "editor/ui/screen.h"
#include "editor/viewer/viewer_hooks.h"
#include "editor/viewer/viewer_session.h"
#include "editor/wad/datafiles.h"
#include "platform/bios.h"
#include "platform/display.h"
#include "platform/memory.h"
#include "platform/mouse.h"
#include "platform/vga.h"

namespace viewer {

namespace vga = platform::vga;

Hooks& hooks() {
    // Built on first use, so a hook can be set from another file's static initialiser without
    // depending on the order of initialisation.
    static Hooks h;
    return h;
}

namespace {

// In bytes: below 100 KB free the LineDefs are swapped out, and with less than 70 KB free after
// that the viewer does not start.
constexpr std::uint32_t kSwapBelow = 102400;
constexpr std::uint32_t kNeeded = 71680;

// The LineDef pages leave conventional memory for the viewer's length when
// memory is short, and come back whatever way it ends.
class LineDefSwap {
public:
    LineDefSwap() {
        if (platform::memory::freeBytes() >= kSwapBelow) return;
        em_map::Store& s = em_map::store();
        // True only if this object did the swapping. Pages that were already out stay out at the
        // end, and a swap that did not take place is not undone.
        swapped_ = !s.lineDefsSwapped();
        s.swapLineDefsOut();
        swapped_ = swapped_ && s.lineDefsSwapped();
    }
    ~LineDefSwap() {
        if (swapped_) em_map::store().swapLineDefsIn();
    }
    LineDefSwap(const LineDefSwap&) = delete;
    LineDefSwap& operator=(const LineDefSwap&) = delete;

private:
    bool swapped_ = false;
};

// Everything of the editor's 640x480 screen the mode switch loses, put back
// as it was when the viewer closes: planes, colour registers, drawing
// state, the mouse and the Num Lock state.
class EditorScreen {
public:
    EditorScreen() {
        // The saved planes and colours are put back only if this mode was active; the mouse and
        // Num Lock are restored in either case.
        wasPlanar_ = vga::mode() == vga::Mode::Planar640;
        for (int p = 0; p < vga::kPlanes; ++p) planes_[p].assign(vga::plane(p), vga::plane(p) + vga::kPlaneBytes);
        for (int i = 0; i < 256; ++i) dac_[static_cast<std::size_t>(i)] = vga::dac(i);
        viewport_ = vga::viewport();
        colour_ = vga::color();
        fill_ = vga::fillColor();
        shape_ = platform::mouse::shape();
        mouseX_ = platform::mouse::pixelX();
        mouseY_ = platform::mouse::pixelY();
        cursorShown_ = ui::cursorShown();
        numLock_ = platform::bios::keyboardFlags() & platform::bios::kNumLock;
        // Comes after cursorShown_ is read, or the destructor would never show the cursor again.
        ui::hideCursor();
    }
    ~EditorScreen() {
        if (wasPlanar_) {
            // The graphics mode has to be set before the planes, colours and drawing state are
            // written, as the mode switch would discard them.
            vga::initGraph();
            for (int p = 0; p < vga::kPlanes; ++p) std::copy(planes_[p].begin(), planes_[p].end(), vga::plane(p));
            for (int i = 0; i < 256; ++i) vga::setDac(i, dac_[static_cast<std::size_t>(i)]);
            vga::setViewport(viewport_.x1, viewport_.y1, viewport_.x2, viewport_.y2, viewport_.clip);
            vga::setColor(colour_);
            vga::setFillColor(fill_);
            vga::touch();
        }
        // The reset comes first, so that the settings, shape and position applied after it
        // survive; the cursor is shown last, already in its old place.
        ui::resetMouse();
        if (const tarvo::ConfigRecord* c = hooks().config ? hooks().config() : nullptr) ui::applyMouseSettings(*c);
        platform::mouse::setShape(shape_);
        platform::mouse::move(mouseX_, mouseY_);
        if (cursorShown_) ui::showCursor();
        const std::uint8_t flags = platform::bios::keyboardFlags();
        // Only the Num Lock bit goes back to its saved value; the other flags keep their present
        // state, since keys may have changed them meanwhile.
        platform::bios::setKeyboardFlags(static_cast<std::uint8_t>((flags & ~platform::bios::kNumLock) | numLock_));
    }
    EditorScreen(const EditorScreen&) = delete;
    EditorScreen& operator=(const EditorScreen&) = delete;

private:
    bool wasPlanar_ = false;
    std::array<std::vector<std::uint8_t>, vga::kPlanes> planes_;
    std::array<vga::Rgb, 256> dac_{};
    vga::Viewport viewport_;
    int colour_ = 15, fill_ = 15;
    platform::mouse::Shape shape_;
    int mouseX_ = 0, mouseY_ = 0;
    bool cursorShown_ = false;
    std::uint8_t numLock_ = 0;
};

std::string dataDirectory() {
    // The hook may be unset or may return null; both give an empty directory.
    const tarvo::ConfigRecord* c = hooks().config ? hooks().config() : nullptr;
    return c ? c->dataDirectory.str() : std::string();
}

// PLAYPAL from the WAD that supplies it, else the IWAD's; false when neither
// holds a whole palette (the reason is a notice).
bool readPalette(Palette6& out, std::string& error) {
    rescinfo::WadList& l = doc::current().wadList();
    // A provider that is out of range, not open or without a usable palette is passed over for WAD
    // 0. On success `error` may still hold the reason the first one failed, so it means something
    // only when the result is false.
    for (int w : {l.paletteProvider(), 0}) {
        if (w < 0 || w > l.count() || !l.entry(w).file.isOpen()) continue;
        wad::WadFile& f = l.entry(w).file;
        const int at = f.find("PLAYPAL");
        std::vector<std::byte> data;
        if (at >= 0 && f.readLump(at, data, &error) && decodePalette(data, out, error)) return true;
    }
    if (error.empty()) error = "no PLAYPAL";
    return false;
}

}  // namespace

std::string textOr(int n, const std::string& insert, const std::string& fallback) {
    std::string t = messages::text(n, insert);
    return t.empty() ? fallback : t;
}

bool view(int requestedMode, std::string& name, int& xOffset, int& yOffset, int wallWidth, int spaceHeight) {
    // Declared before everything else so that it is destroyed last: the LineDefs return after the
    // session and the saved screen have gone. It also has to run before the memory check, which
    // counts what the swap freed.
    LineDefSwap swap;
    if (platform::memory::freeBytes() < kNeeded) {
        messages::setPending(textOr(101, "100", "Viewer\\Not enough memory for the viewer: 100 KB of free memory are needed."));
        return false;
    }
    ViewerFont font;
    const datafiles::Found fontFile = datafiles::findDataFile(dataDirectory(), "PTX-6.DAT");
    // A missing font is only reported, and the viewer still opens.
    if (!fontFile.exists || !font.load(fontFile.path)) messages::notice("Viewer\\Error in file: \"PTX-6.DAT\".");

    rescinfo::WadList& wads = doc::current().wadList();
    if (!wads.entry(0).file.isOpen()) {
        // Not a lack of memory: the viewer ran and ended.
        messages::setPending("File\\Cannot open " + wads.iwadName() + " for viewing.  I/O Error 6.");
        return true;
    }
    Palette6 palette;
    std::string paletteError;
    const bool haveGamePalette = readPalette(palette, paletteError);
    if (!haveGamePalette) messages::notice("Viewer\\" + paletteError);

    const Request request{requestedMode, name, xOffset, yOffset, wallWidth, spaceHeight};

    Session::Outcome outcome;
    std::string picked;
    int x = xOffset, y = yOffset;
    std::vector<std::string> notices;
    std::string endMessage;
    {
        // Must be built before the mode switch, while the old screen can still be read. The
        // session is declared after it and so ends first.
        EditorScreen editor;
        vga::setLinearMode();
        for (int i = 0; i < 256; ++i) {
            // Without a game palette the colours become a grey ramp in the 6-bit range: index 255
            // gives 63, and four neighbouring indices share each shade.
            const auto v = static_cast<std::uint8_t>(i >> 2);
            const Colour6 c = haveGamePalette ? palette[static_cast<std::size_t>(i)] : Colour6{v, v, v};
            vga::setDac(i, {c.r, c.g, c.b});
        }
        platform::bios::setKeyboardFlags(platform::bios::keyboardFlags() | platform::bios::kNumLock);
        Session session(request, vga::linear(), font, ui::hooks().debug);
        outcome = session.start();
        while (outcome == Session::Outcome::Continue) {
            platform::display::poll();
            const ui::Key k = ui::readKey();
            if (k.none()) {
                // No more input will come, or the window is closing: leave
                // as Escape does.
                if (platform::display::inputEnded() || platform::display::closing()) outcome = session.key(27, 0);
                continue;
            }
            outcome = session.key(k.code, k.scan);
        }
        // The session dies with this block, so what is needed later is copied here.
        picked = session.picked();
        x = session.xOffset();
        y = session.yOffset();
        notices = session.notices();
        endMessage = session.endMessage();
    }
    // An end message takes precedence over the notices, of which only the first is shown.
    if (!endMessage.empty()) messages::setPending(endMessage);
    else if (!notices.empty()) messages::notice("Viewer\\" + notices.front());
    if (outcome == Session::Outcome::Failed) return false;
    // The caller's name and offsets are written only on a pick; leaving in another way keeps them
    // as passed in.
    if (outcome == Session::Outcome::Picked) {
        name = picked;
        xOffset = x;
        yOffset = y;
    }
    return true;
}

}  // namespace viewer
