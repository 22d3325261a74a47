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
// - A sound counted heard only from the server's own reports (see Clock below): a clock carried forward on
//   our side runs on while a starved server does not, and the next sound, written at the server's read
//   position, would cut the one not yet played.
//
// The parts, and how they change (all under the loop's lock; callbacks run on libpulse's thread, the rest on
// the game's, and no call on the game's thread waits for the server):
//
//   Connection   none ──connect──▶ connecting ──ready──▶ ready
//                  ▲                   │ failed, or no answer in kAnswerTimeout
//                  └──── dropped ◀─────┘ (also from ready: lost, stream failed, server stalled)
//                A dropped connection takes its streams with it (the server forgets a client's streams when
//                its socket closes, even those it has not yet answered for), keeps the reason, and is not
//                tried again for kRetryInterval.
//   Stream       closed ──open──▶ opening ──ready──▶ running ──4 s without a sound──▶ corked
//                  ▲                 │                   ▲                               │
//                  │                 │                   └────────────── sound ──────────┘
//                  └── failed, no answer, or the connection dropped (from any state)
//   Sound        start() on a running stream writes it at once; while the connection or stream is on its
//                way, the sound waits as pending and is written when the stream runs, unless the player
//                has stopped waiting for it (kPlacingMargin). While an answer is long overdue
//                (kAnswerOverdue), sounds still go to the server but are held for their length only, and the
//                next sound is written behind such a one rather than over it, so that none is cut or lost.
//   Clock        a sound's end is placed by the first timing report asked for after it was written; it has
//                been heard once a later report's read index, less the sink's latency, is past that end.
//                Nothing is carried forward on our clock. Reports from before a write, an uncork or an open
//                never count.
#include "sound/audio_module.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/sample.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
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
// Silence before the first sound of a new or resumed stream.
constexpr uint32_t kLeadMicroseconds = 10'000;
// Silence written after each sound: the stream must not run dry before the next sound, even when our
// refills come late on a busy machine (under a sanitizer beside busy loops, a stroke came just as the one
// before and its 20 ms of silence had played out). PulseAudio ends a dry spell by rewinding its sink, and a
// sound it had begun to render was then rendered again from its start: a click heard twice.
constexpr uint32_t kSilenceAfterMicroseconds = 3 * kTargetMicroseconds;
// Silence after the last sound before the stream closes.
constexpr uint64_t kIdleCloseMicroseconds = 4'000'000;
// A server that owes an answer (to connect, to open a stream, to a timing request) this long is stalled or
// gone. A working one answers within milliseconds on a quiet machine, but within up to 240 ms was seen with
// two busy loops and other builds beside it (load average 7 on 2 cores), and more under heavier load: until
// then its sounds are still played, held for their length only.
constexpr milliseconds kAnswerTimeout{2000};
// An answer overdue this long, beyond what a busy machine was seen to take, makes a stall likely: the player
// then holds a sound for its length only rather than until the server could have told it heard.
constexpr milliseconds kAnswerOverdue{300};
// After the connection was dropped, how long before a sound tries to reach the server again.
constexpr milliseconds kRetryInterval{3000};

// The loop's lock for a scope.
class LoopLock {
 public:
  explicit LoopLock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
  ~LoopLock() { pa_threaded_mainloop_unlock(loop_); }
  LoopLock(const LoopLock&) = delete;
  LoopLock& operator=(const LoopLock&) = delete;

 private:
  pa_threaded_mainloop* loop_;
};

// Why there is no sound: the last failure, told once per run on stderr when it first costs a sound.
class FailureNote {
 public:
  void keep(std::string reason) { reason_ = std::move(reason); }
  void tellOnce() {
    if (told_ || reason_.empty()) return;
    told_ = true;
    std::fprintf(stderr, "retrax: no sound: %s\n", reason_.c_str());
  }

 private:
  std::string reason_;
  bool told_ = false;
};

std::string serverError(pa_context* context, const char* what) {
  return std::string(what) + " (" + pa_strerror(context != nullptr ? pa_context_errno(context) : PA_ERR_UNKNOWN) +
         ")";
}

