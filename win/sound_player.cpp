// The four sounds through waveOut, one device kept open. PlaySound from memory under Wine with PulseAudio
// opens a stream for each call and took 64-84 ms for a stroke of 39 ms.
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

// Milliseconds of a steady clock finer than GetTickCount64's 16 ms on Windows.
int64_t nowMs() {
  static const int64_t frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f.QuadPart;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return t.QuadPart / frequency * 1000 + t.QuadPart % frequency * 1000 / frequency;
}

}  // namespace

SoundPlayer::SoundPlayer() : done_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
  for (const SoundInfo& info : kSounds) {
    const auto wav = parseWav(resourceImage(info.id));
    if (!wav || wav->blockAlign == 0 || wav->sampleRate == 0) continue;  // a damaged sound stays silent
    Pcm pcm;
    pcm.id = info.id;
    // Whole frames only: a trailing partial frame would shift the channels of whatever plays next.
    const size_t samples = size_t{wav->frameCount()} * wav->channels;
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
  for (WAVEHDR& h : headers_) release(h);
  endsAt_ = 0;
}

void SoundPlayer::release(WAVEHDR& header) {
  if (header.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(device_, &header, sizeof(header));
  header = WAVEHDR{};
}

bool SoundPlayer::start(const Pcm& pcm) {
  const int64_t now = nowMs();
  // A sound still playing is cut. One that has ended by the clock is not, though Wine may not have marked
  // it done yet: the new sound follows it on the device, and a reset would drop its last milliseconds.
  if (now < endsAt_) stop();
  const WAVEFORMATEX& f = pcm.format;
  if (device_ && (f.nChannels != deviceFormat_.nChannels || f.nSamplesPerSec != deviceFormat_.nSamplesPerSec)) {
    stop();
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
  // Headers in turn: the sounds before may still be on the device, not yet marked done, while this one is
  // written; four strokes back is long enough for Wine to have marked one done.
  current_ = (current_ + 1) % headers_.size();
  WAVEHDR& header = headers_[current_];
  if ((header.dwFlags & WHDR_PREPARED) && !(header.dwFlags & WHDR_DONE)) stop();  // a stalled device
  release(header);
  header.lpData = reinterpret_cast<LPSTR>(const_cast<uint8_t*>(pcm.bytes.data()));
  header.dwBufferLength = static_cast<DWORD>(pcm.bytes.size());
  ResetEvent(done_);
  if (waveOutPrepareHeader(device_, &header, sizeof(header)) != MMSYSERR_NOERROR) return false;
  if (waveOutWrite(device_, &header, sizeof(header)) != MMSYSERR_NOERROR) {
    stop();
    return false;
  }
  endsAt_ = now + pcm.durationMs;
  return true;
}

void SoundPlayer::playAsync(SoundId id) {
  if (const Pcm* pcm = find(id)) start(*pcm);
}

// Returns when the sound has been played: by the clock from when it was written, or when the device marks
// it done, whichever comes first. Wine marks a buffer done only at its next 10 ms period, which would add
// that much to every stroke; its position counts what was written, not what was heard. A stalled device
// costs at most the sound's length.
void SoundPlayer::playSync(SoundId id) {
  const Pcm* pcm = find(id);
  if (!pcm || !start(*pcm)) return;
  const WAVEHDR& header = headers_[current_];
  // The wait ends to the millisecond, not at the scheduler's next 16 ms tick.
  timeBeginPeriod(1);
  for (int64_t now = nowMs(); !(header.dwFlags & WHDR_DONE) && now < endsAt_; now = nowMs()) {
    WaitForSingleObject(done_, static_cast<DWORD>(endsAt_ - now));
  }
  timeEndPeriod(1);
}

}  // namespace retrax
