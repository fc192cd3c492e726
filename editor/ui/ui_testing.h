// Shared set-up of the toolkit's tests: a headless screen with the built
// fonts, the default palette and a script of input.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "common/config_record.h"
#include "editor/ui/dialog.h"
#include "editor/ui/screen.h"
#include "editor/ui/text.h"
#include "platform/bios.h"
#include "platform/display.h"
#include "platform/vga.h"

namespace ui::testing {

inline void startScreen(const std::string& script) {
    platform::bios::clearKeys();
    platform::bios::setKeyboardFlags(0);
    std::string err;
    ASSERT_TRUE(platform::display::loadScriptText(script, err)) << err;
    ASSERT_TRUE(platform::display::start(platform::display::Backend::Headless));
    ASSERT_TRUE(ui::startGraphics(TARVO_DATA_DIR, err, 2)) << err;
    ui::setPalette(tarvo::defaultPalette());
    ui::resetMouse();
    ui::hooks() = ui::Hooks{};
    ui::closeCursorFile();
    ui::pendingMessage().clear();
    ui::setFullScreen(false);
}

// How many pixels of a colour lie in a rectangle (screen coordinates).
inline int countColour(int x1, int y1, int x2, int y2, int colour) {
    int n = 0;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) n += platform::vga::pixelAt(x, y) == colour;
    return n;
}

}  // namespace ui::testing