std::vector<int16_t> widened(const WavImage& sound) {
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

// ---- the connection: context, connecting, dropping and the back-off ---------------------------------------

class Connection {
 public:
  Connection(pa_threaded_mainloop* loop, FailureNote& why) : loop_(loop), why_(why) {}
  ~Connection() { forget(); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Begins connecting unless connected, connecting or backing off. False when it cannot try now.
  bool begin(SteadyClock::time_point now) {
    if (context_ != nullptr) return true;
    if (now < retryAt_) return false;
    since_ = now;
    context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "RETRAX");
    if (context_ == nullptr) return drop(now, "no audio client context");
    pa_context_set_state_callback(context_, &Connection::onChange, this);
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
      return drop(now, serverError(context_, "cannot connect to the audio server"));
    }
    return true;
  }

  bool ready() const { return context_ != nullptr && pa_context_get_state(context_) == PA_CONTEXT_READY; }
  // Connecting, and since when.
  bool connecting() const { return context_ != nullptr && !ready(); }
  SteadyClock::time_point since() const { return since_; }
  // Whether the context failed or was closed by the server.
  bool lost() const { return context_ != nullptr && !PA_CONTEXT_IS_GOOD(pa_context_get_state(context_)); }
  bool backingOff(SteadyClock::time_point now) const { return context_ == nullptr && now < retryAt_; }

  // Closes the connection and everything on it, keeps the reason, and backs off. Always false.
  bool drop(SteadyClock::time_point now, std::string reason) {
    why_.keep(std::move(reason));
    forget();
    retryAt_ = now + kRetryInterval;
    return false;
  }

  pa_context* context() const { return context_; }
  // Called on libpulse's thread when the connection is ready.
  void setReadyHandler(void (*handler)(void*), void* data) {
    readyHandler_ = handler;
    readyData_ = data;
  }

 private:
  void forget() {
    if (context_ == nullptr) return;
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
  }

  static void onChange(pa_context* context, void* data) {
    auto* self = static_cast<Connection*>(data);
    if (pa_context_get_state(context) != PA_CONTEXT_READY) return;
    if (self->readyHandler_ != nullptr) self->readyHandler_(self->readyData_);
  }

  pa_threaded_mainloop* loop_;
  FailureNote& why_;
  pa_context* context_ = nullptr;
  SteadyClock::time_point since_{};
  SteadyClock::time_point retryAt_{};
  void (*readyHandler_)(void*) = nullptr;
  void* readyData_ = nullptr;
};

// ---- the playback stream: queue, clock, cork and close ----------------------------------------------------

class PlaybackStream {
 public:
  explicit PlaybackStream(Connection& connection) : connection_(connection) {}
  ~PlaybackStream() { close(); }
  PlaybackStream(const PlaybackStream&) = delete;
  PlaybackStream& operator=(const PlaybackStream&) = delete;

