#include "editor/wad/strings.h"

#include "editor/wad/datafiles.h"

namespace datafiles {

namespace {
std::function<void(const std::string&)>& handler() {
    static std::function<void(const std::string&)> h;
    return h;
}
std::string& last() {
    static std::string s;
    return s;
}
}  // namespace

void setFatalHandler(std::function<void(const std::string&)> h) { handler() = std::move(h); }
const std::string& lastFatal() { return last(); }

void reportFatal(const std::string& message) {
    last() = message;
    if (handler()) handler()(message);
}

std::string applyInsert(std::string text, std::string_view insert) {
    if (insert.empty()) return text;
    const std::size_t at = text.find("*?*");
    if (at != std::string::npos) text.replace(at, 3, insert);
    return text;
}

std::string getString(int n, std::string_view insert) {
    std::string text, error;
    if (!dataFiles().readString(n, text, error)) {
        reportFatal(error);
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
