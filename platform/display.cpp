/*
 * Turns the VGA memory, palette and mouse pointer into RGB frames and runs one of two backends, an
 * SDL window or a headless script. After start, the program calls pump or poll again and again;
 * these take input and, with SDL, present a frame when the screen has changed. detail::render
 * makes the picture for both the window and shot. One State record holds everything between calls,
 * and the detail functions write to it as well.
 */
#include "platform/display.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/clock.h"
#include "platform/display_backend.h"
#include "platform/mouse.h"
#include "platform/png.h"
#include "platform/vga.h"

namespace platform::display {
namespace {

constexpr unsigned kRefreshMs = 16;  // presents at most this often
constexpr unsigned kIdleWaitMs = 20; // a pass with no input waits this long for some
// While passes go on, a change that raised no counter is looked for after this time.
constexpr unsigned kFullCheckMs = 250;

struct Snapshot {
    std::vector<std::uint8_t> bytes;
};

struct State {
    Backend backend = Backend::None;
    bool closing = false;
    std::string error;
    std::uint64_t lastPresentMs = 0;
    bool presentedOnce = false;
    // The screen as last compared, in the layout of takeSnapshot. It is replaced whenever a
    // difference is found.
    std::vector<std::uint8_t> snapshot;
    std::vector<std::uint8_t> rgb;
    std::uint64_t passes = 0;
    // Sum of the vga and mouse change counters at the last comparison.
    std::uint64_t seenGeneration = 0;
    std::uint64_t lastFullCheckMs = 0;
    bool scriptFailed = false;
    // Wheel notches add up here until takeWheel collects them and sets the count to zero.
    int wheel = 0;
};

State& st() {
    static State s;
    return s;
}

// Collects what render draws from: mode, pixels, attribute map, DAC and pointer. Anything render
// comes to depend on must be added here too, or a change to it alone would not be presented.
void takeSnapshot(std::vector<std::uint8_t>& out) {
    out.clear();
    const vga::Mode m = vga::mode();
    out.push_back(static_cast<std::uint8_t>(m));
    if (m == vga::Mode::Planar640) {
        for (int p = 0; p < vga::kPlanes; ++p) out.insert(out.end(), vga::plane(p), vga::plane(p) + vga::kPlaneBytes);
        for (int i = 0; i < 16; ++i) out.push_back(vga::attribute(i));
    } else if (m == vga::Mode::Linear320) {
        out.insert(out.end(), vga::linear(), vga::linear() + vga::kLinearWidth * vga::kLinearHeight);
    }
    for (int i = 0; i < 256; ++i) {
        const vga::Rgb c = vga::dac(i);
        out.insert(out.end(), {c.r, c.g, c.b});
    }
    // render draws the pointer in the planar mode only, so in other modes its movement does not
    // count as a change.
    const bool shown = mouse::visible() && m == vga::Mode::Planar640;
    out.push_back(shown ? 1 : 0);
    if (shown) {
        const int x = mouse::pixelX(), y = mouse::pixelY();
        out.insert(out.end(), {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x >> 8),
                               static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(y >> 8)});
        const mouse::Shape sh = mouse::shape();
        for (int i = 0; i < 16; ++i)
            out.insert(out.end(), {static_cast<std::uint8_t>(sh.screenMask[i]), static_cast<std::uint8_t>(sh.screenMask[i] >> 8),
                                   static_cast<std::uint8_t>(sh.cursorMask[i]), static_cast<std::uint8_t>(sh.cursorMask[i] >> 8)});
        out.push_back(static_cast<std::uint8_t>(sh.hotX));
        out.push_back(static_cast<std::uint8_t>(sh.hotY));
    }
}

// Stretches a 6-bit DAC level to 8 bits: 63 becomes 255 and 32 becomes 129.
std::uint8_t scale6(std::uint8_t v) { return static_cast<std::uint8_t>((v & 63) * 255 / 63); }

// The tests run from cheap to costly: elapsed time, change counters, then a comparison of the
// whole screen. force skips the first two but not the last, so a screen already presented
// unchanged is not sent again.
void maybePresent(bool force) {
    State& s = st();
    if (s.backend != Backend::Sdl) return;
    const std::uint64_t now = clock::ticksMs();
    // Returning here leaves seenGeneration alone, so a change that comes too early is still found
    // on a later pass.
    if (!force && s.presentedOnce && now - s.lastPresentMs < kRefreshMs) return;
    // Library drawing and the text renderer count their changes; a full
    // comparison of the screen also runs now and then for any direct write
    // to the planes that did not say so.
    const std::uint64_t gen = vga::generation() + mouse::generation();
    if (!force && s.presentedOnce && gen == s.seenGeneration && now - s.lastFullCheckMs < kFullCheckMs) return;
    s.seenGeneration = gen;
    s.lastFullCheckMs = now;
    // screenChanged is called first so that the snapshot is stored even for the first frame, which
    // is presented in any case.
    if (!detail::screenChanged() && s.presentedOnce) return;
    int w = 0, h = 0;
    detail::render(s.rgb, w, h);
    detail::sdlPresent(s.rgb, w, h);
    s.lastPresentMs = now;
    s.presentedOnce = true;
}

}  // namespace

