// How the editor ends: the fatal exit with its report, the pending message it
// prints, the debug journal, and the shared block whose flags it clears.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "launcher/shared_block.h"
#include "platform/sharedblock.h"

namespace tarvo::shell {

// The last 15 trace texts of a debugging run; entry 1 is the newest.
class DebugJournal {
public:
    static constexpr int kEntries = 15;
    static constexpr std::size_t kWidth = 15;
    void create();         // zero-filled; until then add() does nothing
    bool exists() const { return exists_; }
    void add(std::string_view text);
    const std::string& entry(int n) const { return entries_[static_cast<std::size_t>(n - 1)]; }

private:
    bool exists_ = false;
    std::array<std::string, kEntries> entries_;
};

DebugJournal& journal();

// The pending message: "title\text" that the main loop shows in a box.
std::string& pendingMessage();
void queueNotice(std::string_view text);

// The editor's shared block: the launcher's, or a private one with "/OVERRIDE".
platform::sharedblock::Block& blockStorage();
SharedBlock& block();  // invalid until the launcher check has run

// Graphics on: the fatal exit first goes back to text mode through this.
using TextModeRestore = void (*)();
void setGraphicsActive(TextModeRestore restore);  // null: graphics off

// Writes the fatal report and clears RETURN, PLAYMAP and BUILD; returns the
// exit code (0 for a message starting with "@", an orderly quit, else 1).
int fatalReport(std::string_view message);
// The fatal exit: does nothing for an empty message, else reports and ends.
void fatalExit(std::string_view message);
// The orderly quit: the same report without an error, exit code 0.
[[noreturn]] void quitProgram();
// Ends the editor with the exit code, the console flushed.
[[noreturn]] void endProgram(int exitCode);

}  // namespace tarvo::shell
