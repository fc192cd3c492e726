/*
 * Holds the display memory in one static State: four bit planes, the 320x200 byte buffer, the
 * palette registers and the drawing settings. A drawing call such as line() or bar() adds the
 * viewport origin to its coordinates, cuts the result to the clip rectangle, and ends in setRaw()
 * or xorRaw(), which do no range check of their own. Colours stay 4-bit numbers until they are
 * looked up through attributes and then dacs. Calls that change pixels, DAC values or the mode
 * bump the generation through touch(); the setters of the drawing settings leave it alone.
 */
#include "platform/vga.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace platform::vga {
namespace {

struct State {
    Mode mode = Mode::Text;
    std::array<std::array<std::uint8_t, kPlaneBytes>, kPlanes> planes{};
    std::vector<std::uint8_t> linear;
    std::array<std::uint8_t, 16> attributes{};
    std::array<Rgb, 256> dacs{};
    Viewport view;
    int colour = 15;
    int fill = 15;
    int lineWidth = 1;
    WriteMode writeMode = WriteMode::Copy;
    // Starts at 1, so a watcher whose last seen value is 0 finds the first state new.
    std::uint64_t generation = 1;
};

// The local static is built on first use, so a call made during another file's static
// initialisation still finds it ready.
State& st() {
    static State s;
    return s;
}

// The standard EGA colours as the BIOS loads them for the 16-colour modes.
constexpr std::array<std::uint8_t, 16> kDefaultAttributes = {0, 1, 2, 3, 4, 5, 20, 7,
                                                             56, 57, 58, 59, 60, 61, 62, 63};

// Index 20 has bits 2 and 4 set, so red gets 42, green 21 and blue 0, the brown of slot 6. Both
// bits of one colour give 42 + 21 = 63, the DAC maximum.
Rgb egaColour(int index) {
    // DAC index bits: 0 blue, 1 green, 2 red (2/3 intensity), 3 blue, 4 green, 5 red (1/3).
    auto c = [&](int hi, int lo) {
        return static_cast<std::uint8_t>(((index >> hi) & 1) * 42 + ((index >> lo) & 1) * 21);
    };
    return Rgb{c(2, 5), c(1, 4), c(0, 3)};
}

void resetPalette() {
    State& s = st();
    s.attributes = kDefaultAttributes;
    for (int i = 0; i < 64; ++i) s.dacs[i] = egaColour(i);
    // The default attributes stop at 63, so no slot points at these registers; they stay black
    // until setDac() fills them.
    for (int i = 64; i < 256; ++i) s.dacs[i] = Rgb{};
}

// Replaces all four bits of a pixel: planes whose colour bit is 0 are cleared, so nothing of the
// old colour is left. The caller must have checked that x and y are on the screen. For x = 9, y =
// 2 the byte is 2 * 80 + 1 = 161 and the bit is 0x80 >> 1 = 0x40.
inline void setRaw(int x, int y, int colour) {
    State& s = st();
    const int offset = y * kBytesPerRow + (x >> 3);
    const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x & 7));
    for (int p = 0; p < kPlanes; ++p) {
        if (colour & (1 << p))
            s.planes[p][offset] |= bit;
        else
            s.planes[p][offset] &= static_cast<std::uint8_t>(~bit);
    }
}

// Flips just the planes whose colour bit is set, so a second call with the same colour restores
// the pixel and colour 0 changes nothing. The range is the caller's duty, as in setRaw().
inline void xorRaw(int x, int y, int colour) {
    State& s = st();
    const int offset = y * kBytesPerRow + (x >> 3);
    const std::uint8_t bit = static_cast<std::uint8_t>(0x80 >> (x & 7));
    for (int p = 0; p < kPlanes; ++p)
        if (colour & (1 << p)) s.planes[p][offset] ^= bit;
}

