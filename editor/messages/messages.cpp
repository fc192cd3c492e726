/*
 * Forwards each report to a hook of the one channel, and copes with hooks that are not set: the
 * pending message falls back to the kept copy, a missing text gives an empty string, and the other
 * reports are dropped.
 */
#include "editor/messages/messages.h"

#include <cstdio>
#include <cstdlib>

#include "platform/console.h"

namespace messages {
namespace {

struct Kept {
    std::string pending;
    std::string fatal;
};

// Built on first use, so it is ready even for a call made during static initialisation.
Kept& kept() {
    static Kept k;
    return k;
}

// The quit hook stays unset, so by default quit() goes straight to std::exit(0).
Channel defaults() {
    Channel c;
    c.fatal = [](const std::string&) {};
    c.setPending = [](const std::string& m) { kept().pending = m; };
    c.pending = [] { return kept().pending; };
    c.journal = [](const std::string&) {};
    c.console = [](const std::string& t) { platform::console::write(t); };
    c.text = [](int, const std::string&) { return std::string(); };
    return c;
}

}  // namespace

Channel& channel() {
    static Channel c = defaults();
    return c;
}

void reset() {
    // Assigns in place, so references obtained from channel() stay valid but see the default
    // hooks.
    channel() = defaults();
    kept() = Kept{};
}

void fatal(const std::string& message) {
    // Stored before the hook runs, because the hook may not return.
    kept().fatal = message;
    if (channel().fatal) channel().fatal(message);
}

void fatalExit(const std::string& message) {
    fatal(message);
    // A hook that returns would let the editor run on in a broken state.
    std::fprintf(stderr, "ERROR: %s\n", message.c_str());
    std::exit(1);
}

void quit() {
    if (channel().quit) channel().quit();
    std::exit(0);
}

const std::string& lastFatal() { return kept().fatal; }

void setPending(const std::string& message) {
    if (channel().setPending)
        channel().setPending(message);
    else
        kept().pending = message;
}

void notice(const std::string& titleAndText) { setPending("*" + titleAndText); }
void error(const std::string& titleAndText) { setPending(titleAndText); }

std::string pending() { return channel().pending ? channel().pending() : kept().pending; }

void clearPending() { kept().pending.clear(); }

void journal(const std::string& text) {
    if (channel().journal) channel().journal(text);
}

void console(const std::string& text) {
    if (channel().console) channel().console(text);
}

std::string text(int n, const std::string& insert) {
    return channel().text ? channel().text(n, insert) : std::string();
}

}  // namespace messages
