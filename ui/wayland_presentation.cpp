// Sending Qt's committed frames to the Wayland compositor and waiting for them to be drawn, on a private queue.
#include "wayland_presentation.h"

#include <poll.h>
#include <wayland-client.h>

#include <QGuiApplication>
#include <QWindow>
#include <chrono>
#include <qpa/qplatformnativeinterface.h>

namespace retrax {

std::unique_ptr<WaylandPresentation> WaylandPresentation::create() {
  if (QGuiApplication::platformName() != QLatin1String("wayland")) return nullptr;
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  auto* display = native ? static_cast<wl_display*>(native->nativeResourceForIntegration("wl_display")) : nullptr;
  if (!display) return nullptr;
  return std::unique_ptr<WaylandPresentation>(new WaylandPresentation(display));
}

WaylandPresentation::WaylandPresentation(wl_display* display)
    : display_(display), queue_(wl_display_create_queue(display)) {}

WaylandPresentation::~WaylandPresentation() {
  if (pending_) wl_callback_destroy(pending_);
  wl_event_queue_destroy(queue_);
}

void WaylandPresentation::frameDone(void* data, wl_callback* callback, unsigned) {
  auto* self = static_cast<WaylandPresentation*>(data);
  wl_callback_destroy(callback);
  if (self->pending_ == callback) self->pending_ = nullptr;
}

void WaylandPresentation::send() { wl_display_flush(display_); }

void WaylandPresentation::present(QWindow* window) {
  static const wl_callback_listener listener{&WaylandPresentation::frameDone};
  wl_display_dispatch_queue_pending(display_, queue_);
  QPlatformNativeInterface* native = QGuiApplication::platformNativeInterface();
  auto* surface = window && window->handle()
                      ? static_cast<wl_surface*>(native->nativeResourceForWindow("surface", window))
                      : nullptr;
  if (!surface || pending_) {
    send();
    return;
  }
  // A frame callback asked for on our own queue, taking effect with an empty commit right after Qt's: it is
  // answered once the compositor has drawn what Qt committed.
  auto* wrapper = static_cast<wl_surface*>(wl_proxy_create_wrapper(surface));
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue_);
  pending_ = wl_surface_frame(wrapper);
  wl_proxy_wrapper_destroy(wrapper);
  wl_callback_add_listener(pending_, &listener, this);
  givenUp_ = false;
  wl_surface_commit(surface);
  send();
}

void WaylandPresentation::waitForPresented(int timeoutMs) {
  wl_display_dispatch_queue_pending(display_, queue_);
  if (!pending_ || givenUp_) return;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  const int fd = wl_display_get_fd(display_);
  while (pending_) {
    if (wl_display_prepare_read_queue(display_, queue_) != 0) {
      wl_display_dispatch_queue_pending(display_, queue_);
      continue;
    }
    send();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd readable{fd, POLLIN, 0};
    if (left > 0 && poll(&readable, 1, static_cast<int>(left)) > 0) {
      // Qt's own reader threads may read too; every event read goes to the queue it belongs to.
      if (wl_display_read_events(display_) < 0) return;
    } else {
      wl_display_cancel_read(display_);
      if (left <= 0) {
        givenUp_ = true;
        return;
      }
    }
    wl_display_dispatch_queue_pending(display_, queue_);
  }
}

}  // namespace retrax
