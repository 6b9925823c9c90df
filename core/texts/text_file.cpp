#include "core/texts/text_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

Text Quoted(const Text& name) { return cp1251::FromUtf8("«") + name + cp1251::FromUtf8("»"); }

TextFileRead Message(const char* before, const Text& name, const char* after)
{
    return {std::nullopt, cp1251::FromUtf8(before) + Quoted(name) + cp1251::FromUtf8(after)};
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd(fd) {}
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd; }

private:
    int fd;
};

}  // namespace

TextFileRead ReadTextFile(const std::string& path, const Text& name)
{
    // O_NONBLOCK: opening a FIFO would otherwise wait for a writer; the file
    // is looked at (fstat) before anything is read from it.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) {
        switch (errno) {
        case ENOENT:
        case ENOTDIR:
            return Message("Файл ", name, " не найден.");
        case EACCES:
        case EPERM:
            return Message("Нет прав на чтение файла ", name, ".");
        case ENXIO:  // a socket, or a device that is not there
            return Message("", name, " — не обычный файл, а канал, сокет или устройство.");
        default:
            return Message("Не удалось открыть файл ", name, ".");
        }
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        return Message("Не удалось открыть файл ", name, ".");
    if (S_ISDIR(status.st_mode))
        return Message("", name, " — это папка, а не текстовый файл.");
    if (!S_ISREG(status.st_mode))
        return Message("", name, " — не обычный файл, а канал, сокет или устройство.");
    const auto tooLarge = [&] {
        return Message("Файл ", name, " слишком велик: тексты читаются до 32 МБ.");
    };
    if (static_cast<std::uintmax_t>(status.st_size) > LargestTextFile)
        return tooLarge();
    if (status.st_size == 0)
        return Message("Файл ", name, " пуст.");

    // Read to the end, not to the size seen: the file may change meanwhile,
    // and a file that grows past the limit is refused all the same. One byte
    // more than the size tells a grown file without a second buffer.
    std::string bytes(static_cast<std::size_t>(status.st_size) + 1, '\0');
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (bytes.size() > LargestTextFile)
                return tooLarge();
            bytes.resize(std::min(bytes.size() * 2, LargestTextFile + 1));
        }
        const ssize_t n = ::read(file.get(), bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Message("Не удалось прочитать файл ", name, ".");
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    if (bytes.empty())
        return Message("Файл ", name, " пуст.");
    return {std::move(bytes), {}};
}
