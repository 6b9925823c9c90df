#include "platform/sound/sound.h"

#include "support/temp_dir.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <numbers>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

// Never waits: it notes every wait and moves its time on to its end, so a
// test sees how long the sound layer waited, whatever the machine's speed.
class TestClock final : public SoundClock {
public:
    TimePoint Now() override { return now; }
    void SleepUntil(TimePoint when) override
    {
        waits.push_back(std::chrono::duration_cast<milliseconds>(when - now));
        now = std::max(now, when);
    }
    std::vector<milliseconds> waits;

private:
    TimePoint now = TimePoint() + 1h;
};

void CopySounds(const WorkingDirectory& dir)
{
    for (std::size_t sound = 0; sound < SoundCount; ++sound)
        dir.CopyShipped(SoundFileName(static_cast<SoundId>(sound)));
}

// Length of a shipped sound, from its header (mono 16-bit PCM).
milliseconds ShippedLength(SoundId sound)
{
    QFile wav(QStringLiteral(STUKOTEI_DATA_DIR "/") + QString::fromLatin1(SoundFileName(sound)));
    EXPECT_TRUE(wav.open(QIODevice::ReadOnly));
    const QByteArray header = wav.read(44);
    std::uint32_t rate = 0, dataBytes = 0;
    std::memcpy(&rate, header.constData() + 24, 4);
    std::memcpy(&dataBytes, header.constData() + 40, 4);
    return milliseconds(rate ? dataBytes / 2 * 1000LL / rate : 0);
}

}  // namespace

// With SDL's silent driver (set for every test) nothing is heard, but each
// sound takes its time as with a device.
TEST(Sound, PlayNeverWaitsAndPlayToEndWaitsForTheWholeSound)
{
    WorkingDirectory dir;
    CopySounds(dir);
    TestClock clock;
    Sound sound(clock);

    sound.Play(SoundId::Auth);
    sound.Play(SoundId::MsgType);
    EXPECT_TRUE(clock.waits.empty());

    sound.PlayToEnd(SoundId::Auth);
    EXPECT_EQ(clock.waits, std::vector<milliseconds>{ShippedLength(SoundId::Auth)});
    sound.PlayToEnd(SoundId::MsgBell);
    EXPECT_EQ(clock.waits.back(), ShippedLength(SoundId::MsgBell));
}

TEST(Sound, WhatCannotBePlayedIsSilenceAtOnce)
{
    struct Case {
        const char* what;
        const char* library;
        bool withFiles;
        const char* stderrHas;
    };
    const Case cases[] = {
        {"sound files missing", Sound::SystemLibrary, false, ""},
        {"no audio library on the system", "libstukotei-no-such-audio-library.so.0", true, "stukotei: no sound: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkingDirectory dir;
        if (c.withFiles)
            CopySounds(dir);
        TestClock clock;
        testing::internal::CaptureStderr();
        {
            Sound sound(clock, c.library);
            sound.Play(SoundId::MsgType);
            sound.PlayToEnd(SoundId::Auth);
            sound.PlayToEnd(SoundId::Auth);
        }
        const std::string output = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(clock.waits.empty());
        EXPECT_NE(output.find(c.stderrHas), std::string::npos) << output;
    }
}

TEST(Sound, AFileThatAppearsLaterIsPlayedThen)
{
    WorkingDirectory dir;
    TestClock clock;
    Sound sound(clock);
    sound.PlayToEnd(SoundId::MsgBack);
    EXPECT_TRUE(clock.waits.empty());

    dir.CopyShipped(SoundFileName(SoundId::MsgBack));
    sound.PlayToEnd(SoundId::MsgBack);
    EXPECT_EQ(clock.waits, std::vector<milliseconds>{ShippedLength(SoundId::MsgBack)});
}

// A FIFO would block an open for ever; a folder is no sound either.
TEST(Sound, ASoundFileThatIsNoPlainFileIsSilence)
{
    WorkingDirectory dir;
    ASSERT_EQ(mkfifo((dir.Path() + '/' + SoundFileName(SoundId::Auth)).c_str(), 0600), 0);
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(dir.Path() + '/' + SoundFileName(SoundId::MsgBell))));
    TestClock clock;
    Sound sound(clock);
    sound.PlayToEnd(SoundId::Auth);
    sound.PlayToEnd(SoundId::MsgBell);
    EXPECT_TRUE(clock.waits.empty());
}

