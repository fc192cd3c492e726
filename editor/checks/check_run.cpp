#include "editor/checks/check_run.h"

#include <cctype>
#include <string_view>

#include "editor/messages/messages.h"

namespace checks {

// Room for the short text in a list entry: the entry is at most 80
// characters, six of which hold the object type and number.
constexpr std::size_t kShortRoom = 74;

bool Run::report(const Context& ctx, int category, int type, int number, std::string shortText,
                 std::string longText) {
    if (category <= 7 && ((ctx.enabled >> category) & 1u) == 0) return stop_;
    if (!shortText.empty())
        shortText[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(shortText[0])));
    Finding f{category, type, number, std::move(shortText), std::move(longText)};
    if (mode_ == Mode::Interactive) {
        ++count_;
        if (present && present(f)) stop_ = true;
        return stop_;
    }
    // List mode: once the list is full, the rest of the run records nothing.
    if (stop_) return stop_;
    if (static_cast<int>(list_.size()) >= kListRoom) {
        overflow_ = true;
        stop_ = true;
        return stop_;
    }
    if (f.shortText.size() > kShortRoom) f.shortText.resize(kShortRoom);
    list_.push_back(std::move(f));
    ++count_;
    return stop_;
}

void Run::clear() {
    stop_ = false;
    overflow_ = false;
    count_ = 0;
    list_.clear();
}

std::string message(int n, const std::string& insert) { return messages::text(n, insert); }

void checkAll(Run& run, const Context& ctx) {
    using Group = int (*)(Run&, const Context&);
    // Sector integrity has its place (the third dot) but checks nothing yet.
    static const Group kGroups[] = {heightsWidths, lineDefs, nullptr, associations, beginEnd, textures};
    std::string dots = "Checking";
    for (Group g : kGroups) {
        if (run.stopped()) break;
        dots += '.';
        run.showStatus(dots, "");
        if (g) g(run, ctx);
    }
    run.showStatus("Done.", "");
}

}  // namespace checks
