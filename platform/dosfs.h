// DOS files and directories over POSIX files.
// Paths accept '\' and '/', a leading "X:" drive is dropped, and an existing
// path is found case-insensitively component by component.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::dosfs {

// DOS error codes the suite's texts are keyed on.
enum DosError : int {
    kOk = 0,
    kFileNotFound = 2,
    kPathNotFound = 3,
    kTooManyOpenFiles = 4,
    kAccessDenied = 5,
    kInvalidHandle = 6,
    kInvalidAccess = 12,
    kInvalidDrive = 15,
    kNoMoreFiles = 18,
    kWriteFault = 29,
    kReadFault = 30,
    kGeneralFailure = 31,
    kDiskFull = 39,
};

int dosErrorFromErrno(int err);
// As above, but a missing file whose directory is missing too is error 3.
int dosErrorForPath(int err, std::string_view dosPath);

// The Linux path for a DOS-style path. Existing components are matched
// case-insensitively; a missing last component keeps its name as given.
std::string resolve(std::string_view dosPath);
bool exists(std::string_view dosPath);
// A path as it is shown to the person: with this platform's separator "/"
// throughout. Stored names (configuration, ADD file, shared block) keep the
// DOS form the suite writes.
std::string shownPath(std::string_view dosPath);
bool isDirectory(std::string_view dosPath);

enum class OpenMode { Read, ReadWrite, Create /* truncate or create, read-write */ };

// An open file; closes itself. Every call reports a DOS error code.
class File {
public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    int open(std::string_view dosPath, OpenMode mode);  // returns DOS error, 0 ok
    bool isOpen() const { return fd_ >= 0; }
    void close();

    // Reads up to out.size() bytes; `got` is what arrived (short at end of file).
    int read(std::span<std::byte> out, std::size_t& got);
    // Reads exactly out.size() bytes or fails (a short read is kAccessDenied-free
    // but reported as error 30 "read fault" by readExact's caller via the bool).
    bool readExact(std::span<std::byte> out);
    int write(std::span<const std::byte> data);  // all or an error
    int seek(std::int64_t offset);               // from the start
    std::int64_t tell() const;
    std::int64_t size() const;
    int truncate(std::int64_t length);
    // DOS packed date (high word) and time (low word) of the last change.
    std::uint32_t dosStamp() const;

private:
    int fd_ = -1;
};

// A file replaced from pieces: the bytes go to a new file beside the target,
// and commit() renames it over the target once all of them are on disk.
// Without a commit (an error, or the object going away) the new file is
// removed and the old one stays as it was. The new file is named
// ".NAME.tarvo-PID.XXXXXX" beside the target; one left by a process that was
// killed (its PID no longer lives) is removed by the next replacement of the
// same target.
class FileReplacement {
public:
    FileReplacement() = default;
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    // Returns a DOS error code (0 when the new file is ready for writing).
    int open(std::string_view dosPath);
    int write(std::span<const std::byte> data);
    // Writes over bytes already written (a header put in last).
    int writeAt(std::uint64_t offset, std::span<const std::byte> data);
    int commit();
    void abandon();

private:
    int fd_ = -1;
    int error_ = 0;
    bool hadOld_ = false;
    unsigned oldMode_ = 0;
    std::string target_, temp_, dir_;
};

// Whole-file helpers.
int readFile(std::string_view dosPath, std::vector<std::byte>& out);
// Writes the new content to a file beside the target and renames it over the
// target only when every write succeeded: the old file survives any failure.
int replaceFile(std::string_view dosPath, std::span<const std::byte> data);

// Whether two names reach the same file: the same file on disk when both
// exist (links and other spellings included), else the same place.
bool sameFile(std::string_view a, std::string_view b);

int removeFile(std::string_view dosPath);
int renameFile(std::string_view from, std::string_view to);
int makeDirectory(std::string_view dosPath);
int changeDirectory(std::string_view dosPath);
std::string currentDirectory();

// DOS date-time stamp of a file (0 and an error when it does not exist).
int fileStamp(std::string_view dosPath, std::uint32_t& stamp);
int setFileStamp(std::string_view dosPath, std::uint32_t stamp);

// Packs a time_t (local time) into DOS date (bits 31..16) and time (15..0),
// 2-second resolution; years before 1980 clamp to 1980-01-01.
std::uint32_t packDosStamp(std::int64_t unixTime);
// The local time a stamp stands for (-1 when the stamp is not a valid date).
std::int64_t unpackDosStamp(std::uint32_t stamp);

// Find-first / find-next over one directory with '*' and '?' wildcards,
// case-insensitive.
enum Attr : std::uint8_t { kAttrReadOnly = 0x01, kAttrHidden = 0x02, kAttrSystem = 0x04,
                           kAttrDirectory = 0x10, kAttrArchive = 0x20 };
struct FindEntry {
    std::string name;
    std::uint8_t attr = 0;
    std::uint32_t stamp = 0;
    std::uint32_t size = 0;
};
// Lists the matches of a pattern such as "C:\\MAPS\\*.WAD" in directory order
// sorted by name; `attrMask` admits directories when it has kAttrDirectory.
// Returns 0, or kNoMoreFiles when nothing matched, or kPathNotFound.
int findAll(std::string_view pattern, std::uint8_t attrMask, std::vector<FindEntry>& out);
bool wildcardMatch(std::string_view pattern, std::string_view name);

// Counts how many files this process can hold open at once, by opening them.
int countOpenableHandles(int limit);

}  // namespace platform::dosfs