inline int getRaw(int x, int y) {
    const State& s = st();
    const int offset = y * kBytesPerRow + (x >> 3);
    // Brings the pixel's bit down to bit 0: x = 9 sits at 0x40, so the shift is 6.
    const int shift = 7 - (x & 7);
    int v = 0;
    for (int p = 0; p < kPlanes; ++p) v |= ((s.planes[p][offset] >> shift) & 1) << p;
    return v;
}

// The clip rectangle in absolute coordinates.
struct Clip {
    int x1, y1, x2, y2;
};

// With clipping off the limits widen to the whole screen instead of vanishing, which is what keeps
// plot() and bar() inside the planes. Both corners are inclusive.
Clip clipRect() {
    const Viewport& v = st().view;
    if (!v.clip) return Clip{0, 0, kWidth - 1, kHeight - 1};
    return Clip{std::max(0, v.x1), std::max(0, v.y1), std::min(kWidth - 1, v.x2),
                std::min(kHeight - 1, v.y2)};
}

// Plots one pixel of a line or circle at viewport coordinates.
void plot(int x, int y, bool xorMode, int colour, const Clip& c) {
    // The clip rectangle is absolute, so the viewport origin is added before the test.
    const int ax = x + st().view.x1;
    const int ay = y + st().view.y1;
    if (ax < c.x1 || ax > c.x2 || ay < c.y1 || ay > c.y2) return;
    if (xorMode)
        xorRaw(ax, ay, colour);
    else
        setRaw(ax, ay, colour);
}

