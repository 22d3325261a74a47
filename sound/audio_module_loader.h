// Finds and loads the audio module at the first sound; silent when it cannot.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sound/player_core.h"

namespace retrax {

// Where the module is looked for, in order: the file RETRAX_AUDIO_MODULE names (alone, when set), else
// beside the program, else where an install puts it relative to the program.
std::vector<std::string> audioModuleCandidates();

// The module's sinks, or null when no module loads, it lacks the factory, or the factory gives none.
std::unique_ptr<AudioSinks> loadAudioSinks();

}  // namespace retrax
