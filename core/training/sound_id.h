// The trainer's five sounds, by what they mean and by their files.
#pragma once

enum class SoundId { MsgType, MsgBack, MsgBell, Message, Auth };

// The file of each sound, in the working directory.
const char* SoundFileName(SoundId sound);