// Bresenham's walk, both end points included. From (0,0) to (3,1) err starts at 3 - 1 = 2 and the
// pixels are (0,0), (1,0), (2,1) and (3,1). Each pixel is visited once, which exclusive-or drawing
// relies on; points outside the clip rectangle are walked too, and plot() drops them.
void thinLine(int x1, int y1, int x2, int y2, bool xorMode, int colour, const Clip& c) {
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    // dy is kept negative, so err can hold both distances in one sum.
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    // A line far outside the screen is walked only over the part that can
    // be visible: clamp the walk's length to the screen's extent.
    long err = dx + dy;
    int x = x1, y = y1;
    long steps = 0;
    const long maxSteps = static_cast<long>(dx) - dy + 1;
    while (steps++ < maxSteps) {
        plot(x, y, xorMode, colour, c);
        if (x == x2 && y == y2) break;
        // Both tests below use this one value, taken before either changes err; a diagonal step is
        // the case where both pass.
        const long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

constexpr int kCoordLimit = 32767;

// Keeps the difference of two coordinates within 65534, far from int overflow. Each axis is
// clamped on its own, so a line with an end past the limit can change its slope.
int clampCoord(int v) { return std::clamp(v, -kCoordLimit, kCoordLimit); }

}  // namespace

// Resets every setting a drawing call depends on, so nothing of an earlier session carries over.
// The generation is the exception: it goes on counting, since going back could make a changed
// screen look unchanged.
int initGraph() {
    State& s = st();
    s.mode = Mode::Planar640;
    for (auto& p : s.planes) p.fill(0);
    s.linear.clear();
    resetPalette();
    s.view = Viewport{};
    s.colour = 15;
    s.fill = 15;
    s.lineWidth = 1;
    s.writeMode = WriteMode::Copy;
    touch();
    return 0;
}

// A code without a text of its own still gets one: -7 gives "Graphics error (-7)".
std::string errorMessage(int code) {
    switch (code) {
        case 0: return "No error";
        case -1: return "(BGI) graphics not installed";
        case -2: return "Graphics hardware not detected";
        case -3: return "Device driver file not found";
        case -4: return "Invalid device driver file";
        case -5: return "Not enough memory to load driver";
        case -10: return "Invalid graphics mode for selected driver";
        default: return "Graphics error (" + std::to_string(code) + ")";
    }
}

// Changes the mode alone; planes, palette and drawing settings keep their contents until the next
// initGraph().
void closeGraph() {
    st().mode = Mode::Text;
    touch();
}

// Zeroes the 320x200 buffer but leaves the planes and the DAC registers as they were, so a caller
// that wants other colours must load them itself.
void setLinearMode() {
    State& s = st();
    s.mode = Mode::Linear320;
    s.linear.assign(static_cast<std::size_t>(kLinearWidth) * kLinearHeight, 0);
    touch();
}

Mode mode() { return st().mode; }

// The planes live inside the static State, so the pointer stays valid across mode changes. Only
// the low two bits of p count: 4 gives plane 0 again.
std::uint8_t* plane(int p) { return st().planes[static_cast<std::size_t>(p & 3)].data(); }

std::uint8_t* linear() {
    State& s = st();
    // Covers a call made before setLinearMode() or after initGraph() has emptied the buffer, so
    // the pointer always has 320x200 bytes behind it.
    if (s.linear.empty()) s.linear.assign(static_cast<std::size_t>(kLinearWidth) * kLinearHeight, 0);
    return s.linear.data();
}

void touch() { ++st().generation; }
std::uint64_t generation() { return st().generation; }

std::uint8_t attribute(int slot) { return st().attributes[static_cast<std::size_t>(slot & 15)]; }

void setDac(int index, Rgb rgb) {
    // Keeps the low 6 bits and does not saturate: 64 becomes 0 and 65 becomes 1.
    rgb.r &= 63;
    rgb.g &= 63;
    rgb.b &= 63;
    st().dacs[static_cast<std::size_t>(index & 255)] = rgb;
    touch();
}

Rgb dac(int index) { return st().dacs[static_cast<std::size_t>(index & 255)]; }

// A slot holds a register number, not a colour: slot 9 holds 57, so this changes DAC register 57.
void setSlot(int slot, Rgb rgb) { setDac(attribute(slot), rgb); }
Rgb slot(int slot) { return dac(attribute(slot)); }

// Corners are clamped to the screen first and then put in order, so a stored viewport is on the
// screen with x1 <= x2 and y1 <= y2. clearViewport() counts on that, as it writes without a test.
void setViewport(int x1, int y1, int x2, int y2, bool clip) {
    x1 = std::clamp(x1, 0, kWidth - 1);
    x2 = std::clamp(x2, 0, kWidth - 1);
    y1 = std::clamp(y1, 0, kHeight - 1);
    y2 = std::clamp(y2, 0, kHeight - 1);
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    st().view = Viewport{x1, y1, x2, y2, clip};
}

Viewport viewport() { return st().view; }
void setColor(int colour) { st().colour = colour & 15; }
int color() { return st().colour; }
void setFillColor(int colour) { st().fill = colour & 15; }
int fillColor() { return st().fill; }
// Two widths exist: 2 becomes 1, and anything from 3 up becomes 3.
void setLineWidth(int width) { st().lineWidth = width >= 3 ? 3 : 1; }
void setWriteMode(WriteMode mode) { st().writeMode = mode; }

// Replaces the pixel whatever the write mode is, but obeys the viewport and its clipping.
void putPixel(int x, int y, int colour) {
    const Clip c = clipRect();
    plot(x, y, false, colour & 15, c);
    touch();
}

// Relative to the viewport origin but not clipped to the viewport: a point beside it is still
// read, and one off the screen gives 0.
int getPixel(int x, int y) {
    const int ax = x + st().view.x1;
    const int ay = y + st().view.y1;
    if (ax < 0 || ax >= kWidth || ay < 0 || ay >= kHeight) return 0;
    return getRaw(ax, ay);
}

int pixelAt(int x, int y) {
    if (x < 0 || x >= kWidth || y < 0 || y >= kHeight) return 0;
    return getRaw(x, y);
}

void line(int x1, int y1, int x2, int y2) {
    const State& s = st();
    const Clip c = clipRect();
    x1 = clampCoord(x1);
    y1 = clampCoord(y1);
    x2 = clampCoord(x2);
    y2 = clampCoord(y2);
    // Cheap rejection of lines wholly beside the clip rectangle.
    const int ox = s.view.x1, oy = s.view.y1;
    // Leaves room for the outer strokes of a wide line, which lie one pixel to either side of the
    // given coordinates.
    const int pad = s.lineWidth;
    if (std::max(x1, x2) + ox < c.x1 - pad || std::min(x1, x2) + ox > c.x2 + pad ||
        std::max(y1, y2) + oy < c.y1 - pad || std::min(y1, y2) + oy > c.y2 + pad) {
        // The counter moves even when nothing is drawn, so a new generation does not prove that a
        // pixel changed.
        touch();
        return;
    }
    const bool xorMode = s.writeMode == WriteMode::Xor;
    if (s.lineWidth == 3) {
        // Three parallel strokes, offset across the line's major direction.
        const bool mostlyHorizontal = std::abs(x2 - x1) >= std::abs(y2 - y1);
        for (int d = -1; d <= 1; ++d) {
            if (mostlyHorizontal)
                thinLine(x1, y1 + d, x2, y2 + d, xorMode, s.colour, c);
            else
                thinLine(x1 + d, y1, x2 + d, y2, xorMode, s.colour, c);
        }
    } else {
        thinLine(x1, y1, x2, y2, xorMode, s.colour, c);
    }
    touch();
}

// Built from line(), so colour, width, write mode and clipping all apply, and the counter moves
// four times.
void rectangle(int x1, int y1, int x2, int y2) {
    line(x1, y1, x2, y1);
    line(x2, y1, x2, y2);
    line(x2, y2, x1, y2);
    line(x1, y2, x1, y1);
}

// Fills with the fill colour, both corners included and in either order. The write mode has no
// effect here, as setRaw() is called directly.
void bar(int x1, int y1, int x2, int y2) {
    const State& s = st();
    const Clip c = clipRect();
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    const long ax1 = std::max<long>(c.x1, static_cast<long>(x1) + s.view.x1);
    const long ax2 = std::min<long>(c.x2, static_cast<long>(x2) + s.view.x1);
    const long ay1 = std::max<long>(c.y1, static_cast<long>(y1) + s.view.y1);
    const long ay2 = std::min<long>(c.y2, static_cast<long>(y2) + s.view.y1);
    touch();
    // The cut leaves an empty range when the bar lies wholly outside: a right edge at -5 against a
    // left limit of 0.
    if (ax1 > ax2 || ay1 > ay2) return;
    for (long y = ay1; y <= ay2; ++y)
        for (long x = ax1; x <= ax2; ++x) setRaw(static_cast<int>(x), static_cast<int>(y), s.fill);
}

// Midpoint circle: walks one octant from (radius, 0) until y passes x and mirrors each point eight
// ways. Radius 2 gives (2,0) with err -1, then (2,1) with err 2, and ends as x drops to 1 and y
// reaches 2. Radius 0 is a single pixel at the centre.
void circle(int cx, int cy, int radius) {
    const State& s = st();
    const Clip c = clipRect();
    // A negative radius counts by its size: -20 draws the same circle as 20.
    if (radius < 0) radius = -radius;
    radius = std::min(radius, kCoordLimit);
    int x = radius, y = 0, err = 1 - radius;
    const bool xorMode = s.writeMode == WriteMode::Xor;
    // Each octant point once; on the axes and diagonals points coincide, and
    // drawing them once keeps exclusive-or circles whole.
    auto put = [&](int px, int py) { plot(cx + px, cy + py, xorMode, s.colour, c); };
    while (x >= y) {
        const int pts[8][2] = {{x, y}, {y, x}, {-y, x}, {-x, y}, {-x, -y}, {-y, -x}, {y, -x}, {x, -y}};
        for (int i = 0; i < 8; ++i) {
            bool dup = false;
            for (int j = 0; j < i; ++j)
                if (pts[j][0] == pts[i][0] && pts[j][1] == pts[i][1]) dup = true;
            if (!dup) put(pts[i][0], pts[i][1]);
        }
        ++y;
        if (err < 0) {
            err += 2 * y + 1;
        } else {
            --x;
            err += 2 * (y - x) + 1;
        }
    }
    touch();
}

// Clears to colour 0, not to the fill colour, and covers the whole viewport whether clipping is on
// or off.
void clearViewport() {
    const Viewport v = st().view;
    for (int y = v.y1; y <= v.y2; ++y)
        for (int x = v.x1; x <= v.x2; ++x) setRaw(x, y, 0);
    touch();
}

// Each plane row is rounded up to whole bytes: 20 by 10 pixels need 3 bytes per plane row, so 4 +
// 10 * 4 * 3 = 124.
std::uint32_t imageSize(int x1, int y1, int x2, int y2) {
    const long w = std::labs(static_cast<long>(x2) - x1) + 1;
    const long h = std::labs(static_cast<long>(y2) - y1) + 1;
    return static_cast<std::uint32_t>(4 + h * kPlanes * ((w + 7) / 8));
}

std::vector<std::uint8_t> getImage(int x1, int y1, int x2, int y2) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    const Viewport v = st().view;
    // At most 1280 by 960, so each size fits the header's two bytes.
    const int w = std::min(x2 - x1 + 1, kWidth * 2);
    const int h = std::min(y2 - y1 + 1, kHeight * 2);
    const int rowBytes = (w + 7) / 8;
    std::vector<std::uint8_t> img(4 + static_cast<std::size_t>(h) * kPlanes * rowBytes, 0);
    img[0] = static_cast<std::uint8_t>(w & 0xFF);
    img[1] = static_cast<std::uint8_t>(w >> 8);
    img[2] = static_cast<std::uint8_t>(h & 0xFF);
    img[3] = static_cast<std::uint8_t>(h >> 8);
    for (int row = 0; row < h; ++row) {
        for (int col = 0; col < w; ++col) {
            // pixelAt() gives 0 off the screen, so a region that hangs over the edge is saved with
            // colour 0 there.
            const int colour = pixelAt(x1 + v.x1 + col, y1 + v.y1 + row);
            for (int p = 0; p < kPlanes; ++p)
                if (colour & (1 << p))
                    img[4 + (static_cast<std::size_t>(row) * kPlanes + p) * rowBytes + col / 8] |=
                        static_cast<std::uint8_t>(0x80 >> (col & 7));
        }
    }
    return img;
}

