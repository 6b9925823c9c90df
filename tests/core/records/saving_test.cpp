// Saving Records.dat where the folder, the disk, the owner or another trainer
// make it hard: what ends up on disk and what the user is told.
#include "core/records/record_table.h"
#include "core/records/records_file.h"
#include "core/text/app_error.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Checks saves against real files: each test fills a temporary working directory, has a result
// saved there and compares the file, the folder's entries and what was reported. The situations
// run the saver as a separate process, under strace or setpriv where a row needs it, while the
// other tests drive RecordBook directly or in forked children. Expected tables grow from OldTable
// through InsertRecord, so they follow the program's own ranking. Records.dat must be written
// before Load, and a test that changes the file does so between Load and AddResult.
void PrintTo(const TRecord& record, std::ostream* out)
{
    *out << '{' << cp1251::ToUtf8(record.Name) << ", " << record.Score << ", " << record.Characters << ", "
         << record.Speed << '}';
}

namespace {

constexpr uid_t Nobody = 65534;

TRecordTable OldTable()
{
    // Parsing an empty string supplies the remaining rows, so the table differs from that one in
    // row 0 only.
    TRecordTable table = ParseRecords("");
    table[0] = {"old", 100, 10, 60};
    return table;
}

TRecordTable With(TRecordTable table, std::initializer_list<TRecord> results)
{
    // Each result goes into the table the earlier ones have already changed; the parameter is a
    // copy, so the caller's table stays as it was.
    for (const TRecord& record : results)
        InsertRecord(table, record);
    return table;
}

// What every saver below offers: 25 characters in 3 seconds, placed first.
const TRecord New = *ResultOf("new", 25, 3);

struct Outcome {
    // Stays -1 when no pipe could be made, which matches neither 0 nor 1, the codes the tests
    // expect.
    int exitCode = -1;
    std::string output;
};

// Runs a command in the working directory and collects its standard output.
Outcome RunCommand(const std::vector<std::string>& command)
{
    int out[2];
    if (pipe(out) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        for (const std::string& word : command)
            argv.push_back(const_cast<char*>(word.c_str()));
        // execvp finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails. _exit skips the exit handlers and buffered output
        // inherited from the test program, which would otherwise run or be printed twice.
        _exit(127);
    }
    // The parent has to give up its own write end, or the read loop below would never see the end
    // of the output.
    close(out[1]);
    Outcome run;
    char buffer[256];
    ssize_t got = 0;
    // Reads to the end before waiting: a child blocked on a full pipe would never exit if the
    // parent waited first.
    while ((got = read(out[0], buffer, sizeof buffer)) > 0)
        run.output.append(buffer, static_cast<std::size_t>(got));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A death by signal becomes 128 plus its number, so signal 9 gives 137 and cannot pass for an
    // ordinary exit with 0 or 1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (!run.output.empty() && run.output.back() == '\n')
        run.output.pop_back();
    return run;
}

// strace hands on the exit code of the program it ran, so 0 means that it was found and was
// allowed to trace.
bool StraceWorks()
{
    return RunCommand({"strace", "-qq", "-o", "/dev/null", "-e", "trace=none", "true"}).exitCode == 0;
}

// The saver program, copied where an unprivileged user may run it (the build
// tree may lie in root's home).
class SaverCopy {
public:
    SaverCopy()
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array.
        char name[] = "/tmp/stukotei-saver-XXXXXX";
        folder = mkdtemp(name);
        // mkdtemp gives the folder mode 0700, which would keep the unprivileged user out.
        chmod(folder.c_str(), 0755);
        path = folder + "/records_saver";
        std::filesystem::copy_file(RECORDS_SAVER, path);
        chmod(path.c_str(), 0755);
    }
    ~SaverCopy() { std::filesystem::remove_all(folder); }
    std::string path;

private:
    std::string folder;
};

