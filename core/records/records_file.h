// Records.dat held for a read-modify-write. Several trainers may share one
// working folder, so a save locks the file itself (flock), reads the table
// as it stands now and replaces it while the others wait.
#pragma once

#include "core/records/record_table.h"

#include <chrono>
#include <optional>
#include <string>
#include <sys/stat.h>

// The box text when the wait ran out.
Text RecordsLockedMessage(const std::string& fileName);

class LockedRecordsFile {
public:
    // Opens the file (creating it empty when it is missing) and locks it,
    // waiting at most `wait`. Throws AppError "Cannot create file <name>"
    // when it cannot be opened for writing or is no regular file, and
    // RecordsLockedMessage when the lock stays taken.
    LockedRecordsFile(const std::string& fileName, std::chrono::milliseconds wait);
    ~LockedRecordsFile();

    // The table in the file now; nothing when the file was just created or
    // cannot be read as a table.
    std::optional<TRecordTable> Table() const;

    // Replaces the file's content with the table's 40 lines, keeping its mode
    // and, where the process may, its owner. Through a new file beside it and
    // a rename, so that a crash, a kill, a full or failing disk leave the
    // former file whole; in place only where the folder allows no new file.
    // Throws AppError "Cannot create file <name>" when the file was left as
    // it was. Returns false when the new content is in place but the folder
    // could not be synced, so the rename might not survive a power cut.
    bool Write(const TRecordTable& table);

    // The name a save writes to before the rename: recognisably ours, and
    // only ever written under the lock, so a leftover of a killed save is
    // removed by the next one.
    static std::string TemporaryName(const std::string& path);

    LockedRecordsFile(const LockedRecordsFile&) = delete;
    LockedRecordsFile& operator=(const LockedRecordsFile&) = delete;

private:
    void WriteInPlace(const std::string& bytes);

    std::string fileName;  // as the user named it, for the messages
    std::string path;      // where it is written: a symbolic link's target
    int fd = -1;
    bool created = false;   // missing until this save
    bool replaced = false;  // the new content is in place
    struct stat info {};
};
