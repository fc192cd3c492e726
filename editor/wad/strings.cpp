/*
 * Fetches the editor's texts by number from dataFiles() and fits the caller's insert into them.
 */
#include "editor/wad/strings.h"

#include "editor/wad/datafiles.h"
#include "editor/messages/messages.h"

namespace datafiles {

const std::string& lastFatal() { return messages::lastFatal(); }

void reportFatal(const std::string& message) { messages::fatal(message); }

std::string applyInsert(std::string text, std::string_view insert) {
    if (insert.empty()) return text;
    const std::size_t at = text.find("*?*");
    if (at != std::string::npos) text.replace(at, 3, insert);
    // One replacement, with no second search, so an insert that itself contains "*?*" stays as it
    // is.
    return text;
}

std::string getString(int n, std::string_view insert) {
    std::string text, error;
    if (!dataFiles().readString(n, text, error)) {
        reportFatal(error);
        // Reached when the fatal hook returns; the caller then carries on with an empty text.
        return {};
    }
    return applyInsert(std::move(text), insert);
}

std::string getGameString(int n) {
    switch (dataFiles().engine()) {
        case 2: return getString(n + 27);
        case 10: return getString(n + 60);
        default: return getString(n);
    }
}

}  // namespace datafiles
