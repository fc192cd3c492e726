/*
 * Looks up numbered texts, asking the installed provider first and falling back to the built-in
 * palette role names when there is none or its answer is empty.
 */
#include "editor/ui/strings.h"

#include <array>

namespace ui {
namespace {

StringProvider& provider() {
    static StringProvider p;
    return p;
}

constexpr std::array<const char*, 16> kRoleNames = {
    "Background",       "Things",          "Bar graph",        "Sector lines",
    "Bar graph 2",      "Map background",  "Special lines",    "Borders and buttons",
    "Shadows",          "Selected (1)",    "Doors",            "Flashing/highlight",
    "Selected (2)",     "Button hover",    "Notices",          "Text and edges",
};

}  // namespace

void setStringProvider(StringProvider p) { provider() = std::move(p); }

std::string text(int number) {
    if (provider()) {
        std::string s = provider()(number);
        if (!s.empty()) return s;
    }
    // Numbers 164 to 179 map to entries 0 to 15, so 171 gives "Borders and buttons".
    if (number >= 164 && number <= 179) return kRoleNames[static_cast<std::size_t>(number - 164)];
    return "";
}

}  // namespace ui