// The audio library must not take Ctrl+C or a logout's SIGTERM away from us.
TEST(Sound, LeavesInterruptAndTerminateSignalsAlone)
{
    WorkingDirectory dir;
    CopySounds(dir);
    TestClock clock;
    Sound sound(clock);
    sound.PlayToEnd(SoundId::MsgBell);
    for (int signal : {SIGINT, SIGTERM}) {
        struct sigaction action {};
        ASSERT_EQ(sigaction(signal, nullptr, &action), 0);
        EXPECT_EQ(action.sa_handler, SIG_DFL) << "signal " << signal;
    }
}

namespace {

// The play format: 22050 Hz, mono, 16 bit, which SDL's disk driver writes
// as it is, in real time.
constexpr int CaptureRate = 22050;

long long MsOfSample(std::size_t index) { return static_cast<long long>(index) * 1000 / CaptureRate; }

int PeakBetween(const std::vector<std::int16_t>& samples, long long fromMs, long long toMs)
{
    const auto from = static_cast<std::size_t>(fromMs * CaptureRate / 1000);
    const auto to = std::min(samples.size(), static_cast<std::size_t>(toMs * CaptureRate / 1000));
    int peak = 0;
    for (std::size_t i = from; i < to; ++i)
        peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    return peak;
}

// A sine of `amplitude` in the play format.
std::vector<std::int16_t> Tone(int ms, int amplitude, int hz)
{
    std::vector<std::int16_t> samples(static_cast<std::size_t>(ms) * CaptureRate / 1000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / CaptureRate)));
    return samples;
}

void WriteWav(const std::string& file, const std::vector<std::int16_t>& samples)
{
    const auto put32 = [](std::ofstream& out, std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto put16 = [](std::ofstream& out, std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::ofstream out(file, std::ios::binary);
    out.write("RIFF", 4);
    put32(out, 36 + bytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, CaptureRate);
    put32(out, CaptureRate * 2);
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, bytes);
    out.write(reinterpret_cast<const char*>(samples.data()), bytes);
}

// The cut script's sounds, told apart in what was played: a loud first
// sound longer than the whole script, cut by a quiet click.
const std::vector<std::int16_t> CutFirst = Tone(3000, 16000, 440);
const std::vector<std::int16_t> CutClick = Tone(150, 4000, 880);
constexpr int LouderThanTheClick = 8000;

void WriteCutSounds(const std::string& folder)
{
    WriteWav(folder + '/' + SoundFileName(SoundId::Auth), CutFirst);
    WriteWav(folder + '/' + SoundFileName(SoundId::MsgType), CutClick);
}

// Where `part` stands in `samples`, exactly, or nothing.
std::optional<std::size_t> Find(const std::vector<std::int16_t>& samples, const std::vector<std::int16_t>& part)
{
    const auto at = std::search(samples.begin(), samples.end(), part.begin(), part.end());
    return at == samples.end() ? std::nullopt : std::optional<std::size_t>(at - samples.begin());
}

struct Script {
    int exitCode = -1;
    std::string output;  // what the script printed
    std::string errors;  // what the trainer would print on its terminal
    std::vector<std::int16_t> samples;  // what the disk driver played
    long long onsetMs = -1;      // first audible sample
    long long lastSoundMs = -1;  // last audible sample
};

// What was played, from a file of raw samples in the play format.
void ReadPlayed(const QString& file, Script& result)
{
    QFile raw(file);
    if (raw.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = raw.readAll();
        result.samples.resize(static_cast<std::size_t>(bytes.size()) / 2);
        std::memcpy(result.samples.data(), bytes.constData(), result.samples.size() * 2);
    }
    for (std::size_t i = 0; i < result.samples.size(); ++i) {
        if (std::abs(static_cast<int>(result.samples[i])) > 64) {
            if (result.onsetMs < 0)
                result.onsetMs = MsOfSample(i);
            result.lastSoundMs = MsOfSample(i);
        }
    }
}

// Runs the sound script helper with SDL's `driver` in a working directory
// with the shipped sounds, and reads back what it played.
Script RunScript(const char* script, const char* driver, const QString& diskFile = QStringLiteral("played.raw"),
    const char* alsaConfig = nullptr, const std::function<void(const std::string&)>& prepare = {})
{
    WorkingDirectory dir;
    CopySounds(dir);
    if (prepare)
        prepare(dir.Path());
    const QString path = QString::fromStdString(dir.Path());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QString::fromLatin1(driver));
    env.insert(QStringLiteral("SDL_DISKAUDIOFILE"), path + u'/' + diskFile);
    if (alsaConfig) {
        QFile config(path + QStringLiteral("/alsa.conf"));
        EXPECT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(alsaConfig);
        env.insert(QStringLiteral("ALSA_CONFIG_PATH"), config.fileName());
    }
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(path);
    child.start(QStringLiteral(STUKOTEI_SOUND_SCRIPT), {QString::fromLatin1(script)});
    Script result;
    if (!child.waitForFinished(30000)) {
        ADD_FAILURE() << script << ": the child hung";
        child.kill();
        child.waitForFinished();
        return result;
    }
    result.exitCode = child.exitCode();
    result.output = child.readAllStandardOutput().toStdString();
    // SDL's disk driver announces itself; the trainer never uses it.
    for (const QByteArray& line : child.readAllStandardError().split('\n'))
        if (!line.isEmpty() && !line.startsWith("CRITICAL: "))
            result.errors += line.toStdString() + '\n';
    ReadPlayed(path + u'/' + diskFile, result);
    return result;
}

}  // namespace

