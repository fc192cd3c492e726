// The REJECT table: which sectors cannot see each other, zero-filled or
// computed by sampling sight lines between two-sided LineDefs.
#pragma once
#include <string>

#include "nodebuilder/level.h"
#include "nodebuilder/nodes.h"

namespace korvex {

struct RejectOptions {
    bool zeroFill = false;   // "-z": every sector may see every other
    std::string exceptions;  // the "-x=" list: "s1-s2" pairs and single sectors, by ","
    ProgressFn progress;     // the countdown marks; may be empty
    int threads = 2;         // worker threads for the sight tests (1 = none)
};

// Fills level.reject. A full build walks level.blockmap, which must hold the
// level's BLOCKMAP (built or read); a missing or damaged BLOCKMAP is an error.
bool buildReject(Level& level, const RejectOptions& options, std::string& error);

// The sector count REJECT covers: one more than the highest sector any
// LineDef's SideDefs refer to.
int rejectSectorCount(const Level& level);

}  // namespace korvex
