/*
 * Keeps the state of screen and mouse and draws the fixed left side: menu column, status panel and
 * edit-mode labels. Drawing goes through one shared viewport, so functions that need whole-screen
 * coordinates create a ScreenDrawing, which restores the earlier viewport on exit; the byte
 * functions write to the planes directly and ignore it. startGraphics() has to come before the
 * panel drawing, since it loads the fonts, and it also captures the OK picture.
 */
#include "editor/ui/screen.h"

#include <algorithm>
#include <cstddef>

#include "editor/ui/text.h"
#include "platform/dosfs.h"
#include "platform/memory.h"
#include "platform/mouse.h"
#include "platform/vga.h"

namespace vga = platform::vga;

namespace ui {
namespace {

struct ScreenState {
    Layout layout;
    bool paletteLoaded = false;
    tarvo::Palette palette{};
    std::vector<std::uint8_t> ok;
    MouseState mouse;
    bool cursorShown = false;
    // 255 means that no shape from the cursor file is set.
    int shape = 255;
    std::vector<std::uint8_t> cursorFile;
    bool cursorFileOpen = false;
    bool swapButtons = false;
    bool allowMove = false;
    bool lowMemory = false;
};

ScreenState& ss() {
    static ScreenState s;
    return s;
}

void hline(int x1, int x2, int y, int colour) {
    vga::setColor(colour);
    vga::line(x1, y, x2, y);
}

void vline(int x, int y1, int y2, int colour) {
    vga::setColor(colour);
    vga::line(x, y1, x, y2);
}

constexpr const char* kMenuTitles[9] = {"Info", "File (map)", "WAD list", "Edit", "Map utilities",
                                        "Sectors", "Automatic", "Display", "Check"};

}  // namespace

// drawStatusPanel() reads one character for each of its 20 boxes, so the string needs at least 20.
const char* const kRowKeys = "1234567890BGHJKLNOPQ";

Layout& layout() { return ss().layout; }

void setMapViewport() {
    vga::setViewport(layout().mapLeft(), 0, 639, 479, true);
}

void setScreenViewport() { vga::setViewport(0, 0, 639, 479, true); }

void setFullScreen(bool on) {
    layout().fullScreen = on;
    setMapViewport();
}

// Takes over the viewport for the lifetime of the object. Instances nest, as when drawMenuColumn()
// calls tint(), because each puts back what it found.
ScreenDrawing::ScreenDrawing() {
    const vga::Viewport v = vga::viewport();
    x1_ = v.x1;
    y1_ = v.y1;
    x2_ = v.x2;
    y2_ = v.y2;
    clip_ = v.clip;
    setScreenViewport();
}

ScreenDrawing::~ScreenDrawing() { vga::setViewport(x1_, y1_, x2_, y2_, clip_); }

// Masks instead of clamping: slot 16 becomes 0 and a level of 64 becomes 0. The colour is also
// kept in ss(), where currentPalette() finds it.
void setPaletteSlot(int slot, int red, int green, int blue) {
    slot &= 15;
    ss().palette.colours[slot] = {static_cast<std::uint8_t>(red & 63), static_cast<std::uint8_t>(green & 63),
                                  static_cast<std::uint8_t>(blue & 63)};
    vga::setSlot(slot, vga::Rgb{static_cast<std::uint8_t>(red & 63), static_cast<std::uint8_t>(green & 63),
                                static_cast<std::uint8_t>(blue & 63)});
}

void setPalette(const tarvo::Palette& palette) {
    for (int i = 0; i < 16; ++i)
        setPaletteSlot(i, palette.colours[i][0], palette.colours[i][1], palette.colours[i][2]);
    ss().paletteLoaded = true;
}

// Blanks the display only: the stored palette stays, so currentPalette() still returns the last
// colours set.
void setPaletteBlack() {
    for (int i = 0; i < 16; ++i) vga::setSlot(i, vga::Rgb{});
    ss().paletteLoaded = false;
}

tarvo::Palette currentPalette() { return ss().palette; }

bool loadPaletteFile(const std::string& path) {
    tarvo::Palette p{};
    if (tarvo::readPalette(path, p) != 0) return false;
    setPalette(p);
    return true;
}

bool paletteLoaded() { return ss().paletteLoaded; }

const std::vector<std::uint8_t>& okPicture() { return ss().ok; }

// Flips every plane, so with 16 colours c becomes 15 - c, and a second call undoes the first.
// Columns are bytes of eight pixels: 12 to 29 cover x 96 to 239. The ranges are clamped because
// these writes bypass the viewport.
void invertBytes(int y1, int y2, int b1, int b2) {
    y1 = std::max(0, y1);
    y2 = std::min(vga::kHeight - 1, y2);
    b1 = std::max(0, b1);
    b2 = std::min(vga::kBytesPerRow - 1, b2);
    for (int p = 0; p < vga::kPlanes; ++p)
        for (int y = y1; y <= y2; ++y)
            for (int b = b1; b <= b2; ++b) vga::plane(p)[y * vga::kBytesPerRow + b] ^= 0xFF;
    vga::touch();
}

// Bands 0 to 8 are eight lines high: band 8 covers 192 to 199, just above the edit-mode frame at
// 200. Bytes 1 to 10 are x 8 to 87, so the panel's border is not touched.
void clearStatusBand(int n) {
    if (n < 0 || n > 8) return;
    const int top = 128 + 8 * n;
    for (int p = 0; p < vga::kPlanes; ++p)
        for (int y = top; y < top + 8; ++y)
            for (int b = 1; b <= 10; ++b) vga::plane(p)[y * vga::kBytesPerRow + b] = 0;
    vga::touch();
}

// Draws a raised outer edge and a sunken one three pixels further in. Line width and write mode
// are set first because they are shared drawing state. The order decides the corners: the bottom
// line follows the left one, so that corner ends in colour 8.
void windowBox(int x1, int y1, int x2, int y2, int fillColour) {
    ScreenDrawing screen;
    vga::setLineWidth(1);
    vga::setWriteMode(vga::WriteMode::Copy);
    fillBar(x1, y1, x2, y2, 7);
    fillBar(x1 + 4, y1 + 4, x2 - 4, y2 - 4, fillColour);
    hline(x1, x2, y1, 15);
    vline(x1, y1, y2, 15);
    hline(x1 + 3, x2 - 3, y2 - 3, 15);
    vline(x2 - 3, y1 + 3, y2 - 3, 15);
    hline(x1 + 3, x2 - 3, y1 + 3, 8);
    vline(x1 + 3, y1 + 3, y2 - 3, 8);
    hline(x1, x2, y2, 8);
    vline(x2, y1, y2, 8);
}

// Combines an area with one colour by saving it, filling it and putting the saved pixels back with
// OR or XOR: 7 under OR with 8 becomes 15. If the memory cannot be reserved, the screen stays as
// it was, the low-memory notice is raised and false is returned.
bool tint(int x1, int y1, int x2, int y2, int colour, int mode) {
    ScreenDrawing screen;
    const std::uint32_t size = vga::imageSize(x1, y1, x2, y2);
    if (!platform::memory::reserve(size)) {
        setLowMemoryNotice(true);
        return false;
    }
    const std::vector<std::uint8_t> saved = vga::getImage(x1, y1, x2, y2);
    fillBar(x1, y1, x2, y2, colour);
    vga::putImage(std::min(x1, x2), std::min(y1, y2), saved, mode == kTintXor ? vga::PutMode::Xor : vga::PutMode::Or);
    platform::memory::release(size);
    return true;
}

void drawMenuColumn() {
    ScreenDrawing screen;
    fillBar(0, 0, kPanelWidth - 1, kMenuColumnBottom, 0);
    selectFont(0);
    setTextColour(15);
    setTextPosition(5, 1);
    drawText("Tarvo");
    setTextPosition(55, 1);
    drawText("v1.40");
    setTextPosition(8, 13);
    for (const char* t : kMenuTitles) drawLine(t);
    // Only the title rows are inverted, from 15 on 0 to 0 on 15, which the final tint makes 5 on
    // 15; the heading row ends as 15 on 5. Markers and edges come afterwards so that the inversion
    // does not change them.
    invertBytes(12, kMenuColumnBottom, 0, 11);
    // A small raised marker before each title.
    for (int m = 1; m <= 9; ++m) {
        const int y = 12 * m + 4;
        hline(2, 5, y, 15);
        vline(2, y, y + 3, 15);
        hline(3, 5, y + 3, 8);
        vline(5, y + 1, y + 3, 8);
    }
    vline(0, 0, kMenuColumnBottom, 15);
    hline(0, kPanelWidth - 1, 11, 7);
    vline(kPanelWidth - 1, 0, kMenuColumnBottom, 8);
    hline(0, kPanelWidth - 1, kMenuColumnBottom, 8);
    tint(0, 0, kPanelWidth, kMenuColumnBottom, 5, kTintOr);
}

namespace {
// The edit-mode frame, its four labels and the one highlighted label, drawn
// whole each time: a highlight toggled on and off by exclusive-or goes out
// of step as soon as one toggle is missed or doubled.
void drawModeLabels(int editMode) {
    ScreenDrawing screen;
    fillBar(4, 200, 92, 215, 0);
    vga::setColor(7);
    vga::rectangle(4, 200, 92, 215);
    selectFont(0);
    setTextColour(15);
    const char* labels[4] = {"Vx", "Ld", "Se", "Th"};
    for (int i = 0; i < 4; ++i) {
        setTextPosition(12 + 20 * i, 204);
        drawText(labels[i]);
    }
    // Mode 1 covers x 8 to 28, around the label at 12. A mode outside 1 to 4 highlights nothing.
    if (editMode >= 1 && editMode <= 4) tint(editMode * 20 - 12, 204, editMode * 20 + 8, 215, 8, kTintXor);
}
}  // namespace

void drawStatusPanel(int editMode) {
    ScreenDrawing screen;
    windowBox(0, 120, kPanelWidth, 479, 0);
    fillBar(4, 124, 92, 476, 0);
    drawModeLabels(editMode);
    // The row-key boxes down the left edge.
    selectFont(1);
    for (int i = 1; i <= 20; ++i) {
        const int top = 12 * i + 217;
        fillBar(0, top, 8, top + 7, 7);
        hline(0, 8, top, 15);
        hline(0, 8, top + 7, 8);
        setTextColour(0);
        setTextPosition(3, top);
        // Dark characters on the grey face: clear the face's planes under
        // the glyph by drawing it in black over a black cut-out.
        fillBar(2, top + 1, 6, top + 6, 0);
        setTextColour(15);
        const char key[2] = {kRowKeys[i - 1], 0};
        drawText(key);
    }
    selectFont(0);
}

void drawLeftPanel(int editMode) {
    drawMenuColumn();
    drawStatusPanel(editMode);
}

// Puts the caller's font back, since drawModeLabels() selects font 0.
void showEditMode(int /*oldMode*/, int newMode) {
    if (layout().fullScreen) return;  // the panel is hidden
    const int font = currentFont();
    drawModeLabels(newMode);
    selectFont(font);
}

bool startGraphics(const std::string& dataDir, std::string& error, int editMode) {
    const int rc = vga::initGraph();
    if (rc < 0) {
        error = "VGA Error: " + vga::errorMessage(rc);
        return false;
    }
    // With every slot black, the drawing below stays invisible until a palette is set.
    setPaletteBlack();
    const std::string dir = dataDir.empty() ? std::string() : dataDir + "/";
    if (!loadFont(dir + "ptx2s.dat", 0, error) || !loadFont(dir + "ptx2s-8.dat", 1, error)) return false;
    if (!selectFont(0, &error)) return false;
    setScreenViewport();
    // The OK picture: a tick and "OK" on a 31x13 area.
    {
        fillBar(0, 0, 30, 12, 0);
        vga::setLineWidth(1);
        hline(0, 0, 0, 0);
        vga::setColor(15);
        vga::line(2, 7, 5, 10);
        vga::line(5, 10, 11, 2);
        vga::setColor(8);
        vga::line(3, 7, 5, 9);
        vga::line(6, 10, 12, 3);
        setTextColour(15);
        setTextPosition(16, 0);
        drawText("OK");
        // The picture is drawn in the top left corner, copied from the screen and wiped before the
        // panel is drawn there.
        ss().ok = vga::getImage(0, 0, 30, 12);
        fillBar(0, 0, 30, 12, 0);
    }
    drawLeftPanel(editMode);
    setMapViewport();
    return true;
}

// The mouse.

MouseState& mouseState() { return ss().mouse; }

bool resetMouse() {
    // Cleared whatever the outcome, so that the next showCursor() reaches the mouse layer again.
    ss().cursorShown = false;
    return platform::mouse::reset() > 0;
}

// The flag lets one call through per change: two hides and one show arrive as one hide and one
// show.
void showCursor() {
    if (ss().cursorShown) return;
    platform::mouse::show();
    ss().cursorShown = true;
}

void hideCursor() {
    if (!ss().cursorShown) return;
    platform::mouse::hide();
    ss().cursorShown = false;
}

bool cursorShown() { return ss().cursorShown; }

// Stores the reading as well as returning it, so mouseState() can give the last one without a new
// read.
MouseState readMouse() {
    const platform::mouse::State m = platform::mouse::read();
    MouseState& s = ss().mouse;
    s.x = m.x;
    s.y = m.y;
    int b = m.buttons & 7;
    // Swaps bits 0 and 1 and keeps bit 2: 5 becomes 6.
    if (ss().swapButtons) b = (b & 4) | ((b & 1) << 1) | ((b & 2) >> 1);
    s.buttons = b;
    return s;
}


void moveCursor(int pixelX, int pixelY) {
    if (!ss().allowMove) return;
    platform::mouse::move(pixelX, pixelY);
}

bool openCursorFile(const std::string& path) {
    std::vector<std::byte> data;
    if (platform::dosfs::readFile(path, data) != 0) {
        ss().cursorFileOpen = false;
        return false;
    }
    ss().cursorFile.assign(reinterpret_cast<const std::uint8_t*>(data.data()),
                           reinterpret_cast<const std::uint8_t*>(data.data()) + data.size());
    ss().cursorFileOpen = true;
    // Forgetting the shape makes the next setCursorShape() load from the new file even for the
    // same number.
    ss().shape = 255;
    return true;
}

void closeCursorFile() {
    ss().cursorFileOpen = false;
    ss().cursorFile.clear();
    ss().shape = 255;
}

// Shapes are numbered from 1 and take 64 bytes: 16 little-endian words of screen mask, then 16 of
// cursor mask. Shape 2 starts at byte 64 and needs a file of at least 128. With no file open the
// call does nothing and still returns true.
bool setCursorShape(int n) {
    ScreenState& s = ss();
    if (!s.cursorFileOpen || n == s.shape) return true;
    const std::size_t at = static_cast<std::size_t>(n - 1) * 64;
    // n is tested first because `at` wraps round to a huge value when n is below 1.
    if (n < 1 || at + 64 > s.cursorFile.size()) {
        s.shape = 255;
        return false;
    }
    platform::mouse::Shape shape;
    for (int i = 0; i < 16; ++i) {
        shape.screenMask[i] = static_cast<std::uint16_t>(s.cursorFile[at + 2 * i] | (s.cursorFile[at + 2 * i + 1] << 8));
        shape.cursorMask[i] =
            static_cast<std::uint16_t>(s.cursorFile[at + 32 + 2 * i] | (s.cursorFile[at + 32 + 2 * i + 1] << 8));
    }
    platform::mouse::setShape(shape);
    s.shape = n;
    return true;
}

int cursorShape() { return ss().shape; }

void applyMouseSettings(const tarvo::ConfigRecord& config) {
    platform::mouse::setMickeyRatio(config.mouseXRatio, config.mouseYRatio);
    platform::mouse::setDoubleSpeedThreshold(config.mouseDoubleSpeed);
    ss().swapButtons = config.swapMouseButtons != 0;
    ss().allowMove = config.allowMouseMove != 0;
}

void setSwapButtons(bool on) { ss().swapButtons = on; }
void setAllowMove(bool on) { ss().allowMove = on; }
// tint() raises this notice but does not lower it, so clearing it is up to the caller.
void setLowMemoryNotice(bool on) { ss().lowMemory = on; }
bool lowMemoryNotice() { return ss().lowMemory; }

void fillBar(int x1, int y1, int x2, int y2, int colour) {
    vga::setFillColor(colour);
    vga::bar(x1, y1, x2, y2);
}

void drawLine(int x1, int y1, int x2, int y2, int colour) {
    vga::setColor(colour);
    vga::line(x1, y1, x2, y2);
}

}  // namespace ui
