// Scheduling of the BSP trees of a run over many levels: the trees of the
// levels ahead are built on a second thread while the current level is
// processed, so that two levels are built at once. A tree depends only on
// the level's LINEDEFS and VERTEXES as read, and is the same whichever thread
// builds it; its progress marks are kept and printed when the level's turn
// comes.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "nodebuilder/level.h"
#include "nodebuilder/nodes.h"
#include "nodebuilder/wadio.h"

namespace korvex {

// Progress marks kept until their level's turn: the turning bars, most of
// the text, are kept by their length only.
class KeptMarks {
public:
    void add(std::string_view text);
    // Sends the marks as they came.
    void replay(const ProgressFn& to) const;
    void clear();

private:
    std::string bytes_;  // the text; a turning bar as kBar and its length
};

class TreesAhead {
public:
    ~TreesAhead() { stop(); }

    // `markers`: the directory indexes of the levels to process, in order.
    void start(const WadFile& input, const std::vector<int>& markers);
    // Ends the second thread; the input may then change freely.
    void stop();

    // The tree of the level at `marker`, built by either thread from the
    // lumps as read, when the level still has those lumps; otherwise false
    // and the caller builds it. While the other thread builds this level,
    // this one builds a later level. `live` receives this level's progress
    // marks as they come when this thread builds it; otherwise the marks
    // kept are sent to it now.
    bool take(int marker, const ProgressFn& live, Level& level, bool& ok, std::string& error);

private:
    enum State { kWaiting, kBuilding, kDone };
    struct Job {
        explicit Job(int m) : marker(m) {}
        int marker;
        State state = kWaiting;
        bool read = false, ok = false;
        Level level;
        std::string error;
        KeptMarks progress;
    };
    // No level is built more than this many levels ahead of the current one:
    // each one built ahead holds its tree until its turn.
    static constexpr std::size_t kAhead = 1;

    // Whether the level's LINEDEFS and VERTEXES are still the lumps as read.
    bool unchanged(int marker) const;
    // Builds a job's tree; its marks go to `live`, or are kept.
    void build(Job& job, const ProgressFn& live) const;
    void work();

    const WadFile* input_ = nullptr;
    std::vector<std::unique_ptr<Job>> jobs_;
    std::size_t current_ = 0;
    bool stopping_ = false;
    std::mutex lock_;
    std::condition_variable changed_;
    std::thread worker_;
};

}  // namespace korvex