namespace detail {

void render(std::vector<std::uint8_t>& rgb, int& width, int& height) {
    const vga::Mode m = vga::mode();
    std::uint8_t lut[256][3];
    for (int i = 0; i < 256; ++i) {
        const vga::Rgb c = vga::dac(i);
        lut[i][0] = scale6(c.r);
        lut[i][1] = scale6(c.g);
        lut[i][2] = scale6(c.b);
    }
    if (m == vga::Mode::Linear320) {
        width = vga::kLinearWidth;
        height = vga::kLinearHeight;
        rgb.resize(static_cast<std::size_t>(width) * height * 3);
        const std::uint8_t* px = vga::linear();
        for (int i = 0; i < width * height; ++i) std::memcpy(&rgb[static_cast<std::size_t>(i) * 3], lut[px[i]], 3);
        return;
    }
    width = vga::kWidth;
    height = vga::kHeight;
    // The zero fill makes the picture black in any mode other than the two drawn here.
    rgb.assign(static_cast<std::size_t>(width) * height * 3, 0);
    if (m != vga::Mode::Planar640) return;
    // Colour numbers first, so the pointer combines with them as the
    // driver's masks do, then through the attribute map and the DAC.
    static std::vector<std::uint8_t> index;
    index.assign(static_cast<std::size_t>(width) * height, 0);
    const std::uint8_t* pl[4] = {vga::plane(0), vga::plane(1), vga::plane(2), vga::plane(3)};
    for (int off = 0; off < vga::kPlaneBytes; ++off) {
        const std::uint8_t b0 = pl[0][off], b1 = pl[1][off], b2 = pl[2][off], b3 = pl[3][off];
        std::uint8_t* out = &index[static_cast<std::size_t>(off) * 8];
        for (int bit = 0; bit < 8; ++bit) {
            // Bit 7 is the leftmost of the eight pixels, and plane p gives bit p of the colour
            // number: a pixel set in planes 0 and 2 only has colour 5.
            const int sh = 7 - bit;
            out[bit] = static_cast<std::uint8_t>(((b0 >> sh) & 1) | (((b1 >> sh) & 1) << 1) |
                                                 (((b2 >> sh) & 1) << 2) | (((b3 >> sh) & 1) << 3));
        }
    }
    if (mouse::visible()) {
        const mouse::Shape sh = mouse::shape();
        const int x0 = mouse::pixelX() - sh.hotX, y0 = mouse::pixelY() - sh.hotY;
        for (int r = 0; r < 16; ++r) {
            const int y = y0 + r;
            // Subtracting the hot spot can put part of the pointer outside the picture, so each
            // row and column is clipped on its own.
            if (y < 0 || y >= height) continue;
            for (int c = 0; c < 16; ++c) {
                const int x = x0 + c;
                if (x < 0 || x >= width) continue;
                const int bit = 0x8000 >> c;
                std::uint8_t& v = index[static_cast<std::size_t>(y) * width + x];
                // A clear screen mask bit blacks the pixel, then a set cursor mask bit inverts all
                // four colour bits. With both bits set the background shows inverted: 5 becomes
                // 10.
                if (!(sh.screenMask[r] & bit)) v = 0;
                if (sh.cursorMask[r] & bit) v ^= 15;
            }
        }
    }
    std::uint8_t pal[16][3];
    // A colour number passes through the attribute map to a DAC entry. The linear mode above has
    // no such map and indexes the DAC directly.
    for (int i = 0; i < 16; ++i) std::memcpy(pal[i], lut[vga::attribute(i)], 3);
    for (std::size_t i = 0; i < index.size(); ++i) std::memcpy(&rgb[i * 3], pal[index[i] & 15], 3);
}

// Not a pure query: a difference replaces the stored snapshot, so a second call on the same screen
// returns false.
bool screenChanged() {
    static std::vector<std::uint8_t> now;
    takeSnapshot(now);
    State& s = st();
    if (now == s.snapshot) return false;
    // Swapping keeps both buffers allocated for the next comparison.
    s.snapshot.swap(now);
    return true;
}

void markClosing() { st().closing = true; }
void addWheel(int notches) { st().wheel += notches; }
void clearClosing() { st().closing = false; }

}  // namespace detail

