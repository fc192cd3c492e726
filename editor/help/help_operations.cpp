#include "editor/help/help_operations.h"

#include <memory>

#include "editor/help/about.h"
#include "editor/help/calculator.h"
#include "editor/help/help_context.h"
#include "editor/help/help_viewer.h"
#include "editor/ui/dialog.h"

namespace help {

commands::OperationList operations() {
    // The tape lives as long as the editor's run.
    auto tape = std::make_shared<Tape>();
    return {
        {"Help",
         [] {
             // "?" opens the overview; the menu row opens at the keyword it set.
             const ui::Key k = ui::currentKey();
             helpFromF1(k.code == '?' ? std::string(kBasics) : ui::helpKeyword());
         }},
        {"Calculator", [tape] { calculator(*tape); }},
        {"About Tarvo",
         [] { about(context().configName ? context().configName() : std::string("TARVO.CFG")); }},
    };
}

}  // namespace help
