#include "core/session/training_session.h"

#include "core/text/app_error.h"
#include "core/whole_keyboard/shift_side.h"

#include <stdexcept>

const Text WeightsAwaitedCaption = cp1251::FromUtf8("Трудные буквы: история ещё читается, пока все буквы поровну");

void Steps::push_back(const Step& step)
{
    if (count == Capacity)
        throw std::length_error("too many steps for one event");
    items[count++] = step;
}

TrainingSession::TrainingSession(TrainingPlatform& platform, SequenceList sequences, std::uint32_t seed)
    : platform(platform), generator(random, std::move(sequences)), materials{generator, random},
      source(MakeLineSource(options.material, materials)), trainer(*source)
{
    random.SeedRandom(seed);
}

TrainingSession::~TrainingSession() = default;

Options TrainingSession::RulesOptions() const
{
    Options rules;
    rules.errorCorrection = options.errorCorrection;
    rules.frequentSequences = options.material.frequentSequences;
    rules.weakLetters = weights ? &*weights : nullptr;
    return rules;
}

Steps TrainingSession::Start()
{
    LeaveText();
    return StartTraining(EndReason::NewTraining);
}

Steps TrainingSession::StartText(const TextChoice& choice)
{
    auto chosen = std::make_unique<TextLineSource>(choice.text, choice.position);
    chosen->TypeYoAsYe(options.yoAsYe);
    text = chosen.get();
    textId = choice.id;
    textTitle = choice.title;
    trainer.UseSource(*chosen);
    source = std::move(chosen);
    return StartTraining(EndReason::NewTraining);
}

std::optional<std::size_t> TrainingSession::TextPosition() const
{
    if (!text)
        return std::nullopt;
    return text->Position();
}

void TrainingSession::LeaveText()
{
    if (!text)
        return;
    std::unique_ptr<LineSource> course = MakeLineSource(options.material, materials);
    trainer.UseSource(*course);
    source = std::move(course);
    text = nullptr;
}

history::TrainingKind TrainingSession::KindOfTraining() const
{
    history::TrainingKind kind;
    kind.material = MaterialBits(options.material.wholeKeyboard) |
                    (options.otherHandShift ? history::MaterialOtherHandShift : 0);
    if (options.material.words)
        kind.material |= history::MaterialWords;
    if (UsesWords(options.material))
        kind.mode = history::TrainingMode::Words;
    if (text) {
        kind.mode = history::TrainingMode::Text;
        kind.textId = textId;
    }
    return kind;
}

Steps TrainingSession::StartTraining(EndReason ending)
{
    // The first line is a drill, which no weight changes; the weights are
    // asked for once the training that ended is kept, so that it counts too.
    weights.reset();
    weightsAwaited = {};
    Steps steps;
    Carry(trainer.N3Click(RulesOptions(), ending), steps);
    AskForWeights();
    steps.push_back(BandStep());
    return steps;
}

Steps TrainingSession::ChooseLevel(std::int32_t level)
{
    weights.reset();
    weightsAwaited = {};
    LeaveText();
    Steps steps;
    Carry(trainer.ChooseLevel(level, RulesOptions()), steps);
    AskForWeights();
    steps.push_back(BandStep());
    return steps;
}

Steps TrainingSession::ChangeOptions(const SessionOptions& next)
{
    if (UsesWords(next.material) && !materials.words) {
        auto read = WordList::FromFile(WordListFileName);
        if (!read || read->empty())
            throw AppError::CannotOpen(WordListFileName);
        words = std::move(*read);
        materials.words = &words;
    }
    const SessionOptions before = std::exchange(options, next);
    if (text)
        text->TypeYoAsYe(next.yoAsYe);
    Steps steps;
    if (next.russianLayout && !before.russianLayout && hints.RussianLayoutEmulated())
        steps.push_back({.kind = Step::Kind::ShowHints, .hints = hints.Shown()});
    if (next.material == before.material)
        return steps;
    std::unique_ptr<LineSource> chosen = MakeLineSource(next.material, materials);
    trainer.UseSource(*chosen);
    source = std::move(chosen);
    text = nullptr;
    const EndReason ending = next.material.frequentSequences != before.material.frequentSequences
                                 ? EndReason::FrequentSwitch
                                 : EndReason::NewTraining;
    for (const Step& step : StartTraining(ending))
        steps.push_back(step);
    return steps;
}

Steps TrainingSession::Key(const KeyEvent& key)
{
    // Weights that arrived since are taken up from the next mixed line.
    Steps steps;
    if (weightsAwaited.valid() && TakeArrivedWeights())
        steps.push_back(BandStep());
    const Text asked = trainer.State().CurrentChar();
    const ShiftsDown shifts{key.shift == KeyEvent::Shift::Left, key.shift == KeyEvent::Shift::Right};
    const bool shiftSideWrong = !asked.empty() && ShiftSideWrong(options.otherHandShift, static_cast<unsigned char>(asked[0]),
                                                                 key.judged, shifts);
    if (hints.KeyJudged(key.judged, key.shift != KeyEvent::Shift::None, AskedCharacter(trainer.State()), shiftSideWrong))
        steps.push_back({.kind = Step::Kind::ShowHints, .hints = hints.Shown()});
    Carry(trainer.FormKeyPress(key.judged, RulesOptions(), shiftSideWrong), steps);
    return steps;
}

