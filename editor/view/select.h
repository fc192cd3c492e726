// Picking and selection: the current object under the mouse, the single
// marked object, the multi-selection with its highlights, stepping to an
// object by number, and Find Objects.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "editor/map/map_queries.h"
#include "editor/map/map_records.h"

namespace doc {
class Document;
}

namespace selection {

using em_map::kNoObject;
constexpr int kMultiple = -1;        // the marked object when a multi-selection exists
constexpr int kMaxSelection = 255;

// The state of the document's selection. Every function here works on the
// document it is given.
int current(doc::Document& d);
int hoveredEntry(doc::Document& d);
int hoveredSector(doc::Document& d);
int marked(doc::Document& d);                      // 32767 nothing, -1 a multi-selection, else the marked object
em_map::EditMode selectionMode(doc::Document& d);  // edit mode of the multi-selection, None when empty
int count(doc::Document& d);
int selected(doc::Document& d, int i);             // i from 1
bool contains(doc::Document& d, int n);
const std::vector<int>& list(doc::Document& d);
// Back to nothing selected, nothing hovered (a new map).
void reset(doc::Document& d);
// A redraw has drawn the map afresh: no hovered highlight is on screen.
void forgetHovered(doc::Document& d);
// Setting the state directly (edit operations, the shell, tests).
void setCurrent(doc::Document& d, int n);
// Drops a single marked object (a multi-selection stays).
void clearMark(doc::Document& d);
// Replaces the multi-selection by `objects` of edit mode `mode` (at most
// 255; false when some were left out).
bool setSelection(doc::Document& d, em_map::EditMode mode, const std::vector<int>& objects);

// The sector that contains a map point, or 32767.
int sectorAt(doc::Document& d, int x, int y);

// Update current object after the mouse moved (screen pixels) or a redraw.
void updateCurrent(doc::Document& d, int mouseX, int mouseY);

// Toggles object n of the edit mode; false when nothing changed (a mark was
// cleared instead, n is no object, another mode's selection, or the list is full).
bool toggle(doc::Document& d, int n);
void toggleHovered(doc::Document& d);
void markHovered(doc::Document& d);
void clear(doc::Document& d);
// The status box lines for the selection state.
std::pair<std::string, std::string> statusText(doc::Document& d);
void showStatus(doc::Document& d);

// Highlights, drawn with exclusive-or so a second drawing removes them.
void highlight(doc::Document& d, int n, bool extended, em_map::EditMode mode);
// Highlights the multi-selection in its own mode, or the marked object.
void highlightSelection(doc::Document& d);

// The gesture of a primary-button release after moving by (dx, dy) pixels.
enum class Gesture { Click, Things, Sectors, Vertices, LineDefs, ClearSelection };
Gesture classifyGesture(int dx, int dy);

// The primary button's press, moves and release in the map area: the
// compass of the gestures appears (drawn with exclusive-or, so it goes
// again) once the mouse moved more than 2 pixels from the press.
class GestureTracker {
public:
    void press(int x, int y);
    void move(int x, int y);
    // Removes the compass and gives the gesture of the whole movement.
    Gesture release(int x, int y);
    bool active() const { return active_; }
    bool compassShown() const { return compass_; }
private:
    void drawCompass() const;
    int x0_ = 0, y0_ = 0;
    bool active_ = false;
    bool compass_ = false;
};

// Goto: direction 0 asks for a number, +1 and -1 step from the current object.
void gotoObject(doc::Document& d, int direction);
// Goes to object `target` of the edit mode; false (with "Goto\Invalid object
// number." as pending message) when it is not a used object.
bool gotoTarget(doc::Document& d, int target);
// The mean position of the object's vertices (a thing's own position).
bool objectCentre(doc::Document& d, em_map::EditMode mode, int n, int& x, int& y);

// Find Objects. Each criterion clears the selection, sets the edit mode and
// selects every match in ascending order; returns how many were found.
int findLinesByTag(doc::Document& d, int tag);
int findLinesByAction(doc::Document& d, int action);
// LineDefs whose action name has the kind of `action`'s name (text before ':').
int findLinesByKind(doc::Document& d, int action);
// Sectors tagged by a LineDef with that action; `untagged` gets the number of
// such LineDefs with tag 0.
int findSectorsByAction(doc::Document& d, int action, int& untagged);
int findSectorsByTag(doc::Document& d, int tag);
int findSectorsByType(doc::Document& d, int type);
int findThingsByType(doc::Document& d, int type);
// Things whose category is in the set (bit n for category n).
int findThingsByCategories(doc::Document& d, unsigned categories);

// What Find asks outside this module; an empty hook makes that row not
// available yet. Each returns a negative number when the user cancels.
struct FindHooks {
    std::function<int()> chooseAction;
    std::function<int()> chooseSectorType;
    std::function<int()> chooseThing;
    std::function<std::string(int action)> actionName;
    bool heretic = false;
};
FindHooks& findHooks(doc::Document& d);
void findObjects(doc::Document& d);

}  // namespace selection
