// The headless backend: no window; input comes from the script.
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>

#include "platform/bios.h"
#include "platform/display.h"
#include "platform/display_backend.h"
#include "platform/display_keys.h"
#include "platform/mouse.h"
#include "platform/script.h"

namespace platform::display {
namespace {

// One action for one pass of headlessStep(). The kind decides which fields count: x and y are a
// position, except for Wheel, which carries its amount in x. A default Step does nothing and so
// serves as a one-pass wait.
struct Step {
    enum class Kind { Key, SetFlags, ClearFlags, Move, Press, Release, Nothing, Shot, Wheel };
    Kind kind = Kind::Nothing;
    std::uint16_t key = 0;
    int flags = 0;
    int x = 0, y = 0, buttons = 0;
    std::string path;
};

// A key still in the buffer holds the script back for at most this many
// passes, so that a loop that reads only the mouse cannot stall it forever.
constexpr int kKeyPatience = 50;
// After the script has ended, a program that keeps running this many passes
// without quitting is stopped.
constexpr std::uint64_t kPassesAfterEnd = 200000;

// `loaded` says a script was parsed, `begun` that its steps were queued for this run, and `ended`
// that the closing key was already sent. The script outlives a stop and a new start.
struct Headless {
    bool running = false;
    bool loaded = false;
    bool begun = false;
    script::Script script;
    std::string positionFile;
    std::deque<Step> steps;
    int patience = kKeyPatience;
    bool ended = false;
    std::uint64_t passesAfterEnd = 0;
};

// Built on first use, so a script or position file can be set before the backend starts.
Headless& hl() {
    static Headless h;
    return h;
}

// Shift stands for both shift bits, so a hold sets the pair and a release clears the pair.
int modifierFlags(int mods) {
    int f = 0;
    if (mods & kModShift) f |= bios::kLeftShift | bios::kRightShift;
    if (mods & kModCtrl) f |= bios::kCtrl;
    if (mods & kModAlt) f |= bios::kAlt;
    return f;
}

// Appends the steps of one command, in the order they must be played. Steps, not commands, are
// what the passes count, so a longer command takes more passes.
void expand(const script::Command& c, std::deque<Step>& out) {
    using K = script::Command::Kind;
    Step s;
    switch (c.kind) {
        case K::Key:
            s.kind = Step::Kind::Key;
            s.key = c.key;
            out.push_back(s);
            break;
        case K::Text:
            for (char ch : c.text) {
                // Each character is a step of its own, so it can wait for the key before it to be
                // read.
                Step k;
                k.kind = Step::Kind::Key;
                k.key = keyWordForChar(ch);
                out.push_back(k);
            }
            break;
        case K::Hold:
        case K::Release:
            s.kind = c.kind == K::Hold ? Step::Kind::SetFlags : Step::Kind::ClearFlags;
            s.flags = modifierFlags(c.mods);
            out.push_back(s);
            break;
        case K::Lock:
            s.kind = c.on ? Step::Kind::SetFlags : Step::Kind::ClearFlags;
            // The command already holds a keyboard flag bit here, so it does not go through
            // modifierFlags().
            s.flags = c.lockBit;
            out.push_back(s);
            break;
        case K::Mouse:
            s.kind = Step::Kind::Move;
            s.x = c.x1;
            s.y = c.y1;
            out.push_back(s);
            break;
        case K::Click:
            if (c.button == mouse::kMiddle) {
                // The middle button is the Enter key.
                s.kind = Step::Kind::Move;
                s.x = c.x1;
                s.y = c.y1;
                out.push_back(s);
                Step k;
                k.kind = Step::Kind::Key;
                // The high byte is the keyboard scan code and the low byte the character, carriage
                // return.
                k.key = 0x1C0D;
                out.push_back(k);
                break;
            }
            s.kind = Step::Kind::Press;
            s.x = c.x1;
            s.y = c.y1;
            s.buttons = c.button;
            out.push_back(s);
            // The same Step is queued again with only its kind changed, so the button comes up
            // where it went down.
            s.kind = Step::Kind::Release;
            out.push_back(s);
            break;
        case K::Drag: {
            s.kind = Step::Kind::Press;
            s.x = c.x1;
            s.y = c.y1;
            s.buttons = c.button;
            out.push_back(s);
            constexpr int kSteps = 8;
            for (int i = 1; i <= kSteps; ++i) {
                Step m;
                m.kind = Step::Kind::Move;
                // Multiplying before dividing keeps the fractions from being lost early: from 10
                // to 30 the steps give 12, 15, 17 and so on, and i = 8 lands exactly on 30.
                m.x = c.x1 + (c.x2 - c.x1) * i / kSteps;
                m.y = c.y1 + (c.y2 - c.y1) * i / kSteps;
                out.push_back(m);
            }
            s.kind = Step::Kind::Release;
            s.x = c.x2;
            s.y = c.y2;
            out.push_back(s);
            break;
        }
        case K::Wait:
            // A count of zero or less adds no step.
            for (int i = 0; i < c.count; ++i) out.push_back(Step{});
            break;
        case K::Wheel:
            s.kind = Step::Kind::Wheel;
            s.x = c.count;
            out.push_back(s);
            break;
        case K::Shot:
            s.kind = Step::Kind::Shot;
            s.path = c.text;
            out.push_back(s);
            break;
    }
}

// A missing file, text that is no number, or a negative number gives 0, so a first run starts with
// the first part.
int readPosition(const std::string& file) {
    std::ifstream in(file);
    int n = 0;
    if (in >> n && n >= 0) return n;
    return 0;
}

// Writes beside the file and renames over it. The inner block closes the stream first, so the
// number is flushed before the rename.
void writePosition(const std::string& file, int part) {
    const std::string temp = file + ".new";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << part << "\n";
        if (!out) return;
    }
    std::rename(temp.c_str(), file.c_str());
}

// Queues one part of the script. With a position file that holds 2, parts[2] is played and 3 is
// stored before any step runs, so an interrupted run still moves on. Without a position file it is
// part 0 each time.
void begin() {
    Headless& h = hl();
    h.begun = true;
    h.steps.clear();
    if (!h.loaded) return;
    int part = 0;
    if (!h.positionFile.empty()) {
        part = readPosition(h.positionFile);
        writePosition(h.positionFile, part + 1);
    }
    // Past the last part the queue stays empty, and the pass that called this ends the script at
    // once.
    if (part < 0 || part >= static_cast<int>(h.script.parts.size())) return;
    for (const script::Command& c : h.script.parts[static_cast<std::size_t>(part)]) expand(c, h.steps);
}

void endScript() {
    Headless& h = hl();
    // Passes with an empty queue keep coming here; the flag lets the closing key be pushed only
    // once.
    if (h.ended) return;
    h.ended = true;
    detail::markClosing();
    bios::pushKey(0x2D00);  // as if the window were closed: Alt-X
}

}  // namespace

