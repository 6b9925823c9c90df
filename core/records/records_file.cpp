#include "core/records/records_file.h"

#include "core/text/app_error.h"

#include <cerrno>
#include <climits>
#include <string>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr std::chrono::milliseconds LockPoll{10};

// Where the file is written: through a symbolic link to its target, so that
// the link itself stays (a records file shared from another folder).
std::string TargetOf(const std::string& fileName)
{
    struct stat st {};
    if (::lstat(fileName.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return fileName;
    char resolved[PATH_MAX];
    return ::realpath(fileName.c_str(), resolved) ? std::string(resolved) : fileName;
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

Text RecordsLockedMessage(const std::string& fileName)
{
    return "Cannot create file " + fileName + ": another program keeps it locked";
}

std::string LockedRecordsFile::TemporaryName(const std::string& path)
{
    return path + ".saving";
}

LockedRecordsFile::LockedRecordsFile(const std::string& fileName, std::chrono::milliseconds wait)
    : fileName(fileName), path(TargetOf(fileName))
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (int attempt = 0;; ++attempt) {
        created = false;
        // Read and write: a read-only file is not replaced, and over NFS an
        // exclusive lock needs a file open for writing.
        fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0 && errno == ENOENT) {
            fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
            created = fd >= 0;
            // Another trainer made it first: lock that one. A dangling link
            // gives EEXIST for ever, hence the bound.
            if (fd < 0 && errno == EEXIST && attempt < 8)
                continue;
        }
        if (fd < 0)
            throw AppError::CannotCreate(fileName);
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd);
            fd = -1;
            throw AppError::CannotCreate(fileName);
        }
        for (;;) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
                break;
            if (errno == EINTR)
                continue;
            // A file system without locks: save as a lone trainer would.
            if (errno != EWOULDBLOCK)
                break;
            if (std::chrono::steady_clock::now() >= deadline) {
                ::close(fd);
                fd = -1;
                throw AppError(RecordsLockedMessage(fileName));
            }
            std::this_thread::sleep_for(LockPoll);
        }
        // The trainer we waited for has replaced the file: lock the new one.
        struct stat now {};
        if (::stat(path.c_str(), &now) == 0 && SameFile(now, info))
            return;
        ::close(fd);
        fd = -1;
        if (std::chrono::steady_clock::now() >= deadline)
            throw AppError(RecordsLockedMessage(fileName));
    }
}

LockedRecordsFile::~LockedRecordsFile()
{
    if (fd < 0)
        return;
    // The empty file made for the lock holds nothing: no trace of a save
    // that did not happen.
    if (created && !replaced)
        ::unlink(path.c_str());
    ::close(fd);
}

std::optional<TRecordTable> LockedRecordsFile::Table() const
{
    if (created || ::lseek(fd, 0, SEEK_SET) != 0)
        return std::nullopt;
    const auto content = ReadOpenFile(fd);
    if (!content)
        return std::nullopt;
    try {
        return ParseRecords(*content);
    } catch (const AppError&) {
        return std::nullopt;
    }
}

bool LockedRecordsFile::Write(const TRecordTable& table)
{
    const std::string bytes = FormatRecords(table);
    std::string temporary = TemporaryName(path);
    const auto openNew = [&] {
        return ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY,
                      created ? 0666 : 0600);
    };
    ::unlink(temporary.c_str());
    int out = openNew();
    if (out < 0 && errno == EEXIST) {
        // Something that is no leftover of ours holds the name (a directory):
        // it is left alone, and a name of this process's own is taken.
        temporary += "." + std::to_string(::getpid());
        ::unlink(temporary.c_str());
        out = openNew();
    }
    if (out < 0) {
        // A folder the user may not write, holding a file the user may: the
        // file can only be rewritten where it stands.
        if (errno != EACCES || created)
            throw AppError::CannotCreate(fileName);
        WriteInPlace(bytes);
        replaced = true;
        return true;
    }
    if (!created) {
        // Only root may give a file away; an owner may still keep the group.
        // Neither is worth failing the save for: the content is what counts.
        [[maybe_unused]] const bool ownerKept = ::fchown(out, info.st_uid, info.st_gid) == 0
                                                || ::fchown(out, static_cast<uid_t>(-1), info.st_gid) == 0;
        [[maybe_unused]] const bool modeKept = ::fchmod(out, info.st_mode & 07777) == 0;
    }
    // fdatasync is the disk's last word on the content: a failure there must
    // leave the former file in place.
    bool written = WriteAll(out, bytes) && ::fdatasync(out) == 0;
    written = ::close(out) == 0 && written;
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        throw AppError::CannotCreate(fileName);
    }
    replaced = true;
    const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return true;  // a folder that may be written but not read: nothing to sync through
    const bool synced = ::fsync(folder) == 0 || errno == EINVAL;
    ::close(folder);
    return synced;
}

void LockedRecordsFile::WriteInPlace(const std::string& bytes)
{
    // The former content is overwritten from the start and cut to the new
    // length only afterwards, so a reader never sees an empty file.
    const bool written = ::lseek(fd, 0, SEEK_SET) == 0 && WriteAll(fd, bytes)
                         && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && ::fdatasync(fd) == 0;
    if (!written)
        throw AppError::CannotCreate(fileName);
}
