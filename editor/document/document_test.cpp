/*
 * Checks that documents do not share state: map, view, selection, drag state, settings and undo
 * history each belong to one document. The tests nest scoped documents, change one and look at the
 * other, partly through accessors that reach the active document and partly through the document
 * object itself. The order of the scoped objects matters, since the one constructed last is active
 * until it is destroyed.
 */
#include "editor/document/document.h"

#include <gtest/gtest.h>

#include "common/config_record.h"
#include "editor/map/em_map.h"
#include "editor/map/undo.h"
#include "editor/view/drag.h"
#include "editor/view/edit_ops.h"
#include "editor/view/select.h"
#include "editor/view/view.h"

namespace {

// What one document holds, read through the old accessors (which reach the
// active document).
struct Seen {
    int vertices, zoom, selected, transform;
    em_map::EditMode mode;
    bool modified, proMode;
    // Compares every field, so a field added to Seen joins the checks without further work,
    // provided seen() fills it in.
    bool operator==(const Seen&) const = default;
};

Seen seen() {
    doc::Document& d = doc::current();
    return {em_map::store().vertices(), d.view().zoom,         selection::count(d), drag::transformState(d),
            d.view().editMode,          em_map::mapState().modified, edit::settings(d).proMode};
}

// The argument shows in two fields, which tells the documents apart: change(3) on a fresh document
// gives 3 vertices and zoom 13, change(5) gives 5 and 15.
void change(int n) {
    doc::Document& d = doc::current();
    for (int i = 0; i < n; ++i) em_map::store().addVertex(static_cast<std::int16_t>(i), 0);
    d.view().zoom = 10 + n;
    d.view().editMode = view::kVertices;
    selection::setSelection(d, view::kVertices, {0});
    drag::setTransformState(d, drag::kRotate);
    em_map::mapState().modified = true;
    edit::settings(doc::current()).proMode = true;
}

TEST(Document, TwoDocumentsAreIndependent) {
    doc::ScopedDocument first;
    const Seen fresh = seen();
    change(3);
    const Seen firstSeen = seen();
    // Without this the later comparisons would prove nothing, because a change that had no effect
    // would also look independent.
    ASSERT_NE(firstSeen, fresh);
    {
        doc::ScopedDocument second;
        EXPECT_NE(&second.document(), &first.document());
        EXPECT_EQ(&doc::current(), &second.document());
        // The second starts from the defaults, whatever the first holds.
        EXPECT_EQ(seen(), fresh);
        change(5);
        EXPECT_EQ(second.document().store().vertices(), 5);
        EXPECT_EQ(first.document().store().vertices(), 3);
        EXPECT_EQ(first.document().view().zoom, 13);
    }
    // The first comes back as it was left.
    EXPECT_EQ(&doc::current(), &first.document());
    EXPECT_EQ(seen(), firstSeen);
}

TEST(Document, EachDocumentHasItsOwnHistory) {
    doc::ScopedDocument first;
    // Added outside a scoped edit, so it makes no undo step. The history below therefore counts 1,
    // and undoing that step leaves this vertex in place.
    em_map::store().addVertex(0, 0);
    {
        em_map::ScopedEdit edit("Add vertex");
        em_map::store().addVertex(64, 0);
        edit.commit();
    }
    ASSERT_EQ(em_map::history().undoSteps(), 1u);
    {
        doc::ScopedDocument second;
        // Asking for the history here makes the second document's own, while the first one's step
        // waits for the undo below.
        EXPECT_EQ(em_map::history().undoSteps(), 0u);
    }
    std::string label;
    ASSERT_TRUE(em_map::history().undo(em_map::store(), label));
    EXPECT_EQ(label, "Add vertex");
    EXPECT_EQ(em_map::store().vertices(), 1);
}

// A scoped edit given a document records its step there, whichever is active.
TEST(Document, AScopedEditChangesTheDocumentItIsGiven) {
    doc::ScopedDocument first;
    doc::Document& one = first.document();
    // Constructed last, so this is the active document while the edit is given the other one.
    doc::ScopedDocument second;
    {
        em_map::ScopedEdit edit(one, "Add vertex");
        one.store().addVertex(8, 8);
        edit.commit();
        EXPECT_TRUE(edit.changed());
    }
    EXPECT_EQ(one.history().undoSteps(), 1u);
    EXPECT_TRUE(one.mapState().modified);
    // The accessors without a document reach `second`, which must show no step, no modification
    // and no vertex.
    EXPECT_EQ(em_map::history().undoSteps(), 0u);
    EXPECT_FALSE(em_map::mapState().modified);
    EXPECT_EQ(em_map::store().vertices(), 0);
}

TEST(Document, TheConfigurationIsTheOneTheSessionGives) {
    doc::ScopedDocument d;
    tarvo::ConfigRecord session = tarvo::defaultConfig();
    // Addresses are compared, not contents: useConfig keeps a pointer to the caller's record, so
    // the session and the document see each other's changes.
    EXPECT_NE(&d.document().config(), &session);
    d.document().useConfig(session);
    EXPECT_EQ(&d.document().config(), &session);
}

}  // namespace
