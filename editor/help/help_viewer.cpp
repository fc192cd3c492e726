/*
 * Runs the help viewer as a loop over keywords. help() hands each keyword to showTopic(), which
 * shows a TopicBox or the not-found notice; both return the keyword to open next, or an empty
 * string to end the loop. Each box closes before the next one opens, because showTopic() returns
 * in between. The History belongs to one call of help(), while gOpen lasts across calls and keeps
 * a second viewer from starting inside the first.
 */
#include "editor/help/help_viewer.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "editor/help/box_guard.h"
#include "editor/help/help_context.h"
#include "editor/help/page_writer.h"
#include "editor/help/topic_links.h"
#include "editor/ui/dialog.h"
#include "editor/ui/screen.h"
#include "editor/ui/strings.h"
#include "editor/ui/text.h"
#include "platform/display.h"
#include "platform/dosfs.h"

namespace help {
namespace {

// Fills the history where no topic has been shown yet; search() also turns it into an empty
// result.
constexpr const char* kNothing = "**CANCEL";
constexpr int kLinkRow = 18;
constexpr int kLinkLabelWidth = 180;

bool gOpen = false;

// The keyword shown last and the one shown before it.
struct History {
    // showTopic() shifts these on every opening, going back included. After A then B, "previous"
    // opens A and leaves B as the one before, so repeated use alternates between the two.
    std::string last = kNothing, before = kNothing;
};

// Keywords are compared in this form, so "tarvo basics" counts as the overview.
std::string capitals(const std::string& k) { return datafiles::cleanTopicName(k); }
bool isBasics(const std::string& k) { return capitals(k) == capitals(kBasics); }

std::string cutToWidth(std::string s, int width) {
    while (!s.empty() && ui::textWidth(s) > width) s.pop_back();
    return s;
}

// The "Help search" box; the keyword chosen, or "" for none.
std::string search() {
    // The matcher in place is set aside and put back once the field is done, so other text fields
    // keep theirs.
    auto matches = std::move(ui::hooks().helpMatches);
    ui::hooks().helpMatches = [](const std::string& text) { return topicsStartingWith(text); };
    ui::openBox("Help search", 270, 210);
    const ui::Box b = ui::currentBox();
    std::string chosen = ui::textField(b.left + 12, b.top + 23, b.right - 12, 30, "**HELP SEARCH");
    ui::closeBox();
    ui::hooks().helpMatches = std::move(matches);
    while (!chosen.empty() && chosen.back() == ' ') chosen.pop_back();
    while (!chosen.empty() && chosen.front() == ' ') chosen.erase(0, 1);
    return chosen == kNothing ? std::string() : chosen;
}

// Where the viewer goes when a box closes without choosing: back to the
// topic shown before, when there is one.
std::string back(const History& h, const std::string& keyword) {
    // The comparison matters when a topic was opened twice in a row: going back would only show it
    // again.
    return h.before != kNothing && capitals(h.before) != capitals(keyword) ? h.before : std::string();
}

// showTopic() has already shifted the history, so h.before is the topic that led here. Coming from
// "first" to a missing link, Escape returns "first"; with no earlier topic the result is empty and
// the viewer closes.
std::string notFound(const std::string& keyword, const History& h, bool saveBoxes) {
    if (ui::hooks().debug) recordMissingKeyword(keyword);
    ui::openBox("Help", 250, 90, saveBoxes);
    const ui::Box b = ui::currentBox();
    ui::selectFont(0);
    ui::setTextColour(14);
    ui::drawText(cutToWidth(keyword, 200));
    ui::setTextColour(15);
    ui::setTextPosition(b.left + 12, ui::textY() + ui::fontHeight(0));
    ui::drawText("keyword not found.");
    ui::okButton();
    ui::bottomButton("search", 'S', 0);
    ui::bottomButton("basics", 'B', 0);
    std::string next;
    while (true) {
        // The literal is split because B is a hex digit and would otherwise be read as part of the
        // escape.
        const ui::Key k = ui::waitForKey("\r\x1b" "BS");
        if (k.code == 'S') {
            next = search();
            if (next.empty()) continue;
        } else if (k.code == 'B' && !isBasics(keyword)) {
            // When the overview itself is missing, B acts like Escape instead, so the notice does
            // not lead straight back to itself.
            next = kBasics;
        } else {
            next = back(h, keyword);
        }
        break;
    }
    ui::waitForRelease();
    closeBoxKept(saveBoxes);
    return next;
}

// One topic on the screen, from the opening of its box to its closing. Pages are only walked
// forwards, with from_ and next_ as offsets into the text.
class TopicBox {
public:
    TopicBox(const std::string& keyword, const std::string& text, bool saveBoxes)
        : keyword_(keyword), links_(scanLinks(text)), saveBoxes_(saveBoxes) {
        ui::openBox("Help", 400, 300, saveBoxes);
        box_ = ui::currentBox();
        ui::okButton();
        // setNextAvailable() finds this button by position, as the second in the list, so the
        // order of these calls matters.
        ui::bottomButton("next", 'N', 0);
        ui::bottomButton("previous", 'P', 0);
        ui::bottomButton("search", 'S', 0);
        ui::bottomButton("basics", 'B', 0);
        // Link buttons are added after these; showPage() cuts the list back to this count to drop
        // the links of the page before.
        fixedButtons_ = ui::buttons().size();
        // Built only now because the page area comes from the opened box.
        writer_.emplace(PageArea{box_.left, box_.top, box_.right, box_.bottom}, text, links_.textEnd);
    }
    ~TopicBox() {
        // The frame must go while the box is still there: it is drawn with XOR and vanishes only
        // over unchanged pixels.
        writer_->removeFrame();
        closeBoxKept(saveBoxes_);
    }
    TopicBox(const TopicBox&) = delete;
    TopicBox& operator=(const TopicBox&) = delete;

