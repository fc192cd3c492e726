// The editor's message channel. Every module reports through it: the fatal
// exit, the pending message that the main loop shows in a box ("Title\Text",
// a leading '*' marks a notice, otherwise " error" follows the title), the
// debug journal, console text before graphics, and the numbered texts of the
// text list. The shell connects the channel once at start-up; until then
// (and in tools and tests) the defaults keep the pending message and the
// last fatal message and print console text.
#pragma once
#include <functional>
#include <string>

namespace messages {

struct Channel {
    // The fatal exit. In the editor it does not return; callers that must
    // not go on end the program themselves when it does.
    std::function<void(const std::string&)> fatal;
    std::function<void(const std::string&)> setPending;
    std::function<std::string()> pending;
    std::function<void(const std::string&)> journal;
    std::function<void(const std::string&)> console;
    // Text n of the text list with its "*?*" replaced by the insert; "" when
    // there is none.
    std::function<std::string(int n, const std::string& insert)> text;
    // The orderly quit: no error, exit code 0. Must not return.
    std::function<void()> quit;
};

Channel& channel();
// Back to the defaults (a new editor run, tests).
void reset();

// Reports a fatal problem and returns only when the channel's fatal hook does.
void fatal(const std::string& message);
// The fatal exit that never returns: a hook that returns ends the program here.
[[noreturn]] void fatalExit(const std::string& message);
// Ends the program in order (the user asked for it); never returns.
[[noreturn]] void quit();
// The last fatal message reported (for tools and tests).
const std::string& lastFatal();

// Queues "Title\Text" as a notice ('*' added) or as an error.
void notice(const std::string& titleAndText);
void error(const std::string& titleAndText);
// Replaces the pending message as it is given (a leading '*' or not).
void setPending(const std::string& message);
std::string pending();
// Forgets the pending message the defaults keep.
void clearPending();

void journal(const std::string& text);
void console(const std::string& text);
std::string text(int n, const std::string& insert = "");

}  // namespace messages
