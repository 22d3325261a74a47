// The contract between the player and the audio module (retrax-audio.so), loaded at the first sound.
#pragma once

#include "sound/player_core.h"

namespace retrax {

// Raised whenever AudioSinks or WavImage change shape, so a stale module is refused rather than misread.
inline constexpr int kAudioModuleInterface = 2;
inline constexpr const char* kAudioModuleFactory = "retrax_audio_make_sinks";
inline constexpr const char* kAudioModuleFileName = "retrax-audio.so";

// The module's one entry point: new sinks the caller owns, or null when the interface differs, there is
// no application object, or the audio server offers no output device. Never throws.
using AudioModuleFactory = AudioSinks* (*)(int interface);

}  // namespace retrax