// One row of the table test: how to prepare and run a save, then what must be found afterwards.
// Rows are filled in field order, so a new field in the middle shifts the ones after it.
struct SaveSituation {
    const char* name;
    bool needsRoot;
    // Root would write anywhere: the save runs as an ordinary user.
    bool asUser;
    // These words go in front of the saver's path; empty means that it runs directly. In the
    // strace rows, inject makes the named sync call fail with EIO.
    std::vector<std::string> tool;  // the saver runs under it
    std::function<void(int& heldLock)> prepare;
    // Afterwards:
    bool saved;           // the new table on disk, or else the old one whole
    // Independent of saved: when the folder sync fails after the rename, the new table is on disk
    // and the user still gets the error.
    std::string message;  // what the user is told; empty when the save went through
    std::vector<std::string> files;
    mode_t mode = 0;  // 0: not looked at
    uid_t owner = 0;
};

void PrintTo(const SaveSituation& situation, std::ostream* out)
{
    *out << situation.name;
}

// Must stay above Situations, whose rows copy it while the globals are being initialised in order.
const std::vector<std::string> OnlyTheFile{"Records.dat"};

const SaveSituation Situations[] = {
    {"FolderReadOnlyFileWritable", false, true, {},
     [](int&) {
         // As root the saver will run as Nobody, so the file has to be theirs; otherwise it
         // already belongs to the user running the test.
         if (geteuid() == 0) {
             ASSERT_EQ(chown("Records.dat", Nobody, Nobody), 0);
         }
         // Without write permission on the folder nothing can be created, renamed or removed in
         // it, so only the file itself can take the new table.
         ASSERT_EQ(chmod(".", 0555), 0);
     },
     true, "", OnlyTheFile},
    {"DiskFailsTheFileSync", false, false,
     {"strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=fdatasync", "-e", "inject=fdatasync:error=EIO"},
     [](int&) {}, false, "Cannot create file Records.dat", OnlyTheFile},
    {"DiskFailsTheFolderSyncAfterTheRename", false, false,
     {"strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=fsync", "-e", "inject=fsync:error=EIO"},
     [](int&) {}, true, "Cannot create file Records.dat", OnlyTheFile},
    {"LeftoverOfAKilledSaveIsRemovedOthersStay", false, false, {},
     [](int&) {
         // Both copies hold the same table, so only the name can decide which one goes.
         std::filesystem::copy_file("Records.dat", "Records.dat.saving");
         std::filesystem::copy_file("Records.dat", "Records.dat.backup");
     },
     true, "", {"Records.dat", "Records.dat.backup"}},
    // Not ours to remove: the save goes through another new file beside it.
    {"ADirectoryWhereTheNewFileWouldGo", false, false, {},
     [](int&) { ASSERT_TRUE(std::filesystem::create_directory("Records.dat.saving")); },
     true, "", {"Records.dat", "Records.dat.saving"}},
    {"OwnFileKeepsItsMode", false, false, {},
     [](int&) { ASSERT_EQ(chmod("Records.dat", 0604), 0); }, true, "", OnlyTheFile, 0604},
    {"RootKeepsAnotherUsersReadOnlyFileTheirs", true, false, {},
     [](int&) {
         ASSERT_EQ(chown("Records.dat", Nobody, Nobody), 0);
         // No write bit is left for anyone, and a replacement with root's ids or a default mode
         // would fail the checks at the end.
         ASSERT_EQ(chmod("Records.dat", 0440), 0);
     },
     true, "", OnlyTheFile, 0440, Nobody},
    {"LockHeldByAHangingTrainer", false, false, {},
     [](int& heldLock) {
         // flock belongs to this opening of the file, so the descriptor must stay open until the
         // saver has finished.
         heldLock = open("Records.dat", O_RDONLY);
         ASSERT_EQ(flock(heldLock, LOCK_EX), 0);
     },
     false, RecordsLockedMessage("Records.dat"), OnlyTheFile},
};

