// Finds and loads the audio module at the first sound; silent when it cannot.
#include "sound/audio_module_loader.h"

#include <QCoreApplication>
#include <QString>
#include <cstdio>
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

namespace {

// Why there is no sound, once per run, as the module tells its own failures.
std::nullptr_t noSound(const std::string& why) {
  std::fprintf(stderr, "retrax: no sound: %s\n", why.c_str());
  return nullptr;
}

}  // namespace

std::unique_ptr<AudioSinks> loadAudioSinks() {
  std::string why = "no audio module found";
  for (const std::string& path : audioModuleCandidates()) {
    // Lazy binding spares a few milliseconds at the first sound in the libraries the module brings (the
    // module itself binds at once, so a mismatched one fails here). Never closed: the sinks' code lives
    // in it.
    void* module = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (module == nullptr) {
      if (const char* error = dlerror()) why = error;
      continue;
    }
    const auto factory = reinterpret_cast<AudioModuleFactory>(dlsym(module, kAudioModuleFactory));
    if (factory == nullptr) return noSound(path + " is not RETRAX's audio module");
    std::unique_ptr<AudioSinks> sinks(factory(kAudioModuleInterface));
    if (!sinks) return noSound(path + " gives no audio output (another version of the module?)");
    return sinks;
  }
  return noSound(why);
}

}  // namespace retrax
