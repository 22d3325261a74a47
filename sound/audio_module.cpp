// The audio module: one playback stream on the desktop's audio server (PulseAudio, or PipeWire through
// pipewire-pulse) over libpulse, loaded at the first sound so the audio stack costs nothing before then.
//
// What the servers need, as measured:
// - 16-bit signed samples. An 8-bit stream that runs dry is filled with zero bytes by pipewire-pulse, which
//   in unsigned 8-bit audio is full negative scale; so 8-bit sounds are widened when they start.
// - A stream that never runs dry: between sounds it plays our own silence. A stream opened per sound, or a
//   sink left to suspend between strokes, makes each stroke pay the server's start-up.
// - A new sound written over the queued silence at the server's read position, so it is heard after the
//   sink's own latency and not after our queue.
// - The end of a sound taken from the server's clock (its read index less the sink's latency), so that a
//   blocking sound returns when its last sample has been heard.
// After a few seconds without a sound the stream is closed (corked on PipeWire): an idle program keeps no
// timer in the server or here, and the sink may suspend.
#include "sound/audio_module.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/sample.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

namespace retrax {

namespace {

using std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;

// The silence queued ahead of the server's read position. The server sizes the sink's latency from it
// (PulseAudio's sink buffer, PipeWire's cycle): that latency is what a new sound waits before it is heard.
// A late wake-up of ours only lets the silence run dry, which a 16-bit stream plays as silence.
constexpr uint32_t kTargetMicroseconds = 20'000;
constexpr uint32_t kRequestMicroseconds = 4'000;
// Silence before the first sound of a new stream.
constexpr uint32_t kLeadMicroseconds = 10'000;
// Silence after the last sound before the stream closes.
constexpr uint64_t kIdleCloseMicroseconds = 4'000'000;
// Bounds on every wait for the server; a server that does not answer in time counts as none.
constexpr milliseconds kConnectTimeout{1500};
constexpr milliseconds kStreamTimeout{1000};
// After the server was lost, how long before a sound tries to reach it again.
constexpr milliseconds kRetryInterval{3000};

class PulseSinks final : public AudioSinks {
 public:
  PulseSinks() = default;
  PulseSinks(const PulseSinks&) = delete;
  PulseSinks& operator=(const PulseSinks&) = delete;

  ~PulseSinks() override {
    if (loop_ == nullptr) return;
    pa_threaded_mainloop_stop(loop_);
    closeStream();
    if (context_ != nullptr) {
      pa_context_set_state_callback(context_, nullptr, nullptr);
      pa_context_disconnect(context_);
      pa_context_unref(context_);
    }
    pa_threaded_mainloop_free(loop_);
  }

  // Connects to the server; false when there is none, or it does not answer in time.
  bool open() {
    loop_ = pa_threaded_mainloop_new();
    if (loop_ == nullptr || pa_threaded_mainloop_start(loop_) < 0) return false;
    return connect();
  }

  bool start(const WavImage& sound) override {
    std::vector<int16_t> samples = widened(sound);
    if (samples.empty()) return false;
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_S16LE;
    spec.rate = sound.sampleRate;
    spec.channels = static_cast<uint8_t>(sound.channels);
    if (!pa_sample_spec_valid(&spec)) return false;
    if (!ready(spec)) return false;

    pa_threaded_mainloop_lock(loop_);
    bool started = false;
    if (stream_ != nullptr && pa_stream_get_state(stream_) == PA_STREAM_READY) {
      if (corked_) {
        if (pa_operation* op = pa_stream_cork(stream_, 0, nullptr, nullptr)) pa_operation_unref(op);
        corked_ = false;
        fresh_ = true;
      }
      if (fresh_) {
        // A server mixes a new stream into a sink that is already running by rewinding it, and what
        // the sink had already rendered (its monitor, a recording of it) keeps a few milliseconds
        // without the stream: those are silence, not the sound's start.
        samples.insert(samples.begin(), pa_usec_to_bytes(kLeadMicroseconds, &spec_) / sizeof(int16_t), 0);
        fresh_ = false;
      }
      samples_.swap(samples);
      const size_t queued = std::max(queuedBytes(), pa_usec_to_bytes(kTargetMicroseconds, &spec_));
      soundBytes_ = samples_.size() * sizeof(int16_t);
      soundWritten_ = 0;
      sinceSeek_ = 0;
      endIndex_ = -1;
      // The whole sound at once, so that no late wake-up of ours can break it up, then silence over the
      // rest of what was queued; from where the server reads next, so the new sound cuts the old one and
      // does not wait behind our silence.
      started = write(std::max({writable(), soundBytes_, queued}), PA_SEEK_RELATIVE_ON_READ);
      if (started) {
        // The reply places the sound in the stream's own byte count, which its clock is read against.
        if (pa_operation* op = pa_stream_update_timing_info(stream_, &PulseSinks::onTiming, this)) {
          pa_operation_unref(op);
        }
      }
    }
    pa_threaded_mainloop_unlock(loop_);
    return started;
  }