  bool open(const pa_sample_spec& spec, SteadyClock::time_point now) {
    spec_ = spec;
    stream_ = pa_stream_new(connection_.context(), "RETRAX", &spec_, nullptr);
    if (stream_ == nullptr) return false;
    pa_stream_set_state_callback(stream_, &PlaybackStream::onChange, this);
    pa_stream_set_write_callback(stream_, &PlaybackStream::onWritable, this);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(kTargetMicroseconds, &spec_));
    attr.prebuf = 0;  // never paused for want of data: the silence is ours to write
    attr.minreq = static_cast<uint32_t>(pa_usec_to_bytes(kRequestMicroseconds, &spec_));
    attr.fragsize = static_cast<uint32_t>(-1);
    if (pa_stream_connect_playback(stream_, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) < 0) {
      close();
      return false;
    }
    since_ = now;
    soundBytes_ = soundWritten_ = sinceSeek_ = soundStart_ = 0;
    resetClock();
    fresh_ = true;
    corked_ = false;
    return true;
  }

  void close() {
    if (stream_ == nullptr) return;
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
    pending_.clear();
    resetClock();
  }

  bool isOpen() const { return stream_ != nullptr; }
  bool running() const { return stream_ != nullptr && pa_stream_get_state(stream_) == PA_STREAM_READY; }
  bool opening() const { return stream_ != nullptr && pa_stream_get_state(stream_) == PA_STREAM_CREATING; }
  bool failed() const { return stream_ != nullptr && !PA_STREAM_IS_GOOD(pa_stream_get_state(stream_)); }
  bool fits(const pa_sample_spec& spec) const { return pa_sample_spec_equal(&spec, &spec_); }
  SteadyClock::time_point since() const { return since_; }

  // Keeps `samples` to be written once the stream runs, if the player still waits for it by then.
  void keep(std::vector<int16_t> samples, SteadyClock::time_point now) {
    pending_ = std::move(samples);
    pendingSince_ = now;
  }
  bool hasPending() const { return !pending_.empty(); }

  // Writes the sound over the queued silence, from where the server reads next; behind what is queued when
  // the sound before may not have been played yet (after = true). False when the write fails.
  bool play(std::vector<int16_t> samples, bool after = false) {
    pending_.clear();
    if (corked_) {
      if (pa_operation* op = pa_stream_cork(stream_, 0, nullptr, nullptr)) pa_operation_unref(op);
      corked_ = false;
      fresh_ = true;
    }
    if (fresh_) {
      // A server mixes a new stream into a sink that is already running by rewinding it, and what the sink
      // had already rendered (its monitor, a recording of it) keeps a few milliseconds without the stream:
      // those are silence, not the sound's start.
      samples.insert(samples.begin(), pa_usec_to_bytes(kLeadMicroseconds, &spec_) / sizeof(int16_t), 0);
      fresh_ = false;
    }
    samples_.swap(samples);
    // Written over: whatever may still hold a sound of ours (the one before, and any held behind it). Not the
    // server's last write and read indices: the read index is as old as the last timing report, and after a
    // quiet spell their difference is the whole spell's silence, which would then be written again with
    // every sound.
    const size_t soundsBefore = after ? 0 : soundStart_ + soundBytes_;
    soundStart_ = after ? soundStart_ + sinceSeek_ : 0;
    soundBytes_ = samples_.size() * sizeof(int16_t);
    soundWritten_ = 0;
    sinceSeek_ = 0;
    // The whole sound at once, so that no late wake-up of ours can break it up, and silence after it, so that
    // the stream does not run dry before the next sound. From where the server reads next, so the new sound
    // cuts the old one and does not wait behind our silence.
    const size_t silenceAfter = pa_usec_to_bytes(kSilenceAfterMicroseconds, &spec_);
    const size_t bytes = std::max({writable(), soundBytes_ + silenceAfter, soundsBefore});
    if (!write(bytes, after ? PA_SEEK_RELATIVE : PA_SEEK_RELATIVE_ON_READ)) {
      return false;
    }
    endIndex_ = -1;
    heard_ = false;
    // Only a report asked for after this write can place the sound or tell it heard.
    writtenAfter_ = asked_;
    askTiming(SteadyClock::now());
    return true;
  }

  // Whether the sound last written has been heard, by the server's reports; asks for the next report.
  bool heard(SteadyClock::time_point now) {
    if (stream_ == nullptr) return true;
    if (heard_) return true;
    askTiming(now);
    return false;
  }
  // Since when the server owes an answer to a timing request; nothing when it owes none.
  bool owesTiming(SteadyClock::time_point now, milliseconds longerThan) const {
    return answered_ < asked_ && now - askedAt_ > longerThan;
  }

 private:
  void resetClock() {
    endIndex_ = -1;
    heard_ = false;
    asked_ = answered_ = writtenAfter_ = 0;
  }

  void askTiming(SteadyClock::time_point now) {
    if (stream_ == nullptr || answered_ < asked_) return;  // one request at a time
    if (pa_operation* op = pa_stream_update_timing_info(stream_, &PlaybackStream::onTiming, this)) {
      pa_operation_unref(op);
      ++asked_;
      askedAt_ = now;
    }
  }

  static void onTiming(pa_stream* stream, int success, void* data) {
    auto* self = static_cast<PlaybackStream*>(data);
    if (stream != self->stream_) return;
    const uint64_t ordinal = ++self->answered_;
    if (!success || ordinal <= self->writtenAfter_) return;
    const pa_timing_info* info = pa_stream_get_timing_info(stream);
    if (info == nullptr) return;
    if (self->endIndex_ < 0) {
      if (info->write_index_corrupt) return;
      // The write index counts everything written since, so the sound's end lies that much before it.
      self->endIndex_ = info->write_index - static_cast<int64_t>(self->sinceSeek_) +
                        static_cast<int64_t>(self->soundBytes_);
    }
    if (info->read_index_corrupt || info->read_index < self->endIndex_) return;
    // What the server has read is heard once its sink's latency has played out. Nothing is carried forward
    // from the report: a sink starved on a busy machine does not play on, and a new sound written at the read
    // position would cut the end of one counted heard too soon.
    const auto sink = static_cast<int64_t>(info->sink_usec);
    const int64_t read = static_cast<int64_t>(pa_bytes_to_usec(static_cast<uint64_t>(info->read_index), &self->spec_));
    const int64_t end = static_cast<int64_t>(pa_bytes_to_usec(static_cast<uint64_t>(self->endIndex_), &self->spec_));
    self->heard_ = read - sink >= end;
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

  static void onChange(pa_stream* stream, void* data) {
    auto* self = static_cast<PlaybackStream*>(data);
    if (stream != self->stream_ || pa_stream_get_state(stream) != PA_STREAM_READY || self->pending_.empty()) return;
    // Written only while the player still waits for it: a click long after its stroke is noise.
    if (SteadyClock::now() - self->pendingSince_ > std::chrono::duration_cast<milliseconds>(kPlacingMargin)) {
      self->pending_.clear();
      return;
    }
    self->play(std::move(self->pending_));
  }

  static void onWritable(pa_stream*, size_t bytes, void* data) { static_cast<PlaybackStream*>(data)->refill(bytes); }
  void refill(size_t bytes) {
    if (stream_ == nullptr) return;
    if (soundWritten_ == soundBytes_ && sinceSeek_ > soundBytes_ &&
        pa_bytes_to_usec(sinceSeek_ - soundBytes_, &spec_) >= kIdleCloseMicroseconds) {
      // Corked, not closed: neither side wakes up for it and the sink may suspend, but the stream keeps
      // its place. PipeWire links a new stream into its graph through the session manager, which costs the
      // next sound tens of milliseconds; PulseAudio resumes a suspended sink for a new stream at the sink's
      // longest latency (a null sink then renders two seconds ahead before it reads the stream), and for a
      // resumed one at the stream's own.
      if (!corked_) {
        if (pa_operation* op = pa_stream_cork(stream_, 1, nullptr, nullptr)) pa_operation_unref(op);
        corked_ = true;
      }
      return;
    }
    write(bytes, PA_SEEK_RELATIVE);
  }

  Connection& connection_;
  pa_stream* stream_ = nullptr;
  pa_sample_spec spec_{};
  SteadyClock::time_point since_{};
  bool fresh_ = false;  // nothing written since the stream opened or resumed
  bool corked_ = false;

  // The sound being written, widened to 16 bits, and one waiting for the stream.
  std::vector<int16_t> samples_;
  std::vector<int16_t> pending_;
  SteadyClock::time_point pendingSince_{};
  size_t soundBytes_ = 0;
  size_t soundWritten_ = 0;
  // Bytes written since the sound began, silence after it included; and where the sound began, counted from
  // the last write at the server's read position (not zero only for sounds held behind another).
  size_t sinceSeek_ = 0;
  size_t soundStart_ = 0;
  std::vector<uint8_t> buffer_;

  // The clock: timing requests asked and answered (in order, one at a time), the count when the sound was
  // written, where it ends in the server's byte count of the stream (negative until a report said), and
  // whether the last report that read past it, less the sink's latency, is past it.
  uint64_t asked_ = 0;
  uint64_t answered_ = 0;
  uint64_t writtenAfter_ = 0;
  SteadyClock::time_point askedAt_{};
  int64_t endIndex_ = -1;
  bool heard_ = false;
};

