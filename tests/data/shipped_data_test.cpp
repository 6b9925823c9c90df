// The files in data/ are read byte for byte: an editor or a checkout that
// turns them into UTF-8 or LF lines, or a sound that starts with a jump,
// would reach every user.
#include "core/training/trainer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string Shipped(const std::string& file)
{
    const auto content = ReadWholeFile(std::string(STUKOTEI_DATA_DIR) + "/" + file);
    EXPECT_TRUE(content) << file;
    return content.value_or(std::string());
}

}  // namespace

TEST(ShippedData, RecordsAreTheEmptyTableInWindows1251WithCrLf)
{
    Text expected;
    for (int entry = 0; entry < 10; ++entry)
        expected += W("Неизвестный") + "\r\n0\r\n0\r\n0\r\n";
    EXPECT_EQ(Shipped("Records.dat"), expected);
}

TEST(ShippedData, SequencesAreLowerCaseRussianLinesEndedByCrLf)
{
    const std::string content = Shipped("Default.txt");
    ASSERT_GE(content.size(), 2u);
    ASSERT_EQ(content.substr(content.size() - 2), "\r\n");
    std::size_t lines = 0;
    std::size_t start = 0;
    while (start < content.size()) {
        const std::size_t end = content.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        const std::string line = content.substr(start, end - start);
        EXPECT_FALSE(line.empty()) << "line " << lines + 1;
        // а..я are 0xE0..0xFF; anything else (UTF-8, a lone CR or LF, "ё",
        // a blank) is a sequence the trainer cannot teach.
        for (unsigned char ch : line)
            EXPECT_GE(ch, 0xE0) << "line " << lines + 1 << ": " << cp1251::ToUtf8(line);
        ++lines;
        start = end + 2;
    }
    EXPECT_GE(lines, 200u) << "too few sequences for varied lines";
}

struct WavCase {
    SoundId sound;
    int maxMs;
    std::string file() const { return SoundFileName(sound); }
};

void PrintTo(const WavCase& wav, std::ostream* out) { *out << wav.file(); }

class ShippedSound : public ::testing::TestWithParam<WavCase> {};

TEST_P(ShippedSound, IsShortMono16BitPcmThatStartsAndEndsInSilence)
{
    const std::string wav = Shipped(GetParam().file());
    ASSERT_GT(wav.size(), 44u);
    auto u16 = [&](std::size_t at) { std::uint16_t v; std::memcpy(&v, wav.data() + at, 2); return v; };
    auto u32 = [&](std::size_t at) { std::uint32_t v; std::memcpy(&v, wav.data() + at, 4); return v; };
    ASSERT_EQ(wav.substr(0, 4), "RIFF");
    ASSERT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u16(20), 1) << "PCM";
    EXPECT_EQ(u16(22), 1) << "mono";
    EXPECT_EQ(u32(24), 22050u);
    EXPECT_EQ(u16(34), 16) << "bits";
    ASSERT_EQ(wav.substr(36, 4), "data");
    const std::uint32_t bytes = u32(40);
    ASSERT_EQ(wav.size(), 44u + bytes);
    const std::size_t count = bytes / 2;
    EXPECT_LE(count * 1000 / 22050, static_cast<std::size_t>(GetParam().maxMs));

    auto sample = [&](std::size_t i) { std::int16_t v; std::memcpy(&v, wav.data() + 44 + 2 * i, 2); return int(v); };
    // Fades at both ends: no click when a sound starts or is cut.
    EXPECT_LE(std::abs(sample(0)), 64);
    EXPECT_LE(std::abs(sample(count - 1)), 64);
    int peak = 0;
    for (std::size_t i = 0; i < count; ++i)
        peak = std::max(peak, std::abs(sample(i)));
    EXPECT_GT(peak, 3000) << "barely audible";
    EXPECT_LT(peak, 32000) << "clipped";
}

INSTANTIATE_TEST_SUITE_P(Sounds, ShippedSound,
                         ::testing::Values(WavCase{SoundId::MsgType, 80}, WavCase{SoundId::MsgBack, 150},
                                           WavCase{SoundId::MsgBell, 600}, WavCase{SoundId::Message, 300},
                                           WavCase{SoundId::Auth, 1300}),
                         [](const auto& info) {
                             const std::string name = info.param.file();
                             return name.substr(0, name.find('.'));
                         });