  bool playing() override {
    pa_threaded_mainloop_lock(loop_);
    bool heard = false;
    if (stream_ != nullptr && pa_stream_get_state(stream_) == PA_STREAM_READY && endIndex_ >= 0) {
      // The position being heard is the server's read index less the sink's latency, read two ways:
      // libpulse's smoothed clock, which lags behind PipeWire's steps of a whole cycle, and the server's
      // last report carried forward on our clock, which lags on PulseAudio while a new stream's latency
      // settles. The sound has been heard when either has passed its end.
      const int64_t end = static_cast<int64_t>(pa_bytes_to_usec(static_cast<uint64_t>(endIndex_), &spec_));
      pa_usec_t smoothed = 0;
      const pa_timing_info* info = pa_stream_get_timing_info(stream_);
      heard = (pa_stream_get_time(stream_, &smoothed) < 0 || static_cast<int64_t>(smoothed) < end) &&
              (info == nullptr || info->read_index_corrupt || reported(*info) < end);
    } else {
      // Until the server has placed the sound, it is heard; the player bounds that wait.
      heard = stream_ != nullptr && pa_stream_get_state(stream_) == PA_STREAM_READY;
    }
    pa_threaded_mainloop_unlock(loop_);
    return heard;
  }

 private:
  // The position heard now by the server's last report, in microseconds of the stream.
  int64_t reported(const pa_timing_info& info) const {
    const auto read = static_cast<uint64_t>(std::max<int64_t>(0, info.read_index));
    return static_cast<int64_t>(pa_bytes_to_usec(read, &spec_)) - static_cast<int64_t>(info.sink_usec) +
           static_cast<int64_t>(pa_timeval_age(&info.timestamp));
  }

  static std::vector<int16_t> widened(const WavImage& sound) {
    std::vector<int16_t> out;
    if (sound.bitsPerSample == 8) {
      out.reserve(sound.samples.size());
      for (const uint8_t s : sound.samples) out.push_back(static_cast<int16_t>((s - 128) * 256));
    } else if (sound.bitsPerSample == 16) {
      out.reserve(sound.samples.size() / 2);
      for (size_t i = 0; i + 1 < sound.samples.size(); i += 2) {
        out.push_back(static_cast<int16_t>(sound.samples[i] | (sound.samples[i + 1] << 8)));
      }
    }
    return out;
  }

  // ---- the server connection (called without the loop's lock) -----------------------------------------

  bool connect() {
    pa_threaded_mainloop_lock(loop_);
    if (context_ != nullptr) {
      pa_context_set_state_callback(context_, nullptr, nullptr);
      pa_context_disconnect(context_);
      pa_context_unref(context_);
    }
    lastConnect_ = SteadyClock::now();
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "RETRAX");
    bool ok = context_ != nullptr;
    if (ok) {
      pa_context_set_state_callback(context_, &PulseSinks::onChange, this);
      ok = pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0;
    }
    pa_threaded_mainloop_unlock(loop_);
    return ok && settle(kConnectTimeout, [this] {
             const pa_context_state_t s = pa_context_get_state(context_);
             return s == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(s);
           }) && contextReady();
  }

  bool contextReady() {
    pa_threaded_mainloop_lock(loop_);
    const bool ok = context_ != nullptr && pa_context_get_state(context_) == PA_CONTEXT_READY;
    pa_threaded_mainloop_unlock(loop_);
    return ok;
  }

