/*
 * Lays out help text word by word, one page per call of page(). readWord() delivers the next word
 * and applies the "$" codes it passes; page() gathers words in line_ and writes the line when the
 * next word does not fit, until the box is full or a page break or the topic's end is reached.
 * Styles and the started line carry over between calls, so pages must be requested in order,
 * beginning with `first` set. At most one frame is kept, drawn with XOR, so drawing it again takes
 * it away.
 */
#include "editor/help/page_writer.h"

#include <algorithm>
#include <charconv>

#include "editor/ui/screen.h"
#include "editor/ui/text.h"
#include "platform/vga.h"

namespace vga = platform::vga;

namespace help {
namespace {

// The ending character stays part of its word, so a space remains on the line before a break. 160
// becomes 32, a space, when the glyphs are shifted: (160 + 128) & 255.
bool endsWord(unsigned char c) { return c == 0 || c == '\r' || c == ' ' || c == '/' || c == '\\' || c == 160; }

// A field of three characters as a number; false when it is none.
bool number3(std::string_view s, int& out) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    if (s.empty()) return false;
    // The whole field has to be used up: "12x" is rejected.
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

PageWriter::PageWriter(PageArea area, std::string_view text, std::size_t textEnd)
    : area_(area), text_(text.substr(0, std::min(textEnd, text.size()))) {
    // A zero byte ends the text early; page() clamps any later offset to the shortened text.
    const std::size_t zero = text_.find('\0');
    if (zero != std::string_view::npos) text_ = text_.substr(0, zero);
    reset();
}

// The same settings as style code "$0". The indent is set first because line_ starts as a copy of
// it; the font is only noted here and selected by page().
void PageWriter::reset() {
    setIndent(7);
    normalGlyphs_ = true;
    centre_ = false;
    indentAfterParagraph_ = true;
    indentAfterWrap_ = false;
    justify_ = true;
    font_ = 0;
    paragraphEnded_ = true;
    line_ = indent_;
}

void PageWriter::setFont(int f) {
    // Remembered so that the next page can select it again after other drawing has changed the
    // font.
    font_ = f;
    ui::selectFont(f);
}

// Lets a code change the start of a line that has no words yet; a line already holding words is
// left alone.
void PageWriter::afterCode() {
    if (paragraphEnded_)
        line_ = indentAfterParagraph_ ? indent_ : std::string();
    else if (indentAfterWrap_ && line_.empty())
        line_ = indent_;
}

void PageWriter::applyCode(char code, std::size_t& at) {
    switch (code) {
        case '!': break;  // handled by the reader
        case '0':
        case '1':
        case '2':
        case '3': {
            // The four text styles: font, indent, glyphs and how lines start.
            struct Style {
                int font, indent;
                bool normalGlyphs, indentAfterParagraph, indentAfterWrap, justify;
            };
            // Style 0 indents the first line of a paragraph, styles 1 and 3 the wrapped lines
            // instead. Style 2 has the deep indent, shifted glyphs and ragged lines.
            static constexpr Style kStyles[4] = {
                {0, 7, true, true, false, true},
                {0, 7, true, false, true, true},
                {1, 25, false, false, true, false},
                {1, 7, true, false, true, true},
            };
            const Style& st = kStyles[code - '0'];
            setFont(st.font);
            setIndent(st.indent);
            if (code == '1' && line_ == indent_) line_.clear();
            normalGlyphs_ = st.normalGlyphs;
            centre_ = false;
            indentAfterParagraph_ = st.indentAfterParagraph;
            indentAfterWrap_ = st.indentAfterWrap;
            justify_ = st.justify;
            break;
        }
        case 'I': indentAfterWrap_ = true; break;
        case 'i': indentAfterWrap_ = false; break;
        case 'J': justify_ = true; break;
        case 'j': justify_ = false; break;
        // Lasts for one paragraph: page() switches it off at the paragraph's end.
        case 'C': centre_ = true; break;
        case 'L': setIndent(25); break;
        case 'l': setIndent(7); break;
        case 'P': normalGlyphs_ = true; break;
        case 'p': normalGlyphs_ = false; break;
        case 'T': indentAfterParagraph_ = true; break;
        case 't': indentAfterParagraph_ = false; break;
        case 'U': setFont(0); break;
        case 'u': setFont(1); break;
        case 'B': {
            // Twelve characters follow; a code cut short by the text's end
            // draws nothing.
            if (text_.size() - at < 12) {
                at = text_.size();
                break;
            }
            const std::string_view f = text_.substr(at, 12);
            at += 12;
            int v[4] = {0, 0, 0, 0};
            // Without two leading numbers the code draws nothing, though its twelve characters are
            // still consumed.
            if (!number3(f.substr(0, 3), v[0]) || !number3(f.substr(3, 3), v[1])) break;
            Frame fr;
            if (number3(f.substr(6, 3), v[2]) && number3(f.substr(9, 3), v[3])) {
                fr = Frame{v[0], v[1], v[2], v[3]};
            } else {
                // The short form gives two text rows of 12 pixels: rows 3 and 5 become top 35 and
                // bottom 61. Row 0 would give -1, hence the lower limit of 2.
                fr = Frame{0, v[0] * 12 - 1, 97, v[1] * 12 + 1};
                if (fr.top < 2) fr.top = 2;
            }
            // frame_ remembers a single frame, so the old one must leave the screen before it is
            // overwritten.
            removeFrame();
            frame_ = fr;
            if (frame_.bottom == 0) frame_.bottom = 1;  // a frame at row 0 is still a frame
            drawFrame();
            break;
        }
        default: break;
    }
    afterCode();
}

// Returns the word with its ending character and the reason it stopped. `at` moves past everything
// read, codes included.
PageWriter::Word PageWriter::readWord(std::size_t& at) {
    Word w;
    while (true) {
        if (at >= text_.size()) {
            w.topicEnd = true;
            break;
        }
        const unsigned char c = static_cast<unsigned char>(text_[at++]);
        if (c == '$') {
            // A "$" as the text's last character is no code.
            if (at >= text_.size()) {
                w.topicEnd = true;
                break;
            }
            const char code = text_[at++];
            if (code == '!') {
                // Any text gathered before the break is still returned, and page() adds it to the
                // line.
                w.pageBreak = true;
                break;
            }
            applyCode(code, at);
            continue;
        }
        // The "\r" before it already ends the paragraph.
        if (c == '\n') continue;
        if (c == '\t') {
            w.text += indent_;
            continue;
        }
        if (c == '\r') {
            w.paragraphEnd = true;
            break;
        }
        // Shifted glyphs add 128 and wrap at 256: 65 becomes 193. "+" is exempt so that the end
        // marker is recognised in every style.
        if (c != 255) w.text.push_back(static_cast<char>(normalGlyphs_ || c == '+' ? c : (c + 128) & 0xFF));
        if (endsWord(c)) break;
        // A line may break after a hyphen, but not after a lone "-" or a single letter with one:
        // "re-" ends a word, "a-" does not.
        if (c == '-' && w.text.size() > 2) break;
    }
    if (w.text == "+" || w.text == "see_also") w.topicEnd = true;
    return w;
}

void PageWriter::startLine(bool afterParagraph) {
    const bool indent = afterParagraph ? indentAfterParagraph_ : indentAfterWrap_;
    line_ = indent ? indent_ : std::string();
}

void PageWriter::writeLine(bool paragraphEnd) {
    std::string shown = line_;
    int x = lineStart_;
    // Only the closing line of a paragraph is centred, and only wrapped lines are justified, so a
    // short last line is not stretched.
    if (paragraphEnd && centre_) {
        x = std::max(area_.left + 4, (kWidth - ui::textWidth(shown)) / 2 + lineStart_ - 15);
    } else if (!paragraphEnd && justify_) {
        shown = justifyLine(std::move(shown), kWidth, [](std::string_view s) { return ui::textWidth(s); });
    }
    // A word longer than a line is cut at the box's edge, not drawn past it.
    while (!shown.empty() && x + ui::textWidth(shown) > area_.right - 8) shown.pop_back();
    const int y = ui::textY();
    ui::setTextPosition(x, y);
    ui::drawText(shown);
    // Moves the text position down one line; page() reads it to see whether the box is full.
    ui::setTextPosition(lineStart_, y + ui::fontHeight(ui::currentFont()));
}

PageEnd PageWriter::page(std::size_t from, int x, int y, bool first) {
    ui::ScreenDrawing screen;
    if (first) reset();
    setFont(font_);
    ui::setTextColour(15);
    lineStart_ = x;
    ui::setTextPosition(x, y);
    PageEnd end;
    std::size_t at = std::min(from, text_.size());
    while (true) {
        const std::size_t wordStart = at;
        Word w = readWord(at);
        // The end marker itself is not shown.
        if (w.topicEnd && (w.text == "+" || w.text == "see_also")) w.text.clear();
        if (!w.text.empty() && ui::textWidth(line_) + ui::textWidth(w.text) > kWidth) {
            writeLine(false);
            startLine(false);
        }
        // Checked before the word joins the line, so a word that has no room is left for the next
        // page.
        if (ui::textY() > area_.bottom - 40) {
            end.full = true;
            // The next page reads this word again, together with any codes in front of it.
            end.next = wordStart;
            break;
        }
        if (w.paragraphEnd) {
            line_ += w.text;
            writeLine(true);
            centre_ = false;
            paragraphEnded_ = true;
            startLine(true);
        } else if (!w.text.empty()) {
            line_ += w.text;
            paragraphEnded_ = false;
        }
        if (w.topicEnd || w.pageBreak) {
            // A line holding only its indent is dropped. An empty page thus ends at the height it
            // began, which is how the viewer recognises it.
            if (line_.find_first_not_of(' ') != std::string::npos) {
                writeLine(true);
                startLine(true);
                paragraphEnded_ = true;
            }
            end.next = at;
            end.textEnded = w.topicEnd;
            end.full = w.pageBreak;
            break;
        }
    }
    end.y = ui::textY();
    // The footer and the links are written in the normal font.
    if (font_ == 1) ui::selectFont(0);
    return end;
}

void PageWriter::drawFrame() {
    ui::ScreenDrawing screen;
    ui::hideCursor();
    // A second pass over the same pixels restores them. Width and mode are set back afterwards for
    // other drawing.
    vga::setWriteMode(vga::WriteMode::Xor);
    vga::setLineWidth(3);
    vga::setColor(2);
    vga::rectangle(frame_.left, frame_.top, frame_.right, frame_.bottom);
    vga::setLineWidth(1);
    vga::setWriteMode(vga::WriteMode::Copy);
}

void PageWriter::removeFrame() {
    // Without a frame on the screen, drawing would add one instead of removing it; clearing frame_
    // below makes repeated calls harmless.
    if (!frame_.shown()) return;
    drawFrame();
    frame_ = Frame{};
}

}  // namespace help
