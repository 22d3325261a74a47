// Finds and loads the audio module at the first sound; silent when it cannot.
#include "sound/audio_module_loader.h"

#include <QCoreApplication>
#include <QString>
#include <cstdlib>

#include <dlfcn.h>

#include "sound/audio_module.h"

namespace retrax {

std::vector<std::string> audioModuleCandidates() {
  if (const char* named = std::getenv("RETRAX_AUDIO_MODULE"); named != nullptr && *named != '\0') {
    return {named};
  }
  if (QCoreApplication::instance() == nullptr) return {};
  const std::string dir = QCoreApplication::applicationDirPath().toStdString();
  if (dir.empty()) return {};
  return {dir + "/" + kAudioModuleFileName,
          dir + "/" + RETRAX_AUDIO_MODULE_FROM_BINDIR + "/" + kAudioModuleFileName};
}

std::unique_ptr<AudioSinks> loadAudioSinks() {
  for (const std::string& path : audioModuleCandidates()) {
    // Lazy binding spares a few milliseconds at the first sound in the libraries the module brings (the
    // module itself binds at once, so a mismatched one fails here). Never closed: the sinks' code lives
    // in it.
    void* module = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (module == nullptr) continue;
    const auto factory = reinterpret_cast<AudioModuleFactory>(dlsym(module, kAudioModuleFactory));
    if (factory == nullptr) return nullptr;
    return std::unique_ptr<AudioSinks>(factory(kAudioModuleInterface));
  }
  return nullptr;
}

}  // namespace retrax
