/*
 * Turns edits of the map store into steps that can be undone and redone. A ScopedEdit opens a
 * frame in the store; commit() closes it and hands the collected changes to the document's
 * History, while an edit left uncommitted is rolled back. Undo and redo move steps between two
 * stacks and replay them backwards or forwards. Hidden steps, recorded for edits not marked as the
 * user's, travel with the visible step before them. follow() clears the history when the store was
 * changed behind its back.
 */
#include "editor/map/undo.h"

#include <exception>
#include <utility>

#include "editor/document/document.h"
#include "editor/map/map_host.h"
#include "editor/map/map_queries.h"
#include "editor/messages/messages.h"
#include "platform/memory.h"

namespace em_map {
namespace {

// Null means no hook. Only a recorded user edit calls it; undo and redo do not.
void (*gChangedHook)() = nullptr;

}  // namespace

History& history() { return doc::current().history(); }

void setChangedHook(void (*hook)()) { gChangedHook = hook; }

void History::record(std::string label, ChangeSet changes) {
    redo_.clear();
    // Renumberings made while steps waited for redo are now plain history.
    for (Step& s : undo_) s.staleForRedo = false;
    bytes_ += changes.bytes() + label.size();
    undo_.push_back(Step{std::move(label), std::move(changes)});
    trim();
}

void History::recordHidden(ChangeSet changes) {
    bytes_ += changes.bytes();
    // Redo is kept here, unlike in record(). A step made while others wait for redo is marked
    // stale, so that dropHidden() can take it back before the next redo.
    undo_.push_back(Step{std::string(), std::move(changes), true, !redo_.empty()});
    trim();
}

void History::dropHidden(Store& store) {
    while (!undo_.empty() && undo_.back().hidden && undo_.back().staleForRedo) {
        store.applyChanges(undo_.back().changes, false);
        bytes_ -= undo_.back().changes.bytes();
        undo_.pop_back();
    }
}

std::size_t History::undoSteps() const {
    std::size_t n = 0;
    for (const Step& s : undo_) n += s.hidden ? 0 : 1;
    return n;
}

void History::trim() {
    // The newest step stays even if it alone exceeds kMaxBytes, so the last edit can be undone.
    while (!undo_.empty() && (undo_.size() > kMaxSteps || bytes_ > kMaxBytes) && undo_.size() > 1) {
        bytes_ -= undo_.front().changes.bytes() + undo_.front().label.size();
        undo_.pop_front();
    }
    std::size_t total = 0;
    for (const Step& s : undo_) total += s.changes.bytes() + s.label.size();
    for (const Step& s : redo_) total += s.changes.bytes() + s.label.size();
    bytes_ = total;
}

bool History::undo(Store& store, std::string& label) {
    follow(store);
    // Hidden steps alone give nothing to undo. This test also ensures that the loop below meets a
    // visible step before the stack runs out.
    if (undoSteps() == 0) return false;
    // Renumberings after the step go back first, and come again after it on redo.
    while (undo_.back().hidden) {
        store.applyChanges(undo_.back().changes, false);
        redo_.push_back(std::move(undo_.back()));
        undo_.pop_back();
    }
    Step s = std::move(undo_.back());
    undo_.pop_back();
    store.applyChanges(s.changes, false);
    label = s.label;
    // With A, h1, h2 on the undo stack (h1 and h2 hidden), redo now holds h2, h1, A from bottom to
    // top, so redo() replays A, h1, h2 in their first order.
    redo_.push_back(std::move(s));
    return true;
}

bool History::redo(Store& store, std::string& label) {
    follow(store);
    if (redo_.empty()) return false;
    // A renumbering made since the last undo is not what the step knew.
    dropHidden(store);
    Step s = std::move(redo_.back());
    redo_.pop_back();
    store.applyChanges(s.changes, true);
    label = s.label;
    undo_.push_back(std::move(s));
    while (!redo_.empty() && redo_.back().hidden) {
        store.applyChanges(redo_.back().changes, true);
        undo_.push_back(std::move(redo_.back()));
        redo_.pop_back();
    }
    return true;
}

void History::clear() {
    undo_.clear();
    redo_.clear();
    bytes_ = 0;
}

void History::follow(Store& store) {
    // Taken before the test, because || could skip the call. The first follow() always clears, as
    // followed_ is still false.
    const bool unrecorded = store.takeUnrecorded();
    if (!followed_ || store.generation() != generation_ || unrecorded) clear();
    followed_ = true;
    generation_ = store.generation();
}

ScopedEdit::ScopedEdit(doc::Document& document, std::string label, bool user)
    : document_(document), label_(std::move(label)) {
    Store& s = document_.store();
    // Only the outermost edit checks the history against the store; a nested one opens inside a
    // frame already under way.
    if (s.openFrames() == 0) document_.history().follow(s);
    s.openFrame(user);
}

ScopedEdit::ScopedEdit(std::string label, bool user) : ScopedEdit(doc::current(), std::move(label), user) {}

// This is how an edit gives up halfway: returning without commit() takes back what its frame
// wrote.
ScopedEdit::~ScopedEdit() {
    if (done_) return;
    // Leaving through a fatal exit (an exception in tests): nothing is replayed.
    if (std::uncaught_exceptions() > 0)
        document_.store().discardFrame();
    else
        document_.store().rollbackFrame();
}

namespace {

bool roomIn(Store& s, int vertices, int lineDefs, int sideDefs, int sectors, int things) {
    struct Need {
        Kind kind;
        int n;
    };
    const Need needs[] = {{Kind::Vertices, vertices},
                          {Kind::LineDefs, lineDefs},
                          {Kind::SideDefs, sideDefs},
                          {Kind::Sectors, sectors},
                          {Kind::Things, things}};
    // The needs of all kinds are added up and compared with free memory once, since each might fit
    // alone but not together. Nothing is written here, so call it before the edit's first change.
    std::uint64_t bytes = 0;
    for (const Need& n : needs) {
        if (n.n <= 0) continue;
        if (s.roomLeft(n.kind) < n.n) {
            messages::notice(std::string("Map full\\The map holds as many ") + describe(n.kind).lumpName +
                             " as the editor can keep: nothing was changed.");
            return false;
        }
        bytes += s.bytesForAdding(n.kind, n.n);
    }
    if (bytes > 0 && bytes > platform::memory::freeBytes()) {
        messages::notice("Out of memory\\Not enough memory is left for this edit: nothing was changed.");
        return false;
    }
    return true;
}

}  // namespace

bool roomFor(int vertices, int lineDefs, int sideDefs, int sectors, int things) {
    return roomIn(store(), vertices, lineDefs, sideDefs, sectors, things);
}

bool roomFor(Store& s, int vertices, int lineDefs, int sideDefs, int sectors, int things) {
    return roomIn(s, vertices, lineDefs, sideDefs, sectors, things);
}

bool ScopedEdit::roomFor(int vertices, int lineDefs, int sideDefs, int sectors, int things) {
    return roomIn(document_.store(), vertices, lineDefs, sideDefs, sectors, things);
}

void ScopedEdit::commit() {
    if (done_) return;
    // Set before the frame is closed, so that the destructor does not roll back a frame that is
    // gone.
    done_ = true;
    Store& s = document_.store();
    ChangeSet changes;
    // An edit that changed nothing leaves no step, keeps redo and does not mark the map as
    // modified.
    if (!s.closeFrame(changes) || changes.empty()) return;
    History& h = document_.history();
    if (!changes.user) {
        h.recordHidden(std::move(changes));
        return;
    }
    // What the edit wrote outside the history would not match the steps.
    h.follow(s);
    h.record(label_, std::move(changes));
    changed_ = true;
    document_.mapState().modified = true;
    if (gChangedHook) gChangedHook();
}

}  // namespace em_map

// The history is a part of its document, so a ScopedEdit records in the document it was given,
// even if that is not the current one.
em_map::History& doc::Document::history() { return part<em_map::History>(); }
