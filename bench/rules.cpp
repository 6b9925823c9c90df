// The training rules alone: the time of one judged keystroke and the heap
// allocations it makes. Only a new line may need memory; judging a key
// within a line should need none.
#include "bench/bench.h"

#include "core/training/letters_source.h"
#include "core/training/trainer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace {
// Atomic because any thread may allocate. Relaxed order is enough, since only the count matters
// and no other data depends on it.
std::atomic<long> allocations{0};
}

// Counts every allocation of the process; the rest of the benchmark is not
// disturbed by it.
void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be taken for a failure here, so a request for no
    // bytes asks for one.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

// keys must be at least 1, since the median and p99 are read from nanos unconditionally.
int RulesBenchmark(int keys)
{
    Random random;
    random.SeedRandom(1);
    LineGenerator generator(random, {});
    LettersSource letters(generator, LettersSource::Lines::Letters);
    Trainer trainer(letters);
    const Options options;
    trainer.N3Click(options);

    std::vector<double> nanos;
    nanos.reserve(static_cast<std::size_t>(keys));
    long withinLine = 0, withinLineAllocations = 0, lineEnds = 0, lineEndAllocations = 0;
    for (int i = 0; i < keys; ++i) {
        const TrainingState& state = trainer.State();
        const auto key = static_cast<unsigned char>(state.PracticeLine[static_cast<std::size_t>(state.CursorPos - 1)]);
        // Worked out before the press, which may move the cursor or change the line. CursorPos
        // counts from 1: in a line of 50 characters, position 50 is the last one, at index 49.
        const bool endsLine = state.CursorPos == static_cast<int>(state.PracticeLine.size());
        const long before = allocations.load(std::memory_order_relaxed);
        const auto start = std::chrono::steady_clock::now();
        trainer.FormKeyPress(key, options);
        const auto end = std::chrono::steady_clock::now();
        // Taken before push_back, so the benchmark's own storage stays out of the count.
        const long made = allocations.load(std::memory_order_relaxed) - before;
        nanos.push_back(std::chrono::duration<double, std::nano>(end - start).count());
        if (endsLine) {
            ++lineEnds;
            lineEndAllocations += made;
        } else {
            ++withinLine;
            withinLineAllocations += made;
        }
    }
    std::sort(nanos.begin(), nanos.end());
    // With 1000 keys the sorted times give nanos[500] as the median and nanos[990] as p99.
    std::printf("rules: %d correct keys through Trainer alone: median %.0f ns, p99 %.0f ns\n", keys,
                nanos[nanos.size() / 2], nanos[std::min(nanos.size() - 1, nanos.size() * 99 / 100)]);
    // A group without keys divides by 1 instead of 0 and prints 0.00.
    std::printf("rules: heap allocations per key within a line %.2f, per key that ends a line %.2f\n",
                double(withinLineAllocations) / double(std::max(1L, withinLine)),
                double(lineEndAllocations) / double(std::max(1L, lineEnds)));
    // Each key sent was the one the line asked for, so any other TypedCount fails the run.
    return trainer.State().TypedCount == keys ? 0 : 1;
}
