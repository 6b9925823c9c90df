/*
 * Translates training modes to their stored names and back through one table, so a mode needs a
 * single row to work both ways.
 */
#include "core/history/training_kind.h"


namespace history {

namespace {
struct ModeName {
    TrainingMode mode;
    const char* name;
};
constexpr ModeName ModeNames[] = {
    {TrainingMode::Letters, "letters"}, {TrainingMode::Frequent, "frequent"}, {TrainingMode::Words, "words"},
    {TrainingMode::Text, "text"},       {TrainingMode::Test, "test"},
};
}  // namespace

const char* TrainingModeName(TrainingMode mode)
{
    for (const ModeName& entry : ModeNames)
        if (entry.mode == mode)
            return entry.name;
    return "";
}

// The match is exact and case-sensitive: "text" gives Text, "TEXT" gives nothing.
std::optional<TrainingMode> TrainingModeFromName(std::string_view name)
{
    for (const ModeName& entry : ModeNames)
        if (name == entry.name)
            return entry.mode;
    return std::nullopt;
}

}  // namespace history
