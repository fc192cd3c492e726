/*
 * Builds the table that pairs each check's label with its command. Entries for a single group hand
 * runGroup the group function and its closing text.
 */
#include "editor/checks/checks_operations.h"

#include "editor/checks/check_dialogs.h"

namespace checks {

commands::OperationList operations() {
    return {
        {"Error list", errorList},
        {"Quick check", quickCheck},
        {"Check all", checkAllCommand},
        {"Textures",
         [] { runGroup(textures, "All textures checked ok.  (Textures behind moving floors and ceilings not checked.)"); }},
        {"Associations",
         [] {
             // Asked when the command runs, not when the table is built, so the text fits the game
             // editorContext() reports then; spawnspots are named just for DOOM II.
             const bool doom2 = editorContext().doom2();
             runGroup(associations,
                      std::string("All tags/triggers") + (doom2 ? ", spawnspots" : "") + " and teleporters checked ok.");
         }},
        {"Heights/widths", [] { runGroup(heightsWidths, "All things checked ok."); }},
        {"LineDefs", [] { runGroup(lineDefs, "All LineDefs checked ok."); }},
        {"Begin & end", [] { runGroup(beginEnd, "All starts and at least one exit present."); }},
        {"Sector integrety", sectorIntegrity},
    };
}

}  // namespace checks
