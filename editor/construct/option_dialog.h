// The small option boxes of the constructions: a titled box of rows, each a
// label, a button with its key and a value shown beside it, and "cancel".
// The caller's key handler changes the values; Enter confirms, Escape ends.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace construct {

struct OptionRow {
    std::string label, caption;
    char key = 0;
    bool toggle = false;
    std::function<std::string()> value;  // the text beside the row
    std::function<bool()> on;            // a toggle's state
};

struct OptionBox {
    std::string title, help;
    int width = 260, height = 130;
    std::vector<OptionRow> rows;
    // A row's key was pressed: change the values (open a chooser, ask a number).
    std::function<void(char key)> onKey;
    // Enter: false keeps the box open (the values were put right).
    std::function<bool()> onEnter;
};

// True on Enter, false on Escape or "cancel".
bool runOptionBox(const OptionBox& box);

// Asks for a number with the toolkit's entry; false when cancelled.
bool askNumber(int& value, const std::string& prompt);

}  // namespace construct
