/*
 * Moves the whole process into a new temporary directory and back again, so code that opens bare
 * file names touches only a test's own copies. The working directory is shared by the process, so
 * objects that overlap must end in reverse order of creation. The file helpers join names to the
 * stored path and so don't depend on the current directory.
 */
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

WorkingDirectory::WorkingDirectory() : previous(std::filesystem::current_path().string())
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/stukotei-test-XXXXXX"));
    // The local QTemporaryDir ends with this constructor and would delete the folder; the
    // destructor removes it instead.
    dir.setAutoRemove(false);
    path = dir.path().toStdString();
    std::filesystem::current_path(path);
}

WorkingDirectory::~WorkingDirectory()
{
    std::filesystem::current_path(previous);
    std::error_code ignored;
    // Tests may leave read-only files or directories behind.
    for (auto& entry : std::filesystem::recursive_directory_iterator(path, ignored))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path, ignored);
}

void WorkingDirectory::Write(const std::string& fileName, const std::string& content) const
{
    std::ofstream out(path + "/" + fileName, std::ios::binary | std::ios::trunc);
    out << content;
    ASSERT_TRUE(out.good()) << fileName;
}

std::string WorkingDirectory::Read(const std::string& fileName) const
{
    // A file that can't be opened reads as an empty string, just like an empty file.
    std::ifstream in(path + "/" + fileName, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WorkingDirectory::CopyShipped(const std::string& fileName) const
{
    // Overwriting lets a test put the shipped file back over its own version; a missing source
    // throws.
    std::filesystem::copy_file(std::string(STUKOTEI_DATA_DIR) + "/" + fileName, path + "/" + fileName,
                               std::filesystem::copy_options::overwrite_existing);
}

std::vector<std::string> FilesIn(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no specified order, so sorting makes results comparable.
    std::sort(names.begin(), names.end());
    return names;
}
