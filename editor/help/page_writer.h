// Lays out the text of a help topic page by page inside the help box, with
// the topic mark-up ("$" and one character): fonts, indents, centring,
// justification, forced page ends and a highlight frame. The text is
// untrusted: nothing is read past its end, whatever the mark-up says.
#pragma once
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace help {

struct PageArea {
    int left = 0, top = 0, right = 0, bottom = 0;  // the help box
};

// A highlight frame in screen coordinates; none while bottom is 0.
struct Frame {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool shown() const { return bottom != 0; }
};

struct PageEnd {
    std::size_t next = 0;    // where the following page starts
    bool textEnded = false;  // the topic's text is all laid out
    bool full = false;       // the page filled up before the text ended
    int y = 0;               // the text position below the last line
};

class PageWriter {
public:
    static constexpr int kWidth = 370;

    // `text` ends at `textEnd` (where the links begin).
    PageWriter(PageArea area, std::string_view text, std::size_t textEnd);

    // Lays out and draws one page from `from`, the text position starting
    // at (x, y). Page 1 starts from the mark-up's initial state.
    PageEnd page(std::size_t from, int x, int y, bool first);

    // Draws the frame again (exclusive-or), which removes it.
    void removeFrame();
    const Frame& frame() const { return frame_; }
    int font() const { return font_; }

private:
    struct Word {
        std::string text;
        bool paragraphEnd = false;  // ended by a carriage return
        bool topicEnd = false;      // the text's end, or the word "+" / "see_also"
        bool pageBreak = false;     // "$!" followed it
    };
    void reset();
    Word readWord(std::size_t& at);
    void applyCode(char code, std::size_t& at);
    void afterCode();
    void setIndent(int n) { indent_ = std::string(static_cast<std::size_t>(n), ' '); }
    void setFont(int f);
    void writeLine(bool paragraphEnd);
    void startLine(bool afterParagraph);
    void drawFrame();

    PageArea area_;
    std::string_view text_;
    int lineStart_ = 0;

    std::string indent_;
    int font_ = 0;
    bool normalGlyphs_ = true;
    bool centre_ = false;
    bool indentAfterParagraph_ = true;
    bool indentAfterWrap_ = false;
    bool justify_ = true;
    bool paragraphEnded_ = true;
    std::string line_;
    Frame frame_;
};

// Justifies a line to `width` pixels with narrow spaces (the grave accent):
// between letters while the gaps are wide, then before the spaces in turn.
// `lineWidth` measures a text in the current font; each narrow space takes
// its own width off the gap, so the line never grows past `width`.
template <class Measure>
std::string justifyLine(std::string line, int width, Measure lineWidth);

template <class Measure>
std::string justifyLine(std::string line, int width, Measure lineWidth) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '`')) line.pop_back();
    int gap = width - lineWidth(line);
    const int narrow = std::max(1, lineWidth(std::string_view("`")));
    std::size_t lead = 0;
    while (lead < line.size() && line[lead] == ' ') ++lead;
    const std::size_t start = lead + 1;
    if (line.find(' ', lead) == std::string::npos || start >= line.size()) gap = 0;
    int n = 0;
    for (std::size_t i = start; i < line.size(); ++i) n += line[i] == ' ';
    bool fixed = false;
    for (unsigned char c : line) fixed |= c >= 128;
    if (!fixed) {
        while (n > 0 && gap > 0 && gap / n > 6 && static_cast<int>(line.size()) * narrow < gap) {
            std::string spread = line.substr(0, start);
            for (std::size_t i = start; i < line.size(); ++i) {
                spread.push_back(line[i]);
                spread.push_back('`');
                gap -= narrow;
            }
            line = std::move(spread);
        }
    }
    std::size_t at = start;
    while (gap >= narrow && n > 0) {
        const std::size_t space = line.find(' ', at);
        if (space == std::string::npos) {
            at = start;
            continue;
        }
        line.insert(space, 1, '`');
        at = space + 2;
        gap -= narrow;
    }
    return line;
}

}  // namespace help
