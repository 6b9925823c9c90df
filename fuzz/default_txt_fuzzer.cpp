// Default.txt as it may be found on disk: whatever its lines, the frequent
// sequences give practice lines of exactly 32 characters, and an empty list
// fails with the list error rather than reading out of bounds.
#include "core/text/app_error.h"
#include "core/training/line_generator.h"
#include "core/training/random.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

const std::string& ScratchFile()
{
    static const std::string name = [] {
        char path[] = "/tmp/default-txt-fuzz-XXXXXX";
        const int fd = mkstemp(path);
        if (fd < 0)
            std::abort();
        close(fd);
        return std::string(path);
    }();
    static const bool removedAtExit = std::atexit([] { unlink(name.c_str()); }) == 0;
    (void)removedAtExit;
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& file = ScratchFile();
    if (std::FILE* out = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    } else {
        std::abort();
    }

    const SequenceList sequences = LoadSequenceList(file);
    if (sequences != SplitLines(std::string_view(reinterpret_cast<const char*>(data), size)))
        std::abort();

    std::uint32_t seed = 0;
    std::memcpy(&seed, data, std::min(size, sizeof seed));
    Random random;
    random.SeedRandom(seed);
    LineGenerator generator(random, sequences);
    for (int letters = 3; letters <= 33; letters += 2) {
        for (bool frequent : {false, true}) {
            try {
                if (generator.MakePracticeLine(letters, letters % 4 == 1, frequent).size() != 32)
                    std::abort();
            } catch (const AppError&) {
                if (!frequent || !sequences.empty())
                    std::abort();
            }
        }
    }
    return 0;
}
