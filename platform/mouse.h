// The INT 33h mouse driver over the display's pointer.
//
// Positions are screen pixels internally; function 3 reports x in units of
// 2 pixels (0..319), as the editor expects. The graphics cursor is drawn by
// the display on the presented image, never into the framebuffer.
#pragma once
#include <array>
#include <cstdint>

namespace platform::mouse {

enum : int { kPrimary = 1, kSecondary = 2, kMiddle = 4 };

// Function 0: resets the driver (pointer hidden, centred, shape cleared).
// Returns the number of buttons, 0 when no driver (no display) is present.
int reset();
// Functions 1 and 2: the driver's show counter (show raises it up to 0,
// hide lowers it); the pointer is visible while it is 0.
void show();
void hide();
bool visible();

struct State {
    int x = 0;        // 2-pixel units, 0..319
    int y = 0;        // pixels, 0..479
    int buttons = 0;  // bit 0 primary, bit 1 secondary, bit 2 middle
};
// Function 3.
State read();
// Function 4: moves the pointer to pixel (x, y).
void move(int x, int y);
// Function 9: graphics cursor, hot spot and 16 words of screen mask then 16
// words of cursor mask.
struct Shape {
    int hotX = 0, hotY = 0;
    std::array<std::uint16_t, 16> screenMask{};
    std::array<std::uint16_t, 16> cursorMask{};
};
void setShape(const Shape& shape);
Shape shape();
// Functions 15 and 19.
void setMickeyRatio(int horizontal, int vertical);
void setDoubleSpeedThreshold(int mickeysPerSecond);
int mickeyX();
int mickeyY();
int doubleSpeedThreshold();

// The display backends feed these: pointer position in pixels and buttons.
void hostMove(int x, int y);
void hostButtons(int buttons);
int pixelX();
int pixelY();
// A move asked by the program (function 4) that the window should follow;
// taken once.
bool takeWarp(int& x, int& y);
// Counts changes of position, shape and visibility for the display.
std::uint64_t generation();

}  // namespace platform::mouse
