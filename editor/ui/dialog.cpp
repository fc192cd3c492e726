/*
 * Draws boxes with buttons, asks for text and numbers in them, and shows messages, the status box
 * and the journal. The shared state sits in one Toolkit, reached through tk(). Opening a box puts
 * the outer box, its buttons and the screen behind the new one on a stack, and closeBox() takes
 * them back, so opens and closes must pair, innermost first. Waiting loops call pollInput(), which
 * turns a click on a button into a typed key, and then readKey(), which hands that key out before
 * the keyboard's own. Messages set with setPending() wait until showPendingMessage() boxes them.
 */
#include "editor/ui/dialog.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>

#include "editor/ui/screen.h"
#include "editor/ui/text.h"
#include "platform/bios.h"
#include "platform/display.h"
#include "platform/memory.h"
#include "platform/vga.h"

namespace vga = platform::vga;
namespace bios = platform::bios;

namespace ui {
namespace {

// What closeBox() needs to bring back the state from before a box was opened. The outer buttons
// are moved in here, so while the inner box is open a click cannot reach them.
struct SavedBox {
    Box box;                 // the box that was current before this one
    int left = 0, top = 0;   // where this box's background goes back
    std::vector<std::uint8_t> background;
    // Bytes claimed with memory::reserve() for the background; closeBox() must release the same
    // number.
    std::uint32_t reserved = 0;
    // False when no background was kept; closeBox() then asks the redrawMap hook to paint instead.
    bool saved = false;
    std::vector<Button> outerButtons;
    int outerHover = -1;
};

struct Toolkit {
    Key key;
    std::vector<Key> typed;
    std::uint8_t shift = 0;
    Hooks hooks;
    std::string helpKeyword = "tarvo basics";
    Box box;
    std::vector<SavedBox> stack;
    std::vector<Button> buttons;
    // Indexes into buttons, -1 for none. They mean nothing once the list is swapped or cleared, so
    // both are reset along with it.
    int hover = -1;
    int pressing = -1;
    std::string pending;
    // The pending message as pollInput() last saw it; the status box is touched only when the two
    // differ, not on every poll.
    std::string noticed;
    std::vector<std::string> journal;
    bool helpInPoll = true;
};

// Built on the first call, so it is ready however early another source file asks for it.
Toolkit& tk() {
    static Toolkit t;
    return t;
}

// All four edges count as part of the button.
bool inside(const Button& b, int x, int y) { return x >= b.left && x <= b.right && y >= b.top && y <= b.bottom; }

void outline(const Button& b, int colour) {
    ScreenDrawing screen;
    vga::setColor(colour);
    vga::rectangle(b.left - 1, b.top - 1, b.right + 1, b.bottom + 1);
}

// Hover, press and release of the open box's buttons.
void processButtons() {
    // Buttons act through keys: a full click ends in typeKey(), and the box's own loop finds that
    // key with its next readKey(). The cursor is hidden around each drawing and shown again after
    // it.
    Toolkit& t = tk();
    const MouseState m = mouseState();
    const int x = m.pixelX(), y = m.y;
    int over = -1;
    for (std::size_t i = 0; i < t.buttons.size(); ++i)
        if (inside(t.buttons[i], x, y)) over = static_cast<int>(i);
    if (over != t.hover) {
        hideCursor();
        if (t.hover >= 0 && t.hover < static_cast<int>(t.buttons.size())) outline(t.buttons[t.hover], 13);
        if (over >= 0) outline(t.buttons[over], 5);
        t.hover = over;
        showCursor();
    }
    const bool down = m.buttons & 1;
    // A press belongs to the button it began on until the mouse button is let go. A toggle changes
    // state here, on the press, not on the release.
    if (down && t.pressing < 0 && over >= 0) {
        Button& b = t.buttons[over];
        t.pressing = over;
        if (b.toggle) b.toggleState = b.toggleState ? 0 : 1;
        b.pressed = true;
        hideCursor();
        drawButton(b);
        showCursor();
    } else if (!down && t.pressing >= 0) {
        // The list may have become shorter since the press, so the index is checked before use.
        if (t.pressing < static_cast<int>(t.buttons.size())) {
            Button& b = t.buttons[t.pressing];
            b.pressed = false;
            hideCursor();
            drawButton(b);
            showCursor();
            // Letting go somewhere else only raises the button again; no key is typed.
            if (over == t.pressing) typeKey(b.code, b.scan);
        }
        t.pressing = -1;
    }
}

}  // namespace

Key& currentKey() { return tk().key; }
Hooks& hooks() { return tk().hooks; }
std::string& helpKeyword() { return tk().helpKeyword; }
std::uint8_t shiftState() { return tk().shift; }

void typeKey(std::uint8_t code, std::uint8_t scan) {
    // Kept apart from the keyboard buffer: a menu-only command (code 1 with
    // its number) must not be taken for Ctrl-A.
    tk().typed.push_back(Key{code, scan, code});
}

// Never waits: with nothing to read it returns an empty key, and currentKey() becomes empty too.
// Typed keys from buttons come first, in the order they were added. The shift flags are refreshed
// on each call.
Key readKey() {
    Toolkit& t = tk();
    t.shift = bios::keyboardFlags();
    Key k;
    if (!t.typed.empty()) {
        k = t.typed.front();
        t.typed.erase(t.typed.begin());
        t.key = k;
        return k;
    }
    if (auto w = bios::popKey()) {
        const std::uint8_t ch = static_cast<std::uint8_t>(*w & 0xFF);
        const std::uint8_t scan = static_cast<std::uint8_t>(*w >> 8);
        // A character byte of 0 or 0xE0 marks a key without a character, so only its scan code is
        // filled in and code stays 0.
        if (ch == 0 || ch == 0xE0) {
            k.scan = scan;
        } else {
            // code is upper case for comparing with command letters, while typed keeps the case
            // for text fields: an "a" gives code 'A' and typed 'a'.
            k.typed = ch;
            k.code = static_cast<std::uint8_t>(std::toupper(ch));
        }
    }
    t.key = k;
    return k;
}

// One round of input, to be called over and over by anything that waits. Hooks run from inside it,
// so help or the calculator can open over a box that is still waiting for its answer.
void pollInput() {
    Toolkit& t = tk();
    platform::display::poll();
    // Only looked at, not taken: a key that is not handled here must stay in the buffer for
    // readKey(). With setHelpKeyInPoll(false), F1 stays there as well.
    if (auto w = bios::peekKey()) {
        if (*w == 0x3B00 && t.hooks.help && t.helpInPoll) {
            bios::popKey();
            t.hooks.help(t.helpKeyword);
        } else if ((*w >> 8) == 106 && (*w & 0xFF) == 0 && t.hooks.debug && t.hooks.abort) {
            bios::popKey();
            t.hooks.abort();
        }
    }
    if (t.hooks.numLockCalculator && (bios::keyboardFlags() & bios::kNumLock) && t.hooks.calculator) {
        // Num Lock is switched off before the hook runs, otherwise a poll made inside the
        // calculator would start it a second time.
        bios::setKeyboardFlags(static_cast<std::uint8_t>(bios::keyboardFlags() & ~bios::kNumLock));
        t.hooks.calculator();
    }
    // A leading '*' marks a notice, which must not be announced as an error. When the message has
    // been emptied, the status box goes back to its usual text.
    if (t.pending != t.noticed) {
        t.noticed = t.pending;
        if (t.pending.empty())
            statusBox("", "");
        else if (t.pending[0] != '*')
            statusBox("Error", "");
    }
    readMouse();
    processButtons();
}

void setHelpKeyInPoll(bool on) { tk().helpInPoll = on; }

// Called after a key or click has been accepted, so that a mouse button still held down does not
// act on whatever lies under the closing box. It also stops when input has ended, as no release
// could come then.
void waitForRelease() {
    while (true) {
        pollInput();
        if ((readMouse().buttons & 7) == 0) break;
        if (platform::display::inputEnded()) break;
    }
}

Box& currentBox() { return tk().box; }
int openBoxes() { return static_cast<int>(tk().stack.size()); }

// Centred on the map area, with down moving it below the middle of the screen: height 80 gives
// rows 200 to 280, and with down at 170 rows 370 to 450.
void openBox(const std::string& title, int width, int height, bool saveBackground, int down) {
    const int left = layout().mapCentreX() - width / 2, top = 240 + down - height / 2;
    openBoxAt(title, left, top, left + width, top + height, saveBackground);
}

void openBoxAt(const std::string& title, int left, int top, int right, int bottom, bool saveBackground) {
    Toolkit& t = tk();
    ScreenDrawing screen;
    hideCursor();
    Box b;
    b.left = left;
    b.right = right;
    b.top = top;
    b.bottom = bottom;
    // Keep the whole box on the screen.
    if (b.bottom > 479) {
        b.top -= b.bottom - 479;
        b.bottom = 479;
    }
    if (b.top < 0) {
        b.bottom -= b.top;
        b.top = 0;
        b.bottom = std::min(b.bottom, 479);
    }
    // Bottom buttons are placed from this right edge leftwards; option labels start at optionX.
    b.buttonX = b.right - 25;
    b.optionX = b.left + 12;
    SavedBox saved;
    saved.box = t.box;
    saved.outerButtons = std::move(t.buttons);
    saved.outerHover = t.hover;
    t.buttons.clear();
    t.hover = -1;
    t.pressing = -1;
    if (saveBackground) {
        // The picture must be taken before windowBox() paints over it, and with the cursor hidden
        // so that it is not part of it. If the memory is refused the box still opens, and a
        // message is left for later.
        const std::uint32_t size = vga::imageSize(b.left, b.top, b.right, b.bottom);
        if (platform::memory::reserve(size)) {
            saved.background = vga::getImage(b.left, b.top, b.right, b.bottom);
            saved.reserved = size;
            saved.saved = true;
        } else {
            setPending("Memory\\Insufficient memory for graphics routines.");
        }
    }
    // The box remembers where it stands so closeBox() knows what to restore.
    saved.left = b.left;
    saved.top = b.top;
    t.stack.push_back(std::move(saved));
    t.box = b;
    windowBox(b.left, b.top, b.right, b.bottom, 0);
    tint(b.left + 3, b.top + 3, b.right - 4, b.top + 15, 7, kTintXor);
    selectFont(0);
    setTextColour(15);
    setTextPosition(b.left + 10, b.top + 4);
    drawText(title);
    drawLine(b.left + 4, b.top + 18, b.right - 4, b.top + 18, 8);
    setTextPosition(b.left + 12, b.top + 24);
}

void closeBox() {
    Toolkit& t = tk();
    // Without an open box there is nothing to restore, so an extra call does nothing.
    if (t.stack.empty()) return;
    ScreenDrawing screen;
    hideCursor();
    SavedBox saved = std::move(t.stack.back());
    t.stack.pop_back();
    if (saved.saved) {
        vga::putImage(saved.left, saved.top, saved.background, vga::PutMode::Copy);
        platform::memory::release(saved.reserved);
    } else if (t.hooks.redrawMap) {
        t.hooks.redrawMap();
    }
    // Wheel notches turned while the box was open were not meant for the map.
    platform::display::takeWheel();
    // The outer box gets its buttons back as they were, but no press carries over into it.
    t.box = saved.box;
    t.buttons = std::move(saved.outerButtons);
    t.hover = saved.outerHover;
    t.pressing = -1;
}

std::vector<Button>& buttons() { return tk().buttons; }

void clearButtons() {
    tk().buttons.clear();
    tk().hover = -1;
    tk().pressing = -1;
}

void drawButton(const Button& b) {
    ScreenDrawing screen;
    // A toggle that is on looks pressed all the time. Sunken means that the light and dark edges
    // change places and the label moves one pixel right and down.
    const bool sunken = b.pressed || (b.toggle && b.toggleState);
    fillBar(b.left, b.top, b.right, b.bottom, 0);
    const int light = sunken ? 8 : 15, dark = sunken ? 15 : 8;
    drawLine(b.left, b.top, b.right, b.top, light);
    drawLine(b.left, b.top, b.left, b.bottom, light);
    drawLine(b.left, b.bottom, b.right, b.bottom, dark);
    drawLine(b.right, b.top, b.right, b.bottom, dark);
    drawLine(b.left + 1, b.bottom + 1, b.right, b.bottom + 1, 7);
    const int shift = sunken ? 1 : 0;
    // The picture is centred as 30 pixels wide, the same width bottomButton() allows for this
    // label.
    if (b.code == 13 && b.label == "OK" && !okPicture().empty()) {
        vga::putImage(b.left + (b.right - b.left - 30) / 2 + shift, b.top + 1 + shift, okPicture(), vga::PutMode::Copy);
        return;
    }
    selectFont(0);
    setTextColour(sunken && b.toggle ? 14 : 15);
    // A yes/no toggle names its state.
    const std::string shown = b.toggle && b.label == "yes" && !b.toggleState ? std::string("no") : b.label;
    const int w = textWidth(shown);
    setTextPosition(b.left + (b.right - b.left + 1 - w) / 2 + shift, b.top + (b.bottom - b.top - 11) / 2 + shift);
    drawText(shown);
}

bool addButton(int left, int top, int right, int bottom, const std::string& label, std::uint8_t code,
               std::uint8_t scan, bool toggle, bool toggleState) {
    Toolkit& t = tk();
    // A full list refuses the button before anything is drawn, so no button shows that could not
    // be clicked.
    if (static_cast<int>(t.buttons.size()) >= kMaxButtons) return false;
    Button b;
    b.left = static_cast<std::int16_t>(left);
    b.top = static_cast<std::int16_t>(top);
    b.right = static_cast<std::int16_t>(right);
    b.bottom = static_cast<std::int16_t>(bottom);
    b.code = code;
    b.scan = scan;
    b.toggle = toggle;
    b.toggleState = toggleState ? 1 : 0;
    b.label = label;
    t.buttons.push_back(b);
    // The cursor stays hidden on return; waitForKey() shows it again once the box is complete.
    hideCursor();
    drawButton(t.buttons.back());
    return true;
}

void bottomButton(const std::string& label, std::uint8_t code, std::uint8_t scan) {
    Box& b = currentBox();
    ScreenDrawing screen;
    // The bar is painted for the first button only, as painting it again would wipe out those
    // already there.
    if (!b.bottomBar) {
        fillBar(b.left + 2, b.bottom - 20, b.right - 2, b.bottom - 2, 7);
        drawLine(b.left + 2, b.bottom - 20, b.right - 2, b.bottom - 20, 15);
        b.bottomBar = true;
    }
    selectFont(0);
    const int w = label == "OK" && code == 13 ? 30 : textWidth(label);
    addButton(b.buttonX - w - 12, b.bottom - 17, b.buttonX, b.bottom - 5, label, code, scan);
    // The first button added stands rightmost and each later one to its left with 28 pixels
    // between. OK, 30 wide, takes buttonX - 42 to buttonX, and the next one ends at buttonX - 70.
    b.buttonX -= w + 40;
}

void okButton() { bottomButton("OK", 13, 0); }

void optionRow(int y, const std::string& label, const std::string& caption, char kind, std::uint8_t code,
               std::uint8_t scan, bool toggleState) {
    Box& b = currentBox();
    ScreenDrawing screen;
    selectFont(0);
    setTextColour(15);
    setTextPosition(b.optionX, y);
    drawText(label);
    const int right = b.right - 60 + 11;
    const int left = right - 60;
    // Both halves type the same code and differ only in the scan code, 2 for plus and 1 for minus.
    // Caption, scan and toggleState are not used for this kind. With the box's right edge at 400
    // they cover 291 to 320 and 322 to 351.
    if (kind == '+') {
        addButton(left, y, left + 29, y + 12, "+", code, 2);
        addButton(left + 31, y, right, y + 12, "-", code, 1);
    } else {
        addButton(left, y, right, y + 12, caption, code, scan, kind == 'T', toggleState);
    }
}

bool askYesOrCancel(const std::string& title, const std::string& text, int down) {
    openBox(title, 250, 80, true, down);
    {
        ScreenDrawing screen;
        wrappedText(text);
    }
    // Cancel is added first and so stands to the right of Yes. Escape and the end of input both
    // count as no.
    bottomButton("Cancel", 'C', 0);
    bottomButton("Yes", 'Y', 0);
    const Key k = waitForKey("CY\x1b");
    waitForRelease();
    closeBox();
    return k.code == 'Y';
}

void wrappedText(std::string_view s) {
    const Box& b = currentBox();
    const int limit = b.right - 20;
    // Wrapped lines start at the column where the text position stands on entry, so the caller
    // must set it first.
    const int margin = textX();
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t j = s.find(' ', i);
        if (j == std::string_view::npos) j = s.size();
        const std::string_view word = s.substr(i, j - i);
        // A word already at the margin is drawn there even if it is too wide, since a new line
        // would give it no more room.
        if (textX() > margin && textX() + textWidth(word) > limit)
            setTextPosition(margin, textY() + fontHeight(currentFont()));
        drawText(word);
        if (j < s.size()) drawText(" ");
        i = j + 1;
    }
}

