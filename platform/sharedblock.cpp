/*
 * Creates, finds and removes the memory-mapped file through which the programs of one run share a
 * record. create() picks a private directory, clears out files of dead processes, then makes and
 * maps a new file named by process id and cookie; open() turns the same two numbers back into that
 * name and maps the existing file after checking it. makePrivate() points the data at an array
 * inside the object instead, with no file. Two flags steer the clean-up in reset(): one unmaps,
 * the other deletes the run's files, and a move hands both to the new object.
 */
#include "platform/sharedblock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <dirent.h>
#include <signal.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/bios.h"

namespace platform::sharedblock {
namespace {

// A directory only we can use: ours, a real directory, no one else may write.
bool privateDirectory(const std::string& dir) {
    struct stat st;
    // lstat judges a link itself, so a link to a good directory fails S_ISDIR. The mask 022 holds
    // the group and other write bits: mode 0755 passes, 0775 does not.
    return ::lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 022) == 0;
}

// Ten digits at most keep the 64-bit sum from overflowing before the range check: 4294967295 is
// accepted, 4294967296 is refused. `out` is left untouched on failure.
bool parseDecimal(std::string_view s, std::uint32_t& out) {
    if (s.empty() || s.size() > 10) return false;
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<unsigned>(c - '0');
    }
    if (v > 0xFFFFFFFFull) return false;
    out = static_cast<std::uint32_t>(v);
    return true;
}

std::string baseName(std::uint32_t segment, std::uint32_t offset) {
    return "tarvo-" + std::to_string(segment) + "-" + std::to_string(offset);
}

std::uint32_t randomCookie() {
    std::uint32_t v = 0;
    while (v == 0) {
        if (::getrandom(&v, sizeof v, 0) != static_cast<ssize_t>(sizeof v)) {
            v = static_cast<std::uint32_t>(::getpid()) * 2654435761u ^
                static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&v));
        }
        // Keeps the cookie at or below 2147483647. A draw of 0 or 0x80000000 becomes 0 here and is
        // drawn again.
        v &= 0x7FFFFFFF;
    }
    return v;
}

// MAP_SHARED carries writes to the other processes. The mapping outlives the descriptor, so both
// callers close it straight afterwards.
void* mapBlock(int fd) {
    void* m = ::mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return m == MAP_FAILED ? nullptr : m;
}

// Files left by launcher runs that ended without cleaning up (killed, or the
// machine stopped): named for a process that no longer exists.
void removeStaleRuns(const std::string& dir) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = ::readdir(d)) {
        std::string_view n(e->d_name);
        if (n.substr(0, 6) != "tarvo-") continue;
        // In "tarvo-123-77.bios" the second dash is at index 9, so the three characters from index
        // 6 give process 123.
        std::size_t dash = n.find('-', 6);
        std::uint32_t pid = 0;
        // To kill(), 0 means the caller's own process group, and a number above 0x7FFFFFFF would
        // turn negative and name a group too.
        if (dash == std::string_view::npos || !parseDecimal(n.substr(6, dash - 6), pid) || pid == 0 ||
            pid > 0x7FFFFFFF)
            continue;
        // Signal 0 only asks whether the process exists. Any error but ESRCH, such as EPERM for
        // another user's process, leaves the file alone.
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) ::unlinkat(::dirfd(d), e->d_name, 0);
    }
    ::closedir(d);
}

}  // namespace

std::string runtimeDirectory() {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (xdg && xdg[0] == '/' && privateDirectory(xdg)) return xdg;
    std::string dir = "/tmp/tarvo-" + std::to_string(::getuid());
    // EEXIST is the normal case after an earlier run; the check below then decides whether that
    // directory may be used.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
    // Someone else's directory (or a link planted there) is never used.
    return privateDirectory(dir) ? dir : std::string();
}

std::string runtimeDirectoryPlace() {
    std::string dir = runtimeDirectory();
    return dir.empty() ? "/tmp/tarvo-" + std::to_string(::getuid()) : dir;
}

Block::~Block() { reset(); }

// The member initialisers have already made this object empty, so the reset() inside the
// assignment finds nothing to release.
Block::Block(Block&& other) noexcept { *this = std::move(other); }

