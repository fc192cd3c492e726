/*
 * Keeps one set of editor hooks in a static object behind host() and forwards notices, errors,
 * journal and console text to the messages channel. The status box and the graphics query go
 * through the hooks instead. A numbered text is taken from the channel first, and the wording
 * built in here serves when that comes back empty.
 */
#include "editor/map/map_host.h"

#include "editor/messages/messages.h"
#include "platform/console.h"

namespace em_map {
namespace {

Host makeDefaultHost() {
    Host h;
    h.status = [](const std::string&, const std::string&) {};
    h.graphicsOn = [] { return false; };
    h.newMap = [] {};
    h.waitKey = [] { return platform::console::readKey(); };
    return h;
}

// The wording used until the message text is open.
std::string builtInText(int n) {
    switch (n) {
        case 105: return "This map belongs to the *?* IWAD, which is never changed.";
        case 106: return "Use Save as PWAD (Ctrl-F2) to write it into a PWAD of your own *?* maps.";
        case 107: return "*PWAD Save\\The WAD directory was not where the header said; the header has been corrected.*?*";
        case 108: return "Already *?* PWADs are open: remove one before saving the map as a new PWAD.";
        case 125: return "Map too large: the map store has no room for all records of lump ";
        default: return "";
    }
}

}  // namespace

Host& host() {
    static Host h = makeDefaultHost();
    return h;
}

// Assigns over the same static object, so references taken from host() stay valid, but hooks set
// through them are lost.
void resetHost() {
    host() = makeDefaultHost();
    messages::reset();
}

void fatalExit(const std::string& message) { messages::fatalExit(message); }

void queueNotice(const std::string& titleAndText) { messages::setPending(titleAndText); }
void queueError(const std::string& titleAndText) { messages::error(titleAndText); }
void journal(const std::string& text) { messages::journal(text); }
void statusBox(const std::string& line1, const std::string& line2) {
    // Calling an empty std::function throws, so an unset hook is skipped.
    if (host().status) host().status(line1, line2);
}
void consoleText(const std::string& text) { messages::console(text); }

std::string textString(int n, const std::string& insert) {
    std::string t = messages::text(n);
    if (t.empty()) t = builtInText(n);
    // The search resumes behind the inserted text, so an insert that itself holds "*?*" is not
    // expanded again. Number 108 with "10" gives "Already 10 PWADs are open"; an empty insert just
    // removes the marker.
    for (std::size_t at = t.find("*?*"); at != std::string::npos; at = t.find("*?*", at + insert.size()))
        t.replace(at, 3, insert);
    return t;
}

bool graphicsOn() { return host().graphicsOn && host().graphicsOn(); }

std::string pendingText() { return messages::pending(); }

std::string lastPending() { return messages::pending(); }
void clearPending() { messages::clearPending(); }

}  // namespace em_map
