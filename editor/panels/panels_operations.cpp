/*
 * Builds the command list: one entry for each of the twenty rows, which calls editRow(), and one
 * for the record editor.
 */
#include "editor/panels/panels_operations.h"

#include <string>

#include "editor/document/document.h"
#include "editor/panels/panels.h"
#include "editor/view/select.h"

namespace panels {

commands::OperationList operations() {
    commands::OperationList list;
    // Each lambda keeps its own row but looks up the current object when it runs.
    for (int row = 1; row <= 20; ++row)
        list.push_back({"Object panel row " + std::to_string(row), nullptr,
                         [row](doc::Document& d) { editRow(selection::current(d), row); }});
    list.push_back({"Pro-Mode panel", proModeForCurrent});
    return list;
}

}  // namespace panels
