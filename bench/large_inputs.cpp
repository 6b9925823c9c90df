// The two readers of big files and the generator on a big sequence list, each
// at 1x, 2x and 4x of its size: the time must double with the size (a ratio
// near 2), never quadruple. Loading Default.txt is also measured for memory:
// its peak and what it keeps, against the file's size.
#include "bench/bench.h"

#include "core/records/record_table.h"
#include "core/training/line_generator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The best of five runs, in milliseconds: the least disturbed by the rest
// of the machine.
double BestMs(const std::function<void()>& run)
{
    double best = 1e300;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        best = std::min(best, MsSince(start));
    }
    return best;
}

void WriteFile(const std::string& name, const std::string& content)
{
    std::ofstream(name, std::ios::binary | std::ios::trunc) << content;
}

// Repeats `unit` to about `bytes`.
std::string Repeated(const std::string& unit, std::size_t bytes)
{
    std::string content;
    content.reserve(bytes + unit.size());
    while (content.size() < bytes)
        content += unit;
    return content;
}

void PrintScaling(const char* what, const double ms[3], const char* unit, const double sizes[3])
{
    for (int i = 0; i < 3; ++i)
        std::printf("inputs: %s at %.10g %s: %.1f ms\n", what, sizes[i], unit, ms[i]);
    std::printf("inputs: %s ratios 2x/1x %.2f, 4x/2x %.2f (linear: about 2; quadratic: 4)\n", what, ms[1] / ms[0],
                ms[2] / ms[1]);
}

// Kibibytes of a "Vm...:" line of /proc/self/status, or -1.
long StatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    }
    return -1;
}

// Loads Default.txt in a child process and prints how far its resident
// memory rose above what it was before: at the peak, and afterwards while
// the list is kept.
void PrintLoadMemory(const char* what, std::size_t fileBytes)
{
    int report[2];
    if (pipe(report) != 0)
        return;
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        // What the parent freed would otherwise be reused unseen.
        malloc_trim(0);
        long figures[3] = {StatusKiB("VmRSS"), -1, -1};
        // "5" sets the peak back to the present resident size.
        const bool reset = std::ofstream("/proc/self/clear_refs") << "5" ? true : false;
        {
            const SequenceList list = LoadSequenceList("Default.txt");
            figures[1] = reset ? StatusKiB("VmHWM") : -1;
            figures[2] = list.empty() ? -1 : StatusKiB("VmRSS");
        }
        (void)!write(report[1], figures, sizeof figures);
        _exit(0);
    }
    close(report[1]);
    long figures[3] = {-1, -1, -1};
    const bool got = read(report[0], figures, sizeof figures) == sizeof figures;
    close(report[0]);
    waitpid(child, nullptr, 0);
    if (!got || figures[1] < 0) {
        std::printf("inputs: %s, memory: no reading\n", what);
        return;
    }
    const double mib = 1024.0 * 1024.0;
    const double peak = (figures[1] - figures[0]) * 1024.0;
    const double resident = (figures[2] - figures[0]) * 1024.0;
    std::printf("inputs: %s at %.10g MB: peak %.1f MiB (%.2f x the file), resident %.1f MiB (%.2f x the file)\n",
                what, fileBytes / 1e6, peak / mib, peak / fileBytes, resident / mib, resident / fileBytes);
}

}  // namespace

int LargeInputsBenchmark(double megabytes, int recordLines)
{
    ShippedDataDirectory directory;
    int failures = 0;
    // Default.txt up to `megabytes`; Records.dat from `recordLines` up.
    const double scale[3] = {0.25, 0.5, 1.0};
    const double recordScale[3] = {1, 2, 4};

    // Default.txt of short sequences, one per line (CR LF), as shipped.
    const std::string sequence = "\xF1\xF2\xEE\xED\r\n";  // "стон"
    double sizes[3], ms[3];
    std::size_t entries = 0;
    for (int i = 0; i < 3; ++i) {
        sizes[i] = megabytes * scale[i];
        WriteFile("Default.txt", Repeated(sequence, std::size_t(sizes[i] * 1e6)));
        ms[i] = BestMs([&] { entries = LoadSequenceList("Default.txt").size(); });
    }
    PrintScaling("Default.txt of 4-letter lines, read and split", ms, "MB", sizes);
    std::printf("inputs: %zu sequences at %.10g MB\n", entries, sizes[2]);
    // Memory of the same loads, each in a process of its own: the peak while
    // the file is read and split, and what stays resident while the list lives.
    for (int i = 0; i < 3; ++i) {
        const std::size_t bytes = std::size_t(sizes[i] * 1e6);
        WriteFile("Default.txt", Repeated(sequence, bytes));
        PrintLoadMemory("Default.txt of 4-letter lines", bytes);
    }
    {
        // The most entries a file of that size can hold: empty lines.
        const std::size_t bytes = std::size_t(sizes[2] * 1e6);
        WriteFile("Default.txt", std::string(bytes, '\n'));
        PrintLoadMemory("Default.txt of empty lines", bytes);
    }

    // Lines of frequent sequences drawn from that list: the cost per line
    // must not grow with the list.
    {
        Random random;
        random.SeedRandom(1);
        LineGenerator generator(random, LoadSequenceList("Default.txt"));
        const int count = 100000;
        const double lineMs = BestMs([&] {
            for (int i = 0; i < count; ++i)
                if (generator.MakePracticeLine(3, false, true).size() != 32)
                    ++failures;
        });
        std::printf("inputs: a frequent-sequences line from %zu sequences: %.3f us\n", entries, lineMs * 1000 / count);
    }

    // One sequence of the whole size, no line end: the generator copies the
    // sequence it picks, so a line costs in proportion to that sequence.
    for (int i = 0; i < 3; ++i) {
        WriteFile("Default.txt", std::string(std::size_t(sizes[i] * 1e6), '\xE0'));
        Random random;
        random.SeedRandom(1);
        LineGenerator generator(random, LoadSequenceList("Default.txt"));
        ms[i] = BestMs([&] {
            if (generator.MakePracticeLine(3, false, true).size() != 32)
                ++failures;
        });
    }
    PrintScaling("a frequent-sequences line from one sequence", ms, "MB", sizes);

    // Records.dat of many lines: ten entries, then numbers to the end.
    std::string entry = "\xCD\xE5\xE8\xE7\xE2\xE5\xF1\xF2\xED\xFB\xE9\r\n1\r\n2\r\n3\r\n";  // "Неизвестный"
    std::string head;
    for (int i = 0; i < 10; ++i)
        head += entry;
    for (int i = 0; i < 3; ++i) {
        sizes[i] = recordLines * recordScale[i];
        const auto lines = std::size_t(sizes[i]);
        std::string content = head;
        content.reserve(lines * 3);
        for (std::size_t n = 40; n < lines; ++n)
            content += "0\r\n";
        WriteFile("Records.dat", content);
        ms[i] = BestMs([&] {
            const TRecordTable table = ReadRecords("Records.dat");
            if (table[9].Speed != 3)
                ++failures;
        });
    }
    PrintScaling("Records.dat read", ms, "lines", sizes);
    return failures;
}
