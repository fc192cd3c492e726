// The configuration utility's tests: a scratch directory that is the current
// directory for the test, and keys fed to the form from a list.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/config_record.h"
#include "platform/textscreen.h"

namespace tarvocfg::testing {

namespace stdfs = std::filesystem;

inline const stdfs::path kFreedoom2 = "/usr/share/games/doom/freedoom2.wad";

class ScratchTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root_ = stdfs::path(TARVO_TEST_TMP) / "tarvocfg" / (std::string(info->test_suite_name()) + "_" + info->name());
        stdfs::remove_all(root_);
        stdfs::create_directories(root_);
        old_ = stdfs::current_path();
        stdfs::current_path(root_);
    }
    void TearDown() override { stdfs::current_path(old_); }

    static void write(const stdfs::path& p, const std::string& text) {
        stdfs::create_directories(p.parent_path().empty() ? "." : p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    static std::string read(const stdfs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // A game directory holding an IWAD of that name (a few bytes suffice).
    static void gameDir(const stdfs::path& dir, const std::string& iwad) { write(dir / iwad, "IWAD"); }

    stdfs::path root_, old_;
};

// Keys as the BIOS gives them; text becomes one key per character.
class KeyList {
public:
    KeyList& key(std::uint16_t k) {
        keys_.push_back(k);
        ++added_;
        return *this;
    }
    KeyList& text(const std::string& t) {
        for (char c : t) key(static_cast<std::uint16_t>(static_cast<unsigned char>(c)));
        return *this;
    }
    KeyList& enter() { return key(0x1C0D); }
    // The screen as text when the form asks for the next key.
    KeyList& shot(std::string& into) {
        shots_.emplace_back(added_, &into);
        return *this;
    }
    std::uint16_t next() {
        for (auto& [at, into] : shots_)
            if (at == taken_ && into) {
                *into = platform::textscreen::text();
                into = nullptr;
            }
        if (keys_.empty()) return 0;
        const std::uint16_t k = keys_.front();
        keys_.pop_front();
        ++taken_;
        return k;
    }
    bool empty() const { return keys_.empty(); }

private:
    std::deque<std::uint16_t> keys_;
    std::vector<std::pair<std::size_t, std::string*>> shots_;
    std::size_t taken_ = 0, added_ = 0;
};

}  // namespace tarvocfg::testing