// SDL's disk driver writes the samples as they were played: the first sound
// from its start up to the cut, then the click whole, then silence.
TEST(Sound, StartingASoundCutsTheOneStillPlaying)
{
    const Script played = RunScript("cut", "disk", QStringLiteral("played.raw"), nullptr, WriteCutSounds);
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    ASSERT_GE(played.onsetMs, 0) << "nothing was played";
    EXPECT_GT(PeakBetween(played.samples, played.onsetMs, played.onsetMs + 100), 3000)
        << "the first sound must go on while the caller does other things";
    const std::vector<std::int16_t> firstStart(CutFirst.begin(), CutFirst.begin() + 100);
    const std::optional<std::size_t> first = Find(played.samples, firstStart);
    const std::optional<std::size_t> click = Find(played.samples, CutClick);
    ASSERT_TRUE(first && click) << "the first sound and the click were not both played";
    ASSERT_LT(*first, *click);
    const std::size_t firstPlayed = *click - *first;
    ASSERT_LT(firstPlayed, CutFirst.size()) << "the first sound played to its end";
    EXPECT_TRUE(std::equal(CutFirst.begin(), CutFirst.begin() + static_cast<std::ptrdiff_t>(firstPlayed),
        played.samples.begin() + static_cast<std::ptrdiff_t>(*first)))
        << "the first sound did not play unbroken up to the click";
    const auto after = played.samples.begin() + static_cast<std::ptrdiff_t>(*click + CutClick.size());
    EXPECT_TRUE(std::all_of(after, played.samples.end(), [](std::int16_t s) { return s == 0; }))
        << "something of the first sound followed the click";
    std::cout << "cut after " << MsOfSample(firstPlayed) << " ms, " << MsOfSample(played.samples.size())
              << " ms played\n";
}

TEST(Sound, PlayToEndReturnsOnlyAfterTheWholeSound)
{
    const Script played = RunScript("to-end", "disk");
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    ASSERT_GE(played.onsetMs, 0) << "nothing was played";
    const long long heard = played.lastSoundMs - played.onsetMs;
    EXPECT_GE(heard, ShippedLength(SoundId::Auth).count() - 80);
    std::cout << "heard for " << heard << " ms of " << ShippedLength(SoundId::Auth).count() << " ms\n";
}

