/*
 * Each level marker gets a job, which the worker or the caller in take() claims by moving it from
 * waiting to building under lock_. The build itself runs unlocked, and changed_ announces its end.
 * start() fills the job list before the worker exists and nothing resizes it while the worker
 * runs, so a claimed job can be used without the lock.
 */
#include "nodebuilder/tree_schedule.h"

#include <cstring>

namespace korvex {

namespace {

// Reads from the file by readOffset and readSize, so a replaced lump still gives its old bytes. A
// partial last record is dropped: with a 14-byte T, 30 bytes give 2 records.
template <class T>
bool readRecords(const WadFile& input, int index, std::vector<T>& out) {
    const Entry& e = input.entries[static_cast<std::size_t>(index)];
    if (e.readSize < 0) return false;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(e.readSize));
    if (!wad_read_bytes(input, e.readOffset, bytes)) return false;
    out.resize(bytes.size() / sizeof(T));
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
    return true;
}

constexpr char kBar = '\x01';

// Whether `text` is a turning bar: "\\\b" and "/\b" by turns.
bool turningBar(std::string_view text) {
    // A coded bar takes 5 bytes, so shorter texts gain little. The even length also keeps text[k +
    // 1] in range.
    if (text.size() < 8 || text.size() % 2 != 0) return false;
    for (std::size_t k = 0; k < text.size(); k += 2)
        if (text[k] != (k % 4 == 0 ? '\\' : '/') || text[k + 1] != '\b') return false;
    return true;
}

// Low byte first, as replay() reads it back: 300 becomes 2c 01 00 00.
void putLength(std::string& out, std::uint32_t n) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((n >> (8 * i)) & 0xff);
}

}  // namespace

void KeptMarks::add(std::string_view text) {
    if (turningBar(text)) {
        bytes_ += kBar;
        putLength(bytes_, static_cast<std::uint32_t>(text.size()));
        return;
    }
    for (char c : text) {
        // The mark byte itself, should a text hold it: a bar of length 0.
        if (c == kBar) putLength(bytes_ += kBar, 0);
        bytes_ += c;
    }
}

// Marks are joined into larger texts, so the calls to `to` need not match those to add(); only the
// byte order is kept.
void KeptMarks::replay(const ProgressFn& to) const {
    std::string out;
    auto send = [&] {
        if (!out.empty() && to) to(out);
        out.clear();
    };
    for (std::size_t at = 0; at < bytes_.size();) {
        if (bytes_[at] != kBar) {
            out += bytes_[at++];
            continue;
        }
        std::uint32_t n = 0;
        for (int i = 0; i < 4; ++i) n |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[at + 1 + i])) << (8 * i);
        at += 5;
        // No real bar has length 0. The byte after it is copied here, past the test above, which
        // would take it for another bar.
        if (n == 0) {
            out += bytes_[at++];
            continue;
        }
        for (std::uint32_t k = 0; k < n; k += 2) {
            out += k % 4 == 0 ? '\\' : '/';
            out += '\b';
            if (out.size() >= 4096) send();
        }
    }
    send();
}

void KeptMarks::clear() {
    bytes_.clear();
    bytes_.shrink_to_fit();
}

void TreesAhead::start(const WadFile& input, const std::vector<int>& markers) {
    input_ = &input;
    jobs_.clear();
    for (int marker : markers) jobs_.push_back(std::make_unique<Job>(marker));
    worker_ = std::thread([this] { work(); });
}

void TreesAhead::stop() {
    {
        // Set under the lock, or the worker could test its condition, miss the notification and
        // sleep on while join() waits.
        std::lock_guard<std::mutex> hold(lock_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
}

bool TreesAhead::take(int marker, const ProgressFn& live, Level& level, bool& ok, std::string& error) {
    std::unique_lock<std::mutex> hold(lock_);
    std::size_t at = 0;
    while (at < jobs_.size() && jobs_[at]->marker != marker) ++at;
    if (at == jobs_.size()) return false;
    current_ = at;
    changed_.notify_all();
    Job& job = *jobs_[at];
    while (job.state != kDone) {
        Job* next = &job;
        // Looks at this job first, then at most kAhead later ones: for job 3 being built by the
        // worker, job 4 is tried. With neither waiting, this thread sleeps until a build ends.
        for (std::size_t later = at; next->state != kWaiting && ++later < jobs_.size() && later <= at + kAhead;)
            next = jobs_[later].get();
        if (next->state != kWaiting) {
            changed_.wait(hold);
            continue;
        }
        next->state = kBuilding;
        hold.unlock();
        build(*next, next == &job ? live : ProgressFn());
        hold.lock();
        next->state = kDone;
        changed_.notify_all();
    }
    // Checked after the build, since the lumps may have been replaced since they were read. On
    // false, `level`, `ok` and `error` are untouched.
    const bool usable = job.read && unchanged(marker);
    if (usable) {
        level.vertices = std::move(job.level.vertices);
        level.segs = std::move(job.level.segs);
        level.subSectors = std::move(job.level.subSectors);
        level.nodes = std::move(job.level.nodes);
        ok = job.ok;
        error = std::move(job.error);
        // Sends nothing if this thread built the job with `live`, as no marks were kept then.
        job.progress.replay(live);
    }
    // The job is done with: what it still holds goes.
    job.level = Level{};
    job.progress.clear();
    return usable;
}

bool TreesAhead::unchanged(int marker) const {
    for (int pos : {kLineDefs, kVertexes}) {
        const Entry& e = input_->entries[static_cast<std::size_t>(marker + pos)];
        if (e.replaced || e.version != 0) return false;
    }
    return true;
}

void TreesAhead::build(Job& job, const ProgressFn& live) const {
    job.read = readRecords(*input_, job.marker + kLineDefs, job.level.lineDefs) &&
               readRecords(*input_, job.marker + kVertexes, job.level.vertices);
    if (!job.read) return;
    NodeOptions options;
    options.threads = 1;  // the other thread builds another level
    if (live)
        options.progress = live;
    else
        options.progress = [&job](std::string_view text) { job.progress.add(text); };
    job.ok = buildNodes(job.level, options, job.error);
}

void TreesAhead::work() {
    for (std::size_t at = 0;; ++at) {
        std::unique_lock<std::mutex> hold(lock_);
        // With current_ 0 the worker may build jobs 0 and 1, then sleeps at 2 until take() moves
        // current_ to 1.
        changed_.wait(hold, [&] { return stopping_ || at >= jobs_.size() || at <= current_ + kAhead; });
        if (stopping_) return;
        if (at >= jobs_.size()) return;
        Job& job = *jobs_[at];
        // take() has already claimed this one.
        if (job.state != kWaiting) continue;
        job.state = kBuilding;
        hold.unlock();
        build(job, ProgressFn());
        hold.lock();
        job.state = kDone;
        changed_.notify_all();
    }
}

}  // namespace korvex
