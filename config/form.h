// The configuration editor: the full-screen form of 23 items in 80x25 text,
// moved through with the cursor keys and left with Escape, which saves.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "config/session.h"

namespace tarvocfg {

// BIOS key words the form knows (scan code high, character low).
namespace keys {
inline constexpr std::uint16_t kEscape = 0x011B, kEnter = 0x1C0D, kCtrlEnter = 0x1C0A, kBackspace = 0x0E08,
                               kUp = 0x4800, kDown = 0x5000, kLeft = 0x4B00, kRight = 0x4D00, kPageUp = 0x4900,
                               kPageDown = 0x5100, kInsert = 0x5200;
}

// What the system check of the information box found.
struct SystemInfo {
    int handles = 0;
    bool xms = false;
    std::uint32_t xmsKB = 0;
    bool gameDir = false, dataDir = false, pwadDir = false;
    bool fit() const { return handles >= 15 && gameDir && dataDir && pwadDir; }
};
SystemInfo checkSystem(const Session& s);

class Form {
public:
    enum class Leave { Saved, EndOfInput };
    using KeySource = std::function<std::uint16_t()>;

    Form(Session& s, KeySource keys);
    ~Form();  // the session's status line goes back to silence
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;
    // Draws the form and runs it until the person leaves with Escape (the
    // record saved) or Ctrl-C, or the keys run out (nothing saved). The text screen is
    // opened and left open for the caller's closing words.
    Leave run();

    void drawForm();
    void drawValues();
    void drawHelp();
    void drawKeys();
    int item() const { return item_; }
    // Shows the system information box; `always` as for the information item.
    // True when the system is fit.
    bool systemInformation(bool always, bool pressAnyKey);

private:
    bool dispatch(std::uint16_t key);  // true: leave
    void change(bool minus, bool plusKey);
    void moveTo(int item);
    void markItem(bool on);
    void showMessage(const std::string& message);
    // Reads a line in place at column 29 of `row`; false when cancelled.
    bool readLine(int row, std::string& text);
    void createDirectory();
    void addPwad(bool replaceSelected);
    void search();
    void cyclePreference(bool back);
    bool tryLeave();
    std::string gameName() const;

    Session& s_;
    KeySource keys_;
    int item_ = 5;
    int addSelected = 1;
    std::string message_;
};

}  // namespace tarvocfg
