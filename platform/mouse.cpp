/*
 * Emulates one mouse whose state is shared by the program's calls and the display's. Both sides
 * clamp positions to 640 by 480 pixels; a move by the program also leaves a request that takeWarp
 * hands to the window. The generation counter rises when position, shape or visibility may have
 * changed, so a display can compare it with the last value it saw.
 */
#include "platform/mouse.h"

#include <algorithm>

namespace platform::mouse {
namespace {

struct Driver {
    int x = 320, y = 240;
    int buttons = 0;
    int showCount = -1;
    Shape shape;
    int mickeyX = 8, mickeyY = 16, threshold = 64;
    bool warp = false;
    std::uint64_t generation = 1;
};

Driver& drv() {
    static Driver d;
    return d;
}

Shape arrowShape() {
    Shape s;
    // The driver's default arrow.
    constexpr std::uint16_t cursor[16] = {0x0000, 0x4000, 0x6000, 0x7000, 0x7800, 0x7C00,
                                          0x7E00, 0x7F00, 0x7F80, 0x7C00, 0x6C00, 0x4600,
                                          0x0600, 0x0300, 0x0300, 0x0000};
    for (int i = 0; i < 16; ++i) {
        s.cursorMask[i] = cursor[i];
        // Widens the row by one pixel each way; the neighbouring rows are added next. Row 1,
        // 0x4000, becomes 0xE000, and its screen mask 0x1FFF.
        std::uint16_t outline = static_cast<std::uint16_t>(cursor[i] | (cursor[i] << 1) | (cursor[i] >> 1));
        if (i > 0) outline |= cursor[i - 1];
        if (i < 15) outline |= cursor[i + 1];
        s.screenMask[i] = static_cast<std::uint16_t>(~outline);
    }
    return s;
}

}  // namespace

int reset() {
    Driver& d = drv();
    d.x = 320;
    d.y = 240;
    d.showCount = -1;
    d.shape = arrowShape();
    d.mickeyX = 8;
    d.mickeyY = 16;
    d.threshold = 64;
    ++d.generation;
    return 3;
}

void show() {
    Driver& d = drv();
    // Stops at 0, while hide has no floor: two hides after a reset give -3, and three shows are
    // then needed.
    if (d.showCount < 0) ++d.showCount;
    ++d.generation;
}

void hide() {
    --drv().showCount;
    ++drv().generation;
}

bool visible() { return drv().showCount >= 0; }

State read() {
    const Driver& d = drv();
    return State{d.x / 2, d.y, d.buttons};
}

void move(int x, int y) {
    Driver& d = drv();
    d.x = std::clamp(x, 0, 639);
    d.y = std::clamp(y, 0, 479);
    d.warp = true;
    ++d.generation;
}

void setShape(const Shape& shape) {
    drv().shape = shape;
    ++drv().generation;
}

Shape shape() { return drv().shape; }

void setMickeyRatio(int horizontal, int vertical) {
    drv().mickeyX = std::max(1, horizontal);
    drv().mickeyY = std::max(1, vertical);
}

void setDoubleSpeedThreshold(int mickeysPerSecond) { drv().threshold = std::max(0, mickeysPerSecond); }
int mickeyX() { return drv().mickeyX; }
int mickeyY() { return drv().mickeyY; }
int doubleSpeedThreshold() { return drv().threshold; }

void hostMove(int x, int y) {
    Driver& d = drv();
    x = std::clamp(x, 0, 639);
    y = std::clamp(y, 0, 479);
    // A repeated position does not count as a change, and no warp is asked, since the report comes
    // from the display.
    if (x != d.x || y != d.y) {
        d.x = x;
        d.y = y;
        ++d.generation;
    }
}

void hostButtons(int buttons) { drv().buttons = buttons & 7; }
int pixelX() { return drv().x; }
int pixelY() { return drv().y; }

bool takeWarp(int& x, int& y) {
    Driver& d = drv();
    // x and y stay untouched when nothing is pending; several moves before a take yield the latest
    // position.
    if (!d.warp) return false;
    d.warp = false;
    x = d.x;
    y = d.y;
    return true;
}

std::uint64_t generation() { return drv().generation; }

}  // namespace platform::mouse
