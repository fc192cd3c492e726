#include "editor/document/document.h"

#include "common/config_record.h"
#include "editor/messages/messages.h"
#include "platform/memory.h"
#include "platform/xms.h"

namespace doc {
namespace {

Document* gCurrent = nullptr;

}  // namespace

Document::Document()
    : ownConfig_(std::make_unique<tarvo::ConfigRecord>()), config_(ownConfig_.get()), channel_(&messages::channel()) {}

Document::~Document() {
    // Later parts may lean on earlier ones (the undo history on the store):
    // they go first.
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) parts_[*it].reset();
}

std::size_t Document::nextSlot() {
    static std::size_t next = 0;
    return next++;
}

Document& current() {
    if (gCurrent == nullptr) {
        // The platform's budgets are made first so that they outlive the
        // document, whose store gives its pages back to them at the end.
        static const bool platformFirst = (platform::memory::budget(), platform::xms::present(), true);
        (void)platformFirst;
        // The editor's own document lives until the program ends.
        static Document session;
        gCurrent = &session;
    }
    return *gCurrent;
}

Document* install(Document* d) {
    Document* before = gCurrent;
    gCurrent = d;
    return before;
}

ScopedDocument::ScopedDocument() : document_(std::make_unique<Document>()) {
    previous_ = install(document_.get());
}

ScopedDocument::~ScopedDocument() {
    install(previous_);
}

}  // namespace doc
