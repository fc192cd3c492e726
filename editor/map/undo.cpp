#include "editor/map/undo.h"

#include <unordered_map>
#include <utility>

#include "editor/map/map_host.h"
#include "platform/memory.h"

namespace em_map {
namespace {

void (*gChangedHook)() = nullptr;

// The change sets composed: `first` then `then`, as one.
void compose(ChangeSet& first, const ChangeSet& then) {
    std::unordered_map<std::uint64_t, std::size_t> at;
    const auto key = [](const SlotChange& c) { return (std::uint64_t(c.kind) << 32) | std::uint32_t(c.index); };
    for (std::size_t i = 0; i < first.slots.size(); ++i) at[key(first.slots[i])] = i;
    for (const SlotChange& c : then.slots) {
        const auto it = at.find(key(c));
        if (it != at.end())
            first.slots[it->second].after = c.after;
        else
            first.slots.push_back(c);
    }
    first.after = then.after;
}

}  // namespace

History& history() {
    static History h;
    return h;
}

void setChangedHook(void (*hook)()) { gChangedHook = hook; }

void History::record(std::string label, ChangeSet changes) {
    redo_.clear();
    bytes_ += changes.bytes() + label.size();
    undo_.push_back(Step{std::move(label), std::move(changes)});
    trim();
}

void History::join(const ChangeSet& changes) {
    redo_.clear();
    if (undo_.empty()) return;
    Step& last = undo_.back();
    bytes_ -= last.changes.bytes();
    compose(last.changes, changes);
    bytes_ += last.changes.bytes();
    trim();
}

void History::trim() {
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
    if (undo_.empty()) return false;
    Step s = std::move(undo_.back());
    undo_.pop_back();
    store.applyChanges(s.changes, false);
    label = s.label;
    redo_.push_back(std::move(s));
    return true;
}

bool History::redo(Store& store, std::string& label) {
    follow(store);
    if (redo_.empty()) return false;
    Step s = std::move(redo_.back());
    redo_.pop_back();
    store.applyChanges(s.changes, true);
    label = s.label;
    undo_.push_back(std::move(s));
    return true;
}

void History::clear() {
    undo_.clear();
    redo_.clear();
    bytes_ = 0;
}

void History::follow(Store& store) {
    const bool unrecorded = store.takeUnrecorded();
    if (!followed_ || store.generation() != generation_ || unrecorded) clear();
    followed_ = true;
    generation_ = store.generation();
}

ScopedEdit::ScopedEdit(std::string label, bool user) : label_(std::move(label)) {
    Store& s = store();
    if (s.openFrames() == 0) history().follow(s);
    s.openFrame(user);
}

ScopedEdit::~ScopedEdit() {
    if (!done_) store().rollbackFrame();
}

bool roomFor(int vertices, int lineDefs, int sideDefs, int sectors, int things) {
    struct Need {
        Kind kind;
        int n;
        const char* name;
    };
    const Need needs[] = {{Kind::Vertices, vertices, "VERTEXES"},
                          {Kind::LineDefs, lineDefs, "LINEDEFS"},
                          {Kind::SideDefs, sideDefs, "SIDEDEFS"},
                          {Kind::Sectors, sectors, "SECTORS"},
                          {Kind::Things, things, "THINGS"}};
    Store& s = store();
    std::uint64_t bytes = 0;
    for (const Need& n : needs) {
        if (n.n <= 0) continue;
        if (s.roomLeft(n.kind) < n.n) {
            queueNotice(std::string("Map full\\The map holds as many ") + n.name +
                        " as the editor can keep: nothing was changed.");
            return false;
        }
        bytes += s.bytesForAdding(n.kind, n.n);
    }
    if (bytes > 0 && bytes > platform::memory::freeBytes()) {
        queueNotice("Out of memory\\Not enough memory is left for this edit: nothing was changed.");
        return false;
    }
    return true;
}

bool ScopedEdit::roomFor(int vertices, int lineDefs, int sideDefs, int sectors, int things) {
    return em_map::roomFor(vertices, lineDefs, sideDefs, sectors, things);
}

void ScopedEdit::commit() {
    if (done_) return;
    done_ = true;
    Store& s = store();
    ChangeSet changes;
    if (!s.closeFrame(changes) || changes.empty()) return;
    History& h = history();
    if (!changes.user) {
        h.join(changes);
        return;
    }
    // What the edit wrote outside the history would not match the steps.
    h.follow(s);
    h.record(label_, std::move(changes));
    changed_ = true;
    mapState().modified = true;
    if (gChangedHook) gChangedHook();
}

}  // namespace em_map
