/*
 * Shows the debug journal in a box sized from its formatted lines and keeps it open until OK. A
 * journal that was never created still gives fifteen numbered lines, with empty texts.
 */
#include "editor/shell/journal_report.h"

#include "editor/ui/dialog.h"
#include "editor/ui/screen.h"
#include "editor/ui/text.h"

namespace tarvo::shell {

std::vector<std::string> journalReportLines(const DebugJournal& j) {
    std::vector<std::string> lines;
    for (int n = DebugJournal::kEntries; n >= 1; --n) {
        std::string number = std::to_string(n);
        if (number.size() < 2) number.insert(0, 1, ' ');
        lines.push_back(number + ": " + j.entry(n));
    }
    return lines;
}

void journalReport() {
    const std::vector<std::string> lines = journalReportLines(journal());
    ui::selectFont(0);
    const int lineHeight = ui::fontHeight(0);
    // With a font 8 pixels high, fifteen lines need 24 + 120 + 30 = 174.
    ui::openBox("Journal report", 220, 24 + lineHeight * static_cast<int>(lines.size()) + 30);
    {
        ui::ScreenDrawing screen;
        ui::setTextColour(15);
        for (const std::string& line : lines) ui::drawLine(line);
    }
    ui::waitForOK();
    ui::closeBox();
}

}  // namespace tarvo::shell