// An open device keeps a thread awake even in silence: the device rests
// once a sound has ended and opens again for the next. SDL's silent driver
// never keeps one.
TEST(Sound, TheDeviceRestsWhileNothingPlays)
{
    struct Case {
        const char* driver;
        const char* expected;
    };
    const Case cases[] = {
        {"disk", "threads while playing: +1, sockets +0\nrested: yes\nthreads when played again: +1, sockets +0\n"},
        {"dummy", "threads while playing: +0, sockets +0\nrested: yes\nthreads when played again: +0, sockets +0\n"},
    };
    for (const Case& c : cases) {
        const Script played = RunScript("rest", c.driver);
        EXPECT_EQ(played.exitCode, 0) << c.driver;
        EXPECT_EQ(played.output, c.expected) << c.driver;
    }
}

// A device that cannot open (here the disk driver's folder is missing, as a
// sound server may not be running yet) is said once, in one line, and is
// tried again when a later sound is wanted.
TEST(Sound, ADeviceThatFailedIsOpenedAgainForALaterSound)
{
    const Script played = RunScript("retry", "disk", QStringLiteral("later/played.raw"));
    EXPECT_EQ(played.exitCode, 0);
    EXPECT_EQ(played.errors.rfind("stukotei: no sound: ", 0), 0u) << played.errors;
    EXPECT_EQ(std::count(played.errors.begin(), played.errors.end(), '\n'), 1) << played.errors;
    ASSERT_GE(played.onsetMs, 0) << "the sound after the retry was not played";
    EXPECT_GE(played.lastSoundMs - played.onsetMs, ShippedLength(SoundId::Auth).count() - 80);
}

// ALSA without a card (here: without any device in its configuration)
// reports every failed open on the terminal itself; one line is enough.
TEST(Sound, NoDeviceIsSaidInOneLine)
{
    const Script played = RunScript("to-end", "alsa", QStringLiteral("played.raw"), "");
    EXPECT_EQ(played.exitCode, 0);
    EXPECT_EQ(played.errors.rfind("stukotei: no sound: ", 0), 0u) << played.errors;
    EXPECT_EQ(std::count(played.errors.begin(), played.errors.end(), '\n'), 1) << played.errors;
}

namespace {

// A private PulseAudio server with a virtual output, in its own folder.
class SoundServer {
public:
    explicit SoundServer(const QString& folder)
    {
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
        env.insert(QStringLiteral("HOME"), folder);
        env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), folder + QStringLiteral("/pulse"));
    }
    ~SoundServer() { Stop(); }

    bool Start()
    {
        server.setProcessEnvironment(env);
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start(QStringLiteral("pulseaudio"), {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
            QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--load=module-null-sink sink_name=test"),
            QStringLiteral("--load=module-native-protocol-unix"), QStringLiteral("--log-target=stderr"),
            QStringLiteral("--log-level=0")});
        for (int i = 0; i < 200; ++i) {
            if (server.state() == QProcess::NotRunning)
                return false;
            if (!Ask({QStringLiteral("info")}).isEmpty())
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    void Stop()
    {
        server.terminate();
        server.waitForFinished(10000);
    }
    QString Ask(const QStringList& arguments)
    {
        QProcess pactl;
        pactl.setProcessEnvironment(env);
        pactl.start(QStringLiteral("pactl"), arguments);
        pactl.waitForFinished(10000);
        return pactl.exitCode() == 0 ? QString::fromUtf8(pactl.readAllStandardOutput()) : QString();
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

private:
    QProcess server;
};

bool HasSoundServerTools()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty()
        && !QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty();
}

// The helper's environment for a sound server: the server's, with no SDL
// driver asked for (the tests' own environment asks for the silent one),
// or with the library's PulseAudio driver.
QProcessEnvironment ScriptEnvironment(const SoundServer& server, bool throughLibrary)
{
    QProcessEnvironment env = server.env;
    env.remove(QStringLiteral("SDL_AUDIODRIVER"));
    if (throughLibrary)
        env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("pulseaudio"));
    return env;
}

