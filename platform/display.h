// The monitor: presents the framebuffer and brings input in.
//
// Backend `sdl` is a resizable window scaled by whole pixels; backend
// `headless` has no window and takes its input from a script. TARVO_VIDEO
// chooses ("headless" or "sdl"); with TARVO_SCRIPT set and no window system
// the headless backend is taken. Keys go into the BIOS keyboard buffer and
// flags, the pointer and buttons into the mouse driver.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform::display {

enum class Backend { None, Sdl, Headless };

// Starts the backend the environment chooses; false when it cannot start
// (the machine check's "VGA Graphics (640x480) required.").
bool start();
bool start(Backend backend);
void stop();
Backend backend();
bool started();
// What went wrong when start() failed, for the log.
std::string startError();
// Whether start() failed on the headless script (a line it cannot read):
// startError() then names the script's line and the reason.
bool scriptFailed();

// One pass of input: window events (or the next step of the script) are
// taken into the keyboard and the mouse, and the screen is presented when it
// changed, at most once per display refresh. When nothing arrived the call
// waits a little for input, so that polling loops leave the processor idle.
void poll();
// Like poll() but never waits.
void pump();
// Presents now when the screen changed.
void present();

// The window was closed, or the script's part ended: the program should
// quit as with Alt-X, answering "No" to saving.
bool closing();
// No more input will come: the headless script has ended, or no display is
// running. Modal waits end themselves then (a window that was closed still
// takes input: its save prompt is answered by the user).
bool inputEnded();

// The image as presented (framebuffer, palette and pointer) in RGB, 640x480
// in the planar mode and 320x200 in the 256-colour mode.
std::vector<std::uint8_t> presentedRgb(int& width, int& height);
// Writes it as a PNG file; false when the file could not be written.
bool shot(const std::string& path);

// Headless script control (also used by tests).
bool loadScript(const std::string& path, std::string& error);
bool loadScriptText(const std::string& text, std::string& error);
// Keeps the number of the script part to run in this file, so that an
// editor restarted by the launcher goes on with the next part.
void setScriptPositionFile(const std::string& path);
// True while steps of the current part remain.
bool scriptRunning();
// The mouse wheel: the notches turned since the last call, positive away
// from the user.
int takeWheel();
// Passes the display has run (each poll() is one).
std::uint64_t passes();

}  // namespace platform::display
