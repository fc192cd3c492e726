// Undo and redo of edits to the map, and the scoped edit every change to the
// map goes through.
//
// A scoped edit opens a frame of the store's change recording. When the
// outermost one completes, what the store recorded becomes one step of the
// history, named after the edit; an edit that is not completed (refused half
// way, or left by an early return) is taken back whole, so the map is either
// changed completely or not at all. A save's renumbering of records is a
// hidden step: undo and redo take it back first, so every step finds the
// records under the numbers it knew (the next save renumbers again).
#pragma once
#include <cstddef>
#include <deque>
#include <string>

#include "editor/map/em_map.h"

namespace doc {
class Document;
}

namespace em_map {

class History {
public:
    // The bounds: older steps are dropped first.
    static constexpr std::size_t kMaxSteps = 200;
    static constexpr std::size_t kMaxBytes = 16u << 20;

    // A completed edit: a new step; the steps that were undone are gone.
    void record(std::string label, ChangeSet changes);
    // A change that is not a person's edit (a save's renumbering): taken
    // back before the next undo or redo, and never named.
    void recordHidden(ChangeSet changes);
    // Takes the last step back (or makes the last undone step again); false
    // when there is none. `label` names the step.
    bool undo(Store& store, std::string& label);
    bool redo(Store& store, std::string& label);
    void clear();
    // Forgets every step when the store was reloaded or emptied since the
    // history last looked, or written outside any scoped edit.
    void follow(Store& store);

    std::size_t undoSteps() const;
    std::size_t redoSteps() const { return redo_.size(); }
    std::size_t bytes() const { return bytes_; }

private:
    struct Step {
        std::string label;
        ChangeSet changes;
        bool hidden = false;
        // A renumbering made while steps waited for redo: those steps knew
        // the records before it, so redo takes it back first.
        bool staleForRedo = false;
    };
    void trim();
    void dropHidden(Store& store);
    std::deque<Step> undo_, redo_;
    std::size_t bytes_ = 0;
    std::uint64_t generation_ = 0;
    bool followed_ = false;
};

// The editor's history of the loaded map.
History& history();

// Called when an outermost scoped edit has changed the map (the view asks
// for a redraw); the map's modified flag is set by the scoped edit itself.
void setChangedHook(void (*hook)());

// Whether the store can take these many more records (free slots
// included) and the memory their pages need; when not, the pending message
// says which limit was reached and nothing should be changed.
bool roomFor(int vertices, int lineDefs, int sideDefs, int sectors, int things = 0);
// The same for the store `s`.
bool roomFor(Store& s, int vertices, int lineDefs, int sideDefs, int sectors, int things = 0);

class ScopedEdit {
public:
    // `label` names the step ("Add/split", "Drag", ...). A maintenance scope
    // (a save's compaction) is not a step of its own. The edit is of the
    // document given, or of the active one.
    ScopedEdit(doc::Document& document, std::string label, bool user = true);
    explicit ScopedEdit(std::string label, bool user = true);
    ~ScopedEdit();
    ScopedEdit(const ScopedEdit&) = delete;
    ScopedEdit& operator=(const ScopedEdit&) = delete;

    // Whether the store can take these many more records; when not, the
    // pending message names the limit and the edit should leave the map alone.
    bool roomFor(int vertices, int lineDefs, int sideDefs, int sectors, int things = 0);
    // The edit is complete: keep it (and record it when outermost).
    void commit();
    // True when the outermost commit changed the map.
    bool changed() const { return changed_; }

private:
    doc::Document& document_;
    std::string label_;
    bool done_ = false;
    bool changed_ = false;
};

}  // namespace em_map
