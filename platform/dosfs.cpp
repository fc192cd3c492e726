/*
 * Carries out DOS-style file operations on a POSIX file system. A path loses its drive letter,
 * gets forward slashes and is matched to existing names without regard to case by resolve();
 * system errors are then translated to DOS codes. File owns one descriptor for direct access,
 * while FileReplacement collects new contents in a temporary file beside the target and puts it in
 * place on commit(), so its calls run open, write, commit. Relative paths depend on the process's
 * current directory, which changeDirectory() moves. File times travel as packed DOS stamps in
 * local time.
 */
#include "platform/dosfs.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace platform::dosfs {
namespace {

// Folds ASCII letters whatever the locale; other bytes, such as those of UTF-8 names, compare
// exactly.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool sameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

// Drive dropped, separators made '/'.
std::string normalise(std::string_view dosPath) {
    // "C:\WORK\A.TXT" becomes "/WORK/A.TXT", and "C:A.TXT" becomes the relative "A.TXT". The
    // letter itself is dropped, so different drives lead to the same tree.
    if (dosPath.size() >= 2 && dosPath[1] == ':' &&
        ((dosPath[0] >= 'A' && dosPath[0] <= 'Z') || (dosPath[0] >= 'a' && dosPath[0] <= 'z')))
        dosPath.remove_prefix(2);
    std::string p(dosPath);
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

// lstat() does not follow links, so a dangling link still counts as a name that is taken.
bool lexists(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

// The name in `dir` that equals `name` ignoring case; the first in byte order
// when several do, so the choice does not depend on directory order.
bool findNoCase(const std::string& dir, std::string_view name, std::string& found) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    bool any = false;
    while (dirent* e = ::readdir(d)) {
        std::string_view n(e->d_name);
        // The first match is accepted whatever `found` held before; later ones replace it when
        // they sort lower, so "README" wins over "Readme".
        if (sameNoCase(n, name) && (!any || n < found)) {
            found.assign(n);
            any = true;
        }
    }
    ::closedir(d);
    return any;
}

// "a/b" gives "a", "/a" gives "/" and a bare "a" gives ".", so the result can be passed to stat()
// or open() directly.
std::string parentOf(const std::string& p) {
    auto slash = p.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return p.substr(0, slash);
}

int fail(int err) { return dosErrorFromErrno(err); }

// The new file of a replacement is named after its target and the process
// making it: ".NAME.tarvo-PID.XXXXXX".
std::string replacementPrefix(const std::string& name) { return "." + name + ".tarvo-"; }

// A process killed while it replaced `name` leaves its new file behind.
// Removed here: the files of that name and form whose process is gone, and
// that belong to this user; nothing else is touched.
void removeStaleReplacements(const std::string& where, const std::string& name) {
    // `where` must be empty or end in a slash, since names are appended to it as they are.
    const std::string prefix = replacementPrefix(name);
    DIR* d = ::opendir(where.empty() ? "." : where.c_str());
    if (!d) return;
    std::vector<std::string> stale;
    while (dirent* e = ::readdir(d)) {
        std::string_view n(e->d_name);
        // The 7 is the last dot plus the six characters mkostemp() fills in; a longer name leaves
        // room for at least one digit of the process number.
        if (n.size() <= prefix.size() + 7 || n.substr(0, prefix.size()) != prefix) continue;
        std::string_view rest = n.substr(prefix.size());
        const std::size_t dot = rest.find('.');
        // For a rest of "123.abcdef" the dot is at 3 and 10 - 3 is 7, so the form fits.
        if (dot == 0 || dot == std::string_view::npos || rest.size() - dot != 7) continue;
        long pid = 0;
        // Nine digits at most keep the number below 2^31, so neither the sum nor the cast to pid_t
        // can overflow.
        bool digits = dot <= 9;
        for (std::size_t i = 0; i < dot && digits; ++i) {
            digits = rest[i] >= '0' && rest[i] <= '9';
            pid = pid * 10 + (rest[i] - '0');
        }
        if (!digits || pid <= 0) continue;
        // Signal 0 delivers nothing and just tests for the process. ESRCH alone proves it is gone;
        // EPERM means it runs under another user. Files of this very process count as alive, so a
        // second replacement under way here is left alone.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;  // alive, or not ours to judge
        const std::string path = where + std::string(n);
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            stale.push_back(path);
    }
    ::closedir(d);
    // Deleting waits until the listing is closed, so the directory does not change while it is
    // being read.
    for (const std::string& path : stale) ::unlink(path.c_str());
}

}  // namespace

// Many errno values fold into few DOS codes, and unknown ones become a general failure. File and
// FileReplacement test for EIO themselves before coming here, to report a read or write fault
// instead.
int dosErrorFromErrno(int err) {
    switch (err) {
        case 0: return kOk;
        case ENOENT: return kFileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP: return kPathNotFound;
        case EMFILE:
        case ENFILE: return kTooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EROFS:
        case EEXIST:
        case EISDIR:
        case ETXTBSY:
        case EBUSY:
        case ENOTEMPTY: return kAccessDenied;
        case EBADF: return kInvalidHandle;
        case EINVAL: return kInvalidAccess;
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return kDiskFull;
        case EIO: return kGeneralFailure;
        default: return kGeneralFailure;
    }
}

// ENOENT does not tell a missing file from a missing directory, but DOS does: "NODIR\A.TXT" gives
// path not found when NODIR is absent, and file not found when it exists. The error comes in as a
// value because the calls made here may overwrite errno.
int dosErrorForPath(int err, std::string_view dosPath) {
    if (err == ENOENT) {
        std::string p = resolve(dosPath);
        struct stat st;
        std::string parent = parentOf(p);
        if (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kPathNotFound;
    }
    return dosErrorFromErrno(err);
}

std::string resolve(std::string_view dosPath) {
    std::string p = normalise(dosPath);
    // An exact match wins over one that differs in case and saves the walk. An empty path stays
    // empty, which several callers test for.
    if (p.empty() || lexists(p)) return p;
    const bool absolute = p[0] == '/';
    const bool trailing = p.size() > 1 && p.back() == '/';
    std::string out = absolute ? "/" : "";
    std::size_t pos = absolute ? 1 : 0;
    bool matching = true;  // once a component is missing, the rest stays as given
    // With a trailing slash, the last pass starts at the end and sees an empty component, which is
    // skipped; after it `pos` lies past the end and the loop stops.
    while (pos <= p.size()) {
        std::size_t next = p.find('/', pos);
        if (next == std::string::npos) next = p.size();
        std::string_view comp(p.data() + pos, next - pos);
        pos = next + 1;
        if (comp.empty()) continue;
        std::string candidate = out + std::string(comp);
        // Components that exist as spelled need no directory scan, and "." and ".." are not names
        // to search for. With "/work/A.TXT" on disk, "\WORK\a.txt" first becomes "/work" and then
        // "/work/A.TXT".
        if (matching && comp != "." && comp != ".." && !lexists(candidate)) {
            std::string found;
            if (findNoCase(out.empty() ? "." : out, comp, found))
                candidate = out + found;
            else
                matching = false;
        }
        out = candidate;
        // `out` ends in a slash between passes, so the next component can simply be appended. The
        // extra one is removed after the loop, unless the caller gave one or the path is the root.
        out += '/';
    }
    if (out.size() > 1 && !trailing) out.pop_back();
    if (out.empty()) out = absolute ? "/" : ".";
    return out;
}

// Unlike resolve(), this keeps the drive letter and the spelling and does not look at the disk.
std::string shownPath(std::string_view dosPath) {
    std::string out(dosPath);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

// stat() follows links, so a dangling link does not exist here, although resolve() accepts its
// name.
bool exists(std::string_view dosPath) {
    struct stat st;
    return ::stat(resolve(dosPath).c_str(), &st) == 0;
}

bool isDirectory(std::string_view dosPath) {
    struct stat st;
    return ::stat(resolve(dosPath).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// ---- File ----

File::~File() { close(); }

// The source gives up its descriptor; otherwise its destructor would close the one now held here.
File::File(File&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

File& File::operator=(File&& other) noexcept {
    // Without this test, assigning an object to itself would close its own file and lose it.
    if (this != &other) {
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

// A file already open is closed first, even when the new open then fails. fd_ is set last, so
// after an error the object is simply closed.
int File::open(std::string_view dosPath, OpenMode mode) {
    close();
    std::string p = resolve(dosPath);
    if (p.empty()) return kFileNotFound;
    int flags = O_CLOEXEC;
    switch (mode) {
        case OpenMode::Read: flags |= O_RDONLY; break;
        case OpenMode::ReadWrite: flags |= O_RDWR; break;
        case OpenMode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    }
    int fd;
    do {
        fd = ::open(p.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return dosErrorForPath(errno, dosPath);
    struct stat st;
    // POSIX lets a directory be opened for reading, so the kind is checked on the descriptor after
    // the open succeeds.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return kAccessDenied;  // DOS cannot open a directory as a file
    }
    fd_ = fd;
    return kOk;
}

void File::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

// Loops because one read() may deliver less than asked. End of file is not an error: the result is
// kOk with `got` below the size of `out`. After a failure `got` still counts the bytes that
// arrived before it.
int File::read(std::span<std::byte> out, std::size_t& got) {
    got = 0;
    if (fd_ < 0) return kInvalidHandle;
    while (got < out.size()) {
        ssize_t n = ::read(fd_, out.data() + got, out.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno == EIO ? kReadFault : fail(errno);
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return kOk;
}

// Reports a short file and a read error alike as false; a caller that must tell them apart needs
// read().
bool File::readExact(std::span<std::byte> out) {
    std::size_t got = 0;
    return read(out, got) == kOk && got == out.size();
}

int File::write(std::span<const std::byte> data) {
    if (fd_ < 0) return kInvalidHandle;
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd_, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EBADF) return kAccessDenied;  // a handle opened for reading
            return errno == EIO ? kWriteFault : fail(errno);
        }
        // A write that makes no progress is treated as a fault, since repeating it could loop
        // forever. Data from earlier passes stays in the file.
        if (n == 0) return kWriteFault;
        done += static_cast<std::size_t>(n);
    }
    return kOk;
}

int File::seek(std::int64_t offset) {
    if (fd_ < 0) return kInvalidHandle;
    // Offsets beyond the end are accepted by lseek(); the file grows when something is written
    // there, with zeros in the gap.
    if (offset < 0) return kInvalidAccess;
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) return fail(errno);
    return kOk;
}

std::int64_t File::tell() const {
    if (fd_ < 0) return -1;
    return static_cast<std::int64_t>(::lseek(fd_, 0, SEEK_CUR));
}

std::int64_t File::size() const {
    if (fd_ < 0) return -1;
    struct stat st;
    if (::fstat(fd_, &st) != 0) return -1;
    return static_cast<std::int64_t>(st.st_size);
}

// A length beyond the present end extends the file with zeros. The file position does not move
// either way.
int File::truncate(std::int64_t length) {
    if (fd_ < 0) return kInvalidHandle;
    if (length < 0) return kInvalidAccess;
    if (::ftruncate(fd_, static_cast<off_t>(length)) != 0) return fail(errno);
    return kOk;
}

// Zero stands for no stamp. It cannot be mistaken for a real one, as packDosStamp() puts at least
// month 1 and day 1 into the upper half.
std::uint32_t File::dosStamp() const {
    struct stat st;
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return 0;
    return packDosStamp(static_cast<std::int64_t>(st.st_mtime));
}

// ---- whole files ----

int readFile(std::string_view dosPath, std::vector<std::byte>& out) {
    out.clear();
    File f;
    if (int e = f.open(dosPath, OpenMode::Read)) return e;
    std::int64_t n = f.size();
    if (n < 0) return kReadFault;
    // The size is a snapshot: a file that shrinks before the read is cut to the bytes received,
    // and bytes added later are left out. `out` is empty after an error.
    out.resize(static_cast<std::size_t>(n));
    std::size_t got = 0;
    if (int e = f.read(out, got)) {
        out.clear();
        return e;
    }
    out.resize(got);
    return kOk;
}

FileReplacement::~FileReplacement() { abandon(); }

// Prepares a new file and leaves the target's contents untouched until commit(). A replacement
// still in progress on this object is dropped first.
int FileReplacement::open(std::string_view dosPath) {
    abandon();
    error_ = kOk;
    std::string target = resolve(dosPath);
    if (target.empty()) return error_ = kFileNotFound;
    // Through a link, the file it names is the one replaced.
    struct stat lst;
    // rename() would replace the link itself, so the link is followed to its file beforehand.
    if (::lstat(target.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        char* real = ::realpath(target.c_str(), nullptr);
        if (real) {
            target = real;
            std::free(real);
        }
    }
    struct stat old;
    hadOld_ = ::stat(target.c_str(), &old) == 0;
    if (hadOld_ && S_ISDIR(old.st_mode)) return error_ = kAccessDenied;
    // A read-only file stays as it is, as DOS would refuse to write it.
    if (hadOld_ && ::access(target.c_str(), W_OK) != 0) return error_ = kAccessDenied;
    // The mask drops the file type and keeps the permission bits, which commit() gives to the new
    // file.
    oldMode_ = hadOld_ ? (old.st_mode & 07777) : 0;
    dir_ = parentOf(target);
    const std::string name =
        target.substr(target.find_last_of('/') == std::string::npos ? 0 : target.find_last_of('/') + 1);
    // Empty for a bare name, so that the temporary name stays relative to the current directory.
    const std::string where = target.find('/') == std::string::npos ? std::string() : dir_ + "/";
    removeStaleReplacements(where, name);
    // The temporary file shares the target's directory because rename() cannot cross file systems.
    // The process number in its name lets removeStaleReplacements() recognise leftovers.
    const std::string tmpl = where + replacementPrefix(name) + std::to_string(::getpid()) + ".XXXXXX";
    // mkostemp() writes the chosen characters into the template, so it needs a writable buffer
    // ending in a zero.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    fd_ = ::mkostemp(buf.data(), O_CLOEXEC);
    if (fd_ < 0) return error_ = dosErrorForPath(errno, dosPath);
    temp_ = buf.data();
    target_ = target;
    return kOk;
}

// The first error sticks: later writes do nothing and return it, and commit() then refuses the
// replacement. A series of writes can therefore be checked once, at commit().
int FileReplacement::write(std::span<const std::byte> data) {
    if (fd_ < 0 && error_ == kOk) error_ = kWriteFault;
    std::size_t done = 0;
    while (error_ == kOk && done < data.size()) {
        ssize_t n = ::write(fd_, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) error_ = n < 0 ? (errno == EIO ? kWriteFault : fail(errno)) : kWriteFault;
        else done += static_cast<std::size_t>(n);
    }
    return error_;
}

// pwrite() leaves the file position alone. After 100 bytes from write(), a writeAt() at offset 0
// changes the start, and the next write() goes on at 100.
int FileReplacement::writeAt(std::uint64_t offset, std::span<const std::byte> data) {
    if (fd_ < 0 && error_ == kOk) error_ = kWriteFault;
    std::size_t done = 0;
    while (error_ == kOk && done < data.size()) {
        ssize_t n = ::pwrite(fd_, data.data() + done, data.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) error_ = n < 0 ? (errno == EIO ? kWriteFault : fail(errno)) : kWriteFault;
        else done += static_cast<std::size_t>(n);
    }
    return error_;
}

// The order matters: contents reach the disk before the rename, so the target's name leads to the
// old file or to the complete new one. On failure the target is kept and the temporary file
// removed. Calling it again after success gives a write fault, as nothing is open.
int FileReplacement::commit() {
    if (fd_ < 0) return error_ == kOk ? kWriteFault : error_;
    if (error_ == kOk) {
        // umask() can be read only by setting it, so it is set and put back at once. A new file
        // under mask 022 gets 0666 & ~022, which is 0644. mkostemp() grants access to the owner
        // alone, so the mode must be set here.
        mode_t mode = hadOld_ ? static_cast<mode_t>(oldMode_) : (0666 & ~[] {
            mode_t m = ::umask(0);
            ::umask(m);
            return m;
        }());
        ::fchmod(fd_, mode);
        if (::fsync(fd_) != 0) error_ = kWriteFault;
    }
    // Some file systems report a failed write as late as close(), so its result still decides
    // whether the rename may happen.
    if (::close(fd_) != 0 && error_ == kOk) error_ = kWriteFault;
    fd_ = -1;
    if (error_ == kOk && ::rename(temp_.c_str(), target_.c_str()) != 0) error_ = fail(errno);
    if (error_ != kOk) {
        ::unlink(temp_.c_str());
        temp_.clear();
        return error_;
    }
    // Clearing the name keeps abandon(), which the destructor runs, from deleting a path this
    // object no longer owns.
    temp_.clear();
    // Syncing the directory makes the rename itself last through a crash. Its result is ignored
    // because the new file is already in place.
    int dfd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return kOk;
}

// Harmless to repeat and after commit(), since both the descriptor and the name are then cleared.
// error_ keeps its value.
void FileReplacement::abandon() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

// On an early return the destructor of `f` deletes the temporary file, so the old contents survive
// a failed write.
int replaceFile(std::string_view dosPath, std::span<const std::byte> data) {
    FileReplacement f;
    if (int err = f.open(dosPath); err != kOk) return err;
    if (int err = f.write(data); err != kOk) return err;
    return f.commit();
}

bool sameFile(std::string_view a, std::string_view b) {
    const std::string ra = resolve(a), rb = resolve(b);
    if (ra.empty() || rb.empty()) return false;
    struct stat sa, sb;
    const bool hasA = ::stat(ra.c_str(), &sa) == 0, hasB = ::stat(rb.c_str(), &sb) == 0;
    // Device and inode together identify a file, so two hard links, or a link and its target,
    // count as the same.
    if (hasA && hasB) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    if (hasA != hasB) return false;
    // Neither exists yet: the same place when their directories are the same
    // directory and their names are equal.
    auto split = [](const std::string& p) {
        const auto slash = p.find_last_of('/');
        return std::make_pair(slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : p.substr(0, slash)),
                              slash == std::string::npos ? p : p.substr(slash + 1));
    };
    const auto [dirA, nameA] = split(ra);
    const auto [dirB, nameB] = split(rb);
    return nameA == nameB && ::stat(dirA.c_str(), &sa) == 0 && ::stat(dirB.c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int removeFile(std::string_view dosPath) {
    std::string p = resolve(dosPath);
    struct stat st;
    // The check uses lstat(), so a link to a directory passes and the link itself is removed.
    if (::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return kAccessDenied;
    if (::unlink(p.c_str()) != 0) return dosErrorForPath(errno, dosPath);
    return kOk;
}

int renameFile(std::string_view from, std::string_view to) {
    std::string a = resolve(from);
    std::string b = resolve(to);
    struct stat st;
    if (::lstat(a.c_str(), &st) != 0) return dosErrorForPath(errno, from);
    // DOS never renames over an existing file; a change of case only is allowed.
    if (::lstat(b.c_str(), &st) == 0 && !sameNoCase(a, b)) return kAccessDenied;
    // The source was found above, so a missing path at this point is judged by the destination's
    // directory.
    if (::rename(a.c_str(), b.c_str()) != 0) return dosErrorForPath(errno, to);
    return kOk;
}

// Because resolve() ignores case, asking for "WORK" beside an existing "work" ends in access
// denied and creates no second directory. Missing parents are not created.
int makeDirectory(std::string_view dosPath) {
    if (::mkdir(resolve(dosPath).c_str(), 0777) != 0) return dosErrorForPath(errno, dosPath);
    return kOk;
}

int changeDirectory(std::string_view dosPath) {
    std::string p = resolve(dosPath);
    if (p.empty()) return kPathNotFound;
    // ENOENT becomes path not found directly, as the missing thing is itself a directory.
    if (::chdir(p.c_str()) != 0) return errno == ENOENT ? kPathNotFound : fail(errno);
    return kOk;
}

std::string currentDirectory() {
    std::vector<char> buf(PATH_MAX);
    // ERANGE means the buffer is too small, so it doubles and tries again; other failures give an
    // empty string.
    while (::getcwd(buf.data(), buf.size()) == nullptr) {
        if (errno != ERANGE) return std::string();
        buf.resize(buf.size() * 2);
    }
    return std::string(buf.data());
}

int fileStamp(std::string_view dosPath, std::uint32_t& stamp) {
    stamp = 0;
    struct stat st;
    if (::stat(resolve(dosPath).c_str(), &st) != 0) return dosErrorForPath(errno, dosPath);
    stamp = packDosStamp(static_cast<std::int64_t>(st.st_mtime));
    return kOk;
}

int setFileStamp(std::string_view dosPath, std::uint32_t stamp) {
    std::int64_t t = unpackDosStamp(stamp);
    // Refuses a stamp that is no valid date, such as 0, whose month is 0, before the file is
    // touched.
    if (t < 0) return kInvalidAccess;
    timespec times[2];
    times[0].tv_sec = 0;
    // Leaves the access time as it is; just the modification time is set.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(t);
    times[1].tv_nsec = 0;
    if (::utimensat(AT_FDCWD, resolve(dosPath).c_str(), times, 0) != 0)
        return dosErrorForPath(errno, dosPath);
    return kOk;
}

// The upper half holds year - 1980, month and day, the lower half hour, minute and seconds halved.
// 2024-03-15 14:30:10 local time gives 0x586F and 0x73C5, so 0x586F73C5. Stamps order by time when
// compared as unsigned numbers.
std::uint32_t packDosStamp(std::int64_t unixTime) {
    std::time_t t = static_cast<std::time_t>(unixTime);
    std::tm tm{};
    if (!::localtime_r(&t, &tm)) return (1u << 5 | 1u) << 16;
    int year = tm.tm_year + 1900;
    if (year < 1980) return (1u << 5 | 1u) << 16;  // 1980-01-01 00:00:00
    // Seven bits hold years up to 1980 + 127, so later times stop at 2107-12-31 23:59:58.
    if (year > 2107) return ((127u << 9) | (12u << 5) | 31u) << 16 | (23u << 11) | (59u << 5) | 29u;
    std::uint32_t date = static_cast<std::uint32_t>((year - 1980) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday);
    std::uint32_t time = static_cast<std::uint32_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2);
    return date << 16 | time;
}

std::int64_t unpackDosStamp(std::uint32_t stamp) {
    std::uint32_t date = stamp >> 16, time = stamp & 0xFFFF;
    std::tm tm{};
    // tm_year counts from 1900, so the DOS base year 1980 is 80.
    tm.tm_year = static_cast<int>((date >> 9) & 127) + 80;
    tm.tm_mon = static_cast<int>((date >> 5) & 15) - 1;
    tm.tm_mday = static_cast<int>(date & 31);
    tm.tm_hour = static_cast<int>(time >> 11);
    tm.tm_min = static_cast<int>((time >> 5) & 63);
    tm.tm_sec = static_cast<int>(time & 31) * 2;
    // mktime() would carry excess values over into the next unit instead of failing, so they are
    // refused first. The day is checked just against 0: 31 February passes and becomes a day in
    // March.
    if (tm.tm_mon < 0 || tm.tm_mon > 11 || tm.tm_mday < 1 || tm.tm_hour > 23 || tm.tm_min > 59 ||
        tm.tm_sec > 59)
        return -1;
    // A negative value lets the C library work out whether summer time applied on that date.
    tm.tm_isdst = -1;
    std::time_t t = std::mktime(&tm);
    return t == static_cast<std::time_t>(-1) ? -1 : static_cast<std::int64_t>(t);
}

// ---- find first / next ----

bool wildcardMatch(std::string_view pattern, std::string_view name) {
    // Iterative glob with one backtrack point for the last '*'.
    std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || upper(pattern[p]) == upper(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            // The star first matches nothing, and its place is remembered in case the rest does
            // not fit.
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            // On a mismatch the star takes one more character and matching resumes behind it. For
            // "A*C" and "ABBC" it grows to "B", then "BB", and then C fits.
            p = starP + 1;
            n = ++starN;
        } else {
            break;
        }
    }
    if (n == name.size()) {
        while (p < pattern.size() && pattern[p] == '*') ++p;
        if (p == pattern.size()) return true;
    }
    // DOS: "NAME.*" also matches a name with no extension, "*.*" everything.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
        name.find('.') == std::string_view::npos)
        return wildcardMatch(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

int findAll(std::string_view pattern, std::uint8_t attrMask, std::vector<FindEntry>& out) {
    out.clear();
    std::string p = normalise(pattern);
    std::string dirPart, namePart;
    auto slash = p.find_last_of('/');
    if (slash == std::string::npos) {
        dirPart = ".";
        namePart = p;
    } else {
        dirPart = slash == 0 ? "/" : p.substr(0, slash);
        namePart = p.substr(slash + 1);
    }
    // A pattern ending in a separator lists the whole directory: "C:\WORK\" searches "/WORK" for
    // "*".
    if (namePart.empty()) namePart = "*";
    std::string dir = resolve(dirPart);
    struct stat dst;
    if (::stat(dir.c_str(), &dst) != 0 || !S_ISDIR(dst.st_mode)) return kPathNotFound;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return errno == EACCES ? kAccessDenied : kPathNotFound;
    const bool isRoot = dir == "/";
    while (dirent* e = ::readdir(d)) {
        std::string_view n(e->d_name);
        const bool dotEntry = n == "." || n == "..";
        // The DOS root directory has no "." and ".." entries.
        if (dotEntry && isRoot) continue;
        if (!wildcardMatch(namePart, n)) continue;
        std::string full = dir + "/" + std::string(n);
        struct stat st;
        if (::stat(full.c_str(), &st) != 0) continue;  // a dangling link lists as nothing
        std::uint8_t attr = 0;
        if (S_ISDIR(st.st_mode)) attr |= kAttrDirectory;
        else if (S_ISREG(st.st_mode)) attr |= kAttrArchive;
        else continue;  // devices, pipes and sockets are not files to DOS
        if (n.front() == '.' && !dotEntry) attr |= kAttrHidden;
        if (::access(full.c_str(), W_OK) != 0) attr |= kAttrReadOnly;
        // Like DOS, directories and hidden files only when asked for.
        if ((attr & kAttrDirectory) && !(attrMask & kAttrDirectory)) continue;
        if ((attr & kAttrHidden) && !(attrMask & kAttrHidden)) continue;
        FindEntry fe;
        fe.name.assign(n);
        fe.attr = attr;
        fe.stamp = packDosStamp(static_cast<std::int64_t>(st.st_mtime));
        // The entry's size has 32 bits, so larger files show the highest value instead of wrapping
        // round to a small one.
        fe.size = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<std::uint32_t>(st.st_size);
        out.push_back(std::move(fe));
    }
    ::closedir(d);
    std::sort(out.begin(), out.end(), [](const FindEntry& a, const FindEntry& b) {
        std::string ua(a.name), ub(b.name);
        for (char& c : ua) c = upper(c);
        for (char& c : ub) c = upper(c);
        // Names equal but for case are ordered by their exact bytes, so the list does not depend
        // on the order of readdir().
        return ua != ub ? ua < ub : a.name < b.name;
    });
    // An existing directory without matches ends here with kNoMoreFiles, unlike a missing one,
    // which gives kPathNotFound.
    return out.empty() ? kNoMoreFiles : kOk;
}

// Counts by trying: descriptors stay open until the limit or the first failure, since closing each
// at once would free its place again. They are released before returning, so the count holds for
// that moment.
int countOpenableHandles(int limit) {
    std::vector<int> fds;
    for (int i = 0; i < limit; ++i) {
        int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0) break;
        fds.push_back(fd);
    }
    for (int fd : fds) ::close(fd);
    return static_cast<int>(fds.size());
}

}  // namespace platform::dosfs
