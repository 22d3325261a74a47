// Finds a sound's WAV image among the program's embedded resources by its integer resource id.
#include "sound/sound_resources.h"

#include <QResource>
#include <QString>

#include "game/tables.h"

// The resources live in a static library: registering them by hand makes sure the linker keeps them.
static void registerSoundResources() {
  static const bool registered = [] {
    Q_INIT_RESOURCE(retrax_sounds);
    return true;
  }();
  (void)registered;
}

namespace retrax {

std::span<const uint8_t> findSoundResource(int32_t id) {
  const SoundInfo* sound = soundInfo(static_cast<SoundId>(id));
  if (!sound) return {};
  registerSoundResources();
  // Embedded under its file name, as kSounds gives it.
  const QResource resource(QStringLiteral(":/sound/") +
                           QString::fromLatin1(sound->file.data(), static_cast<qsizetype>(sound->file.size())));
  // Compressed entries would need a copy; the build stores them plain.
  if (!resource.isValid() || resource.data() == nullptr ||
      resource.compressionAlgorithm() != QResource::NoCompression) {
    return {};
  }
  return {resource.data(), static_cast<size_t>(resource.size())};
}

}  // namespace retrax
