/*
 * Checks how a topic is divided at its "+" line, which lines become labels, and where the text is
 * said to end.
 */
#include "editor/help/topic_links.h"

#include <gtest/gtest.h>

namespace {

TEST(TopicLinksTest, LinesAfterTheLonePlusAreLinks) {
    // The inner "+" is followed by a space and is passed over; the blank line before "Third" adds
    // no label.
    const std::string text = "Text with a + inside.\r\n+\r\nFirst\r\n/\r\n\r\nThird\r\n";
    const help::TopicLinks l = help::scanLinks(text);
    EXPECT_EQ(l.textEnd, text.find("+\r\n"));
    EXPECT_EQ(l.labels, (std::vector<std::string>{"First", "/", "Third"}));
}

TEST(TopicLinksTest, BareLineFeedsNoPlusAndLongLabels) {
    EXPECT_EQ(help::scanLinks("Text.\n+\nA\nB").labels, (std::vector<std::string>{"A", "B"}));
    // With no line end after it, this "+" is ordinary text, so the text runs to all 14 characters.
    const help::TopicLinks none = help::scanLinks("No links here+");
    EXPECT_TRUE(none.labels.empty());
    EXPECT_EQ(none.textEnd, 14u);
    const std::string longLabel(200, 'x');
    EXPECT_EQ(help::scanLinks("+\r\n" + longLabel).labels.at(0).size(), 80u);
    // A zero byte ends the text, links included.
    EXPECT_TRUE(help::scanLinks(std::string("Text.\0\r\n+\r\nA\r\n", 15)).labels.empty());
}

}  // namespace
