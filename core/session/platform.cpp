#include "core/session/platform.h"

TrainingPlatform::~TrainingPlatform() = default;

namespace {

template <typename T>
std::future<T> Ready(T value)
{
    std::promise<T> answer;
    answer.set_value(std::move(value));
    return answer.get_future();
}

}  // namespace

std::future<std::vector<speed_test::StoredTest>> TrainingPlatform::ReadTests(const Text&) { return Ready(std::vector<speed_test::StoredTest>{}); }

std::future<DailyPractice> TrainingPlatform::ReadDailyPractice(const Text&, practice_days::Day day)
{
    return Ready(DailyPractice{0, day, 0});
}

void TrainingPlatform::KeepDailyGoal(const Text&, std::int32_t) {}

std::future<std::vector<LetterTally>> OfflinePlatform::ReadLetterTallies(const Text&)
{
    std::promise<std::vector<LetterTally>> none;
    none.set_value({});
    return none.get_future();
}