// Returns the first key whose code is in codes or, for keys without a code, whose scan code is in
// scans; others are dropped. Letters in codes must be upper case, because readKey() raises them.
Key waitForKey(std::string_view codes, std::string_view scans) {
    showCursor();
    while (true) {
        pollInput();
        const Key k = readKey();
        if (k.code != 0 && codes.find(static_cast<char>(k.code)) != std::string_view::npos) return k;
        if (k.code == 0 && k.scan != 0 && scans.find(static_cast<char>(k.scan)) != std::string_view::npos) return k;
        if (k.none() && platform::display::inputEnded()) {
            // No more input: answer "No" where the box offers it, else leave
            // it as Escape would.
            Key end;
            end.code = codes.find('N') != std::string_view::npos ? 'N' : 27;
            end.typed = end.code;
            return end;
        }
    }
}

bool waitForOK(bool cancelButton) {
    bool hasOk = false;
    // A caller may have placed its own button with code 13; a second OK is added only when there
    // is none.
    for (const Button& b : buttons()) hasOk |= b.code == 13;
    if (!hasOk) okButton();
    if (cancelButton) bottomButton("Cancel", 27, 0);
    // Escape is accepted even without a Cancel button, and gives false.
    const Key k = waitForKey(std::string_view("\r\x1b", 2));
    waitForRelease();
    return k.code == 13;
}