  // A stream for this format, open and running; false when the server cannot give one now.
  bool ready(const pa_sample_spec& spec) {
    if (!contextReady()) {
      if (SteadyClock::now() - lastConnect_ < kRetryInterval || !connect()) return false;
    }
    pa_threaded_mainloop_lock(loop_);
    if (stream_ != nullptr &&
        (pa_stream_get_state(stream_) != PA_STREAM_READY || !pa_sample_spec_equal(&spec, &spec_))) {
      closeStream();
    }
    const bool have = stream_ != nullptr;
    bool ok = have || openStream(spec);
    pa_threaded_mainloop_unlock(loop_);
    if (have || !ok) return ok;
    ok = settle(kStreamTimeout, [this] {
      return stream_ == nullptr || !PA_STREAM_IS_GOOD(pa_stream_get_state(stream_)) ||
             pa_stream_get_state(stream_) == PA_STREAM_READY;
    });
    pa_threaded_mainloop_lock(loop_);
    ok = ok && stream_ != nullptr && pa_stream_get_state(stream_) == PA_STREAM_READY;
    if (!ok) closeStream();
    pa_threaded_mainloop_unlock(loop_);
    return ok;
  }

  // Waits, without the loop's lock, until `done` holds (checked under it) or the time is up.
  template <typename Done>
  bool settle(milliseconds timeout, Done done) {
    const SteadyClock::time_point deadline = SteadyClock::now() + timeout;
    for (;;) {
      // Our lock is never held while taking the loop's: the callbacks take them the other way round.
      uint64_t seen = 0;
      {
        const std::lock_guard<std::mutex> lock(changedMutex_);
        seen = changes_;
      }
      pa_threaded_mainloop_lock(loop_);
      const bool finished = done();
      pa_threaded_mainloop_unlock(loop_);
      if (finished) return true;
      std::unique_lock<std::mutex> lock(changedMutex_);
      if (!changed_.wait_until(lock, deadline, [&] { return changes_ != seen; })) return false;
    }
  }

  static void onChange(pa_context* context, void* self) {
    if (pa_context_get_state(context) == PA_CONTEXT_READY) {
      if (pa_operation* op = pa_context_get_server_info(context, &PulseSinks::onServerInfo, self)) {
        pa_operation_unref(op);
      }
    }
    static_cast<PulseSinks*>(self)->notifyChange();
  }
  static void onServerInfo(pa_context*, const pa_server_info* info, void* self) {
    static_cast<PulseSinks*>(self)->onPipeWire_ =
        info != nullptr && info->server_name != nullptr && std::strstr(info->server_name, "PipeWire") != nullptr;
  }
  static void onStreamChange(pa_stream*, void* self) { static_cast<PulseSinks*>(self)->notifyChange(); }
  void notifyChange() {
    const std::lock_guard<std::mutex> lock(changedMutex_);
    ++changes_;
    changed_.notify_all();
  }

  // ---- the stream (called with the loop's lock) --------------------------------------------------------

