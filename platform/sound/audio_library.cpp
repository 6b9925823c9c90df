#include "platform/sound/audio_library.h"

#include "platform/sound/dynamic_library.h"

#include <dlfcn.h>

#include <cstdio>

namespace {

// ALSA reports every failed open on stderr, eight lines on a machine
// without a card; the sound layer says it once, in one line, itself.
extern "C" void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsa()
{
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
    if (!alsa)
        return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    if (auto setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler")))
        setHandler(QuietAlsa);
    dlclose(alsa);  // SDL still holds it
}

}  // namespace

bool LoadAudioLibrary(const char* libraryName, AudioLibrary& lib)
{
    DynamicLibrary library(libraryName);
    library.Resolve(lib.SetHint, "SDL_SetHint")
        .Resolve(lib.GetError, "SDL_GetError")
        .Resolve(lib.InitSubSystem, "SDL_InitSubSystem")
        .Resolve(lib.QuitSubSystem, "SDL_QuitSubSystem")
        .Resolve(lib.Quit, "SDL_Quit")
        .Resolve(lib.GetCurrentAudioDriver, "SDL_GetCurrentAudioDriver")
        .Resolve(lib.RWFromFile, "SDL_RWFromFile")
        .Resolve(lib.LoadWAV_RW, "SDL_LoadWAV_RW")
        .Resolve(lib.FreeWAV, "SDL_FreeWAV")
        .Resolve(lib.BuildAudioCVT, "SDL_BuildAudioCVT")
        .Resolve(lib.ConvertAudio, "SDL_ConvertAudio")
        .Resolve(lib.OpenAudioDevice, "SDL_OpenAudioDevice")
        .Resolve(lib.CloseAudioDevice, "SDL_CloseAudioDevice")
        .Resolve(lib.PauseAudioDevice, "SDL_PauseAudioDevice")
        .Resolve(lib.GetAudioDeviceStatus, "SDL_GetAudioDeviceStatus")
        .Resolve(lib.QueueAudio, "SDL_QueueAudio")
        .Resolve(lib.ClearQueuedAudio, "SDL_ClearQueuedAudio")
        .Resolve(lib.GetQueuedAudioSize, "SDL_GetQueuedAudioSize");
    if (!library.Load()) {
        for (const std::string& failure : library.Failures())
            std::fprintf(stderr, "stukotei: no sound: %s\n", failure.c_str());
        return false;
    }
    SilenceAlsa();
    // SDL would otherwise turn Ctrl+C and SIGTERM into events nobody reads,
    // and the trainer could no longer be stopped from outside.
    lib.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A sound server first, else the card itself; SDL_AUDIODRIVER overrides.
    lib.SetHint(SDL_HINT_AUDIODRIVER, "pulseaudio,alsa");
    lib.SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Стукотей");
    return true;
}
