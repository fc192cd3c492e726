/*
 * Ends the program through one report: fatalReport returns to text mode, prints the pending
 * message, the journal and the error, clears the shared block's flags and returns the code that
 * endProgram hands to exit. quitProgram takes the same path with "@", which leaves out the error
 * text. The journal and the shared block are function-local statics, built on first use and the
 * same for every caller.
 */
#include "editor/shell/fatal.h"

#include <cstdio>
#include <cstdlib>

#include "editor/ui/dialog.h"
#include "platform/console.h"

namespace tarvo::shell {

namespace {
TextModeRestore gRestore = nullptr;

std::string rightAligned(std::string text, std::size_t width) {
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}
}  // namespace

void DebugJournal::create() {
    exists_ = true;
    for (auto& e : entries_) e.clear();
}

void DebugJournal::add(std::string_view text) {
    if (!exists_) return;
    // Shifts from the oldest end so that no text is overwritten before it is copied; the fifteenth
    // drops out.
    for (int i = kEntries - 1; i > 0; --i) entries_[static_cast<std::size_t>(i)] = entries_[static_cast<std::size_t>(i - 1)];
    entries_[0] = std::string(text.substr(0, kWidth));
}

DebugJournal& journal() {
    static DebugJournal j;
    return j;
}

// One pending message for the whole editor: the one the dialogs show.
std::string& pendingMessage() { return ui::pendingMessage(); }

void queueNotice(std::string_view text) { pendingMessage() = std::string(text.substr(0, 255)); }

platform::sharedblock::Block& blockStorage() {
    static platform::sharedblock::Block b;
    return b;
}

SharedBlock& block() {
    static SharedBlock view;
    // Tried again on each call until the storage is valid, so an early call does not fix an
    // invalid view for good.
    if (!view.valid() && blockStorage().valid()) view = SharedBlock(blockStorage());
    return view;
}

void setGraphicsActive(TextModeRestore restore) { gRestore = restore; }

int fatalReport(std::string_view message) {
    namespace con = platform::console;
    if (gRestore) {
        TextModeRestore restore = gRestore;
        gRestore = nullptr;  // a failure while restoring must not come back here
        restore();
        con::setColour(7);
    } else {
        con::endLineIfNeeded();
    }
    if (!pendingMessage().empty()) {
        con::writeLine("Warning string:");
        con::writeLine(pendingMessage());
    }
    const DebugJournal& j = journal();
    if (j.exists()) {
        // The label's 14 characters and two digits make 16, the width the lower numbers are padded
        // to, so the colons line up.
        con::writeLine("Debug journal " + rightAligned(std::to_string(DebugJournal::kEntries), 2) + ": " +
                       j.entry(DebugJournal::kEntries));
        for (int n = DebugJournal::kEntries - 1; n >= 1; --n)
            con::writeLine(rightAligned(std::to_string(n), 16) + ": " + j.entry(n));
    }
    // The empty check guards the index; an empty message passed straight here counts as an error
    // and gives 1.
    const bool orderly = !message.empty() && message[0] == '@';
    if (!orderly) {
        con::endLineIfNeeded();
        con::setColour(12);
        con::write("ERROR:");
        con::writeLine();
        con::setColour(15);
        con::write(message);
        con::writeLine();
    }
    con::setColour(7);
    // An orderly quit prints nothing of its own.
    if (!orderly) con::writeLine();
    con::resetColour();
    if (block().valid()) block().clearFlags();
    con::flush();
    return orderly ? 0 : 1;
}

void fatalExit(std::string_view message) {
    if (message.empty()) return;
    endProgram(fatalReport(message));
}

void quitProgram() { endProgram(fatalReport("@")); }

void endProgram(int exitCode) {
    platform::console::flush();
    std::fflush(nullptr);
    std::exit(exitCode);
}

}  // namespace tarvo::shell
