#include "editor/map/map_host.h"

#include <cstdio>
#include <cstdlib>

#include "platform/console.h"

namespace em_map {
namespace {

std::string& pendingStore() {
    static std::string s;
    return s;
}

Host makeDefaultHost() {
    Host h;
    h.fatal = [](const std::string& m) {
        std::fprintf(stderr, "ERROR: %s\n", m.c_str());
        std::exit(1);
    };
    h.pending = [](const std::string& m) { pendingStore() = m; };
    h.journal = [](const std::string&) {};
    h.status = [](const std::string&, const std::string&) {};
    h.console = [](const std::string& t) { platform::console::write(t); };
    h.graphicsOn = [] { return false; };
    h.textString = [](int n) -> std::string {
        // The wording used until the message text is open.
        switch (n) {
            case 105: return "This map belongs to the *?* IWAD, which is never changed.";
            case 106: return "Use Save as PWAD (Ctrl-F2) to write it into a PWAD of your own *?* maps.";
            case 107: return "*PWAD Save\\The WAD directory was not where the header said; the header has been corrected.*?*";
            case 108: return "Already *?* PWADs are open: remove one before saving the map as a new PWAD.";
            case 125: return "Map too large: the map store has no room for all records of lump ";
            default: return "";
        }
    };
    h.newMap = [] {};
    h.pendingText = [] { return pendingStore(); };
    h.waitKey = [] { return platform::console::readKey(); };
    return h;
}

}  // namespace

Host& host() {
    static Host h = makeDefaultHost();
    return h;
}

void resetHost() {
    host() = makeDefaultHost();
    pendingStore().clear();
}

void fatalExit(const std::string& message) {
    if (host().fatal) host().fatal(message);
    // A hook that returns would let a broken map run on: end here instead.
    std::fprintf(stderr, "ERROR: %s\n", message.c_str());
    std::exit(1);
}

void queueNotice(const std::string& titleAndText) {
    if (host().pending) host().pending("*" + titleAndText);
}
void queueError(const std::string& titleAndText) {
    if (host().pending) host().pending(titleAndText);
}
void journal(const std::string& text) {
    if (host().journal) host().journal(text);
}
void statusBox(const std::string& line1, const std::string& line2) {
    if (host().status) host().status(line1, line2);
}
void consoleText(const std::string& text) {
    if (host().console) host().console(text);
}
std::string textString(int n, const std::string& insert) {
    std::string t = host().textString ? host().textString(n) : std::string();
    for (std::size_t at = t.find("*?*"); at != std::string::npos; at = t.find("*?*", at + insert.size()))
        t.replace(at, 3, insert);
    return t;
}

bool graphicsOn() { return host().graphicsOn && host().graphicsOn(); }

std::string pendingText() { return host().pendingText ? host().pendingText() : std::string(); }

const std::string& lastPending() { return pendingStore(); }
void clearPending() { pendingStore().clear(); }

}  // namespace em_map
