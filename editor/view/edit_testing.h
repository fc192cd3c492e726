// Shared set-up of the edit operations' tests: the map view's fixture with a
// fresh document to edit (and fresh ones for the cases of a table), the
// journal captured, numbered texts that name their number, and a whole-map
// image to compare before and after.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "editor/document/document.h"
#include "editor/messages/messages.h"
#include "editor/view/edit_ops.h"
#include "editor/view/view_testing.h"

namespace edit::testing {

struct MapImage {
    std::vector<em_map::Vertex> vertices;
    std::vector<em_map::LineDef> lines;
    std::vector<em_map::SideDef> sides;
    std::vector<em_map::Sector> sectors;
    std::vector<em_map::Thing> things;
    bool operator==(const MapImage&) const = default;
};

inline MapImage image(em_map::Store& st) {
    MapImage m;
    for (int i = 0; i < st.vertices(); ++i) m.vertices.push_back(st.getVertex(i));
    for (int i = 0; i < st.lineDefs(); ++i) m.lines.push_back(st.getLineDef(i));
    for (int i = 0; i < st.sideDefs(); ++i) m.sides.push_back(st.getSideDef(i));
    for (int i = 0; i < st.sectors(); ++i) m.sectors.push_back(st.getSector(i));
    for (int i = 0; i < st.things(); ++i) m.things.push_back(st.getThing(i));
    return m;
}

inline em_map::LineDef line(int start, int end, int flags, int side1, int side2) {
    em_map::LineDef l;
    l.start = static_cast<std::int16_t>(start);
    l.end = static_cast<std::int16_t>(end);
    l.flags = static_cast<std::int16_t>(flags);
    l.side1 = static_cast<std::int16_t>(side1);
    l.side2 = static_cast<std::int16_t>(side2);
    return l;
}

inline std::string text8(const em_map::LumpName8& n) {
    std::string s;
    for (char c : n) {
        if (c == '\0') break;
        s += c;
    }
    return s;
}

// The map view's fixture with the document a test edits: the fresh one the
// fixture made, or another fresh one for each case of a table.
class DocumentTest : public view::testing::ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        document_ = &doc::current();
    }
    void TearDown() override {
        caseDocument_.reset();
        ViewTest::TearDown();
    }
    doc::Document& d() override { return document_ ? *document_ : ViewTest::d(); }
    // A fresh document, active from now on, with the view as the fixture
    // sets it up and `prepare` applied; the one made before for a case goes.
    doc::Document& freshDocument() {
        caseDocument_.reset();
        caseDocument_.emplace();
        document_ = &caseDocument_->document();
        d().view().grid = false;
        view::thingCategoryHook(d()) = [](int type) { return type == 3004 ? 7 : type == 1 ? 1 : 0; };
        view::thingRadiusHook(d()) = [](int) { return 20; };
        em_map::clearPending();
        prepare(d());
        return d();
    }
    // What a fixture sets up in every fresh document of a table's cases.
    virtual void prepare(doc::Document&) {}

private:
    doc::Document* document_ = nullptr;
    std::optional<doc::ScopedDocument> caseDocument_;
};

class EditTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        hooks() = Hooks{};
        em_map::clearPending();
        journal.clear();
        messages::channel().journal = [this](const std::string& line) { journal.push_back(line); };
        messages::channel().text = [](int n, const std::string&) { return "Text " + std::to_string(n) + "\\message " + std::to_string(n); };
    }
    void TearDown() override {
        hooks() = Hooks{};
        DocumentTest::TearDown();
    }
    MapImage image() { return testing::image(d().store()); }
    static std::string pending() { return em_map::lastPending(); }
    void modes(em_map::EditMode mode) { d().view().editMode = mode; }
    std::vector<std::string> journal;
};

}  // namespace edit::testing
