#include "ui/shell/sound.h"

#include "support/temp_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

long long MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

const char* const kSoundFiles[] = {"MsgType.wav", "MsgBack.wav", "MsgBell.wav", "Message.wav", "Auth.wav"};

void CopySounds(const WorkingDirectory& dir)
{
    for (const char* file : kSoundFiles)
        dir.CopyShipped(file);
}

// Length of a shipped sound in ms, from its header (mono 16-bit PCM).
long long ShippedLengthMs(const std::string& file)
{
    QFile wav(QStringLiteral(STUKOTEI_DATA_DIR "/") + QString::fromStdString(file));
    EXPECT_TRUE(wav.open(QIODevice::ReadOnly));
    const QByteArray header = wav.read(44);
    std::uint32_t rate = 0, dataBytes = 0;
    std::memcpy(&rate, header.constData() + 24, 4);
    std::memcpy(&dataBytes, header.constData() + 40, 4);
    return rate ? dataBytes / 2 * 1000LL / rate : 0;
}

// The mixer is opened at 44100 Hz, stereo, 16 bit: SDL's disk driver writes
// exactly that stream, in real time.
constexpr int kCaptureRate = 44100;
constexpr int kCaptureChannels = 2;

int PeakBetween(const std::vector<std::int16_t>& samples, long long fromMs, long long toMs)
{
    const auto from = static_cast<std::size_t>(fromMs * kCaptureRate / 1000 * kCaptureChannels);
    const auto to = std::min(samples.size(), static_cast<std::size_t>(toMs * kCaptureRate / 1000 * kCaptureChannels));
    int peak = 0;
    for (std::size_t i = from; i < to; ++i)
        peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    return peak;
}

long long MsOfSample(std::size_t index) { return static_cast<long long>(index / kCaptureChannels) * 1000 / kCaptureRate; }

struct Capture {
    std::vector<std::int16_t> samples;
    long long onsetMs = -1;    // first audible sample
    long long lastSoundMs = -1;  // last audible sample
    long long lengthMs = 0;
};

// Runs this program again with SDL's disk driver and one of the scripts of
// SoundScript.Run below, and reads back what the mixer played.
Capture Record(const char* script)
{
    WorkingDirectory dir;
    CopySounds(dir);
    const QString rawFile = QString::fromStdString(dir.Path()) + QStringLiteral("/played.raw");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("disk"));
    env.insert(QStringLiteral("SDL_DISKAUDIOFILE"), rawFile);
    env.insert(QStringLiteral("STUKOTEI_SOUND_SCRIPT"), QString::fromLatin1(script));
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(QString::fromStdString(dir.Path()));
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SoundScript.Run")});
    Capture capture;
    if (!child.waitForFinished(20000) || child.exitCode() != 0) {
        ADD_FAILURE() << "capture child failed: " << child.readAllStandardOutput().toStdString();
        return capture;
    }
    QFile raw(rawFile);
    EXPECT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    capture.samples.resize(static_cast<std::size_t>(bytes.size()) / 2);
    std::memcpy(capture.samples.data(), bytes.constData(), capture.samples.size() * 2);
    capture.lengthMs = MsOfSample(capture.samples.size());
    for (std::size_t i = 0; i < capture.samples.size(); ++i) {
        if (std::abs(static_cast<int>(capture.samples[i])) > 64) {
            if (capture.onsetMs < 0)
                capture.onsetMs = MsOfSample(i);
            capture.lastSoundMs = MsOfSample(i);
        }
    }
    return capture;
}

}  // namespace

// Uses only Auth.wav: the mixer keeps a sound it has loaded for the whole process.
TEST(Sound, PlayReturnsAtOnceAndPlayToEndLastsTheSound)
{
    WorkingDirectory dir;
    CopySounds(dir);
    Sound::Instance();  // loading the audio library and opening the device are not what is timed

    auto start = Clock::now();
    Sound::Instance().Play(SoundId::Auth);
    const long long play = MsSince(start);
    EXPECT_LT(play, 50);

    start = Clock::now();
    Sound::Instance().PlayToEnd(SoundId::Auth);
    const long long toEnd = MsSince(start);
    const long long length = ShippedLengthMs("Auth.wav");
    EXPECT_GE(toEnd, length - 30);
    EXPECT_LE(toEnd, length + 250);
    std::cout << "Play: " << play << " ms; PlayToEnd of a " << length << " ms sound: " << toEnd << " ms\n";
}

// Uses only MsgBack.wav, which no other test of this process loads.
TEST(Sound, MissingFileIsSilentAtOnceAndIsPlayedOnceItIsThere)
{
    WorkingDirectory dir;
    Sound& sound = Sound::Instance();  // opening the device is not what is timed

    auto start = Clock::now();
    sound.Play(SoundId::MsgBack);
    sound.PlayToEnd(SoundId::MsgBack);
    const long long missing = MsSince(start);
    EXPECT_LT(missing, 50);

    dir.CopyShipped("MsgBack.wav");
    start = Clock::now();
    sound.PlayToEnd(SoundId::MsgBack);
    EXPECT_GE(MsSince(start), ShippedLengthMs("MsgBack.wav") - 30);
    std::cout << "Play and PlayToEnd of a missing file: " << missing << " ms\n";
}

