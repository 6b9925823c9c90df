// What a training was made of, as History.db keeps it: the mode (what the
// lines were), the options it ran under, the text it ran on and a speed
// test's length.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace history {

// As stored in trainings.mode.
enum class TrainingMode {
    Letters,   // the level course's generated lines
    Frequent,  // the frequent sequences of Default.txt
    Words,     // real words of the learnt letters
    Text,      // a text of the learner's (trainings.text_id says which)
    Test,      // a speed test (trainings.test_seconds says how long)
};
const char* TrainingModeName(TrainingMode mode);
// Back from the stored name; nothing for a name this trainer does not know.
std::optional<TrainingMode> TrainingModeFromName(std::string_view name);

// The bits of trainings.material: the options a training ran under. Other
// programs read them, so a bit keeps its value for ever.
enum MaterialFlag : std::int32_t {
    MaterialYo = 1,              // "Буква ё"
    MaterialCapitals = 2,        // "Заглавные буквы"
    MaterialDigits = 4,          // "Цифры"
    MaterialMarks = 8,           // "Знаки препинания"
    MaterialOtherHandShift = 16, // "Shift другой рукой"
    MaterialWords = 32,          // "Слова"
};
using Material = std::int32_t;  // MaterialFlag bits or'ed together

struct TrainingKind {
    TrainingMode mode = TrainingMode::Letters;
    Material material = 0;
    std::optional<std::int64_t> textId;       // texts.id, for a training on a text
    std::optional<std::int32_t> testSeconds;  // a speed test's length

    friend bool operator==(const TrainingKind&, const TrainingKind&) = default;
};

}  // namespace history