  bool openStream(const pa_sample_spec& spec) {
    spec_ = spec;
    stream_ = pa_stream_new(context_, "RETRAX", &spec_, nullptr);
    if (stream_ == nullptr) return false;
    pa_stream_set_state_callback(stream_, &PulseSinks::onStreamChange, this);
    pa_stream_set_write_callback(stream_, &PulseSinks::onWritable, this);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(kTargetMicroseconds, &spec_));
    attr.prebuf = 0;  // never paused for want of data: the silence is ours to write
    attr.minreq = static_cast<uint32_t>(pa_usec_to_bytes(kRequestMicroseconds, &spec_));
    attr.fragsize = static_cast<uint32_t>(-1);
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) < 0) {
      closeStream();
      return false;
    }
    soundBytes_ = soundWritten_ = sinceSeek_ = 0;
    endIndex_ = -1;
    fresh_ = true;
    corked_ = false;
    return true;
  }

  void closeStream() {
    if (stream_ == nullptr) return;
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
  }

  // How far our writes reach beyond the server's read position, as far as we know.
  size_t queuedBytes() {
    const pa_timing_info* info = pa_stream_get_timing_info(stream_);
    if (info == nullptr || info->write_index_corrupt || info->read_index_corrupt) {
      // Nothing written since the last sound began can lie further ahead than that.
      return sinceSeek_;
    }
    return static_cast<size_t>(std::max<int64_t>(0, info->write_index - info->read_index));
  }

  size_t writable() {
    const size_t n = pa_stream_writable_size(stream_);
    return n == static_cast<size_t>(-1) ? 0 : n;
  }

  // Writes `bytes`: what is left of the sound, then silence.
  bool write(size_t bytes, pa_seek_mode_t seek) {
    const size_t frame = pa_frame_size(&spec_);
    bytes -= bytes % frame;
    if (bytes == 0) return true;
    buffer_.assign(bytes, 0);
    const size_t fromSound = std::min(bytes, soundBytes_ - soundWritten_);
    if (fromSound > 0) {
      std::memcpy(buffer_.data(), reinterpret_cast<const uint8_t*>(samples_.data()) + soundWritten_, fromSound);
    }
    if (pa_stream_write(stream_, buffer_.data(), bytes, nullptr, 0, seek) < 0) return false;
    soundWritten_ += fromSound;
    sinceSeek_ += bytes;
    return true;
  }

  static void onWritable(pa_stream*, size_t bytes, void* self) { static_cast<PulseSinks*>(self)->refill(bytes); }
  void refill(size_t bytes) {
    if (stream_ == nullptr) return;
    if (soundWritten_ == soundBytes_ && sinceSeek_ > soundBytes_ &&
        pa_bytes_to_usec(sinceSeek_ - soundBytes_, &spec_) >= kIdleCloseMicroseconds) {
      // PipeWire links a new stream into its graph through the session manager, which costs the next
      // sound tens of milliseconds: there the stream is corked, keeping its links, and neither side wakes
      // up for it. PulseAudio starts a new stream sooner than it resumes a corked one.
      if (onPipeWire_) {
        if (!corked_) {
          if (pa_operation* op = pa_stream_cork(stream_, 1, nullptr, nullptr)) pa_operation_unref(op);
          corked_ = true;
        }
      } else {
        closeStream();
      }
      return;
    }
    write(bytes, PA_SEEK_RELATIVE);
  }

  static void onTiming(pa_stream* stream, int success, void* self) {
    auto* sinks = static_cast<PulseSinks*>(self);
    if (!success || stream != sinks->stream_) return;
    const pa_timing_info* info = pa_stream_get_timing_info(stream);
    if (info == nullptr || info->write_index_corrupt) return;
    // The write index counts everything written since, so the sound's end lies that much before it.
    sinks->endIndex_ = info->write_index - static_cast<int64_t>(sinks->sinceSeek_) +
                       static_cast<int64_t>(sinks->soundBytes_);
  }

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  pa_sample_spec spec_{};
  SteadyClock::time_point lastConnect_{};
  bool onPipeWire_ = false;  // pipewire-pulse, by the name it gives; under the loop's lock

  std::mutex changedMutex_;
  std::condition_variable changed_;
  uint64_t changes_ = 0;

  // The sound being written, widened to 16 bits; all below under the loop's lock.
  std::vector<int16_t> samples_;
  bool fresh_ = false;  // nothing written to the stream yet
  bool corked_ = false;
  size_t soundBytes_ = 0;
  size_t soundWritten_ = 0;
  // Bytes written since the sound began, silence after it included.
  size_t sinceSeek_ = 0;
  // Where the sound ends in the server's byte count of the stream; negative until the server said.
  int64_t endIndex_ = -1;
  std::vector<uint8_t> buffer_;
};

}  // namespace

}  // namespace retrax

extern "C" __attribute__((visibility("default"))) retrax::AudioSinks* retrax_audio_make_sinks(int interface) {
  static_assert(std::is_same_v<decltype(&retrax_audio_make_sinks), retrax::AudioModuleFactory>);
  if (interface != retrax::kAudioModuleInterface) return nullptr;
  try {
    auto sinks = std::make_unique<retrax::PulseSinks>();
    if (!sinks->open()) return nullptr;
    return sinks.release();
  } catch (...) {
    return nullptr;
  }
}