// Runs a script to the server, recording what its output played.
Script RunOnServer(const char* script, SoundServer& server, const QString& folder)
{
    Script result;
    const QString recorded = folder + QStringLiteral("/recorded.raw");
    QProcess recorder;
    recorder.setProcessEnvironment(server.env);
    recorder.setStandardOutputFile(recorded);
    recorder.start(QStringLiteral("parec"), {QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
        QStringLiteral("--rate=%1").arg(CaptureRate), QStringLiteral("--channels=1"),
        QStringLiteral("--latency-msec=10"), QStringLiteral("--device=test.monitor")});
    // Recording before the first sound.
    for (int i = 0; i < 200 && QFileInfo(recorded).size() < CaptureRate / 5; ++i)
        QThread::msleep(20);
    if (QFileInfo(recorded).size() < CaptureRate / 5) {
        ADD_FAILURE() << "the output could not be recorded";
        return result;
    }
    QProcess child;
    child.setProcessEnvironment(ScriptEnvironment(server, false));
    child.setWorkingDirectory(folder);
    child.start(QStringLiteral(STUKOTEI_SOUND_SCRIPT), {QString::fromLatin1(script), QStringLiteral("--library")});
    if (!child.waitForFinished(30000)) {
        ADD_FAILURE() << script << ": the child hung";
        child.kill();
        child.waitForFinished();
    }
    result.exitCode = child.exitCode();
    result.output = child.readAllStandardOutput().toStdString();
    result.errors = child.readAllStandardError().toStdString();
    // What was played last has reached the recording.
    QThread::msleep(300);
    recorder.terminate();
    recorder.waitForFinished(10000);
    ReadPlayed(recorded, result);
    return result;
}

}  // namespace

// Where a sound server runs, it is played to through libpulse without SDL,
// and is heard as through SDL: a new sound cuts the one playing, and
// PlayToEnd returns after the whole sound. The samples come from the
// server's output.
TEST(Sound, ASoundServerIsPlayedToWithoutSdl)
{
    if (!HasSoundServerTools())
        GTEST_SKIP() << "needs pulseaudio, pactl and parec (scripts/install-deps.sh installs them)";
    WorkingDirectory dir;
    CopySounds(dir);
    const QString folder = QString::fromStdString(dir.Path());
    SoundServer server(folder);
    if (!server.Start())
        GTEST_SKIP() << "no PulseAudio server could be started here";

    // The server resamples what it mixes, so the sounds are told apart by
    // their loudness: nothing as loud as the first sound may follow the
    // first stretch of the click alone.
    WriteCutSounds(dir.Path());
    const Script cut = RunOnServer("cut", server, folder);
    CopySounds(dir);
    EXPECT_EQ(cut.exitCode, 0) << cut.errors;
    EXPECT_EQ(cut.output, "SDL loaded: no\n");
    EXPECT_EQ(cut.errors, "");
    ASSERT_GE(cut.onsetMs, 0) << "nothing was heard";
    EXPECT_GT(PeakBetween(cut.samples, cut.onsetMs, cut.onsetMs + 100), 3000);
    long long clickAloneMs = -1;
    for (long long ms = cut.onsetMs; ms + 10 <= MsOfSample(cut.samples.size()) && clickAloneMs < 0; ms += 5) {
        const int peak = PeakBetween(cut.samples, ms, ms + 10);
        if (peak > 2000 && peak < LouderThanTheClick)
            clickAloneMs = ms;
    }
    ASSERT_GE(clickAloneMs, 0) << "the click was never heard alone";
    EXPECT_LT(PeakBetween(cut.samples, clickAloneMs, MsOfSample(cut.samples.size())), LouderThanTheClick)
        << "the first sound was still playing after the click started";
    EXPECT_GE(PeakBetween(cut.samples, cut.onsetMs, clickAloneMs), LouderThanTheClick)
        << "the first sound was not heard before the click";

    const Script toEnd = RunOnServer("to-end", server, folder);
    EXPECT_EQ(toEnd.exitCode, 0) << toEnd.errors;
    EXPECT_EQ(toEnd.output, "SDL loaded: no\n");
    ASSERT_GE(toEnd.onsetMs, 0) << "nothing was heard";
    EXPECT_GE(toEnd.lastSoundMs - toEnd.onsetMs, ShippedLength(SoundId::Auth).count() - 80)
        << "the program ended before the end sound had been heard";

    // The stream rests like a device: no connection and no thread of
    // libpulse's while nothing plays.
    QProcess child;
    child.setProcessEnvironment(ScriptEnvironment(server, false));
    child.setWorkingDirectory(folder);
    child.start(QStringLiteral(STUKOTEI_SOUND_SCRIPT), {QStringLiteral("rest"), QStringLiteral("--library")});
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.readAllStandardOutput().toStdString(),
        "threads while playing: +1, sockets +1\nrested: yes\nthreads when played again: +1, sockets +1\n"
        "SDL loaded: no\n");
}

