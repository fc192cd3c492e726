/*
 * Turns a DOS error code into its message through a single switch in which each case returns at
 * once, with no state kept between calls.
 */
#include "common/dos_error_text.h"

namespace dos_error {

std::string text(int code) {
    switch (code) {
        case 0: return "";
        case 1: return "[#1]: Possible internal error.";
        case 2: return "File not found.";
        case 3: return "Path not found.";
        case 4:
            return "Too many open files.  Try increasing the number of available handles (the FILES=xx "
                   "line in CONFIG.SYS: must be at least FILES=20) or remove some PWADs from the list.";
        case 5: return "[#5]: File access denied.  A file that is should changed may be read-only";
        case 6: return "[#6]: Possible internal error.";
        case 12: return "[#12]: Invalid file access.  A file that is should changed may be read-only";
        case 15: return "Invalid drive.  Try running TARVOCFG.";
        case 39: return "Disk full.";
        // The number goes into the text so that an unlisted code can still be told apart: 7 gives
        // "[#7]: DOS Error.  Please report."
        default: return "[#" + std::to_string(code) + "]: DOS Error.  Please report.";
    }
}

}  // namespace dos_error