namespace detail {

// Resets the run but leaves the queueing to the first step, so starting alone does not advance the
// position file. A script that is already loaded takes precedence over the environment variable;
// with neither, the start still succeeds.
bool headlessStart(std::string& error) {
    Headless& h = hl();
    h.running = true;
    h.begun = false;
    h.ended = false;
    h.passesAfterEnd = 0;
    h.patience = kKeyPatience;
    if (!h.loaded) {
        const char* path = std::getenv("TARVO_SCRIPT");
        if (path && *path && !loadScript(path, error)) {
            h.running = false;
            return false;
        }
    }
    return true;
}

void headlessStop() { hl().running = false; }

// False before the first pass, since the queue is filled only then; scriptRunning() counts that
// state as running.
bool headlessRunning() { return hl().running && !hl().steps.empty(); }

// Plays at most one step. True means that input was delivered; waits, screenshots and an ended
// script return false.
bool headlessStep() {
    Headless& h = hl();
    if (!h.begun) begin();
    if (h.steps.empty()) {
        endScript();
        if (++h.passesAfterEnd > kPassesAfterEnd) {
            std::fputs("The headless script has ended, but the program did not quit.\n", stderr);
            std::exit(1);
        }
        return false;
    }
    // Every step waits for the keys before it to be read.
    if (bios::peekKey() && h.patience-- > 0) return false;
    // With a key left unread, 50 passes return early and the 51st plays the step anyway. The
    // refill gives the next step the full allowance again.
    h.patience = kKeyPatience;
    // Taken out before pop_front(), which destroys the element.
    Step s = std::move(h.steps.front());
    h.steps.pop_front();
    switch (s.kind) {
        case Step::Kind::Key: bios::pushKey(s.key); return true;
        case Step::Kind::SetFlags:
            // Combined with the current flags, so modifiers and locks set by earlier steps stay
            // on.
            bios::setKeyboardFlags(static_cast<std::uint8_t>(bios::keyboardFlags() | s.flags));
            return true;
        case Step::Kind::ClearFlags:
            bios::setKeyboardFlags(static_cast<std::uint8_t>(bios::keyboardFlags() & ~s.flags));
            return true;
        case Step::Kind::Move: mouse::hostMove(s.x, s.y); return true;
        case Step::Kind::Press:
            // The pointer moves first, so the button change is reported at the step's position.
            mouse::hostMove(s.x, s.y);
            mouse::hostButtons(s.buttons);
            return true;
        case Step::Kind::Release:
            mouse::hostMove(s.x, s.y);
            mouse::hostButtons(0);
            return true;
        case Step::Kind::Shot:
            // A failed screenshot is only reported; the script goes on.
            if (!shot(s.path)) std::fprintf(stderr, "Cannot write the screenshot %s\n", s.path.c_str());
            return false;
        case Step::Kind::Wheel: detail::addWheel(s.x); return true;
        case Step::Kind::Nothing: return false;
    }
    return false;
}

}  // namespace detail

bool loadScriptText(const std::string& text, std::string& error) {
    Headless& h = hl();
    // Parsed into a local first, so a script with an error leaves the loaded one and its remaining
    // steps untouched.
    script::Script parsed;
    if (!script::parse(text, parsed, error)) return false;
    h.script = std::move(parsed);
    h.loaded = true;
    h.begun = false;
    h.ended = false;
    h.passesAfterEnd = 0;
    // Drops what is left of the former script; the next pass queues steps from the new one.
    h.steps.clear();
    detail::clearClosing();
    return true;
}

bool loadScript(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read the script " + path;
        return false;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (!loadScriptText(ss.str(), error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

// Read when the steps are next queued, so a change during a run has no effect on the current part.
void setScriptPositionFile(const std::string& path) { hl().positionFile = path; }

bool scriptRunning() { return hl().running && (!hl().begun || !hl().steps.empty()); }

}  // namespace platform::display
