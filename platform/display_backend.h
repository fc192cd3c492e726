// What the display's backends share with display.cpp.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform::display::detail {

// Renders the framebuffer, palette and pointer into RGB bytes.
void render(std::vector<std::uint8_t>& rgb, int& width, int& height);
// A cheap snapshot of everything the presented image depends on; true when
// it differs from the last one taken (and takes the new one).
bool screenChanged();
void markClosing();
void clearClosing();
// A backend reports wheel notches here (positive away from the user).
void addWheel(int notches);

// SDL backend.
bool sdlStart(std::string& error);
void sdlStop();
// Takes waiting events; waits up to `waitMs` for the first when none is waiting.
// Returns whether any input arrived.
bool sdlEvents(unsigned waitMs);
void sdlPresent(const std::vector<std::uint8_t>& rgb, int width, int height);

// Headless backend.
bool headlessStart(std::string& error);
void headlessStop();
// Runs one step of the script; returns whether input was given.
bool headlessStep();
bool headlessRunning();

}  // namespace platform::display::detail