std::string& pendingMessage() { return tk().pending; }

// There is room for one message: a new one replaces the old, and anything past 255 characters is
// cut off.
void setPending(const std::string& message) { tk().pending = message.substr(0, 255); }

// "*Undo\Not saved" gives the title "Undo" and the text "Not saved"; without the star the title
// becomes "Undo error". A prefix ">d" places the box 170 pixels lower.
MessageParts splitMessage(const std::string& message) {
    std::string msg = message;
    bool notice = false;
    MessageParts parts;
    // Two passes let the '*' and '>' prefixes stand in either order.
    for (int pass = 0; pass < 2; ++pass) {
        if (!msg.empty() && msg[0] == '*') {
            notice = true;
            msg.erase(0, 1);
        }
        if (msg.size() >= 2 && msg[0] == '>') {
            if (msg[1] == 'd') parts.down = 170;
            msg.erase(0, 2);
        }
    }
    const std::size_t slash = msg.find('\\');
    parts.title = slash == std::string::npos ? msg : msg.substr(0, slash);
    parts.text = slash == std::string::npos ? std::string() : msg.substr(slash + 1);
    if (!notice) parts.title += " error";
    return parts;
}

void showPendingMessage(const std::string& paletteFile) {
    Toolkit& t = tk();
    if (t.pending.empty()) return;
    const MessageParts parts = splitMessage(t.pending);
    if (!paletteLoaded() && !paletteFile.empty()) loadPaletteFile(paletteFile);
    // An estimate of 30 characters to a line and 12 pixels for each full line: 65 characters give
    // 2 * 12 + 74 = 98.
    const int height = static_cast<int>(parts.text.size() / 30) * 12 + 74;
    // Cleared first: a box that cannot save the screen sets a new message.
    t.pending.clear();
    t.noticed.clear();
    openBox(parts.title, 200, height, true, parts.down);
    setTextColour(15);
    wrappedText(parts.text);
    waitForOK();
    closeBox();
}

