// The choosers live in angle_chooser.cpp, catalogue_choosers.cpp and
// texture_choosers.cpp; Find asks them through its hooks, connected here.
#include "editor/choosers/choosers.h"

#include "editor/choosers/catalogue_choosers.h"
#include "editor/document/document.h"
#include "editor/view/select.h"

namespace choosers {

void connectFind() {
    selection::FindHooks& h = selection::findHooks(doc::current());
    // Escape gives back the value passed in, which matches no entry: a cancel.
    h.chooseAction = [] {
        const int a = chooseAction(kNoAction);
        return a == kNoAction ? -1 : a;
    };
    h.chooseSectorType = [] {
        const int t = chooseSectorType(kNoType);
        return t == kNoType ? -1 : t;
    };
    h.chooseThing = [] {
        const int t = chooseThing(kNoType);
        return t == kNoType ? -1 : t;
    };
    h.actionName = [](int action) {
        for (const datafiles::ActionRecord& a : datafiles::dataFiles().actions())
            if (a.number == action && a.appliesTo(datafiles::dataFiles().engine())) return a.brief;
        return std::string();
    };
    h.heretic = gameEngine() == 10;
}

}  // namespace choosers
