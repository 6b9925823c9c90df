// A fresh temporary directory that becomes the working directory for the
// life of the object, as the trainer keeps its files by bare names.
#pragma once

#include "core/text/text.h"

#include <string>
#include <vector>

class WorkingDirectory {
public:
    WorkingDirectory();
    ~WorkingDirectory();

    const std::string& Path() const { return path; }
    void Write(const std::string& fileName, const std::string& content) const;
    std::string Read(const std::string& fileName) const;
    // Copies a file shipped in data/ into this directory.
    void CopyShipped(const std::string& fileName) const;

    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    std::string path;
    std::string previous;
};

// The names of the entries of `dir`, sorted.
std::vector<std::string> FilesIn(const std::string& dir);

// A UTF-8 literal in the trainer's Windows-1251.
inline Text W(const char* utf8) { return cp1251::FromUtf8(utf8); }
