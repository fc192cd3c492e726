// Shared set-up for the map module's tests: each test works on a fresh
// document, the fatal exit becomes an exception the test can catch, the
// pending message is captured, and the platform's memory and XMS budgets are
// set per test.
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "editor/document/document.h"
#include "editor/messages/messages.h"
#include "editor/map/em_map.h"
#include "editor/map/map_host.h"
#include "platform/memory.h"
#include "platform/xms.h"

namespace em_map::testing {

struct FatalExit {
    std::string message;
};

class MapTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::memory::setBudget(600000);
        platform::xms::setCapacityKB(0);
        document_.emplace();
        resetHost();
        messages::channel().fatal = [](const std::string& m) { throw FatalExit{m}; };
        // The orderly quit ends the same way, as "@".
        messages::channel().quit = [] { throw FatalExit{"@"}; };
        // Tests never wait on the terminal nor write to it.
        host().waitKey = [] { return 13; };
        messages::channel().console = [](const std::string&) {};
    }
    void TearDown() override {
        // The store gives its pages back before the budgets change.
        document_.reset();
        platform::memory::setBudget(600000);
        platform::xms::setCapacityKB(65536);
        resetHost();
    }
    // The message of the fatal exit `f` ends in, or "" when it returns.
    // The test's own document.
    doc::Document& document() { return document_->document(); }
    // A new document in place of the test's, for a case that starts afresh.
    void newDocument() {
        document_.reset();
        document_.emplace();
    }
    template <class F>
    static std::string fatalOf(F f) {
        try {
            f();
        } catch (const FatalExit& e) {
            return e.message;
        }
        return "";
    }

private:
    std::optional<doc::ScopedDocument> document_;
};

inline SideDef sideOf(int sector, const char* mid = "STARTAN3") {
    SideDef s;
    s.upper = name8("-");
    s.lower = name8("-");
    s.middle = name8(mid);
    s.sector = static_cast<std::int16_t>(sector);
    return s;
}

inline Sector sectorOf(int floor, int ceiling) {
    Sector s;
    s.floor = static_cast<std::int16_t>(floor);
    s.ceiling = static_cast<std::int16_t>(ceiling);
    s.floorFlat = name8("FLOOR4_8");
    s.ceilingFlat = name8("CEIL3_5");
    s.light = 160;
    return s;
}

}  // namespace em_map::testing
