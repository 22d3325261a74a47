// Getting the game's frames onto a Wayland compositor's screen while the game thread is about to block.
#pragma once

#include <memory>

class QWindow;
struct wl_callback;
struct wl_display;
struct wl_event_queue;

namespace retrax {

// Qt's Wayland backing store commits a frame into the connection's outgoing buffer and leaves sending it to
// the event loop. While the thread waits in a blocking sound nothing sends it, so strokes would reach the
// screen in lumps. This sends each frame at once, asking to be told when the compositor has drawn it, and
// waits for that only before the next frame is committed: a stroke's sound starts with its frame, and still
// no two strokes share a frame. Only the presentation's own events are read meanwhile: input stays queued
// for the event loop.
class WaylandPresentation {
 public:
  // Null unless the application runs on Qt's Wayland platform.
  static std::unique_ptr<WaylandPresentation> create();
  ~WaylandPresentation();
  WaylandPresentation(const WaylandPresentation&) = delete;
  WaylandPresentation& operator=(const WaylandPresentation&) = delete;

  // Sends every request written so far to the compositor.
  void send();
  // Sends the window's latest frame, asking to be told when the compositor has drawn it. Does not wait.
  void present(QWindow* window);
  // Waits until the compositor has drawn the frame last presented, at most timeoutMs. After a frame that was
  // never answered (a hidden window), later calls do not wait until it is.
  void waitForPresented(int timeoutMs);

 private:
  explicit WaylandPresentation(wl_display* display);
  static void frameDone(void* data, wl_callback* callback, unsigned time);

  wl_display* display_;
  wl_event_queue* queue_;
  wl_callback* pending_ = nullptr;
  bool givenUp_ = false;  // the pending frame was waited for in vain
};

}  // namespace retrax