    // Runs the box; the keyword to open next, or "" to close the viewer.
    std::string run(const History& h) {
        showPage();
        while (true) {
            // Refreshed before each wait, since showing a page can change continued_.
            setNextAvailable(continued_);
            // Code 1 comes from the link buttons, and scan code 3b hex (59) is F1, tested last
            // below.
            const ui::Key k = ui::waitForKey("\x01\r\x1b" "BNPS", "\x3b");
            ui::waitForRelease();
            // With no input left the wait answers "N": that closes the viewer.
            if (k.code == 'N' && platform::display::inputEnded()) return {};
            if (k.code == 1) {
                // placeLinks() numbers the buttons from 1, so link 3 is labels[2].
                const std::size_t n = k.scan;
                if (n >= 1 && n <= links_.labels.size()) return links_.labels[n - 1];
            } else if (k.code == 13 || k.code == 27) {
                return {};
            } else if (k.code == 'N') {
                if (continued_) {
                    ++page_;
                    from_ = next_;
                    showPage();
                }
            } else if (k.code == 'P') {
                if (page_ > 1) {
                    // The writer carries its styles from page to page and resets them only for
                    // page one, so going back restarts the text: from page 3 this shows page 1,
                    // not page 2.
                    page_ = 1;
                    from_ = 0;
                    showPage();
                } else if (!back(h, keyword_).empty()) {
                    return h.before;
                }
            } else if (k.code == 'B') {
                if (!isBasics(keyword_)) return kBasics;
            } else if (k.code == 'S') {
                const std::string chosen = search();
                if (!chosen.empty()) return chosen;
            } else if (k.code == 0 && k.scan == 59) {
                return "help";
            }
        }
    }

private:
    void setNextAvailable(bool on) {
        std::vector<ui::Button>& b = ui::buttons();
        // Nothing is redrawn when the button already looks right; pressed stands for "not
        // available" here.
        if (b.size() < 2 || b[1].pressed == !on) return;
        b[1].pressed = !on;
        ui::hideCursor();
        ui::drawButton(b[1]);
        ui::showCursor();
    }

    void showPage() {
        ui::ScreenDrawing screen;
        ui::hideCursor();
        // Before the area is cleared, for the same XOR reason as in the destructor.
        writer_->removeFrame();
        ui::buttons().resize(fixedButtons_);
        ui::fillBar(box_.left + 4, box_.top + 20, box_.right - 5, box_.bottom - 22, 0);
        ui::selectFont(0);
        ui::setTextColour(14);
        ui::setTextPosition(box_.left + 12, box_.top + 24);
        ui::drawText(cutToWidth(keyword_, 290));
        const int x = box_.left + 15, y = box_.top + 24 + ui::fontHeight(0) + 4;
        const PageEnd end = writer_->page(from_, x, y, page_ == 1);
        next_ = end.next;
        // The last test stops a page that used up no text from offering itself as its own
        // successor.
        continued_ = end.full && !end.textEnded && next_ > from_;
        // May set continued_ again to give the links their own page, so it has to run before the
        // page number is decided.
        if (end.textEnded) placeLinks(end.y + 10, end.y == y);
        if (continued_ || page_ > 1) {
            const std::string label = "page " + std::to_string(page_);
            ui::setTextColour(6);
            ui::setTextPosition(box_.right - ui::textWidth(label) - 20, box_.top + 25);
            ui::drawText(label);
        }
        ui::selectFont(0);
        ui::showCursor();
    }

