/*
 * Pairs the display name of each utility with the function that runs it, so a caller gets the
 * whole set as one list.
 */
#include "editor/utilities/utilities_operations.h"

#include "editor/utilities/utility_dialogs.h"

namespace utilities {

commands::OperationList operations() {
    return {
        {"Shift Map (X/Y/Z)", shiftDialog},
        {"Expand/reduce map", expandDialog},
        {"Light adjustment", lightDialog},
        {"Texture replace", textureReplaceDialog},
        {"Map Information", mapInformation},
        {"System Information", systemInformation},
    };
}

}  // namespace utilities
