// What the map store, the loader and the saver ask of the editor around them.
// Messages (the fatal exit, the pending message, the journal, the console,
// numbered texts) go through the editor's one message channel; the status box,
// the graphics state, a new map and a key on the console are asked here. The
// editor shell connects these at start-up; until then (and in tools and
// tests) the defaults below apply.
#pragma once
#include <functional>
#include <string>

namespace em_map {

struct Host {
    // Shows two lines in the status box (both empty clears it).
    std::function<void(const std::string&, const std::string&)> status;
    // Whether graphics are on (progress goes to the status box then).
    std::function<bool()> graphicsOn;
    // Makes a new, empty map (after a load ran out of memory).
    std::function<void()> newMap;
    // Waits for one key on the console; its character code (3 for Ctrl-C).
    std::function<int()> waitKey;
};

Host& host();
// Restores the defaults here and in the message channel: fatal prints
// "ERROR:" and the message and exits 1, the pending message is kept (see
// lastPending), the rest do nothing.
void resetHost();

[[noreturn]] void fatalExit(const std::string& message);
// Queues the store's and the loader's notices "Title\Text" as they are given:
// without a leading '*' the box shows " error" after the title ("Delete error").
void queueNotice(const std::string& titleAndText);
// Queues an error "Title\Text" (shown with " error" after the title).
void queueError(const std::string& titleAndText);
void journal(const std::string& text);
void statusBox(const std::string& line1, const std::string& line2);
void consoleText(const std::string& text);
bool graphicsOn();
// Text string n, with "*?*" replaced by `insert`.
std::string textString(int n, const std::string& insert = "");

std::string pendingText();
// The message the default pending hook kept last (for tools and tests).
std::string lastPending();
void clearPending();

}  // namespace em_map
