// Small scoped helpers the help boxes share.
#pragma once
#include <functional>

#include "editor/map/background_save.h"
#include "editor/ui/dialog.h"

namespace help {

// Closes a box whose background the caller keeps elsewhere without asking
// for a redraw of the map.
inline void closeBoxKept(bool saved) {
    if (saved) {
        ui::closeBox();
        return;
    }
    std::function<void()> redraw = std::move(ui::hooks().redrawMap);
    ui::hooks().redrawMap = nullptr;
    ui::closeBox();
    ui::hooks().redrawMap = std::move(redraw);
}

// The saver draws and reads the screen through the graphics library.
void connectBackgroundSaver(em_map::BackgroundSaver& saver);

}  // namespace help