Block& Block::operator=(Block&& other) noexcept {
    if (this == &other) return *this;
    reset();
    segment_ = other.segment_;
    offset_ = other.offset_;
    owner_ = other.owner_;
    mapped_ = other.mapped_;
    path_ = std::move(other.path_);
    std::memcpy(privateBytes_, other.privateBytes_, kSize);
    // Private bytes live inside the object, so the pointer must aim at this object's own copy; a
    // mapping stays where it is and only its pointer moves.
    if (other.data_ == other.privateBytes_)
        data_ = privateBytes_;
    else
        data_ = other.data_;
    // Emptied so that the destructor of `other` neither unmaps the block nor deletes its files.
    other.data_ = nullptr;
    other.owner_ = false;
    other.mapped_ = false;
    other.path_.clear();
    other.segment_ = other.offset_ = 0;
    return *this;
}

void Block::reset() {
    if (mapped_ && data_) ::munmap(data_, kSize);
    if (owner_ && !path_.empty()) {
        bios::detach();
        // The block and everything the run kept beside it.
        std::string dir = path_.substr(0, path_.find_last_of('/'));
        // The dot keeps block tarvo-12-3 from taking the files of tarvo-12-34 with it. The numbers
        // are needed here, so they are cleared only at the end.
        std::string prefix = baseName(segment_, offset_) + ".";
        if (DIR* d = ::opendir(dir.c_str())) {
            while (dirent* e = ::readdir(d)) {
                if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0)
                    ::unlinkat(::dirfd(d), e->d_name, 0);
            }
            ::closedir(d);
        }
        ::unlink(path_.c_str());
    }
    data_ = nullptr;
    mapped_ = false;
    owner_ = false;
    path_.clear();
    segment_ = offset_ = 0;
}

bool Block::create() {
    reset();
    std::string dir = runtimeDirectory();
    if (dir.empty()) return false;
    removeStaleRuns(dir);
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::uint32_t seg = static_cast<std::uint32_t>(::getpid());
        std::uint32_t off = randomCookie();
        std::string path = dir + "/" + baseName(seg, off) + ".blk";
        // O_EXCL means an existing file is never adopted: a name already in use leads to another
        // cookie, up to eight tries, and any other error ends the attempt.
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        // The new file is empty and must get its full size first, because touching mapped pages
        // beyond a file's end raises SIGBUS.
        void* m = ::ftruncate(fd, kSize) == 0 ? mapBlock(fd) : nullptr;
        ::close(fd);
        if (!m) {
            ::unlink(path.c_str());
            return false;
        }
        data_ = static_cast<std::uint8_t*>(m);
        std::memset(data_, 0, kSize);
        segment_ = seg;
        offset_ = off;
        owner_ = true;
        mapped_ = true;
        // Must come before the attach below, since runtimeFile() returns an empty name while path_
        // is empty.
        path_ = path;
        // Keys typed ahead by one program of the run wait for the next.
        bios::attachFile(runtimeFile(".bios").c_str());
        return true;
    }
    return false;
}

bool Block::open(std::string_view segment, std::string_view offset) {
    reset();
    std::uint32_t seg = 0, off = 0;
    if (!parseDecimal(segment, seg) || !parseDecimal(offset, off)) return false;
    std::string dir = runtimeDirectory();
    if (dir.empty()) return false;
    std::string path = dir + "/" + baseName(seg, off) + ".blk";
    int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    // The exact size matters as much as the ownership: a shorter file could not back all the bytes
    // the callers may touch.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() &&
              st.st_size == static_cast<off_t>(kSize) && (st.st_mode & 022) == 0;
    void* m = ok ? mapBlock(fd) : nullptr;
    ::close(fd);
    if (!m) return false;
    data_ = static_cast<std::uint8_t*>(m);
    segment_ = seg;
    offset_ = off;
    // owner_ stays false, so a child that ends drops its mapping and leaves the files to the
    // launcher.
    mapped_ = true;
    path_ = path;
    return true;
}

void Block::makePrivate() {
    reset();
    std::memset(privateBytes_, 0, kSize);
    data_ = privateBytes_;
}

std::string Block::runtimeFile(std::string_view suffix) const {
    if (path_.empty()) return std::string();
    // For tarvo-12-34.blk, both "script" and ".script" give tarvo-12-34.script.
    std::string base = path_.substr(0, path_.size() - 4);  // without ".blk"
    if (!suffix.empty() && suffix.front() != '.') base += '.';
    return base + std::string(suffix);
}

}  // namespace platform::sharedblock
