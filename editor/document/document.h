// The document: everything one editing session changes — the map store and
// map state, the undo history, the view, the selection, the drag state, the
// edit settings, the WAD list, the start-up state and the dispatcher's state —
// with a reference to the configuration and the message channel. Each part is
// made (by its default constructor) the first time it is asked for and lives
// as long as the document. The module that owns a part's type defines its
// accessor below, so this library depends on none of them.
//
// One document is the active one; code with no document in reach (and the
// modules' old accessors such as em_map::store()) uses current().
#pragma once
#include <cstddef>
#include <memory>
#include <vector>

namespace tarvo {
struct ConfigRecord;
}
namespace tarvo::shell {
struct DispatchState;
struct EditorStartup;
}  // namespace tarvo::shell
namespace rescinfo {
class WadList;
}
namespace messages {
struct Channel;
}
namespace em_map {
class Store;
struct MapState;
class History;
}  // namespace em_map
namespace view {
struct ViewState;
}
namespace selection {
struct Selection;
}
namespace drag {
struct DragState;
}
namespace edit {
struct Settings;
}

namespace doc {

class Document {
public:
    // Uses the default configuration record (until useConfig) and the
    // editor's message channel.
    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // The parts; each is defined by the module of its type.
    em_map::Store& store();           // editor/map/em_map.cpp
    em_map::MapState& mapState();     // editor/map/em_map.cpp
    em_map::History& history();       // editor/map/undo.cpp
    view::ViewState& view();          // editor/view/view.cpp
    selection::Selection& selection();  // editor/view/select.cpp
    drag::DragState& drag();          // editor/view/drag.cpp
    edit::Settings& editSettings();   // editor/view/edit_ops.cpp
    rescinfo::WadList& wadList();     // editor/map/map_wadlist.cpp
    tarvo::shell::EditorStartup& editorState();      // editor/shell/startup.cpp
    tarvo::shell::DispatchState& dispatchState();    // editor/shell/dispatch.cpp

    tarvo::ConfigRecord& config() { return *config_; }
    // The configuration the session loaded (the shell's, at start-up).
    void useConfig(tarvo::ConfigRecord& config) { config_ = &config; }
    messages::Channel& messages() { return *channel_; }

    // A part of any type, made on first use.
    template <class Part>
    Part& part() {
        const std::size_t slot = slotOf<Part>();
        if (slot >= parts_.size()) parts_.resize(slot + 1);
        if (!parts_[slot]) {
            parts_[slot] = std::make_shared<Part>();
            made_.push_back(slot);
        }
        return *static_cast<Part*>(parts_[slot].get());
    }

private:
    static std::size_t nextSlot();
    template <class Part>
    static std::size_t slotOf() {
        static const std::size_t slot = nextSlot();
        return slot;
    }

    std::vector<std::shared_ptr<void>> parts_;
    std::vector<std::size_t> made_;  // slots in the order their parts were made
    std::unique_ptr<tarvo::ConfigRecord> ownConfig_;
    tarvo::ConfigRecord* config_ = nullptr;
    messages::Channel* channel_ = nullptr;
};

// The active document (made on first use when none was installed).
Document& current();

// Makes `d` the active document; returns the one it replaces (null when none
// was made yet).
Document* install(Document* d);

// A fresh document, active while this object lives; the one active before
// comes back after it. Tests start from one instead of resetting modules.
class ScopedDocument {
public:
    ScopedDocument();
    ~ScopedDocument();
    ScopedDocument(const ScopedDocument&) = delete;
    ScopedDocument& operator=(const ScopedDocument&) = delete;
    Document& document() { return *document_; }

private:
    std::unique_ptr<Document> document_;
    Document* previous_ = nullptr;
};

}  // namespace doc
