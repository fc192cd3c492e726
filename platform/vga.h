// VGA memory and the 16-colour graphics library.
//
// The 640x480 screen is four bit planes of 80 bytes per row, the layout the
// editor's text renderer writes into directly. A pixel's colour is the 4-bit
// number made of its plane bits; the attribute controller maps it to one of
// 256 DAC registers of 6-bit red, green and blue. The library operations work
// in viewport coordinates and clip to the viewport when clipping is on, and
// always to the screen. Also the 320x200 256-colour mode of the viewer.
// Pure memory: no window; the display presents what is here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform::vga {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kBytesPerRow = 80;
constexpr int kPlaneBytes = kBytesPerRow * kHeight;  // 38400
constexpr int kPlanes = 4;
constexpr int kLinearWidth = 320;
constexpr int kLinearHeight = 200;

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;  // DAC values 0..63
    bool operator==(const Rgb&) const = default;
};

enum class Mode { Text, Planar640, Linear320 };
enum class WriteMode { Copy, Xor };
enum class PutMode { Copy, Xor, Or, And };

// Library start-up for 640x480 16 colours: clears the planes, resets the
// palette to the standard 16 colours and the drawing state. Returns 0, or a
// negative code whose text errorMessage() gives.
int initGraph();
std::string errorMessage(int code);
// Back to the text screen (the display shows nothing of the planes).
void closeGraph();
// BIOS mode 13h: 320x200, one byte per pixel through the 256 DAC registers.
void setLinearMode();
Mode mode();

// The planes themselves (kPlaneBytes each); direct writes are allowed, as on
// the card. Every library operation bumps the change counter; code that
// writes the planes directly should call touch().
std::uint8_t* plane(int p);
std::uint8_t* linear();  // 320x200 bytes in Linear320 mode
void touch();
std::uint64_t generation();

// Palette: attribute controller entries (slot -> DAC register) and the DAC.
std::uint8_t attribute(int slot);
void setDac(int index, Rgb rgb);
Rgb dac(int index);
// Sets the DAC register the slot's attribute entry points at.
void setSlot(int slot, Rgb rgb);
Rgb slot(int slot);

// Drawing state.
struct Viewport {
    int x1 = 0, y1 = 0, x2 = kWidth - 1, y2 = kHeight - 1;
    bool clip = true;
};
void setViewport(int x1, int y1, int x2, int y2, bool clip);
Viewport viewport();
void setColor(int colour);
int color();
void setFillColor(int colour);  // solid fill of bar()
int fillColor();
void setLineWidth(int width);   // 1 or 3
void setWriteMode(WriteMode mode);

// Operations in viewport coordinates.
void putPixel(int x, int y, int colour);
int getPixel(int x, int y);
void line(int x1, int y1, int x2, int y2);
void rectangle(int x1, int y1, int x2, int y2);
void bar(int x1, int y1, int x2, int y2);
void circle(int x, int y, int radius);
void clearViewport();

// Saved images: a 4-byte header (width, height) and, per row, the four
// planes' bits packed from bit 7. imageSize() is what getImage() takes.
std::uint32_t imageSize(int x1, int y1, int x2, int y2);
std::vector<std::uint8_t> getImage(int x1, int y1, int x2, int y2);
void putImage(int x, int y, std::span<const std::uint8_t> image, PutMode mode);

// The colour number of a screen pixel (absolute coordinates, no viewport).
int pixelAt(int x, int y);

}  // namespace platform::vga