void notAvailable(const std::string& what) {
    openBox("Notice", 200, 80);
    setTextColour(14);
    wrappedText(what);
    setTextColour(15);
    setTextPosition(currentBox().left + 12, textY() + fontHeight(currentFont()));
    wrappedText("Not implemented yet.");
    waitForOK();
    closeBox();
}

void statusBox(const std::string& line1, const std::string& line2) {
    std::string a = line1, b = line2;
    // Two empty strings ask for the ordinary contents: the selection if the hook has some, else
    // the hint about F1.
    if (a.empty() && b.empty()) {
        if (hooks().selectionStatus) {
            auto s = hooks().selectionStatus();
            a = s.first;
            b = s.second;
        }
        if (a.empty() && b.empty()) {
            a = "press F1";
            b = "for help";
        }
    }
    ScreenDrawing screen;
    // pollInput() can call this in the middle of other drawing, so the cursor and the font are put
    // back as they were found.
    const bool shown = cursorShown();
    hideCursor();
    const int oldFont = currentFont();
    if (layout().fullScreen) {
        fillBar(0, 16, 639, 28, 0);
        selectFont(0);
        const std::string joined = a + " " + b;
        setTextColour(15);
        setTextPosition(320 - textWidth(joined) / 2, 16);
        drawText(joined);
    } else {
        fillBar(8, 156, 87, 171, 0);
        selectFont(1);
        setTextColour(15);
        setTextPosition(10, 156);
        drawLine(a);
        drawLine(b);
    }
    if (oldFont >= 0) selectFont(oldFont);
    if (shown) showCursor();
}

