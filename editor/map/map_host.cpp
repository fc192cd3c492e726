#include "editor/map/map_host.h"

#include <cstdio>
#include <cstdlib>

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
    h.console = [](const std::string&) {};
    h.graphicsOn = [] { return false; };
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
bool graphicsOn() { return host().graphicsOn && host().graphicsOn(); }

const std::string& lastPending() { return pendingStore(); }
void clearPending() { pendingStore().clear(); }

}  // namespace em_map
