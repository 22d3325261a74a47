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

// Qt Multimedia's PulseAudio engine (Qt 6.4) leaves the server from a static destructor without holding its
// own main loop's lock while that loop's thread still runs, and now and then the process crashes there as it
// exits. Once the module has been loaded, a process that is done calls this: it flushes its output and ends
// without the libraries' teardown. Without the module it returns, and the process ends as usual.
void exitSkippingAudioTeardown(int status);

}  // namespace retrax