class SaveSituationTest : public ::testing::TestWithParam<SaveSituation> {
protected:
    // One copy of the program serves all the rows, while each row gets a fresh working directory.
    static void SetUpTestSuite() { saver = new SaverCopy; }
    static void TearDownTestSuite() { delete saver; }
    static SaverCopy* saver;

    WorkingDirectory dir;
};
SaverCopy* SaveSituationTest::saver = nullptr;

TEST_P(SaveSituationTest, LeavesAWholeFileAndSaysWhatHappened)
{
    const SaveSituation& situation = GetParam();
    if (situation.needsRoot && geteuid() != 0)
        GTEST_SKIP() << "only root may save another user's file; run as root to see it";
    if (!situation.tool.empty() && situation.tool[0] == "strace" && !StraceWorks())
        GTEST_SKIP() << "strace cannot trace here, so no disk failure can be injected";
    const std::string old = FormatRecords(OldTable());
    dir.Write("Records.dat", old);
    std::vector<std::string> command = situation.tool;
    if (situation.asUser && geteuid() == 0) {
        // Lets the unprivileged user create files here. It comes before prepare, which may take
        // the permission away again.
        ASSERT_EQ(chmod(dir.Path().c_str(), 0777), 0);
        command.insert(command.end(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    }
    int heldLock = -1;
    situation.prepare(heldLock);
    // A failed ASSERT inside prepare leaves only the lambda, so the test has to stop here itself.
    if (HasFatalFailure())
        return;
    // The last argument limits the lock wait to 300 ms, so the row with the held lock ends soon.
    command.insert(command.end(), {saver->path, New.Name, "25", "3", "300"});

    const Outcome run = RunCommand(command);
    if (heldLock >= 0)
        close(heldLock);
    // An ordinary user could not delete the files in a folder left at 0555.
    chmod(dir.Path().c_str(), 0755);

    EXPECT_EQ(run.output, situation.message.empty() ? "row 0" : situation.message);
    EXPECT_EQ(run.exitCode, situation.message.empty() ? 0 : 1);
    // Either the complete new table or the old bytes: a half-written file matches neither.
    EXPECT_EQ(dir.Read("Records.dat"), situation.saved ? FormatRecords(With(OldTable(), {New})) : old);
    EXPECT_EQ(FilesIn(dir.Path()), situation.files);
    struct stat st {};
    ASSERT_EQ(stat("Records.dat", &st), 0);
    if (situation.mode != 0) {
        EXPECT_EQ(st.st_mode & 07777, situation.mode);
    }
    if (situation.owner != 0) {
        EXPECT_EQ(st.st_uid, situation.owner);
        EXPECT_EQ(st.st_gid, situation.owner);
    }
}

INSTANTIATE_TEST_SUITE_P(Saving, SaveSituationTest, ::testing::ValuesIn(Situations),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SavingAtOnce, TrainersSharingOneFileLoseNoResult)
{
    WorkingDirectory dir;
    dir.Write("Records.dat", FormatRecords(OldTable()));
    // Every trainer reads the file at its start, long before any of them saves.
    constexpr int Trainers = 6;
    // ready carries one byte from each child to the test; go carries nothing, and its closing is
    // the signal to save.
    int ready[2], go[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(go), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < Trainers; ++i) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // A child that kept its own copy of the write end would wait for ever, since the pipe
            // would never count as closed.
            close(go[1]);
            RecordBook book;
            book.Load();
            char byte = 1;
            (void)!write(ready[1], &byte, 1);
            (void)!read(go[0], &byte, 1);  // returns when the test closes the pipe
            try {
                book.AddResult("t" + std::to_string(i), 10 + i, 1);
            } catch (...) {
                _exit(1);
            }
            _exit(book.NewRecordRow() >= 0 ? 0 : 2);
        }
        children.push_back(child);
    }
    char byte = 0;
    // Six bytes mean that all children have loaded the old table and closed their copies of go[1],
    // so the close below releases them together.
    for (int i = 0; i < Trainers; ++i)
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(go[1]);
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    // Inserted in order 0 to 5, though the children may save in another: the finished table must
    // come out the same.
    TRecordTable expected = OldTable();
    for (int i = 0; i < Trainers; ++i)
        InsertRecord(expected, *ResultOf("t" + std::to_string(i), 10 + i, 1));
    EXPECT_EQ(ParseRecords(dir.Read("Records.dat")), expected);
    EXPECT_EQ(FilesIn(dir.Path()), OnlyTheFile);
}

