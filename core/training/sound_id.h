// The trainer's five sounds, by what they mean and by their files.
#pragma once

#include <cstddef>

enum class SoundId { MsgType, MsgBack, MsgBell, Message, Auth };
// How many there are; their files are named in data/sounds.list alone.
inline constexpr std::size_t SoundCount = static_cast<std::size_t>(SoundId::Auth) + 1;

// The file of each sound, in the working directory.
const char* SoundFileName(SoundId sound);
