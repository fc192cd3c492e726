/*
 * Checks that two added texts land on the last two of the fifteen lines, newest last, while an
 * unused entry keeps its number.
 */
#include "editor/shell/journal_report.h"

#include <gtest/gtest.h>

using namespace tarvo::shell;

namespace {

TEST(JournalReport, OldestFirstNumberedAsTheFatalReport) {
    DebugJournal j;
    j.create();
    j.add("first");
    j.add("second");
    const std::vector<std::string> lines = journalReportLines(j);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(DebugJournal::kEntries));
    EXPECT_EQ(lines.front(), "15: ");
    EXPECT_EQ(lines[13], " 2: first");
    EXPECT_EQ(lines[14], " 1: second");
}

}  // namespace