struct ChangeOnDisk {
    const char* what;
    std::function<void()> change;  // after this trainer has read the file
    TRecordTable saved;            // what is then saved and shown
};

TEST(SavingAfterAChange, PlacesTheResultIntoTheTableOnDiskOrElseIntoItsOwn)
{
    const TRecord other = *ResultOf("other", 20, 3);
    const ChangeOnDisk rows[] = {
        {"another trainer saved a result", [&] { WriteRecords("Records.dat", With(OldTable(), {other})); },
         With(OldTable(), {other, New})},
        {"the file holds no table any more", [] { std::ofstream("Records.dat") << "x\r\n1.5\r\n0\r\n0\r\n"; },
         With(OldTable(), {New})},
        {"the file is gone", [] { std::filesystem::remove("Records.dat"); }, With(OldTable(), {New})},
    };
    for (const ChangeOnDisk& row : rows) {
        WorkingDirectory dir;
        dir.Write("Records.dat", FormatRecords(OldTable()));
        RecordBook book;
        book.Load();
        // Comes after Load, so the book holds OldTable in memory while the disk says something
        // else.
        row.change();
        book.AddResult(New.Name, 25, 3);
        EXPECT_EQ(book.NewRecordRow(), 0) << row.what;
        EXPECT_EQ(ParseRecords(dir.Read("Records.dat")), row.saved) << row.what;
        EXPECT_EQ(book.Table(), row.saved) << row.what << ": the window shows what was saved";
    }
}

TEST(SavingAfterAFailure, TheUnsavedResultGoesWithTheNextSave)
{
    WorkingDirectory dir;
    dir.Write("Records.dat", FormatRecords(OldTable()));
    RecordBook book;
    book.Load();
    std::filesystem::remove("Records.dat");
    // A directory under the file's name defeats the save for root too, which permissions would
    // not.
    std::filesystem::create_directory("Records.dat");
    EXPECT_THROW(book.AddResult(New.Name, 25, 3), AppError);
    EXPECT_EQ(book.Table(), With(OldTable(), {New})) << "the window still shows the result";

    std::filesystem::remove("Records.dat");
    dir.Write("Records.dat", FormatRecords(OldTable()));
    const TRecord next = *ResultOf("next", 5, 3);
    book.AddResult(next.Name, 5, 3);
    // Row 1, because the result that failed to save still holds row 0.
    EXPECT_EQ(book.NewRecordRow(), 1);
    EXPECT_EQ(ParseRecords(dir.Read("Records.dat")), With(OldTable(), {New, next}));
}

TEST(SavingThroughALink, SavesTheTargetAndKeepsTheLink)
{
    WorkingDirectory dir;
    std::filesystem::create_directory("shared");
    dir.Write("shared/Records.dat", FormatRecords(OldTable()));
    ASSERT_EQ(symlink("shared/Records.dat", "Records.dat"), 0);
    RecordBook book;
    book.Load();
    book.AddResult(New.Name, 25, 3);
    // Renaming a new file over the link's own name would have replaced the link and left the
    // target old.
    EXPECT_TRUE(std::filesystem::is_symlink("Records.dat"));
    EXPECT_EQ(dir.Read("shared/Records.dat"), FormatRecords(With(OldTable(), {New})));
    EXPECT_EQ(FilesIn(dir.Path() + "/shared"), OnlyTheFile);
}

}  // namespace
