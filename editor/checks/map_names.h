// Reading the map's texture and flat names as the checks and utilities
// compare them.
#pragma once
#include <cctype>
#include <string>

#include "editor/map/map_records.h"

namespace checks {

// The name up to its first zero byte, upper case, trailing blanks dropped.
inline std::string nameText(const em_map::LumpName8& n) {
    std::string s;
    for (char c : n) {
        if (c == '\0') break;
        s += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace checks
