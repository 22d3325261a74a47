// The Qt backend: the view's persistent framebuffer, in device pixels, that canvases draw into.
//
// What it adds to the backend's rules: a flush hands the region drawn since the last one to the flush
// callback; text lines come from the RenderedLineCache, rendered with the font table's Qt fonts.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QSize>
#include <functional>

#include "draw/backend.h"
#include "draw/canvas.h"
#include "fonts.h"

namespace retrax {

class Surface : public Backend {
 public:
  using FlushFn = std::function<void(const QRegion&)>;
  explicit Surface(FlushFn flush = {});
  ~Surface() override;

  // Device pixels per logical pixel; 1 unless set.
  void setScale(qreal scale);

  // Keeps the old pixels at the top left; new area is white.
  void resize(const QSize& size);
  const QImage& image() const { return image_; }
  QSize size() const { return image_.size(); }

  // While set, flush() keeps collecting instead of calling back (the platform's own paint is running).
  void setHoldFlushes(bool hold) { hold_ = hold; }
  QRegion takeDirty();

  // Backend
  double scale() const override { return scale_; }
  int32_t deviceWidth() const override { return image_.width(); }
  int32_t deviceHeight() const override { return image_.height(); }
  void fillRect(const Rect& device, Colour colour) override;
  void drawLine(Point from, Point to, Colour colour) override;
  void setPixels(std::span<const Rect> blocks, Colour colour) override;
  FontMetrics fontMetrics(const Font& font) override;
  double measureText(const Font& font, std::u16string_view text) override;
  void drawText(const Font& font, std::u16string_view text, Point device, Colour colour,
                const Rect& clip) override;
  // Hands the dirty region to the flush callback and clears it.
  void flush() override;
  // Every surface measures against the same image, whatever its scale.
  uintptr_t measureDomain() const override { return 1; }

 private:
  // Begun on first use, ended by flush(): drawing past it would leave the dirty and known-white areas wrong.
  QPainter& painter();
  void addDirty(const QRect& r);
  void addDirty(const QRegion& region);
  void endText();

  QImage image_;
  QPainter painter_;
  QRegion dirty_;
  // Where the image is known to be plain white, a white fill changes nothing: it is skipped there and
  // nothing is flushed for it. A full Play screen clears the whole client and then its instruction
  // columns again; at 4K writing and showing all of that would cost more than the frame's budget.
  QRegion knownWhite_;
  FlushFn flush_;
  bool hold_ = false;
  qreal scale_ = 1.0;
  // The clip of the text being drawn, and the bounds of its lines drawn so far.
  bool textClipActive_ = false;
  QRect textClip_;
  QRect textInk_;
};

}  // namespace retrax