bool start(Backend backend) {
    State& s = st();
    // Only one backend runs at a time, so a second start first ends the running one.
    if (s.backend != Backend::None) stop();
    s.closing = false;
    s.error.clear();
    s.presentedOnce = false;
    s.snapshot.clear();
    bool ok = false;
    if (backend == Backend::Sdl) ok = detail::sdlStart(s.error);
    else if (backend == Backend::Headless) ok = detail::headlessStart(s.error);
    s.backend = ok ? backend : Backend::None;
    s.scriptFailed = !ok && backend == Backend::Headless;
    s.wheel = 0;
    if (ok) mouse::reset();
    return ok;
}

bool start() {
    const char* video = std::getenv("TARVO_VIDEO");
    const char* script = std::getenv("TARVO_SCRIPT");
    const std::string v = video ? video : "";
    if (v == "headless") return start(Backend::Headless);
    if (start(Backend::Sdl)) return true;
    // Falls back to the script only when TARVO_VIDEO is unset or empty; any other value makes the
    // SDL failure final. The second start clears the error text, so startError then tells of the
    // headless attempt.
    if (v.empty() && script && *script) return start(Backend::Headless);
    return false;
}

void stop() {
    State& s = st();
    if (s.backend == Backend::Sdl) detail::sdlStop();
    if (s.backend == Backend::Headless) detail::headlessStop();
    s.backend = Backend::None;
}

Backend backend() { return st().backend; }
bool started() { return st().backend != Backend::None; }
std::string startError() { return st().error; }
bool scriptFailed() { return st().scriptFailed; }

int takeWheel() {
    const int n = st().wheel;
    st().wheel = 0;
    return n;
}

void pump() {
    State& s = st();
    ++s.passes;
    if (s.backend == Backend::Sdl) {
        detail::sdlEvents(0);
        maybePresent(false);
    } else if (s.backend == Backend::Headless) {
        detail::headlessStep();
    }
}

void poll() {
    State& s = st();
    ++s.passes;
    if (s.backend == Backend::Sdl) {
        const bool input = detail::sdlEvents(0);
        maybePresent(false);
        // Only a pass without input waits, which keeps an idle loop from using the processor all
        // the time. The second present shows changes made by then.
        if (!input) {
            detail::sdlEvents(kIdleWaitMs);
            maybePresent(false);
        }
    } else if (s.backend == Backend::Headless) {
        detail::headlessStep();
    }
}

void present() { maybePresent(true); }

bool closing() { return st().closing; }

// With no backend no input can come, so loops waiting for it must end. An SDL window asked to
// close is reported by closing() instead.
bool inputEnded() {
    const State& s = st();
    if (s.backend == Backend::None) return true;
    return s.backend == Backend::Headless && s.closing;
}

std::vector<std::uint8_t> presentedRgb(int& width, int& height) {
    std::vector<std::uint8_t> rgb;
    // Renders the current video memory afresh, not the frame last sent to a window, so it also
    // works without SDL.
    detail::render(rgb, width, height);
    return rgb;
}

bool shot(const std::string& path) {
    int w = 0, h = 0;
    const std::vector<std::uint8_t> rgb = presentedRgb(w, h);
    return png::writeRgb(path, w, h, rgb);
}

std::uint64_t passes() { return st().passes; }

}  // namespace platform::display
