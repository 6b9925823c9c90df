/*
 * Checks that ReadTextFile returns either a file's bytes or a Russian message saying why not. The
 * cases go from a normal file through pipes, devices, folders, absent, empty and oversized files
 * to one without read permission. The path decides what is opened, while the name passed beside it
 * is used for the message.
 */
#include "core/texts/text_file.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Expects that no bytes came back and returns the message in UTF-8. The expectation names the path
// and does not stop the test, so the wording is still compared after it fails.
std::string Problem(const std::string& path, const char* name = "книга.txt")
{
    const TextFileRead read = ReadTextFile(path, W(name));
    EXPECT_FALSE(read.bytes) << path;
    return cp1251::ToUtf8(read.problem);
}

}  // namespace

TEST(ReadTextFile, ReadsARegularFileWhole)
{
    WorkingDirectory dir;
    // The UTF-8 byte order mark is part of what must come back: reading changes nothing, and
    // sorting out the encoding is left to a later step.
    const std::string content = "\xEF\xBB\xBF" "Глава 1\n\nТекст.";
    dir.Write("книга.txt", content);
    const TextFileRead read = ReadTextFile(dir.Path() + "/книга.txt", W("книга.txt"));
    ASSERT_TRUE(read.bytes);
    EXPECT_EQ(*read.bytes, content);
}

// Each of these must come back with its message at once: nothing waits, and
// nothing is read from what is no regular file.
TEST(ReadTextFile, TellsWhatIsWrongWithFilesThatAreNoText)
{
    WorkingDirectory dir;
    const std::string fifo = dir.Path() + "/канал.txt";
    // Nobody writes to this pipe, so an ordinary blocking open for reading would wait forever.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(Problem(fifo, "канал.txt"), "«канал.txt» — не обычный файл, а канал, сокет или устройство.");
    EXPECT_EQ(Problem("/dev/zero", "zero"), "«zero» — не обычный файл, а канал, сокет или устройство.");
    EXPECT_EQ(Problem(dir.Path(), "папка"), "«папка» — это папка, а не текстовый файл.");
    EXPECT_EQ(Problem(dir.Path() + "/нет.txt", "нет.txt"), "Файл «нет.txt» не найден.");

    // An empty file is readable but is reported as a problem, so a caller who gets bytes has at
    // least one.
    dir.Write("пусто.txt", "");
    EXPECT_EQ(Problem(dir.Path() + "/пусто.txt", "пусто.txt"), "Файл «пусто.txt» пуст.");

    // A sparse file: its size is refused before a byte of it is read.
    const std::string huge = dir.Path() + "/большой.txt";
    const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    // Sets the size to one byte over the limit without writing any data.
    ASSERT_EQ(::ftruncate(fd, LargestTextFile + 1), 0);
    ::close(fd);
    EXPECT_EQ(Problem(huge, "большой.txt"), "Файл «большой.txt» слишком велик: тексты читаются до 32 МБ.");
    // The limit itself is still read.
    ASSERT_EQ(::truncate(huge.c_str(), LargestTextFile), 0);
    // The content is nothing but zero bytes and is still accepted: at this stage only the kind of
    // file and its size count, not whether it holds text.
    const TextFileRead atLimit = ReadTextFile(huge, W("большой.txt"));
    ASSERT_TRUE(atLimit.bytes);
    EXPECT_EQ(atLimit.bytes->size(), LargestTextFile);
}

TEST(ReadTextFile, TellsWhenTheFileMayNotBeRead)
{
    // Permission bits do not stop root, so the file would be read and the test would fail for no
    // fault of the code.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    WorkingDirectory dir;
    dir.Write("чужой.txt", "текст");
    // Mode 0 takes the read permission away from the owner too, who is the user running the test.
    ASSERT_EQ(::chmod((dir.Path() + "/чужой.txt").c_str(), 0), 0);
    EXPECT_EQ(Problem(dir.Path() + "/чужой.txt", "чужой.txt"), "Нет прав на чтение файла «чужой.txt».");
}
