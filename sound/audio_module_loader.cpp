// Finds and loads the audio module at the first sound; silent when it cannot.
#include "sound/audio_module_loader.h"

#include <QCoreApplication>
#include <QString>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>

#include "sound/audio_module.h"

namespace retrax {

namespace {
std::atomic<bool> moduleLoaded{false};
}  // namespace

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
  // Without an application object Qt Multimedia cannot run, so nothing is loaded.
  if (QCoreApplication::instance() == nullptr) return nullptr;
  for (const std::string& path : audioModuleCandidates()) {
    // Lazy binding spares a few milliseconds at the first sound in the libraries the module brings (the
    // module itself binds at once, so a mismatched one fails here). Never closed: the sinks' code lives
    // in it, and Qt Multimedia keeps threads of its own.
    void* module = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (module == nullptr) continue;
    moduleLoaded = true;
    const auto factory = reinterpret_cast<AudioModuleFactory>(dlsym(module, kAudioModuleFactory));
    if (factory == nullptr) return nullptr;
    return std::unique_ptr<AudioSinks>(factory(kAudioModuleInterface));
  }
  return nullptr;
}

void exitSkippingAudioTeardown(int status) {
  if (!moduleLoaded) return;
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace retrax
