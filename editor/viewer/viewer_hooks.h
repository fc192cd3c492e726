// What the viewer takes from the editor around it; the shell connects it.
#pragma once
#include <functional>
#include <string>

#include "common/config_record.h"

namespace viewer {

struct Hooks {
    // The configuration: the data directory (the viewer's font) and the
    // mouse settings put back when the viewer closes. Empty in tests.
    std::function<const tarvo::ConfigRecord*()> config;
};
Hooks& hooks();

// Text n of the text list, or `fallback` when the list has none (tools, tests).
std::string textOr(int n, const std::string& insert, const std::string& fallback);

}  // namespace viewer