// Entry fields.

namespace {

bool isSign(char c) { return c == '+' || c == '-'; }

void drawField(int left, int y, int right, const std::string& text, std::size_t cursor, bool cursorOn) {
    ScreenDrawing screen;
    fillBar(left, y, right, y + 14, 0);
    vga::setColor(7);
    vga::rectangle(left, y, right, y + 14);
    selectFont(0);
    setTextColour(15);
    setTextPosition(left + 3, y + 2);
    drawText(text);
    if (cursorOn) {
        // The cursor is a block over the character it stands on, or 6 pixels wide at the end. Its
        // random colour changes with each redraw, which makes it flicker.
        const int cx = left + 3 + textWidth(std::string_view(text).substr(0, cursor));
        const int cw = cursor < text.size() ? std::max(2, textWidth(std::string_view(text).substr(cursor, 1))) : 6;
        tint(cx, y + 2, cx + cw - 1, y + 12, std::rand() % 16, kTintXor);
    }
}

}  // namespace

// Runs until Enter, Escape or the end of input; the last two return "**CANCEL". A maxLength of 0
// asks for a number, and the initial text "**HELP SEARCH" turns on the keyword list.
std::string textField(int left, int y, int right, int maxLength, const std::string& initial) {
    const bool number = maxLength == 0;
    if (number) maxLength = 7;
    const bool helpSearch = initial == "**HELP SEARCH";
    std::string text = helpSearch ? std::string() : initial;
    std::size_t cursor = text.size();
    // The help search lists up to 10 matching keywords under the field.
    std::vector<std::string> matches;
    // A character that cannot be typed here, so the first pass differs from the text and fills the
    // list even for an empty field.
    std::string listedFor = "\x01";
    int highlighted = -1;
    const int listTop = y + 18;
    auto listRow = [&](int i) { return listTop + 12 * i; };
    bool wasDown = false;
    showCursor();
    while (true) {
        hideCursor();
        drawField(left, y, right, text, cursor, true);
        if (helpSearch && text != listedFor) {
            listedFor = text;
            matches = hooks().helpMatches ? hooks().helpMatches(text) : std::vector<std::string>{};
            if (matches.size() > 10) matches.resize(10);
            fillBar(left, listTop, right, listRow(10), 0);
            selectFont(0);
            setTextColour(7);
            for (std::size_t i = 0; i < matches.size(); ++i) {
                setTextPosition(left + 3, listRow(static_cast<int>(i)));
                drawText(matches[i]);
            }
            highlighted = -1;
        }
        showCursor();
        pollInput();
        if (helpSearch) {
            const MouseState m = mouseState();
            int over = -1;
            // Rows are 12 pixels high. With y at 100 the list starts at 118, so a mouse at 145
            // gives 27 / 12 = 2, the third match; below the last match nothing is chosen.
            if (m.pixelX() >= left && m.pixelX() <= right && m.y >= listTop)
                over = (m.y - listTop) / 12 < static_cast<int>(matches.size()) ? (m.y - listTop) / 12 : -1;
            if (over != highlighted) {
                hideCursor();
                if (highlighted >= 0) tint(left, listRow(highlighted), right, listRow(highlighted) + 11, 8, kTintXor);
                if (over >= 0) tint(left, listRow(over), right, listRow(over) + 11, 8, kTintXor);
                highlighted = over;
                showCursor();
            }
            const bool down = m.buttons & 1;
            if (down && !wasDown && over >= 0) {
                waitForRelease();
                return matches[static_cast<std::size_t>(over)];
            }
            wasDown = down;
        }
        const Key k = readKey();
        if (k.none()) {
            if (platform::display::inputEnded()) return "**CANCEL";
            continue;
        }
        if (k.code == 27) return "**CANCEL";
        if (k.code == 13) {
            // With a single match left, Enter takes the whole keyword instead of the part typed so
            // far.
            if (helpSearch && matches.size() == 1) return matches[0];
            break;
        }
        if (k.code == 8) {
            if (cursor > 0) text.erase(--cursor, 1);
            continue;
        }
        if (k.code == 0) {
            switch (k.scan) {
                case 83: if (cursor < text.size()) text.erase(cursor, 1); break;
                case 75: if (cursor > 0) --cursor; break;
                case 77: if (cursor < text.size()) ++cursor; break;
                case 71: cursor = 0; break;
                case 79: cursor = text.size(); break;
                default: break;
            }
            continue;
        }
        const char c = static_cast<char>(k.typed);
        if (k.typed < 32 || k.typed > 126) continue;
        if (number) {
            // A sign goes to the front wherever the cursor is. On "5", typing + gives "+5" and +
            // again "++5"; a third changes nothing. On "+5", typing - gives "-5". Doubled signs
            // ask applyNumberText() to add or subtract.
            if (isSign(c)) {
                const char other = c == '+' ? '-' : '+';
                if (!text.empty() && text[0] == c) {
                    if (text.size() < 2 || !isSign(text[1])) {
                        text.insert(text.begin(), c);
                        ++cursor;
                    }
                } else if (!text.empty() && text[0] == other) {
                    text[0] = c;
                } else if (text.size() < 2 || !isSign(text[1])) {
                    text.insert(text.begin(), c);
                    ++cursor;
                }
                continue;
            }
            if (c < '0' || c > '9') continue;
        }
        selectFont(0);
        // The character must fit both the length and the field's width; one that does not is
        // ignored.
        if (static_cast<int>(text.size()) < maxLength &&
            left + 3 + textWidth(text) + textWidth(std::string(1, c)) <= right - 17) {
            text.insert(cursor, 1, c);
            ++cursor;
        }
    }
    hideCursor();
    drawField(left, y, right, text, cursor, false);
    // An accepted empty field comes back as one blank, which applyNumberText() refuses.
    if (text.empty()) text = " ";
    return text;
}

