/*
 * Supplies the background saver with screen functions. Only empty hooks are filled, so functions
 * set earlier stay in force and calling this again is harmless.
 */
#include "editor/help/box_guard.h"

#include "editor/ui/screen.h"
#include "platform/vga.h"

namespace vga = platform::vga;

namespace help {

void connectBackgroundSaver(em_map::BackgroundSaver& saver) {
    em_map::BackgroundHooks& h = saver.hooks;
    if (!h.imageSize) h.imageSize = [](int x1, int y1, int x2, int y2) { return vga::imageSize(x1, y1, x2, y2); };
    if (!h.getImage)
        h.getImage = [](int x1, int y1, int x2, int y2) {
            ui::ScreenDrawing screen;
            // The cursor is hidden first so that it does not become part of the saved picture.
            ui::hideCursor();
            return vga::getImage(x1, y1, x2, y2);
        };
    if (!h.putImage)
        h.putImage = [](int x, int y, const std::vector<std::uint8_t>& image) {
            ui::ScreenDrawing screen;
            ui::hideCursor();
            vga::putImage(x, y, image, vga::PutMode::Copy);
        };
}

}  // namespace help
