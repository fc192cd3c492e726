/*
 * Shows a modal box with the version, the games and the base name of the configuration file, then
 * waits for the user and closes it.
 */
#include "editor/help/about.h"

#include "editor/ui/dialog.h"
#include "editor/ui/screen.h"
#include "editor/ui/text.h"

namespace help {

std::string configBaseName(const std::string& path) {
    std::string name = path;
    // The directory goes first, so a dot in a folder name does no harm: "C:\A.B\MY.CFG" gives
    // "MY". The name is then cut at its first dot, so "A.B.CFG" gives "A".
    const std::size_t slash = name.find_last_of("\\/:");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const std::size_t dot = name.find('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

void about(const std::string& configName) {
    ui::openBox("About", 250, 180);
    // Read after opening, since the text is placed relative to the open box.
    const ui::Box b = ui::currentBox();
    {
        ui::ScreenDrawing screen;
        ui::selectFont(0);
        ui::setTextColour(15);
        ui::setTextPosition(b.left + 12, b.top + 30);
        ui::drawText(std::string("Tarvo v`") + kVersion);
        ui::selectFont(1);
        ui::setTextColour(7);
        ui::setTextPosition(b.left + 12, b.top + 50);
        ui::drawText("DOOM-I`/-II`/`HERETIC map editor");
        ui::selectFont(0);
        ui::setTextColour(3);
        ui::setTextPosition(b.left + 12, b.bottom - 60);
        ui::drawText(configBaseName(configName) + " configuration");
        ui::selectFont(1);
        ui::setTextColour(7);
        ui::setTextPosition(b.left + 4, b.bottom - 30);
        ui::drawText("see tarvo.txt for info");
        ui::selectFont(0);
    }
    ui::waitForOK();
    ui::closeBox();
}

}  // namespace help
