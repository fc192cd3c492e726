// One run of the map checks: what an error is, the categories the user can
// switch off, and the run state every check group reports into (the error
// count, the stop flag, and the collected list in list mode).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "editor/viewer/game_graphics.h"
#include "editor/wad/catalog.h"
#include "editor/wad/datafiles.h"

namespace checks {

// Categories: bit n of the check-enable word switches category n on.
enum Category : int {
    kLongWall = 0,
    kBadLineDefs = 1,
    kThingsInSector = 2,
    kThingsAssociation = 3,
    kOtherAssociations = 4,
    kTexturesMissing = 5,
    kTexturesShort = 6,
    kTexturesBad = 7,
};

// Object types of an error.
enum ObjectType : int { kMap = 0, kVertex = 1, kLineDef = 2, kSector = 3, kThing = 4, kSideDef = 5 };

struct Finding {
    int category = 0;
    int type = kMap;
    int number = 0;
    std::string shortText;  // the error's name
    std::string longText;   // its explanation
    bool operator==(const Finding&) const = default;
};

// What the checks read besides the map store.
struct Context {
    int engine = 2;                    // tarvo::GameEngine
    std::uint16_t enabled = 0xFFFF;    // the check-enable word
    int longWallLength = 768;
    std::string gameName = "DOOM2";    // names the IWAD in the missing-name box
    std::function<datafiles::ThingInfo(int type)> thingInfo;
    std::vector<datafiles::WallRecord> walls;
    std::vector<std::string> flats;
    bool heretic() const { return engine == 10; }
    bool doom2() const { return engine == 2; }
};

class Run {
public:
    enum class Mode { Interactive, List };
    static constexpr int kListRoom = 30;

    explicit Run(Mode mode = Mode::Interactive) : mode_(mode) {}
    Mode mode() const { return mode_; }

    // Interactive mode shows each error (moving the view to its object);
    // true when the user stops there. Empty: every error is passed over.
    std::function<bool(const Finding&)> present;
    // The status prompt's two lines (progress).
    std::function<void(const std::string&, const std::string&)> status;
    // A texture or flat name the catalogues do not hold: the box that says
    // so, after moving the view to the object. It ends the texture group.
    std::function<void(const std::string& message, int type, int number)> missingName;

    // Reports an error of a category; ignored when the category is switched
    // off. Returns the stop flag.
    bool report(const Context& ctx, int category, int type, int number, std::string shortText,
                std::string longText);
    bool stopped() const { return stop_; }
    void stop() { stop_ = true; }
    // A new run: no errors, not stopped.
    void clear();
    // Errors reported in this run (interactive mode counts every one; list
    // mode those it stored).
    int count() const { return count_; }
    const std::vector<Finding>& list() const { return list_; }
    // More errors than the list holds.
    bool overflow() const { return overflow_; }
    void showStatus(const std::string& line1, const std::string& line2) const {
        if (status) status(line1, line2);
    }

private:
    Mode mode_;
    bool stop_ = false;
    bool overflow_ = false;
    int count_ = 0;
    std::vector<Finding> list_;
};

// The text-list message n with its insert.
std::string message(int n, const std::string& insert = "");

// The check groups, each a pass over the loaded map; each returns how many
// errors it reported.
int heightsWidths(Run& run, const Context& ctx);
int lineDefs(Run& run, const Context& ctx);
int associations(Run& run, const Context& ctx);
int beginEnd(Run& run, const Context& ctx);
int textures(Run& run, const Context& ctx);
// Every group in order while the run is not stopped; the status prompt
// shows the progress.
void checkAll(Run& run, const Context& ctx);

// Whether a flat name is a frame of one of the animated flats.
using viewer::isAnimatedFlat;

}  // namespace checks
