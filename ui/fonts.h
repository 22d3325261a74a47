// The font table: the faces the game names, mapped once to installed fonts, sized by cell height.
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <optional>
#include <string_view>
#include <vector>

#include "draw/font.h"

namespace retrax {

// A created Qt font: asked for by face name and cell height (ascent + descent) in pixels. The line pitch is
// the asked height; the glyphs are the largest whose cell fits it, which for some heights and faces is a
// pixel short because ascent and descent round separately. Metrics are those of drawing into an image.
class QtFont {
 public:
  QtFont(std::string_view face, int height);
  const QFont& qfont() const { return qfont_; }
  const QFontMetrics& metrics() const { return metrics_; }
  const QFontMetricsF& metricsF() const { return metricsF_; }
  int height() const { return height_; }  // the line pitch
  int ascent() const { return metrics_.ascent(); }

 private:
  QFont qfont_;
  QFontMetrics metrics_;
  QFontMetricsF metricsF_;
  int height_;
};

// The installed family and style that stand for a named face.
struct FaceMapping {
  std::string_view face;
  QString family;
  QString style;
};
const std::vector<FaceMapping>& faceTable();

// The Qt font for a font as painters ask for it, made on first use and kept: the Home page asks for many
// heights per paint. Valid until the next call that makes a font.
const QtFont& qtFont(const Font& font);

// Faces whose mapped font did not resolve, with the family that stands in; empty when all are fine.
std::vector<QString> checkFaces();

}  // namespace retrax
