/*
 * Keeps a 256-byte record with keyboard flags and a ring of waiting keys, which several processes
 * can share through a mapped file. Access goes through record(), which on first use picks the file
 * named in the environment or this process's own memory. Pushing, peeking and popping first repair
 * bad ring pointers, since another program may have written them. attachFile moves to a shared
 * file and names it for child processes; detach copies the record back into local memory.
 */
#include "platform/bios.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::bios {
namespace {

constexpr std::size_t kRecordSize = 256;
constexpr std::uint16_t kFlags = 0x17, kHead = 0x1A, kTail = 0x1C;
constexpr const char* kEnvName = "TARVO_BIOS_FILE";

std::uint8_t gLocal[kRecordSize];
std::uint8_t* gRecord = nullptr;  // gLocal or a shared mapping
bool gMapped = false;

// Makes the ring empty by setting head and tail equal. It writes through r because wr would call
// record() while gRecord may still be unset.
void initRecord(std::uint8_t* r) {
    r[kHead] = kBufferStart & 0xFF;
    r[kHead + 1] = 0;
    r[kTail] = kBufferStart & 0xFF;
    r[kTail + 1] = 0;
}

bool mapFile(const char* path, bool create) {
    int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | (create ? O_CREAT : 0);
    int fd = ::open(path, flags, 0600);
    if (fd < 0) return false;
    struct stat st;
    // Accepts only a regular file of this user that neither group nor others can write.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() &&
              (st.st_mode & 022) == 0;
    const bool fresh = ok && st.st_size == 0;
    // An empty file counts as new and grows to the record size; any other size but 256 is refused.
    if (ok && fresh) ok = ::ftruncate(fd, kRecordSize) == 0;
    else if (ok) ok = st.st_size == static_cast<off_t>(kRecordSize);
    void* m = ok ? ::mmap(nullptr, kRecordSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    ::close(fd);
    if (m == MAP_FAILED) return false;
    auto* rec = static_cast<std::uint8_t*>(m);
    if (fresh) {
        // A new record starts from what this process has so far.
        std::memcpy(rec, gRecord ? gRecord : gLocal, kRecordSize);
        if (!gRecord) initRecord(rec);
    }
    // The old mapping goes last, as a fresh record was just copied from it.
    if (gMapped) ::munmap(gRecord, kRecordSize);
    gRecord = rec;
    gMapped = true;
    return true;
}

// The record: on first use, the file a launcher run named in the environment,
// else memory of this process.
std::uint8_t* record() {
    if (!gRecord) {
        const char* path = std::getenv(kEnvName);
        if (!(path && *path && mapFile(path, false))) {
            gRecord = gLocal;
            initRecord(gLocal);
        }
    }
    return gRecord;
}

std::uint16_t rd(std::uint16_t off) {
    const std::uint8_t* r = record();
    return static_cast<std::uint16_t>(r[off] | r[off + 1] << 8);
}

void wr(std::uint16_t off, std::uint16_t v) {
    std::uint8_t* r = record();
    r[off] = static_cast<std::uint8_t>(v & 0xFF);
    r[off + 1] = static_cast<std::uint8_t>(v >> 8);
}

bool validPointer(std::uint16_t p) { return p >= kBufferStart && p < kBufferEnd && (p & 1) == 0; }

// A head or tail that another program left out of the ring empties the buffer
// instead of sending a read or write outside it.
void sanitise() {
    if (!validPointer(rd(kHead)) || !validPointer(rd(kTail))) {
        wr(kHead, kBufferStart);
        wr(kTail, kBufferStart);
    }
}

std::uint16_t advance(std::uint16_t p) {
    p = static_cast<std::uint16_t>(p + 2);
    return p >= kBufferEnd ? kBufferStart : p;
}

}  // namespace

std::uint8_t keyboardFlags() { return record()[kFlags]; }

void setKeyboardFlags(std::uint8_t flags) { record()[kFlags] = flags; }

std::uint16_t readWord(std::uint16_t offset) {
    // 254 is the last offset at which both bytes of a word fit.
    if (offset > kRecordSize - 2) return 0;
    return rd(offset);
}

void writeWord(std::uint16_t offset, std::uint16_t value) {
    if (offset > kRecordSize - 2) return;
    wr(offset, value);
}

bool pushKey(std::uint16_t key) {
    sanitise();
    std::uint16_t tail = rd(kTail);
    std::uint16_t next = advance(tail);
    // One slot stays empty, because a full ring with tail equal to head would look empty; the key
    // is refused instead.
    if (next == rd(kHead)) return false;
    wr(tail, key);
    wr(kTail, next);
    return true;
}

std::optional<std::uint16_t> peekKey() {
    sanitise();
    std::uint16_t head = rd(kHead);
    if (head == rd(kTail)) return std::nullopt;
    return rd(head);
}

std::optional<std::uint16_t> popKey() {
    auto k = peekKey();
    if (k) wr(kHead, advance(rd(kHead)));
    return k;
}

void clearKeys() {
    record();
    wr(kHead, kBufferStart);
    wr(kTail, kBufferStart);
}

bool attachFile(const char* path) {
    if (!path || !*path) return false;
    // Sets gRecord first, so that a new file takes over the current keys and flags; an existing
    // 256-byte file brings its own contents instead.
    record();
    if (!mapFile(path, true)) return false;
    // Programs this one starts find the same record.
    ::setenv(kEnvName, path, 1);
    return true;
}

void detach() {
    if (gMapped) {
        std::memcpy(gLocal, gRecord, kRecordSize);
        ::munmap(gRecord, kRecordSize);
        gMapped = false;
    }
    gRecord = gLocal;
    ::unsetenv(kEnvName);
}

}  // namespace platform::bios