// With value at 100, "25" gives 25, "-25" gives -25, "++25" gives 125 and "--25" gives 75. On
// false the value is left as it was.
bool applyNumberText(const std::string& text, int& value) {
    std::string_view s = text;
    int mode = 0;  // 0 new value, 1 add, -1 subtract
    if (s.size() >= 2 && isSign(s[1])) {
        mode = s[1] == '+' ? 1 : -1;
        s.remove_prefix(2);
    }
    if (s.empty()) return false;
    std::string_view digits = s;
    bool negative = false;
    if (mode == 0 && isSign(digits[0])) {
        negative = digits[0] == '-';
        digits.remove_prefix(1);
    }
    // Nine digits at most keep the number within a 32-bit long.
    if (digits.empty() || digits.size() > 9) return false;
    for (char c : digits)
        if (c < '0' || c > '9') return false;
    long n = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (negative) n = -n;
    long result = mode == 0 ? n : value + mode * n;
    // The result must fit a signed 16-bit number, whether it was typed directly or reached by
    // adding.
    if (result < -32768 || result > 32767) return false;
    value = static_cast<int>(result);
    return true;
}

// The field starts empty. Cancelling, entering nothing or a number out of range all return false
// with value unchanged.
bool enterNumber(int& value, const std::string& prompt) {
    openBox(prompt, 150, 44);
    const Box b = currentBox();
    const std::string result = textField(b.left + 12, b.top + 23, b.right - 12, 0, "");
    closeBox();
    if (result == "**CANCEL") return false;
    return applyNumberText(result, value);
}

