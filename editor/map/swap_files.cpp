#include "editor/map/swap_files.h"

#include "editor/map/background_save.h"
#include "editor/map/em_map.h"
#include "editor/map/texture_lists.h"

namespace em_map {

int openMapSwapFile() { return store().openSwapFile("MAPDSWAP.$$$"); }

void closeAndDeleteSwapFiles() {
    textureLists().closeAndDelete();
    store().closeSwapFile(true);
    backgroundSaver().closeAndDelete();
}

}  // namespace em_map
