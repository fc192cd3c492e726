// Shared set-up of the edit operations' tests: the map view's fixture with
// the edit state at its defaults, the journal captured, numbered texts that
// name their number, and a whole-map image to compare before and after.
#pragma once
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

inline MapImage image() {
    em_map::Store& st = em_map::store();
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

class EditTest : public view::testing::ViewTest {
protected:
    void SetUp() override {
        ViewTest::SetUp();
        resetState();
        hooks() = Hooks{};
        em_map::clearPending();
        journal.clear();
        messages::channel().journal = [this](const std::string& line) { journal.push_back(line); };
        messages::channel().text = [](int n, const std::string&) { return "Text " + std::to_string(n) + "\\message " + std::to_string(n); };
    }
    void TearDown() override {
        resetState();
        hooks() = Hooks{};
        ViewTest::TearDown();
    }
    static std::string pending() { return em_map::lastPending(); }
    static void modes(em_map::EditMode mode) { doc::current().view().editMode = mode; }
    std::vector<std::string> journal;
};

}  // namespace edit::testing
