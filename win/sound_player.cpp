// The four sounds through waveOut. PlaySound from memory under Wine with PulseAudio opens a stream per call
// and took about twice a stroke's 39 ms; a device opened once plays a stroke in its own length.
#include "win/sound_player.h"

#include <span>

#include "game/tables.h"
#include "sound/wav_reader.h"

namespace retrax {

namespace {

// The resource image of a sound, or an empty span.
std::span<const uint8_t> resourceImage(SoundId id) {
  HMODULE self = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(self, MAKEINTRESOURCEW(static_cast<int>(id)), L"sound");
  if (!found) return {};
  HGLOBAL loaded = LoadResource(self, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) return {};
  return {static_cast<const uint8_t*>(data), SizeofResource(self, found)};
}

}  // namespace

SoundPlayer::SoundPlayer() : done_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
  for (const SoundInfo& info : kSounds) {
    const auto wav = parseWav(resourceImage(info.id));
    if (!wav || wav->blockAlign == 0 || wav->sampleRate == 0) continue;  // a damaged sound stays silent
    Pcm pcm;
    pcm.id = info.id;
    const size_t samples = wav->samples.size() / (wav->bitsPerSample / 8);
    pcm.bytes.resize(samples * 2);
    for (size_t i = 0; i < samples; ++i) {
      const int16_t s = wav->bitsPerSample == 8
                            ? static_cast<int16_t>((wav->samples[i] - 128) * 256)
                            : static_cast<int16_t>(wav->samples[2 * i] | (wav->samples[2 * i + 1] << 8));
      pcm.bytes[2 * i] = static_cast<uint8_t>(s & 0xFF);
      pcm.bytes[2 * i + 1] = static_cast<uint8_t>((s >> 8) & 0xFF);
    }
    pcm.format.wFormatTag = WAVE_FORMAT_PCM;
    pcm.format.nChannels = wav->channels;
    pcm.format.nSamplesPerSec = wav->sampleRate;
    pcm.format.wBitsPerSample = 16;
    pcm.format.nBlockAlign = static_cast<WORD>(2 * wav->channels);
    pcm.format.nAvgBytesPerSec = wav->sampleRate * pcm.format.nBlockAlign;
    pcm.durationMs = static_cast<DWORD>(wav->durationMicroseconds() / 1000);
    sounds_.push_back(std::move(pcm));
  }
}

SoundPlayer::~SoundPlayer() {
  stop();
  if (device_) waveOutClose(device_);
  if (done_) CloseHandle(done_);
}

const SoundPlayer::Pcm* SoundPlayer::find(SoundId id) const {
  for (const Pcm& p : sounds_) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

void SoundPlayer::stop() {
  if (!device_) return;
  waveOutReset(device_);
  release();
}

void SoundPlayer::release() {
  if (prepared_) waveOutUnprepareHeader(device_, &header_, sizeof(header_));
  prepared_ = false;
}

bool SoundPlayer::start(const Pcm& pcm) {
  // A sound still playing is cut; one that has ended is not, since under Wine its last milliseconds are
  // still in the audio server's buffer when the device marks it done, and a reset would drop them.
  if (prepared_ && !(header_.dwFlags & WHDR_DONE)) {
    stop();
  } else {
    release();
  }
  const WAVEFORMATEX& f = pcm.format;
  if (device_ && (f.nChannels != deviceFormat_.nChannels || f.nSamplesPerSec != deviceFormat_.nSamplesPerSec)) {
    waveOutClose(device_);
    device_ = nullptr;
  }
  // Opened at the first sound and kept: no device means silence, asked again at the next sound.
  if (!device_) {
    if (waveOutOpen(&device_, WAVE_MAPPER, &f, reinterpret_cast<DWORD_PTR>(done_), 0, CALLBACK_EVENT) !=
        MMSYSERR_NOERROR) {
      device_ = nullptr;
      return false;
    }
    deviceFormat_ = f;
  }
  header_ = WAVEHDR{};
  header_.lpData = reinterpret_cast<LPSTR>(const_cast<uint8_t*>(pcm.bytes.data()));
  header_.dwBufferLength = static_cast<DWORD>(pcm.bytes.size());
  ResetEvent(done_);
  if (waveOutPrepareHeader(device_, &header_, sizeof(header_)) != MMSYSERR_NOERROR) return false;
  prepared_ = true;
  if (waveOutWrite(device_, &header_, sizeof(header_)) != MMSYSERR_NOERROR) {
    stop();
    return false;
  }
  return true;
}

void SoundPlayer::playAsync(SoundId id) {
  if (const Pcm* pcm = find(id)) start(*pcm);
}

// The device marks the buffer done when it has played it (Wine's position, by contrast, counts what was
// written). A stalled device must not hold the game: give up a second after the sound should have ended.
void SoundPlayer::playSync(SoundId id) {
  const Pcm* pcm = find(id);
  if (!pcm || !start(*pcm)) return;
  const ULONGLONG deadline = GetTickCount64() + pcm->durationMs + 1000;
  while (!(header_.dwFlags & WHDR_DONE)) {
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) break;
    WaitForSingleObject(done_, static_cast<DWORD>(deadline - now));
  }
}

}  // namespace retrax
