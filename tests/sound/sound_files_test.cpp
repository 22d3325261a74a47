// The committed sounds are exactly what the generator makes, and the program finds them by resource id.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "sound/sound_resources.h"

namespace retrax {
namespace {

using Bytes = std::vector<uint8_t>;

// Reads the whole file as bytes; a file that cannot be opened reads as empty.
Bytes readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The index is id - 101, so the order must follow the ids.
const char* const kFiles[] = {"stroke.wav", "miss.wav", "win.wav", "loss.wav"};  // ids 101 to 104

TEST(SoundFiles, GeneratorRemakesTheCommittedFiles) {
  const std::filesystem::path out =
      std::filesystem::temp_directory_path() / ("retrax-sounds-" + std::to_string(getpid()));
  std::filesystem::create_directories(out);
  // The output path is single-quoted for the shell that std::system starts.
  const std::string command = std::string(MAKE_SOUNDS) + " '" + out.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const char* file : kFiles) {
    const Bytes made = readFile(out / file);
    EXPECT_FALSE(made.empty()) << file;
    // The generated file must equal the committed copy under RETRAX_SOUNDS_DIR byte for byte.
    EXPECT_TRUE(made == readFile(std::filesystem::path(RETRAX_SOUNDS_DIR) / file)) << file << " differs";
  }
  std::filesystem::remove_all(out);
}

TEST(SoundFiles, ResourcesHoldTheFilesByIdAndNothingElse) {
  for (int32_t id = 101; id <= 104; ++id) {
    const std::span<const uint8_t> image = findSoundResource(id);
    const Bytes file = readFile(std::filesystem::path(RETRAX_SOUNDS_DIR) / kFiles[id - 101]);
    EXPECT_TRUE(Bytes(image.begin(), image.end()) == file) << id;
  }
  // Ids just outside the range, zero, a negative id and a far one all find nothing.
  for (int32_t id : {0, 100, 105, -101, 1101}) {
    EXPECT_TRUE(findSoundResource(id).empty()) << id;
  }
}

}  // namespace
}  // namespace retrax
