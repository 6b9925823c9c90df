/*
 * Reports the state of a history database by trying to open it: whether it can be read, whether
 * its pages are good, whether it would take a write, and how many trainings wait in the file
 * beside it. InspectHistory gathers these and turns a HistoryError into part of its result, while
 * CheckPages lets the error through to the caller. Both check pages by way of CheckPagesOf, which
 * shares one remembered good file under a mutex. The last two functions word the result in
 * Windows-1251.
 */
#include "core/history/file_state.h"

#include "core/text/number_format.h"

#include <mutex>
#include <unistd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace history {

namespace {

// Equal identities are taken as unchanged content: device and inode tell a replaced file, size and
// modification time one rewritten in place.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    bool operator==(const FileIdentity& other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
    }
};

std::optional<FileIdentity> IdentityOf(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

// The file last found good, so that it is not read whole again unchanged.
std::mutex checkedMutex;
std::optional<std::pair<std::string, FileIdentity>> checkedGood;

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Opens the waiting file as an ordinary store, but waits at most a second for a lock. A missing
// file throws Missing, which ends as 0 like any other failure.
std::int64_t WaitingIn(const std::string& waitingPath)
{
    try {
        HistoryStore waiting(waitingPath, HistoryStore::Access::Read, std::chrono::milliseconds(1000));
        Statement count(waiting, "SELECT count(*) FROM trainings");
        count.Step();
        return count.Int(0);
    } catch (const HistoryError&) {
        return 0;  // none, or none that can be read
    }
}

void CheckPagesOf(const HistoryStore& store, const std::string& path)
{
    // Taken before the check: if the file changes while it is read, the old identity is remembered
    // and the next call reads it again.
    const std::optional<FileIdentity> before = IdentityOf(path);
    {
        // Held only for the comparison, not for the long check, so two threads may both read the
        // same file but neither waits for the other.
        std::lock_guard lock(checkedMutex);
        if (before && checkedGood && checkedGood->first == path && checkedGood->second == *before)
            return;
    }
    store.CheckIntegrity();
    std::lock_guard lock(checkedMutex);
    // Reached only when CheckIntegrity did not throw. A file whose identity could not be read is
    // not remembered.
    if (before)
        checkedGood = {path, *before};
}

}  // namespace

void CheckPages(const std::string& path)
{
    const HistoryStore store(path, HistoryStore::Access::Read);
    CheckPagesOf(store, path);
}

HistoryFileState InspectHistory(const std::string& path, Pages pages)
{
    using Problem = HistoryError::Problem;
    HistoryFileState state;
    // Counted outside the try, so the number is there even when the history itself cannot be
    // opened.
    state.waiting = WaitingIn(WaitingPathFor(path));
    try {
        HistoryStore store(path, HistoryStore::Access::Read);
        if (pages == Pages::Check)
            CheckPagesOf(store, path);
        state.readable = true;
        // The ways a good file still does not take a training.
        if (::access(path.c_str(), W_OK) != 0 || ::access(FolderOf(path).c_str(), W_OK) != 0) {
            // The folder counts too, because SQLite creates its journal beside the database.
            state.problem = HistoryError(Problem::ReadOnly, path + ": may not be written");
        } else {
            struct statvfs disk {};
            // Root may use the reserved blocks, others may not: with 500 blocks free and 0
            // available, only root can still write.
            if (::statvfs(FolderOf(path).c_str(), &disk) == 0 &&
                (::geteuid() == 0 ? disk.f_bfree : disk.f_bavail) == 0)
                state.problem = HistoryError(Problem::Full, path + ": the disk is full");
        }
    } catch (const HistoryError& error) {
        state.problem = error;
        state.readable = error.What() == Problem::Locked;
    }
    return state;
}

Text ProblemReason(HistoryError::Problem problem)
{
    using Problem = HistoryError::Problem;
    switch (problem) {
    case Problem::Missing: return cp1251::FromUtf8("файла ещё нет");
    case Problem::NotDatabase: return cp1251::FromUtf8("это не база данных или база другой программы");
    case Problem::Damaged: return cp1251::FromUtf8("файл повреждён");
    case Problem::Unreadable: return cp1251::FromUtf8("файл не открывается");
    case Problem::ReadOnly: return cp1251::FromUtf8("файл или его папка только для чтения");
    case Problem::NewerSchema: return cp1251::FromUtf8("файл записан более новой версией тренажёра");
    case Problem::Locked: return cp1251::FromUtf8("файл занят другой программой");
    case Problem::Full: return cp1251::FromUtf8("на диске нет места");
    }
    return {};
}

Text WaitingNote(std::int64_t waiting, const std::optional<HistoryError>& problem)
{
    if (waiting <= 0)
        return {};
    const char* forms[] = {"%1 тренировка ждёт записи в History.db", "%1 тренировки ждут записи в History.db",
                           "%1 тренировок ждут записи в History.db"};
    // The plural form is the index here, so the order of the strings must follow that of its
    // enumerators.
    std::string note = forms[static_cast<int>(RussianPluralForm(waiting))];
    note.replace(note.find("%1"), 2, std::to_string(waiting));
    // Only the note is converted, since ProblemReason already returns Windows-1251.
    if (problem)
        return cp1251::FromUtf8(note + ": ") + ProblemReason(problem->What());
    return cp1251::FromUtf8(note);
}

}  // namespace history