// ---- the sinks: a sound onto the stream, its progress to the player --------------------------------------

class PulseSinks final : public AudioSinks {
 public:
  PulseSinks() = default;
  PulseSinks(const PulseSinks&) = delete;
  PulseSinks& operator=(const PulseSinks&) = delete;

  ~PulseSinks() override {
    if (loop_ == nullptr) return;
    pa_threaded_mainloop_stop(loop_);
    if (watchdog_ != nullptr) {
      pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
      api->time_free(watchdog_);
    }
    stream_.reset();
    connection_.reset();
    pa_threaded_mainloop_free(loop_);
  }

  // Starts libpulse's thread and begins connecting; false when there is no thread.
  bool open() {
    loop_ = pa_threaded_mainloop_new();
    if (loop_ == nullptr || pa_threaded_mainloop_start(loop_) < 0) return false;
    connection_ = std::make_unique<Connection>(loop_, why_);
    stream_ = std::make_unique<PlaybackStream>(*connection_);
    connection_->setReadyHandler(&PulseSinks::onConnected, this);
    const LoopLock lock(loop_);
    connection_->begin(SteadyClock::now());
    return true;
  }

  bool start(const WavImage& sound) override {
    std::vector<int16_t> samples = widened(sound);
    if (samples.empty()) return false;
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_S16LE;
    spec.rate = sound.sampleRate;
    spec.channels = static_cast<uint8_t>(sound.channels);
    if (!pa_sample_spec_valid(&spec)) return false;

    const LoopLock lock(loop_);
    const SteadyClock::time_point now = SteadyClock::now();
    const bool started = startLocked(std::move(samples), spec, now);
    watch(now);
    return started;
  }

