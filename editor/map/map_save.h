// Saving the map in memory into its PWAD (every other lump of the PWAD kept),
// Save as PWAD (a new PWAD of this one map), the save prompt, the timed save
// and Rename map. The dialogs are drawn
// by the user interface; here they are questions asked through SaveUi.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "common/wad.h"
#include "editor/map/map_load.h"

namespace em_map {

enum class SaveResult { Saved, NotSaved };

// A message box the saver shows.
struct SaveBox {
    enum class Buttons { Ok, OkCancel, SaveAsCancel, OkNoCancel };
    std::string title;
    int width = 0, height = 0;
    std::vector<std::string> lines;  // "" is an empty line
    bool wrap = false;               // lines after the first are wrapped as one paragraph
    Buttons buttons = Buttons::Ok;
};

// The answer to a box: the OK button or Enter, Cancel/Escape, " No " (N),
// "save as.." (S).
enum class Answer { Ok, Cancel, No, SaveAs };

struct SaveUi {
    std::function<Answer(const SaveBox&)> box;
    // Enter string: returns the text, "" or "**CANCEL" when cancelled.
    std::function<std::string(const std::string& title, int maxLength)> enterString;
    // Number box: false when cancelled.
    std::function<bool(const std::string& prompt, int& value)> numberBox;
};

// What the saver needs from the rest of the editor.
struct SaveContext {
    // The WAD list: the IWAD at 0, the PWADs after it.
    std::span<wad::WadFile* const> wads;
    Game game = Game::Doom2;
    std::string gameName;  // for the IWAD warning
    bool alwaysSave = false;
    int timedSaveMinutes = 0;
    std::string pwadDirectory;
    SaveUi ui;
    // Appends a PWAD to the WAD list (lump count 0, not yet scanned); returns
    // its index, or -1 when it could not be added.
    std::function<int(const std::string& fileName)> addPwad;
    // Closes and reopens every WAD of the list (scanning the new PWAD).
    std::function<void()> reopenAll;
    // Called after WAD w was rewritten and reopened by a save.
    std::function<void(int w)> afterSave;
};

// The complete one-map PWAD for the store's records under `label`.
std::vector<std::byte> buildMapPwad(const std::string& label);

SaveResult save(SaveContext& ctx, bool timed);
SaveResult saveAsPwad(SaveContext& ctx);
// True when the caller may go on (the map was saved, or the user chose No).
bool savePrompt(SaveContext& ctx);
// Run on every pass of the main loop; `minute` is the DOS clock's minute.
void timedSaveCheck(SaveContext& ctx, int minute);
void restartAutosaveClock(int timedSaveMinutes, int minute);
void renameMap(SaveContext& ctx);

// The pending message for a failed file operation: title + "\" + the DOS
// error text; returns the code (0 = no error, nothing queued).
int reportDosError(const std::string& title, int code);

// The name the user typed with the default extension and directory.
std::string savePathFor(const std::string& typed, const std::string& pwadDirectory);

}  // namespace em_map