std::string enterString(const std::string& text, const std::string& title, int length) {
    const std::string oldKeyword = helpKeyword();
    // F1 pressed while the field is open looks up this keyword; the old one is put back after the
    // box closes.
    helpKeyword() = "entering strings";
    openBox(title, 8 * length + 32, 44);
    const Box b = currentBox();
    const std::string result = textField(b.left + 12, b.top + 23, b.right - 12, length, text);
    closeBox();
    helpKeyword() = oldKeyword;
    return result;
}

// The journal.

void journal(const std::string& text) {
    Toolkit& t = tk();
    t.journal.push_back(text);
    // Only the newest eight lines are kept, as many as drawJournal() shows.
    if (t.journal.size() > 8) t.journal.erase(t.journal.begin());
    if (t.hooks.debug) drawJournal();
}

const std::vector<std::string>& journalLines() { return tk().journal; }

void drawJournal() {
    ScreenDrawing screen;
    const bool shown = cursorShown();
    hideCursor();
    fillBar(544, 404, 631, 468, 0);
    vga::setColor(8);
    vga::rectangle(543, 403, 632, 469);
    const int oldFont = currentFont();
    selectFont(1);
    setTextColour(7);
    setTextPosition(546, 404);
    const int first = static_cast<int>(tk().journal.size()) - 8;
    for (int i = std::max(0, first); i < static_cast<int>(tk().journal.size()); ++i) {
        // Cut from the end until the line fits the box.
        std::string s = tk().journal[static_cast<std::size_t>(i)];
        while (!s.empty() && textWidth(s) > 84) s.pop_back();
        drawLine(s);
    }
    if (oldFont >= 0) selectFont(oldFont);
    if (shown) showCursor();
}

}  // namespace ui