  Progress progress() override {
    const LoopLock lock(loop_);
    const SteadyClock::time_point now = SteadyClock::now();
    settleFailures(now);
    if (unsure_) return Progress::kOver;
    if (stream_->hasPending()) return Progress::kPlacing;
    if (!stream_->running()) return Progress::kOver;
    const bool heard = stream_->heard(now);
    watch(now);
    return heard ? Progress::kOver : Progress::kPlaying;
  }

 private:
  bool startLocked(std::vector<int16_t> samples, const pa_sample_spec& spec, SteadyClock::time_point now) {
    settleFailures(now);
    if (!connection_->begin(now)) return silent();
    if (stream_->isOpen() && !stream_->fits(spec)) stream_->close();
    // An answer long overdue: the server is likely stalled. The sound still goes to it, but the player holds
    // it for its length only and does not wait again for the same answer.
    const auto placing = std::chrono::duration_cast<milliseconds>(kPlacingMargin);
    // A sound held for its length only may not have been played yet: the next one goes behind it, not over it.
    const bool afterUnsure = unsure_;
    unsure_ = stream_->owesTiming(now, kAnswerOverdue) ||
              (connection_->connecting() && now - connection_->since() > placing) ||
              (stream_->opening() && now - stream_->since() > placing);
    if (stream_->running()) {
      if (stream_->play(std::move(samples), afterUnsure)) return true;
      giveUp(now, "the audio server refused a sound");
      return silent();
    }
    // The connection or the stream is on its way: the sound waits for it.
    spec_ = spec;
    if (connection_->ready() && !stream_->isOpen() && !stream_->open(spec, now)) {
      giveUp(now, serverError(connection_->context(), "cannot open a playback stream"));
      return silent();
    }
    stream_->keep(std::move(samples), now);
    return true;
  }

  // Drops a connection that failed, whose stream failed, or that owes the server's answer too long.
  void settleFailures(SteadyClock::time_point now) {
    if (connection_->lost()) {
      giveUp(now, serverError(connection_->context(), "the audio server connection failed"));
    } else if (stream_->failed()) {
      giveUp(now, serverError(connection_->context(), "the playback stream failed"));
    } else if ((connection_->connecting() && now - connection_->since() > kAnswerTimeout) ||
               (stream_->opening() && now - stream_->since() > kAnswerTimeout) ||
               stream_->owesTiming(now, kAnswerTimeout)) {
      giveUp(now, "the audio server did not answer within " + std::to_string(kAnswerTimeout.count()) + " ms");
    }
  }

  // The stream first, while its connection can still carry the request; then the connection.
  void giveUp(SteadyClock::time_point now, std::string reason) {
    stream_->close();
    connection_->drop(now, std::move(reason));
  }

  // Whether the server owes an answer.
  bool waiting(SteadyClock::time_point now) const {
    return connection_->connecting() || stream_->opening() || stream_->owesTiming(now, milliseconds(0));
  }

  // Settles failures once an answer owed is overdue, even when no sound comes to notice it: a stalled
  // server that comes back then finds the connection closed, and none of our streams left on it.
  void watch(SteadyClock::time_point now) {
    if (!waiting(now)) return;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    timeval at{};
    pa_timeval_add(pa_gettimeofday(&at), std::chrono::microseconds(kAnswerTimeout + milliseconds(20)).count());
    if (watchdog_ == nullptr) {
      watchdog_ = api->time_new(api, &at, &PulseSinks::onWatchdog, this);
    } else {
      api->time_restart(watchdog_, &at);
    }
  }
  static void onWatchdog(pa_mainloop_api*, pa_time_event*, const timeval*, void* data) {
    auto* self = static_cast<PulseSinks*>(data);
    const SteadyClock::time_point now = SteadyClock::now();
    self->settleFailures(now);
    self->watch(now);
  }

  bool silent() {
    stream_->close();
    why_.tellOnce();
    return false;
  }

  // On libpulse's thread: the stream for a sound that waits opens as soon as the server lets it.
  static void onConnected(void* data) {
    auto* self = static_cast<PulseSinks*>(data);
    if (!self->stream_->isOpen() && self->stream_->hasPending()) self->stream_->open(self->spec_, SteadyClock::now());
  }

  pa_threaded_mainloop* loop_ = nullptr;
  FailureNote why_;
  std::unique_ptr<Connection> connection_;
  std::unique_ptr<PlaybackStream> stream_;
  pa_sample_spec spec_{};  // of the sound last asked for
  pa_time_event* watchdog_ = nullptr;
  bool unsure_ = false;  // the sound last started went to a server that owes an overdue answer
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
