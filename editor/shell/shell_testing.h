// Shared checks of the editor's tests that run whole programs: what their
// screenshots show, compared with the same drawing made in the test.
#pragma once
#include <string>

#include "editor/ui/dialog.h"
#include "editor/ui/ui_testing.h"
#include "platform/display.h"
#include "platform/png_testing.h"

namespace tarvo::shell::testing {

// Whether the shot shows a message box with this title where the main loop
// puts one (200 wide, `height` high, centred on the map area): its title bar
// matches the same box drawn here pixel for pixel.
inline bool messageBoxShown(const platform::png::testing::Image& shot, const std::string& title, int height = 74) {
    ui::testing::startScreen("");
    ui::openBox(title, 200, height, false);
    const ui::Box box = ui::currentBox();
    int w = 0, h = 0;
    const std::vector<std::uint8_t> rgb = platform::display::presentedRgb(w, h);
    platform::display::stop();
    if (w != shot.width || h != shot.height) return false;
    for (int y = box.top; y <= box.top + 14; ++y)
        for (int x = box.left; x <= box.right; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)) * 3;
            const std::uint32_t mine = (std::uint32_t{rgb[i]} << 16) | (std::uint32_t{rgb[i + 1]} << 8) | rgb[i + 2];
            if (mine != shot.at(x, y)) return false;
        }
    return true;
}

}  // namespace tarvo::shell::testing
