// The audio module: output through Qt Multimedia's QAudioSink in push mode, one long-lived sink per format.
//
// It is a library of its own, loaded at the first sound, so the audio stack costs nothing before then.
//
// What this Qt (6.4) over PulseAudio needs, as measured: a small buffer, or the server waits for about two
// seconds of data before it starts; the whole sound written at once after start(); the sink kept alive
// until the sound has ended, since stopping or deleting it cuts the sound short; and no sink destroyed
// while a blocking sound waits, since its destructor processes events. So sinks are made once per format
// and live as long as the player.
#include "sound/audio_module.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>
#include <type_traits>
#include <vector>

namespace retrax {

namespace {

constexpr int kBufferMilliseconds = 20;
constexpr int kFeedIntervalMilliseconds = 5;

QAudioFormat formatOf(const WavImage& sound) {
  QAudioFormat format;
  format.setSampleRate(static_cast<int>(sound.sampleRate));
  format.setChannelCount(sound.channels);
  format.setSampleFormat(sound.bitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
  return format;
}

class QtAudioSinks final : public AudioSinks {
 public:
  explicit QtAudioSinks(const QAudioDevice& device) : device_(device) {
    // Should the server take less than the whole sound at once, the rest follows from the event loop
    // (and from playing() while a blocking sound waits).
    feeder_.setInterval(kFeedIntervalMilliseconds);
    QObject::connect(&feeder_, &QTimer::timeout, [this] { feed(); });
  }

  bool start(const WavImage& sound) override {
    const QAudioFormat format = formatOf(sound);
    if (!format.isValid()) return false;
    QAudioSink* sink = sinkFor(format);
    for (const std::unique_ptr<QAudioSink>& other : sinks_) {
      if (other->state() != QAudio::StoppedState) other->stop();
    }
    feeder_.stop();
    pending_ = {};
    io_ = nullptr;
    current_ = sink;
    // The sink forgets its buffer size between runs.
    sink->setBufferSize(format.bytesForDuration(kBufferMilliseconds * 1000));
    QIODevice* io = sink->start();
    if (io == nullptr || sink->error() != QAudio::NoError) {
      sink->stop();
      current_ = nullptr;
      return false;
    }
    io_ = io;
    length_ = sound.durationMicroseconds();
    pending_ = sound.samples;
    feed();
    if (current_ == nullptr) return false;
    if (!pending_.empty()) feeder_.start();
    return true;
  }

  bool playing() override {
    if (current_ == nullptr) return false;
    feed();
    if (current_ == nullptr) return false;
    const QAudio::State state = current_->state();
    if (state == QAudio::StoppedState || current_->processedUSecs() >= length_) return false;
    return state == QAudio::ActiveState || !pending_.empty();
  }

 private:
  QAudioSink* sinkFor(const QAudioFormat& format) {
    for (const std::unique_ptr<QAudioSink>& sink : sinks_) {
      if (sink->format() == format) return sink.get();
    }
    sinks_.push_back(std::make_unique<QAudioSink>(device_, format));
    return sinks_.back().get();
  }

  void feed() {
    if (pending_.empty() || io_ == nullptr) {
      feeder_.stop();
      return;
    }
    const qint64 written =
        io_->write(reinterpret_cast<const char*>(pending_.data()), static_cast<qint64>(pending_.size()));
    if (written < 0) {
      current_->stop();
      current_ = nullptr;
      io_ = nullptr;
      pending_ = {};
    } else {
      pending_ = pending_.subspan(static_cast<size_t>(written));
    }
    if (pending_.empty()) feeder_.stop();
  }

  QAudioDevice device_;
  std::vector<std::unique_ptr<QAudioSink>> sinks_;
  QAudioSink* current_ = nullptr;
  QIODevice* io_ = nullptr;
  std::span<const uint8_t> pending_;
  int64_t length_ = 0;
  QTimer feeder_;
};

}  // namespace

}  // namespace retrax

extern "C" __attribute__((visibility("default"))) retrax::AudioSinks* retrax_audio_make_sinks(int interface) {
  static_assert(std::is_same_v<decltype(&retrax_audio_make_sinks), retrax::AudioModuleFactory>);
  if (interface != retrax::kAudioModuleInterface) return nullptr;
  try {
    if (QCoreApplication::instance() == nullptr) return nullptr;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull()) return nullptr;
    return new retrax::QtAudioSinks(device);
  } catch (...) {
    return nullptr;
  }
}
