// The editor's one 640x480 16-colour screen: start-up, regions and the two
// layouts, the left panel, the palette, the shared shapes (window box, tint)
// and the mouse.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/config_record.h"

namespace ui {

// Regions.
constexpr int kPanelWidth = 96;
constexpr int kMenuColumnBottom = 119;
struct Layout {
    bool fullScreen = false;
    int mapLeft() const { return fullScreen ? 0 : kPanelWidth; }
    int mapCentreX() const { return fullScreen ? 320 : 368; }      // in screen pixels
    int viewCentreX() const { return fullScreen ? 320 : 272; }     // inside the map viewport
    int viewCentreY() const { return 240; }
};
Layout& layout();
// Switches the layout and sets the map viewport for it.
void setFullScreen(bool on);
void setMapViewport();
void setScreenViewport();

// Saves the viewport and sets the whole screen, restoring it when it ends.
class ScreenDrawing {
public:
    ScreenDrawing();
    ~ScreenDrawing();
    ScreenDrawing(const ScreenDrawing&) = delete;
    ScreenDrawing& operator=(const ScreenDrawing&) = delete;
private:
    int x1_, y1_, x2_, y2_;
    bool clip_;
};

// Palette.
void setPaletteSlot(int slot, int red, int green, int blue);
void setPalette(const tarvo::Palette& palette);
void setPaletteBlack();
tarvo::Palette currentPalette();
// Loads the palette file into the slots; false when it cannot be read.
bool loadPaletteFile(const std::string& path);
bool paletteLoaded();

// Graphics start-up, steps 1 to 4 (the caller loads the palette and resets
// the mouse afterwards with startInput()). `dataDir` holds the font files.
// Returns false with the fatal message in `error`.
bool startGraphics(const std::string& dataDir, std::string& error, int editMode = 2);
// The OK picture made at start-up.
const std::vector<std::uint8_t>& okPicture();

// The left panel.
extern const char* const kRowKeys;  // "1234567890BGHJKLNOPQ"
void drawMenuColumn();
void drawStatusPanel(int editMode);
void drawLeftPanel(int editMode);
// Shows the mode labels with exactly the new mode's label highlighted.
void showEditMode(int oldMode, int newMode);
// Clears one 8-pixel status band (n = 0..8) by writing zero to bytes 1 to
// 10 of its rows.
void clearStatusBand(int n);
// Inverts rows y1..y2 in bytes b1..b2 of every plane.
void invertBytes(int y1, int y2, int b1, int b2);

// Shared shapes.
void windowBox(int x1, int y1, int x2, int y2, int fill);
// A solid bar and a line in one colour (the library's current colours change).
void fillBar(int x1, int y1, int x2, int y2, int colour);
void drawLine(int x1, int y1, int x2, int y2, int colour);
// Combines the rectangle with the colour: mode 1 exclusive-or, 2 OR. False
// (and "Low Memory" on the status line) when the area could not be saved.
constexpr int kTintXor = 1;
constexpr int kTintOr = 2;
bool tint(int x1, int y1, int x2, int y2, int colour, int mode);

// The mouse, over the INT 33h driver.
struct MouseState {
    int x = 0;       // 2-pixel units
    int y = 0;
    int buttons = 0; // bit 0 primary, 1 secondary, 2 middle
    int pixelX() const { return x * 2; }
};
MouseState& mouseState();
bool resetMouse();
void showCursor();
void hideCursor();
bool cursorShown();
MouseState readMouse();
void waitForRelease();
void moveCursor(int pixelX, int pixelY);
// Cursor shapes from mousepic.dat; opening fails when the file is missing.
bool openCursorFile(const std::string& path);
void closeCursorFile();
// Returns false when a shape record could not be read (a corrupt file).
bool setCursorShape(int n);
int cursorShape();
void applyMouseSettings(const tarvo::ConfigRecord& config);
void setSwapButtons(bool on);
void setAllowMove(bool on);

// Status line message for drawing steps skipped for lack of memory.
void setLowMemoryNotice(bool on);
bool lowMemoryNotice();

}  // namespace ui
