// The font table and the search for the pixel size that gives a wanted cell height.
#include "fonts.h"

#include <QFontInfo>
#include <QImage>
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace retrax {

namespace {

// Faces not in the table are handed to Qt as they are, and Qt substitutes.
const FaceMapping* findFace(std::string_view face) {
  for (const FaceMapping& m : faceTable()) {
    if (m.face == face) return &m;
  }
  return nullptr;
}

QFont baseFont(std::string_view face) {
  QFont f;
  if (const FaceMapping* m = findFace(face)) {
    f.setFamily(m->family);
    f.setStyleName(m->style);
    if (m->style == QLatin1String("Bold")) f.setWeight(QFont::Bold);
  } else {
    f.setFamily(QString::fromUtf8(face.data(), static_cast<qsizetype>(face.size())));
  }
  f.setKerning(false);
  // Grey-scale smoothing: sub-pixel text costs several times as much to draw into the framebuffer.
  f.setStyleStrategy(QFont::NoSubpixelAntialias);
  return f;
}

// Fonts are measured against an image, as they are drawn into one, so the screen's DPI plays no part.
const QImage& measuringDevice() {
  static const QImage image(1, 1, QImage::Format_RGB32);
  return image;
}

int cellHeightAt(QFont f, double pointSize) {
  f.setPointSizeF(pointSize);
  return QFontMetrics(f, &measuringDevice()).height();
}

// The largest size whose cell is not taller than height. Ascent and descent round separately, so a
// cell can be one pixel short of some heights; sizes are fractional to get as close as the face allows.
// The Home page tries many heights per paint, so each answer is kept.
double pointSizeFor(std::string_view face, const QFont& base, int height) {
  static std::map<std::pair<std::string, int>, double> cache;
  const auto key = std::make_pair(std::string(face), height);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  // Cells grow with the size nearly in proportion; bracket the answer from the face's ratio at a large size.
  static std::map<std::string, double> perPoint;
  auto r = perPoint.find(key.first);
  if (r == perPoint.end()) r = perPoint.emplace(key.first, cellHeightAt(base, 200.0) / 200.0).first;
  const double estimate = height / std::max(0.1, r->second);
  double lo = std::max(0.25, estimate * 0.9 - 1.0), hi = estimate * 1.1 + 1.0;
  if (cellHeightAt(base, lo) > height) lo = 0.25;
  if (cellHeightAt(base, lo) <= height) {
    while (hi - lo > 0.01) {
      const double mid = (lo + hi) / 2;
      (cellHeightAt(base, mid) <= height ? lo : hi) = mid;
    }
  }
  cache.emplace(key, lo);
  return lo;
}

QString familyWithoutFoundry(const QString& family) {
  const qsizetype bracket = family.indexOf(QLatin1String(" ["));
  return bracket < 0 ? family : family.left(bracket);
}

}  // namespace

const std::vector<FaceMapping>& faceTable() {
  // Metric-compatible stand-ins where Debian has one; "Arial Bold" is a face, so it needs the Bold style.
  static const std::vector<FaceMapping> table{
      {"Arial Bold", QStringLiteral("Liberation Sans"), QStringLiteral("Bold")},
      {"Century Gothic", QStringLiteral("URW Gothic"), QStringLiteral("Book")},
      {"Microsoft Sans Serif", QStringLiteral("Liberation Sans"), QStringLiteral("Regular")},
      {"MS Sans Serif", QStringLiteral("Liberation Sans"), QStringLiteral("Regular")},
  };
  return table;
}

QtFont::QtFont(std::string_view face, int height)
    : qfont_(baseFont(face)), metrics_(qfont_, &measuringDevice()), metricsF_(metrics_), height_(0) {
  if (height > 0) {
    qfont_.setPointSizeF(pointSizeFor(face, qfont_, height));
    metrics_ = QFontMetrics(qfont_, &measuringDevice());
    metricsF_ = QFontMetricsF(metrics_);
  }
  // The line pitch is the asked cell height, even where the glyphs' cell falls a pixel short of it.
  height_ = height > 0 ? height : metrics_.height();
}

const QtFont& qtFont(const Font& font) {
  static std::map<std::pair<std::string, int>, std::unique_ptr<QtFont>> made;
  static Font last;
  static const QtFont* lastMade = nullptr;
  // Painters ask for the same font many times in a row: compare before looking it up.
  if (lastMade && font == last) return *lastMade;
  auto key = std::make_pair(font.face(), font.height());
  auto it = made.find(key);
  if (it == made.end()) {
    // Each Home page height is a font; a window resized for long makes many.
    if (made.size() > 256) made.clear();
    it = made.emplace(key, std::make_unique<QtFont>(font.face(), font.height())).first;
  }
  last = font;
  lastMade = it->second.get();
  return *lastMade;
}

std::vector<QString> checkFaces() {
  std::vector<QString> problems;
  for (const FaceMapping& m : faceTable()) {
    const QFontInfo info(baseFont(m.face));
    if (familyWithoutFoundry(info.family()).compare(m.family, Qt::CaseInsensitive) != 0 ||
        info.styleName().compare(m.style, Qt::CaseInsensitive) != 0) {
      problems.push_back(QStringLiteral("\"%1\": %2 %3 is not installed; %4 %5 stands in")
                             .arg(QString::fromUtf8(m.face.data(), static_cast<qsizetype>(m.face.size())),
                                  m.family, m.style, info.family(), info.styleName()));
    }
  }
  return problems;
}

}  // namespace retrax
