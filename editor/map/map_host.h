// What the map store, the loader and the saver ask of the editor around them:
// the fatal exit, the pending message, the journal, the status box and the
// console. The editor shell connects these at start-up; until then (and in
// tools and tests) the defaults below apply.
#pragma once
#include <functional>
#include <string>

namespace em_map {

struct Host {
    // Ends the program with the message (the editor's fatal exit). Must not return.
    std::function<void(const std::string&)> fatal;
    // Sets the pending message: "Title\Text"; a leading '*' marks a notice.
    std::function<void(const std::string&)> pending;
    // Adds a line to the debug journal.
    std::function<void(const std::string&)> journal;
    // Shows two lines in the status box (both empty clears it).
    std::function<void(const std::string&, const std::string&)> status;
    // Writes console text (before graphics start).
    std::function<void(const std::string&)> console;
    // Whether graphics are on (progress goes to the status box then).
    std::function<bool()> graphicsOn;
    // Text string n of the message text ("*?*" not yet replaced).
    std::function<std::string(int)> textString;
    // Makes a new, empty map (after a load ran out of memory).
    std::function<void()> newMap;
    // The pending message as it stands ("" when none).
    std::function<std::string()> pendingText;
    // Waits for one key on the console; its character code (3 for Ctrl-C).
    std::function<int()> waitKey;
};

Host& host();
// Restores the defaults: fatal prints "ERROR:" and the message and exits 1,
// pending keeps the last message (see lastPending), the rest do nothing.
void resetHost();

[[noreturn]] void fatalExit(const std::string& message);
// Queues a notice "Title\Text" (the leading '*' is added here).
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
const std::string& lastPending();
void clearPending();

}  // namespace em_map
