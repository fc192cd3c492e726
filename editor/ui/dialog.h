// The toolkit of modal boxes: the current box, its buttons, option rows,
// wrapped text, input polling and waits, the pending message, the status
// box, text and number fields, and the journal.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/config_record.h"

namespace ui {

// The current key: the typed character upper-cased (0 for an extended key,
// 1 for a menu-only command), the scan code, and the character as typed.
struct Key {
    std::uint8_t code = 0;
    std::uint8_t scan = 0;
    std::uint8_t typed = 0;
    bool none() const { return code == 0 && scan == 0; }
};
Key& currentKey();
// Takes the next typed key (from the keyboard or a pressed button) into the
// current key; an empty key when none is waiting. Takes the shift state too.
Key readKey();
std::uint8_t shiftState();
// Stores a key as if it had been typed (buttons and menus do this).
void typeKey(std::uint8_t code, std::uint8_t scan);

// What the toolkit calls outside itself; every hook may be left empty.
struct Hooks {
    std::function<void(const std::string& keyword)> help;  // F1
    std::function<void()> calculator;                       // Num Lock, when enabled
    std::function<void()> abort;                            // Alt-F3 in debug mode
    std::function<void()> redrawMap;                        // a box could not restore its background
    std::function<void()> saveConfig;                       // Preferences closed
    std::function<void()> checkingOptions;                  // Preferences "Checking options"
    // The selection state for an empty status box: two lines.
    std::function<std::pair<std::string, std::string>()> selectionStatus;
    // The help keywords matching a typed text (the help search field).
    std::function<std::vector<std::string>(const std::string& text)> helpMatches;
    bool debug = false;
    bool numLockCalculator = false;
};
Hooks& hooks();
std::string& helpKeyword();

// One pass of input polling; see the keys F1, Num Lock, Alt-F3, the pending
// message's change, the mouse, and the buttons of the open box.
void pollInput();
// While off, pollInput() leaves F1 in the keyboard buffer for the caller
// (the menus give help on the item under the pointer).
void setHelpKeyInPoll(bool on);
// Polls until no mouse button is down.
void waitForRelease();

// The current box.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    int buttonX = 0;
    bool bottomBar = false;
    int optionX = 0;
};
Box& currentBox();
// Opens a box centred on the map area and on row 240 (plus `down`), with
// its window, title bar and title; saves the screen under it when asked and
// memory allows. The text position moves to (left + 12, top + 24).
void openBox(const std::string& title, int width, int height, bool saveBackground = true, int down = 0);
// Opens a box at a place of its own (kept on the screen like the others).
void openBoxAt(const std::string& title, int left, int top, int right, int bottom, bool saveBackground = true);
// Restores the screen under the innermost open box, or asks for a redraw.
void closeBox();
int openBoxes();

// Buttons of the open box.
struct Button {
    std::int16_t left = 0, top = 0, right = 0, bottom = 0;
    std::uint8_t code = 0, scan = 0;
    bool pressed = false;
    bool toggle = false;
    std::uint8_t toggleState = 0;
    std::string label;
};
constexpr int kMaxButtons = 40;
std::vector<Button>& buttons();
void clearButtons();
// Adds and draws a button; false when the table is full.
bool addButton(int left, int top, int right, int bottom, const std::string& label, std::uint8_t code,
               std::uint8_t scan, bool toggle = false, bool toggleState = false);
void drawButton(const Button& b);
void bottomButton(const std::string& label, std::uint8_t code, std::uint8_t scan);
void okButton();
// An option row at text line y: label at the option column and a button at
// the right; kind '+' gives "+" (scan 2) and "-" (scan 1), 'T' a toggle.
void optionRow(int y, const std::string& label, const std::string& caption, char kind, std::uint8_t code,
               std::uint8_t scan, bool toggleState = false);
// Writes words, wrapping before they would pass right - 20.
void wrappedText(std::string_view text);
// A 250 by 80 box (centred, `down` rows lower) with the wrapped text and
// Cancel and Yes buttons; true when Yes is chosen.
bool askYesOrCancel(const std::string& title, const std::string& text, int down = 0);

// Waits: polls until the key's code is one of `codes` or, for an extended
// key, its scan code is one of `scans`. Returns it.
Key waitForKey(std::string_view codes, std::string_view scans = {});
bool waitForOK(bool cancelButton = false);

// The pending message.
std::string& pendingMessage();
void setPending(const std::string& message);
// The box a pending message makes: its title (with " error" unless it is a
// notice), its text, and how far the box moves down.
struct MessageParts {
    std::string title, text;
    int down = 0;
};
MessageParts splitMessage(const std::string& message);
// Shows it in a box and clears it; nothing when it is empty. `paletteFile`
// is loaded first when the palette is not loaded.
void showPendingMessage(const std::string& paletteFile = {});
// A notice for an operation that cannot run yet.
void notAvailable(const std::string& what);

// The status box: two lines in the panel, or one centred line at the top
// of the screen in full-screen layout; both empty shows the selection state.
void statusBox(const std::string& line1, const std::string& line2);

// Entry fields.
std::string textField(int left, int y, int right, int maxLength, const std::string& text);
bool enterNumber(int& value, const std::string& prompt);
// Applies a number field's text to a value as number entry does.
bool applyNumberText(const std::string& text, int& value);
std::string enterString(const std::string& text, const std::string& title, int length);

// The journal of debug mode: the last 8 lines in the lower right.
void journal(const std::string& line);
const std::vector<std::string>& journalLines();
void drawJournal();

}  // namespace ui

namespace ui {

// Graphics start-up, step 5: the palette file into the slots, the mouse
// reset with the start-up shape, hidden, its settings applied, font 0, the
// whole screen as viewport, and all buttons released. False with the
// fatal message ("Missing palette file.", "No mouse driver installed.",
// "Missing data file: mousepic.dat") in `error`.
bool startInput(const tarvo::ConfigRecord& config, const std::string& paletteFile, const std::string& cursorFile,
                std::string& error);
// Advances the busy pointer one frame (shapes 2 to 7).
void busyStep();

// The debug control panel; returns the key of the test chosen (space, J,
// R, P, S, X, L, A) or 0 for cancel.
char debugControlPanel();

}  // namespace ui