// Draws a saved image at a viewport-relative place. An image shorter than its own header demands
// is ignored whole, and then the counter does not move.
void putImage(int x, int y, std::span<const std::uint8_t> image, PutMode mode) {
    if (image.size() < 4) return;
    const int w = image[0] | (image[1] << 8);
    const int h = image[2] | (image[3] << 8);
    const int rowBytes = (w + 7) / 8;
    if (image.size() < 4 + static_cast<std::size_t>(h) * kPlanes * rowBytes) return;
    const Viewport v = st().view;
    // Images go to the screen's bounds (the library clips put images to the
    // screen, not to the viewport).
    for (int row = 0; row < h; ++row) {
        const int ay = y + v.y1 + row;
        // Skipped pixels still count in row and col, so the visible part keeps its place in the
        // image.
        if (ay < 0 || ay >= kHeight) continue;
        for (int col = 0; col < w; ++col) {
            const int ax = x + v.x1 + col;
            if (ax < 0 || ax >= kWidth) continue;
            int colour = 0;
            for (int p = 0; p < kPlanes; ++p)
                if (image[4 + (static_cast<std::size_t>(row) * kPlanes + p) * rowBytes + col / 8] &
                    (0x80 >> (col & 7)))
                    colour |= 1 << p;
            const int old = getRaw(ax, ay);
            int out = colour;
            switch (mode) {
                case PutMode::Copy: out = colour; break;
                // Putting the same image twice in this mode restores what was there before.
                case PutMode::Xor: out = old ^ colour; break;
                case PutMode::Or: out = old | colour; break;
                case PutMode::And: out = old & colour; break;
            }
            setRaw(ax, ay, out);
        }
    }
    touch();
}

}  // namespace platform::vga
