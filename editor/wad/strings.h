// The numbered texts of the editor (TEXTLIST.TXT through its index), with
// "*?*" replaced by a text the caller supplies.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace datafiles {

// Text n (from 1) of the text list; the first "*?*" becomes `insert` when
// the insert is not empty. A reference beyond the list or a short read
// goes to the fatal handler and gives an empty text.
std::string getString(int n, std::string_view insert = {});
// The game's own text: n for DOOM, n + 27 for DOOM II, n + 60 for HERETIC.
std::string getGameString(int n);
// Replaces the first "*?*" in `text`.
std::string applyInsert(std::string text, std::string_view insert);

// Fatal data-file problems go to the message channel's fatal exit; without
// one connected they are only remembered in lastFatal().
const std::string& lastFatal();
void reportFatal(const std::string& message);

}  // namespace datafiles