Steps TrainingSession::Tick()
{
    Steps steps;
    if (const std::optional<TickResult> tick = trainer.Timer1Timer())
        steps.push_back({.kind = Step::Kind::ShowSpeedAndScore, .speed = tick->speed, .score = tick->score});
    return steps;
}

Steps TrainingSession::Leave()
{
    Steps steps;
    Carry(trainer.Leave(EndReason::Exit), steps);
    return steps;
}

Steps TrainingSession::StorageAnswered()
{
    Steps steps;
    if (weightsAwaited.valid() && TakeArrivedWeights())
        steps.push_back(BandStep());
    return steps;
}

Steps TrainingSession::ShowAll() const
{
    Steps steps;
    steps.push_back(LineStep(trainer.Shown(), false));
    return steps;
}

void TrainingSession::AskForWeights()
{
    if (text || !DrillsWeakLetters(options.material))
        return;
    weightsAwaited = platform.ReadLetterTallies(user);
    TakeArrivedWeights();
}

bool TrainingSession::TakeArrivedWeights()
{
    if (weightsAwaited.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return false;
    try {
        weights = WeightsFromTallies(weightsAwaited.get());
    } catch (const std::exception&) {
        // The history has its own window to say what is wrong with it; the
        // training goes on with the even mixing.
        weights.reset();
    }
    weightsAwaited = {};
    return true;
}

Text TrainingSession::BandCaption() const
{
    if (text || !DrillsWeakLetters(options.material))
        return source->Caption();
    if (weightsAwaited.valid())
        return WeightsAwaitedCaption;
    return DrilledLettersCaption(weights, LetterCountOfLevel(trainer.State().Level));
}

Step TrainingSession::BandStep()
{
    band = BandCaption();
    return {.kind = Step::Kind::ShowBand, .text = band};
}

Step TrainingSession::LineStep(const StepState& at, bool replaced) const
{
    const Text& line = replaced ? trainer.ReplacedLine() : trainer.State().PracticeLine;
    return {.kind = Step::Kind::ShowLine, .at = at, .line = line};
}

void TrainingSession::Carry(const Effects& effects, Steps& steps)
{
    using Kind = Effect::Kind;
    bool textEnded = false;
    for (const Effect& effect : effects) {
        Step step{.at = effect.shown};
        switch (effect.kind) {
        case Kind::CloseWindow: step.kind = Step::Kind::CloseWindow; break;
        case Kind::Repaint: step = LineStep(effect.shown, effect.shown.lineReplaced); break;
        case Kind::PlaySound:
        case Kind::PlaySoundSync:
            // Without "Звук" nothing is played, but the pauses keep their lengths.
            if (!options.sound)
                continue;
            step.kind = effect.kind == Kind::PlaySound ? Step::Kind::PlaySound : Step::Kind::PlaySoundToEnd;
            step.sound = effect.sound;
            break;
        case Kind::Pause:
            step.kind = Step::Kind::Pause;
            step.pauseMs = effect.pauseMs;
            break;
        case Kind::SetTypedLabel: step.kind = Step::Kind::ShowTypedCount; break;
        case Kind::HighlightKey: step.kind = Step::Kind::LightKey; break;
        case Kind::AddResult: step.kind = Step::Kind::AddResult; break;
        case Kind::ShowRecords: step.kind = Step::Kind::ShowRecords; break;
        case Kind::JudgedKey:
            // Kept in memory only: a key never waits for anything.
            log.Judged(effect, effect.shown.level, RulesOptions(), KindOfTraining(), platform.Now());
            continue;
        case Kind::RecordTraining:
            // Handed on at once: the end of a training never waits for the disk.
            if (auto training = log.Finish(effect, user, platform.Now()))
                platform.KeepTraining(std::move(*training));
            if (effect.reason == EndReason::TextEnd)
                textEnded = true;
            continue;
        case Kind::NextLine:
            // A line of a text typed to its end: the place to go on from.
            if (text && textId)
                platform.KeepTextPosition(*textId, static_cast<std::int64_t>(text->Position()));
            // The level may have risen, and weights may have come.
            if (BandCaption() == band)
                continue;
            step = BandStep();
            break;
        case Kind::EndTraining: continue;
        case Kind::LineFailed:
            step.kind = Step::Kind::Fail;
            step.text = trainer.LineFailure();
            break;
        }
        steps.push_back(step);
    }
    if (textEnded) {
        message = cp1251::FromUtf8("Текст «") + textTitle + cp1251::FromUtf8("» напечатан до конца.");
        steps.push_back({.kind = Step::Kind::ShowMessage, .text = message});
    }
}