namespace ui {

// The steps run in this order and the first to fail sets error and ends the start, leaving the
// later ones undone.
bool startInput(const tarvo::ConfigRecord& config, const std::string& paletteFile, const std::string& cursorFile,
                std::string& error) {
    if (!loadPaletteFile(paletteFile)) {
        error = "Missing palette file.";
        return false;
    }
    if (!resetMouse()) {
        error = "No mouse driver installed.";
        return false;
    }
    if (!openCursorFile(cursorFile)) {
        error = "Missing data file: mousepic.dat";
        return false;
    }
    setCursorShape(3);
    readMouse();
    hideCursor();
    applyMouseSettings(config);
    hooks().numLockCalculator = config.numLockCalculator != 0;
    selectFont(0);
    setScreenViewport();
    // A mouse button held since before the start must not count as a click in the editor.
    waitForRelease();
    return true;
}

// Moves the busy cursor on by one picture, so a long job has to call it repeatedly. Shapes run
// from 2 to 7 and then back to 2; any other shape also starts at 2.
void busyStep() {
    int n = cursorShape();
    n = n >= 2 && n < 7 ? n + 1 : 2;
    setCursorShape(n);
    platform::display::pump();
}

// Returns the chosen command's character for the caller to act on, letters in upper case, or 0
// when cancelled or when input has ended.
char debugControlPanel() {
    openBox("Debug control", 300, 250);
    const Box b = currentBox();
    setTextColour(14);
    drawLine("==- debug -==");
    setTextColour(15);
    drawLine("Immediate abort: ALT-F3");
    drawLine("ALGORITHM TESTS:");
    setTextPosition(b.left + 12, textY());
    wrappedText("press key to activate.  Results may be displayed in the journal box (lower right).");
    setTextPosition(b.left + 12, textY() + fontHeight(currentFont()) + 4);
    const char* lines[] = {"(space bar) object allocation", "J  Journal report", "R  Refresh sectors",
                           "P  PWAD remap", "S  Swap test", "X  point-in-SE test",
                           "L  make SE from mult-seld LDs", "A  Alt-res PWAD data"};
    for (const char* l : lines) drawLine(l);
    bottomButton("cancel", 27, 0);
    const Key k = waitForKey(std::string_view(" JRPSXLA\x1b", 9));
    waitForRelease();
    closeBox();
    return k.code == 27 ? 0 : static_cast<char>(k.code);
}

}  // namespace ui
