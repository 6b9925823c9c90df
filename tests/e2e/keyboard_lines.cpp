// Prints the practice lines of the whole keyboard for a given seed, as the
// trainer makes them when every line is typed through without a slip:
//   stukotei_keyboard_lines <seed> <ticks> <count>
// <ticks> names the options of "Вся клавиатура" ticked one after the other
// once the first training has started, a letter each: y "Буква ё", c
// "Заглавные буквы", d "Цифры", m "Знаки препинания". Every tick starts a
// training, as in the trainer; the lines are those of the last one. One line
// of UTF-8 per practice line.
#include "core/session/training_session.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char* argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <seed> <ticks> <count>\n", argv[0]);
        return 2;
    }
    const auto seed = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10));
    const std::string ticks = argv[2];
    const int count = std::atoi(argv[3]);

    OfflinePlatform platform;
    TrainingSession session(platform, {}, seed);
    session.Start();
    SessionOptions options;
    for (const char tick : ticks) {
        KeyboardMaterial& ticked = options.material.wholeKeyboard;
        switch (tick) {
        case 'y': ticked.yo = true; break;
        case 'c': ticked.capitals = true; break;
        case 'd': ticked.digits = true; break;
        case 'm': ticked.marks = true; break;
        default: std::fprintf(stderr, "unknown tick %c\n", tick); return 2;
        }
        session.ChangeOptions(options);
    }
    for (int i = 0; i < count; ++i) {
        const Text line = session.Rules().State().PracticeLine;
        std::printf("%s\n", cp1251::ToUtf8(line).c_str());
        for (const char ch : line)
            session.Key({static_cast<unsigned char>(ch)});
    }
    return 0;
}
