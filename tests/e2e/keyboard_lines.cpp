// Prints the practice lines of the whole keyboard for a given seed, as the
// trainer makes them when every line is typed through without a slip:
//   stukotei_keyboard_lines <seed> <ticks> <count> [<History.db> <user>]
// <ticks> names the options ticked one after the other once the first
// training has started, a letter each: w "Упражнения на трудные буквы", and
// of "Вся клавиатура" y "Буква ё", c "Заглавные буквы", d "Цифры", m "Знаки
// препинания". Every tick starts a training, as in the trainer; the lines
// are those of the last one. With a History.db the weak letters' and keys'
// weights are read from it for <user> (UTF-8), as the trainer reads them;
// without one the history is empty. One line of UTF-8 per practice line.
//
//   stukotei_keyboard_lines --missed <History.db> <user> <digit>
// keeps a training of <user>'s in History.db (made if missing) in which every
// digit and а and о were asked 100 times and right, but <digit> was missed
// 60 times of its 100.
#include "core/adaptive/history_tallies.h"
#include "core/session/training_session.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

namespace {

// The offline platform with the tallies read from a History.db.
class HistoryPlatform : public OfflinePlatform {
public:
    explicit HistoryPlatform(std::string path) : path(std::move(path)) {}
    std::future<std::vector<LetterTally>> ReadLetterTallies(const Text& user) override
    {
        std::promise<std::vector<LetterTally>> tallies;
        try {
            tallies.set_value(TalliesFromHistory(path, user));
        } catch (...) {
            tallies.set_exception(std::current_exception());
        }
        return tallies.get_future();
    }

private:
    std::string path;
};

int KeepMissedDigit(const std::string& path, const Text& user, char digit)
{
    history::TrainingRecord training;
    training.user = user;
    training.startedAt = "2025-12-31T10:00:00+00:00";
    training.endedAt = "2025-12-31T10:10:00+00:00";
    training.seconds = 600;
    training.kind.material = history::MaterialDigits;
    const Text asked = Text("0123456789") + cp1251::FromUtf8("ао");
    for (int i = 0; i < 100; ++i) {
        for (const char key : asked) {
            const bool missed = key == digit && i < 60;
            const auto expected = static_cast<unsigned char>(key);
            training.keys.push_back({expected, missed ? static_cast<unsigned char>('0') : expected, 300, !missed});
            ++(missed ? training.errors : training.typed);
        }
    }
    try {
        history::HistoryStore(path, history::HistoryStore::Access::Write).Add(training);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.what());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc == 5 && std::strcmp(argv[1], "--missed") == 0 && std::strlen(argv[4]) == 1)
        return KeepMissedDigit(argv[2], cp1251::FromUtf8(argv[3]), argv[4][0]);
    if (argc != 4 && argc != 6) {
        std::fprintf(stderr,
                     "usage: %s <seed> <ticks> <count> [<History.db> <user>]\n"
                     "       %s --missed <History.db> <user> <digit>\n",
                     argv[0], argv[0]);
        return 2;
    }
    const auto seed = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10));
    const std::string ticks = argv[2];
    const int count = std::atoi(argv[3]);

    OfflinePlatform offline;
    HistoryPlatform read(argc == 6 ? argv[4] : "");
    TrainingPlatform& platform = argc == 6 ? static_cast<TrainingPlatform&>(read) : offline;
    TrainingSession session(platform, {}, seed);
    if (argc == 6)
        session.ChangeUser(cp1251::FromUtf8(argv[5]));
    session.Start();
    SessionOptions options;
    for (const char tick : ticks) {
        KeyboardMaterial& ticked = options.material.wholeKeyboard;
        switch (tick) {
        case 'w': options.material.weakLetters = true; break;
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
