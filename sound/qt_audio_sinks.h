// Audio output through Qt Multimedia's QAudioSink in push mode, one long-lived sink per sample format.
#pragma once

#include <memory>

#include "sound/player_core.h"

namespace retrax {

// Null when there is no application object or the audio server offers no output device.
std::unique_ptr<AudioSinks> makeQtAudioSinks();

}  // namespace retrax