// Where no server answers (ALSA alone, or no sound at all), SDL is loaded
// after all; here it finds no device either, which is
// said in one line, and nothing waits for a device.
TEST(Sound, WithoutASoundServerSdlPlays)
{
    WorkingDirectory dir;
    CopySounds(dir);
    const QString folder = QString::fromStdString(dir.Path());
    QFile config(folder + QStringLiteral("/alsa.conf"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("SDL_AUDIODRIVER"));
    // A server named that is not there: nor may the library start one.
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + folder + QStringLiteral("/no-server"));
    env.insert(QStringLiteral("ALSA_CONFIG_PATH"), config.fileName());
    QProcess child;
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(folder);
    child.start(QStringLiteral(STUKOTEI_SOUND_SCRIPT), {QStringLiteral("to-end"), QStringLiteral("--library")});
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_EQ(child.readAllStandardOutput().toStdString(), "SDL loaded: yes\n");
    const std::string errors = child.readAllStandardError().toStdString();
    EXPECT_EQ(errors.rfind("stukotei: no sound: ", 0), 0u) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

// The output was opened on a sound server that has since restarted: the
// next sound finds the new server instead of staying silent, through
// libpulse or through SDL's PulseAudio driver.
TEST(Sound, ASoundServerThatRestartedIsFoundAgain)
{
    if (!HasSoundServerTools())
        GTEST_SKIP() << "needs pulseaudio, pactl and parec (scripts/install-deps.sh installs them)";
    for (const bool throughLibrary : {false, true}) {
        SCOPED_TRACE(throughLibrary ? "through SDL's PulseAudio driver" : "through libpulse");
        WorkingDirectory dir;
        CopySounds(dir);
        const QString folder = QString::fromStdString(dir.Path());
        SoundServer server(folder);
        if (!server.Start())
            GTEST_SKIP() << "no PulseAudio server could be started here";

        QProcess child;
        child.setProcessEnvironment(ScriptEnvironment(server, throughLibrary));
        child.setWorkingDirectory(folder);
        child.start(QStringLiteral(STUKOTEI_SOUND_SCRIPT), {QStringLiteral("restart")});
        ASSERT_TRUE(child.waitForReadyRead(20000)) << child.readAllStandardError().toStdString();
        ASSERT_EQ(child.readLine().trimmed(), "played") << child.readAllStandardError().toStdString();

        server.Stop();
        ASSERT_TRUE(server.Start());
        child.write("\n");
        // Auth lasts about a second: its stream must show on the new server.
        bool streamed = false;
        while (!streamed && child.state() == QProcess::Running && !child.canReadLine()) {
            streamed = !server.Ask({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")})
                            .isEmpty();
            child.waitForReadyRead(20);
        }
        EXPECT_TRUE(streamed) << "no stream reached the restarted server";
        ASSERT_TRUE(child.waitForFinished(20000));
        EXPECT_EQ(child.exitCode(), 0);
    }
}
