/*
 * Builds the table that ties command names to the functions that carry them out. The six
 * construction commands are wrapped so that a pending placement is dropped before they run; the
 * style, align and copy entries run directly and leave it pending. Paste and the placement click
 * read the mouse when they run and pass on map coordinates.
 */
#include "editor/construct/construct_operations.h"

#include "editor/construct/align.h"
#include "editor/construct/copy_paste.h"
#include "editor/construct/doors_lifts.h"
#include "editor/construct/placement.h"
#include "editor/construct/polygon.h"
#include "editor/construct/stairs.h"
#include "editor/construct/styles.h"
#include "editor/construct/tag_line.h"
#include "editor/construct/teleporter.h"
#include "editor/document/document.h"
#include "editor/ui/dialog.h"
#include "editor/ui/screen.h"
#include "editor/view/view.h"

namespace construct {
namespace {

int mouseMapX() { return view::mapXAt(doc::current(), ui::mouseState().pixelX()); }
int mouseMapY() { return view::mapYAt(doc::current(), ui::mouseState().y); }

// A new construction command ends a placement still waiting for its click.
template <void (*Command)()>
void fresh() {
    // This must come before Command(): afterwards it would end the placement the command itself
    // may just have started.
    cancelPlacement();
    Command();
}

}  // namespace

commands::OperationList operations() {
    return {
        {"Door", fresh<doorCommand>},
        {"Lift", fresh<liftCommand>},
        {"Stairs", fresh<stairsCommand>},
        {"Teleporter", fresh<teleporterCommand>},
        {"Polygon", fresh<polygonCommand>},
        {"Tag line to sector", fresh<tagLineCommand>},
        {"Grab style", grabStyle},
        {"Texture style", textureStyle},
        {"Edit styles", editStyles},
        {"Align textures (X,Y)", alignCommand},
        {"Configure align", configureAlign},
        {"Copy", copyCommand},
        {"Paste", [] { pasteCommand(mouseMapX(), mouseMapY()); }},
        {kPlacementClick, [] {
             // A click that comes while no placement is waiting does nothing.
             if (placementActive()) placementClick(mouseMapX(), mouseMapY());
         }},
    };
}

}  // namespace construct
