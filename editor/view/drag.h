// Moving objects by hand: the pick-up of the vertices (or things) an object
// and the multi-selection stand for, the mouse drag and the keyboard shift,
// and the resize and rotate of sectors about their centre, each in the
// document it is given. Only vertices and things move; LineDefs and sectors
// follow their vertices, and vertices that land on other vertices are merged
// afterwards by the edit operations.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/config_record.h"

#include "editor/map/map_queries.h"
#include "editor/map/map_records.h"

namespace doc {
class Document;
}

namespace drag {

using em_map::kNoObject;
constexpr int kMaxPickUp = 200;          // vertices (or things) moved at once
constexpr int kMaxDraggedLines = 70;     // LineDefs in the dragged-LineDef list
constexpr int kMaxLinesPerVertex = 20;   // LineDefs on one picked-up vertex
// Coordinates a moved vertex may take: -32768 marks a deleted vertex.
constexpr int kCoordMin = -32767;
constexpr int kCoordMax = 32767;
// Things may take the whole signed 16-bit range.
constexpr int kThingCoordMin = -32768;

// Snap option bits that concern moving.
constexpr unsigned kSnapThing = 1u << 5;
constexpr unsigned kSnapMultipleThings = 1u << 6;
constexpr unsigned kSnapMultipleVertices = 1u << 7;
constexpr unsigned kSnapRotating = 1u << 8;
constexpr unsigned kSnapResizing = 1u << 9;

// The pending message texts.
inline constexpr const char* kOutOfMarks = "Pick-up\\Out of marks; Too many vertices to move at once.";
inline constexpr const char* kTooManyForVertex = "Drag\\Too many lines for one vertex to drag.";
inline constexpr const char* kTooManyLines = "Drag\\Too many lines to drag at once.";
inline constexpr const char* kTooManyToChange = "Drag\\Too many vertices to change.";
inline constexpr const char* kOnlyNormalShift = "Shift\\Only shift objects in normal drag.";
inline constexpr const char* kOnlyResizeSectors = "Resize\\Can only resize sectors";
inline constexpr const char* kOnlyRotate = "Rotate\\Can only rotate sectors and things";
inline constexpr const char* kResizeTooLarge = "Resize\\Sector too large for view; zoom out.";
inline constexpr const char* kRotateTooLarge = "Rotate\\Sector too large for view; zoom out.";
// A resize whose handle lies on the centre's row or column would divide by zero.
inline constexpr const char* kResizeTooSmall = "*Resize\\Sector too small for view; zoom in.";
// A move, resize or rotate that would leave the map's coordinate range.
inline constexpr const char* kOutOfRange = "*Move\\Objects cannot go beyond the map's coordinate range.";

enum Transform : int { kNormal = 0, kResize = 1, kRotate = 2 };

struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

// ---------------------------------------------------------------- state

// What was picked up last.
struct PickUp {
    std::vector<int> objects;   // vertex numbers, or thing numbers in Things mode
    bool things = false;
    std::vector<int> lines;     // the dragged-LineDef list
    int centreX = 0, centreY = 0;
    void clear();
};
const PickUp& pickUpList(doc::Document& d);
// The dragged-LineDef list (the merge after a move reads it).
const std::vector<int>& draggedLineDefs(doc::Document& d);

// 0 normal drag, 1 resize, 2 rotate.
int transformState(doc::Document& d);
void setTransformState(doc::Document& d, int state);

// The configuration record the snap options and the keyboard step live in;
// null uses the built-in defaults (snap options 246, step 1).
void bindConfig(doc::Document& d, tarvo::ConfigRecord* config);
unsigned snapFlags(doc::Document& d);
int keyboardStep(doc::Document& d);            // 1..9
void setKeyboardStep(doc::Document& d, int step);

// What moving in a document asks outside this module; empty hooks take the
// defaults.
struct Hooks {
    // Shows a message box for a message ("title\text"); default: through the
    // pending message and its box.
    std::function<void(const std::string& message)> showMessage;
    // The merge of every moved vertex and the refresh after a move; default:
    // the edit operations' afterMove.
    std::function<void(doc::Document& d, const std::vector<int>& movedVertices)> afterMove;
    // The info panel of a vertex while it is dragged alone.
    std::function<void(int vertex)> vertexInfo;
};
Hooks& hooks(doc::Document& d);

// ---------------------------------------------------------------- operations

// Fills the pick-up list, the dragged-LineDef list and the centre for the
// object and the multi-selection of the edit mode; `reset` empties them first.
// Limits set the pending message. False when nothing was picked up.
bool pickUp(doc::Document& d, int object, bool reset);

// A click on the current object (keyboard false) or "Shift object" (true).
void startMove(doc::Document& d, int object, bool keyboard);

// The "Z" and "R" keys ("Size" and "Rotate" in the Sectors menu).
void toggleTransform(doc::Document& d, char key);

// The interactive loops, on the present pick-up list. Each returns whether
// the map changed.
bool runMove(doc::Document& d, bool keyboard);
bool runResize(doc::Document& d, int sector);
bool runRotate(doc::Document& d, int sector);

// ---------------------------------------------------------------- geometry

// Snapping to the snap size, truncating toward zero.
int snap(int v, int size);

// Whether a move snaps: in Things mode by the thing bits, otherwise always
// for one vertex without a multi-selection, else by the multiple-vertices bit.
bool snapDecision(em_map::EditMode mode, int picked, bool multiSelection, unsigned flags);

// The movement of one shift key (scan code) at a step; (0, 0) for others.
Point shiftKeyMovement(int scan, int step);

// Whether a point may hold a vertex (or a thing).
bool inRange(long x, long y, bool thing);

// A vertex scaled about the centre by (fx, fy), nearest with halves to even,
// then snapped when `snapSize` is non-zero. Coordinates may leave the 16-bit
// range here; callers check inRange before storing.
Point resizePosition(Point p, Point centre, double fx, double fy, int snapSize);
// A vertex rotated about the centre by `degrees` counter-clockwise; the new
// offset from the centre is snapped when `snapSize` is non-zero.
Point rotatePosition(Point p, Point centre, int degrees, int snapSize);

// Resize factor along one axis: the mouse's distance from the centre over
// the handle's offset, made positive. The offset must not be zero.
double resizeFactor(int mouse, int centre, int handleOffset);
// The rotation for a mouse position seen from the centre (screen pixels,
// y down): the angle counter-clockwise from east, rounded, minus 315.
int rotationAt(int mouseX, int mouseY, int centreX, int centreY);

// The status texts.
std::string resizeStatusX(double fx);
std::string resizeStatusY(double fy);
std::string rotateStatus(int rotation);

}  // namespace drag