    // Two columns of link buttons; when they do not fit under the text they
    // go to a page of their own (and on a page of their own, as many as fit).
    void placeLinks(int y0, bool pageEmpty) {
        const int n = static_cast<int>(links_.labels.size());
        if (n == 0) return;
        // Top of the last row: five links fill rows 0 to 2, so it lies 2 * 18 = 36 pixels below
        // y0.
        const int lastTop = y0 + kLinkRow * ((n - 1) / 2);
        // On an empty page the links are placed regardless; moving them on again would never end.
        if (lastTop + 12 > box_.bottom - 40 && !pageEmpty) {
            continued_ = true;
            // Starting at the text's end, the next page writes nothing, and so placeLinks() finds
            // it empty.
            next_ = links_.textEnd;
            return;
        }
        ui::selectFont(0);
        for (int i = 1; i <= n; ++i) {
            const int x = box_.left + (i % 2 == 1 ? 40 : 240);
            const int y = y0 + kLinkRow * ((i - 1) / 2);
            if (y + 12 > box_.bottom - 40) break;
            const std::string& label = links_.labels[static_cast<std::size_t>(i - 1)];
            // A "/" leaves its cell blank but keeps its number: after "LINKED" and "/", the third
            // label stands in the left column of the second row.
            if (label == "/") continue;
            // Only the button's text is cut; run() returns the whole label.
            const std::string shown = cutToWidth(label, kLinkLabelWidth);
            if (!ui::addButton(x, y, x + ui::textWidth(shown) + 12, y + 12, shown, 1, static_cast<std::uint8_t>(i)))
                break;
        }
    }

    std::string keyword_;
    TopicLinks links_;
    bool saveBoxes_;
    ui::Box box_;
    std::size_t fixedButtons_ = 0;
    std::optional<PageWriter> writer_;
    int page_ = 1;
    std::size_t from_ = 0, next_ = 0;
    bool continued_ = false;
};

std::string showTopic(const std::string& keyword, History& h, bool saveBoxes) {
    // Done before the lookup, so a missing keyword enters the history too.
    h.before = h.last;
    h.last = keyword;
    datafiles::HelpTopic t = findTopic(keyword);
    if (!t.error.empty()) {
        ui::setPending(t.error);
        t.found = false;
    }
    if (!t.found) return notFound(keyword, h, saveBoxes);
    // The text in t is declared before the box and therefore outlives the writer inside it.
    TopicBox box(keyword, t.text, saveBoxes);
    return box.run(h);
}

}  // namespace

bool viewerOpen() { return gOpen; }

void help(const std::string& keyword, bool saveBoxes) {
    if (gOpen) return;
    gOpen = true;
    // F1 inside the viewer is the viewer's own key.
    ui::setHelpKeyInPoll(false);
    History h;
    // An empty keyword skips the loop, and no box is opened.
    std::string k = keyword;
    while (!k.empty()) k = showTopic(k, h, saveBoxes);
    ui::setHelpKeyInPoll(true);
    gOpen = false;
}

void helpFromF1(const std::string& keyword) {
    // Tested here as well, before the saver is touched; help() would return only after a needless
    // save.
    if (gOpen) return;
    em_map::BackgroundSaver& saver = em_map::backgroundSaver();
    // Inside the calculator the screen under it is kept already: the
    // viewer's boxes keep their own.
    if (saver.saved()) {
        help(keyword, true);
        return;
    }
    connectBackgroundSaver(saver);
    if (!saver.save(em_map::BackgroundSaver::Help, ui::layout().mapCentreX())) {
        ui::setPending(ui::text(102));
        return;
    }
    // The saver holds the screen under the viewer, so the boxes need not; restore() must follow
    // once they are closed.
    help(keyword, false);
    saver.restore();
}

void recordMissingKeyword(const std::string& keyword) {
    namespace fs = platform::dosfs;
    const std::string name = "NOTFOUND.TXT";
    std::string add;
    fs::File f;
    if (fs::exists(name)) {
        // Moving to the end makes the write below append. A file that cannot be opened is skipped
        // silently.
        if (f.open(name, fs::OpenMode::ReadWrite) != 0 || f.seek(f.size()) != 0) return;
    } else {
        if (f.open(name, fs::OpenMode::Create) != 0) return;
        add = "** These keywords are missing from HELP.TXT **\r\n";
    }
    add += keyword + "\r\n";
    f.write(std::as_bytes(std::span(add.data(), add.size())));
}

}  // namespace help
