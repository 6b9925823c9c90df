// Prints the practice lines a training makes for a given seed, in the order
// the trainer asks for them when every line is typed through without a slip:
//   stukotei_lines <seed> <level> <count>
// One line of UTF-8 per practice line. Wrong keys and Backspace draw nothing
// from the generator, so the lines stay the same when they are typed with
// corrected errors.
#include "core/training/letters_source.h"
#include "core/training/trainer.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char* argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <seed> <level> <count>\n", argv[0]);
        return 2;
    }
    const auto seed = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10));
    const int level = std::atoi(argv[2]);
    const int count = std::atoi(argv[3]);

    Random random;
    random.SeedRandom(seed);
    LineGenerator generator(random, {});
    LettersSource letters(generator, LettersSource::Lines::Letters);
    Trainer trainer(letters);
    const Options options;
    trainer.ChooseLevel(level, options);
    for (int i = 0; i < count; ++i) {
        const Text line = trainer.State().PracticeLine;
        std::printf("%s\n", cp1251::ToUtf8(line).c_str());
        for (const char ch : line)
            trainer.FormKeyPress(static_cast<unsigned char>(ch), options);
    }
    return 0;
}
