// The texts of DOS error codes that every file message of the editor uses.
#pragma once
#include <string>

namespace dos_error {

// "" for 0; the table's text for 1-6, 12 and 15; "Disk full." for 39 (the
// platform's code for a full disk); otherwise
// "[#" + code + "]: DOS Error.  Please report.".
std::string text(int code);

}  // namespace dos_error
