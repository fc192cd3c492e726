// The store's change recording: the first value of every slot an edit
// writes, kept per frame, and the replay of a change set in either direction.
#include <algorithm>
#include <cstring>

#include "editor/map/em_map.h"

namespace em_map {
namespace {

// Packs kind and index into one set key: the kind fills the top byte and the index the low 24
// bits, so side def 5 (kind 2) gives 0x02000005. The recording methods turn negative indexes away
// first, since the mask would make one look like an ordinary slot.
std::uint32_t slotKey(Kind kind, int i) {
    return (static_cast<std::uint32_t>(kind) << 24) | static_cast<std::uint32_t>(i & 0xFFFFFF);
}

// Joins an inner frame's changes to the frame around it: a slot the outer
// frame already holds keeps its first value there.
void joinInto(ChangeSet& outer, std::unordered_set<std::uint32_t>& outerSeen, const ChangeSet& inner) {
    for (const SlotChange& c : inner.slots)
        if (outerSeen.insert(slotKey(c.kind, c.index)).second) outer.slots.push_back(c);
    outer.user = outer.user || inner.user;
}

}  // namespace

StoreCounts Store::counts() const {
    StoreCounts c;
    c.things = things_.count;
    c.lineDefs = lines_.count;
    c.sideDefs = sideCount_;
    c.vertices = vertices_.count;
    c.sectors = sectors_.count;
    c.freeVertices = freeVertices_;
    c.freeSideDefs = freeSideDefs_;
    c.freeSectors = freeSectors_;
    c.deferredLineDefs = deferredLineDefs_;
    return c;
}

// Each frame carries the generation it was opened in. Raising the number makes all open frames
// stale, so closeFrame reports nothing for them and rollbackFrame writes no old values over
// replaced contents.
void Store::newGeneration() {
    ++generation_;
    unrecorded_ = false;
}

bool Store::takeUnrecorded() {
    const bool was = unrecorded_;
    unrecorded_ = false;
    return was;
}

// The buffer needs room for 30 bytes whatever the kind. Zeroing it first gives a defined value to
// a record whose page is missing.
void Store::readRaw(Kind kind, int i, std::byte* out) {
    std::memset(out, 0, 30);
    switch (kind) {
        case Kind::Things: if (const Thing* r = things_.at(i)) encode(out, *r); break;
        case Kind::LineDefs: if (const LineDef* r = lines_.at(i)) encode(out, *r); break;
        case Kind::SideDefs: sides_.readExact(i, out); break;
        case Kind::Vertices: if (const Vertex* r = vertices_.at(i)) encode(out, *r); break;
        case Kind::Sectors: if (const Sector* r = sectors_.at(i)) encode(out, *r); break;
    }
}

void Store::writeRaw(Kind kind, int i, const std::byte* in) {
    switch (kind) {
        case Kind::Things: if (Thing* r = things_.at(i)) decode(in, *r); break;
        case Kind::LineDefs: if (LineDef* r = lines_.at(i)) decode(in, *r); break;
        case Kind::SideDefs: sides_.write(i, in); break;
        case Kind::Vertices: if (Vertex* r = vertices_.at(i)) decode(in, *r); break;
        case Kind::Sectors: if (Sector* r = sectors_.at(i)) decode(in, *r); break;
    }
}

// Has to run before the slot is written, because it reads the old value from the store itself.
// With no frame open, the write is merely noted in unrecorded_.
void Store::touch(Kind kind, int i) {
    if (i < 0) return;
    if (frames_.empty()) {
        unrecorded_ = true;
        return;
    }
    Frame& f = frames_.back();
    if (f.seen.count(slotKey(kind, i))) return;
    std::byte old[30];
    if (kind == Kind::LineDefs) swapLineDefsIn();
    readRaw(kind, i, old);
    touchRaw(kind, i, old);
}

// For callers that already hold the old bytes. Only the first call for a slot in a frame counts,
// so a later one cannot replace the value undo must return to. The user flag reaches the change
// set only once a slot is recorded.
void Store::touchRaw(Kind kind, int i, const std::byte* old) {
    if (i < 0) return;
    if (frames_.empty()) {
        unrecorded_ = true;
        return;
    }
    Frame& f = frames_.back();
    if (!f.seen.insert(slotKey(kind, i)).second) return;
    f.changes.user = f.changes.user || f.user;
    SlotChange c;
    c.kind = kind;
    c.index = i;
    std::memcpy(c.before.data(), old, recordBytes(kind));
    f.changes.slots.push_back(c);
}

void Store::openFrame(bool user) {
    Frame f;
    f.changes.before = counts();
    f.user = user;
    f.generation = generation_;
    frames_.push_back(std::move(f));
}

// Returns true, and fills the output, only for an outermost frame of the current generation. An
// inner frame hands its changes to its parent and returns false.
bool Store::closeFrame(ChangeSet& out) {
    if (frames_.empty()) return false;
    Frame f = std::move(frames_.back());
    frames_.pop_back();
    if (f.generation != generation_) return false;
    if (!frames_.empty()) {
        Frame& parent = frames_.back();
        if (parent.generation == generation_) joinInto(parent.changes, parent.seen, f.changes);
        return false;
    }
    swapLineDefsIn();
    f.changes.after = counts();
    // Slots written back to their first value are no change at all, unless
    // they come to life or die with this change: replaying it must then
    // write them, whatever later changes left in them.
    const int before[] = {f.changes.before.things, f.changes.before.lineDefs, f.changes.before.sideDefs,
                          f.changes.before.vertices, f.changes.before.sectors};
    const int after[] = {f.changes.after.things, f.changes.after.lineDefs, f.changes.after.sideDefs,
                         f.changes.after.vertices, f.changes.after.sectors};
    std::vector<SlotChange> kept;
    kept.reserve(f.changes.slots.size());
    for (SlotChange& c : f.changes.slots) {
        readRaw(c.kind, c.index, c.after.data());
        const int k = static_cast<int>(c.kind);
        // With 10 things before and 8 after, slots 8 and 9 are kept even if their bytes are equal.
        const bool lifeChanges = c.index >= std::min(before[k], after[k]);
        if (lifeChanges || std::memcmp(c.before.data(), c.after.data(), recordBytes(c.kind)) != 0) kept.push_back(c);
    }
    f.changes.slots = std::move(kept);
    out = std::move(f.changes);
    return true;
}

// Undoes this frame alone, using just the before values, since the after values are filled in by
// closeFrame. The parent frame needs no notice.
void Store::rollbackFrame() {
    if (frames_.empty()) return;
    Frame f = std::move(frames_.back());
    frames_.pop_back();
    if (f.generation != generation_) return;
    applyChanges(f.changes, false);
}

void Store::discardFrame() {
    if (!frames_.empty()) frames_.pop_back();
}

void Store::setCounts(const StoreCounts& c) {
    const int wanted[] = {c.things, c.lineDefs, c.sideDefs, c.vertices, c.sectors};
    for (Kind kind : kAllKinds) {
        const int n = wanted[static_cast<int>(kind)];
        const int p = perPage(kind);
        // The page that holds index `n` exists, as after an append.
        for (int k = 0; k <= n / p && k < pageLimit(kind); ++k) newPage(kind, k, "Undo");
        releasePagesAbove(kind, n / p);
        countOf(kind) = n;
    }
    freeVertices_ = c.freeVertices;
    freeSideDefs_ = c.freeSideDefs;
    freeSectors_ = c.freeSectors;
    deferredLineDefs_ = c.deferredLineDefs;
}

// Writes through writeRaw, so a replay is not itself recorded. Counts are set first because that
// creates the pages; writeRaw drops a record that has no page.
void Store::applyChanges(const ChangeSet& changes, bool forward) {
    swapLineDefsIn();
    const StoreCounts& target = forward ? changes.after : changes.before;
    setCounts(target);
    for (const SlotChange& c : changes.slots) {
        // The slot is not alive in the target state, so there is nothing to restore.
        if (c.index >= countOf(c.kind)) continue;
        writeRaw(c.kind, c.index, forward ? c.after.data() : c.before.data());
    }
    computeAllDisplays();
    // Needed on its own: with no linedefs left, computeAllDisplays never reaches the line that
    // drops the cached bounds.
    boundsValid_ = false;
}

}  // namespace em_map