// The audio library must not take Ctrl+C or a logout's SIGTERM away from us.
TEST(Sound, LeavesInterruptAndTerminateSignalsAlone)
{
    WorkingDirectory dir;
    Sound::Instance().Play(SoundId::MsgBell);
    for (int signal : {SIGINT, SIGTERM}) {
        struct sigaction action {};
        ASSERT_EQ(sigaction(signal, nullptr, &action), 0);
        EXPECT_EQ(action.sa_handler, SIG_DFL) << "signal " << signal;
    }
}

TEST(Sound, StartingASoundCutsTheOneStillPlaying)
{
    // Auth, then after 300 ms the click: nothing may sound after the click.
    const Capture capture = Record("cut");
    ASSERT_GE(capture.onsetMs, 0) << "nothing was played";
    ASSERT_GE(capture.lengthMs, capture.onsetMs + 650);
    const int during = PeakBetween(capture.samples, capture.onsetMs, capture.onsetMs + 250);
    const int after = PeakBetween(capture.samples, capture.onsetMs + 400, capture.onsetMs + 650);
    EXPECT_GT(during, 3000) << "the first sound must go on while the caller does other things";
    EXPECT_LT(after, 64) << "the first sound was still playing after the second started";
    std::cout << "peak while the caller slept: " << during << ", after the click: " << after
              << ", last sound " << capture.lastSoundMs - capture.onsetMs << " ms after the onset, "
              << capture.lengthMs << " ms captured\n";
}

TEST(Sound, PlayToEndReturnsOnlyAfterTheWholeSound)
{
    // The child exits as soon as PlayToEnd returns, which stops the device.
    const Capture capture = Record("to-end");
    ASSERT_GE(capture.onsetMs, 0) << "nothing was played";
    const long long heard = capture.lastSoundMs - capture.onsetMs;
    EXPECT_GE(heard, ShippedLengthMs("Auth.wav") - 80);
    std::cout << "heard for " << heard << " ms of " << ShippedLengthMs("Auth.wav") << " ms\n";
}

// Runs SoundScript.Run below in a child, which loads the audio library
// afresh, with SDL's `driver`; returns its exit code and output.
std::pair<int, std::string> RunScript(const char* script, const char* driver)
{
    WorkingDirectory dir;
    CopySounds(dir);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("STUKOTEI_SOUND_SCRIPT"), QString::fromLatin1(script));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QString::fromLatin1(driver));
    env.insert(QStringLiteral("SDL_DISKAUDIOFILE"), QString::fromStdString(dir.Path()) + QStringLiteral("/played.raw"));
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(QString::fromStdString(dir.Path()));
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SoundScript.Run")});
    if (!child.waitForFinished(20000))
        return {-1, "the child hung"};
    return {child.exitCode(), child.readAll().toStdString()};
}

// A system without the audio library: every sound is silence at once, and
// the program goes on.
TEST(Sound, WithoutTheAudioLibraryEverySoundIsSilenceAtOnce)
{
    const auto [exitCode, output] = RunScript("no-library", "dummy");
    EXPECT_EQ(exitCode, 0) << output;
    EXPECT_NE(output.find("no sound"), std::string::npos) << "the missing library was not reported: " << output;
}

// SDL's silent driver would wake a thread every few milliseconds to mix for
// nobody; a real device (here the disk driver) keeps its thread.
TEST(Sound, OnlyARealDeviceKeepsAnAudioThread)
{
    const auto [silentExit, silent] = RunScript("threads", "dummy");
    EXPECT_NE(silent.find("threads added: 0\n"), std::string::npos) << silent;
    const auto [deviceExit, device] = RunScript("threads", "disk");
    EXPECT_EQ(device.find("threads added: 0\n"), std::string::npos) << device;
    EXPECT_EQ(silentExit, 0);
    EXPECT_EQ(deviceExit, 0);
}

// The child side of the tests above; on its own it has nothing to do.
TEST(SoundScript, Run)
{
    const char* script = std::getenv("STUKOTEI_SOUND_SCRIPT");
    if (!script)
        GTEST_SKIP() << "started by the capture tests";
    if (std::string(script) == "threads") {
        const auto threads = [] { return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); };
        const auto before = threads();
        Sound::Instance().Play(SoundId::MsgType);
        std::this_thread::sleep_for(100ms);
        std::cout << "threads added: " << threads() - before << "\n";
    } else if (std::string(script) == "no-library") {
        Sound::UseLibrary("libstukotei-no-such-audio-library.so.0");
        const auto start = Clock::now();
        Sound::Instance().Play(SoundId::MsgType);
        Sound::Instance().PlayToEnd(SoundId::Auth);
        Sound::Instance().PlayToEnd(SoundId::Auth);
        EXPECT_LT(MsSince(start), 50);
    } else if (std::string(script) == "cut") {
        Sound::Instance().Play(SoundId::Auth);
        std::this_thread::sleep_for(300ms);
        Sound::Instance().Play(SoundId::MsgType);
        // SDL's disk driver runs a little slower than the clock: leave room.
        std::this_thread::sleep_for(600ms);
    } else {
        Sound::Instance().PlayToEnd(SoundId::Auth);
    }
}
