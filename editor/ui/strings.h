// Numbered text strings reach the toolkit through a provider that the text
// list is wired into; without one, the toolkit's own few defaults serve.
#pragma once
#include <functional>
#include <string>

namespace ui {

using StringProvider = std::function<std::string(int number)>;
void setStringProvider(StringProvider provider);
// The string with that number; an empty provider answer falls back to the
// built-in text (the palette role names 164 to 179), else "".
std::string text(int number);

}  // namespace ui
