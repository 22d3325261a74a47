// The font table and the search for the pixel size that gives a wanted cell height.
#include "fonts.h"

#include <QFontInfo>
#include <algorithm>
#include <map>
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
  } else {
    f.setFamily(QString::fromUtf8(face.data(), static_cast<qsizetype>(face.size())));
  }
  f.setStyleStrategy(QFont::PreferDefault);
  f.setKerning(false);
  return f;
}

int cellHeightAt(QFont f, int pixelSize) {
  f.setPixelSize(pixelSize);
  return QFontMetrics(f).height();
}

// The largest pixel size whose cell is not taller than height (pixel size 1 when even that is taller).
// The Home page tries many heights per paint, so each answer is kept.
int pixelSizeFor(std::string_view face, const QFont& base, int height) {
  static std::map<std::pair<std::string, int>, int> cache;
  const auto key = std::make_pair(std::string(face), height);
  if (auto it = cache.find(key); it != cache.end()) return it->second;

  // Cells grow monotonically with the pixel size; start from the face's ratio at a large size.
  static std::map<std::string, double> ratio;
  auto r = ratio.find(key.first);
  if (r == ratio.end()) {
    r = ratio.emplace(key.first, std::max(0.5, cellHeightAt(base, 1000) / 1000.0)).first;
  }
  int size = std::max(1, static_cast<int>(height / r->second));
  while (size > 1 && cellHeightAt(base, size) > height) --size;
  while (cellHeightAt(base, size + 1) <= height) ++size;
  cache.emplace(key, size);
  return size;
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

Font::Font(std::string_view face, int height)
    : qfont_(baseFont(face)), metrics_(qfont_), height_(0) {
  if (height > 0) {
    qfont_.setPixelSize(pixelSizeFor(face, qfont_, height));
    metrics_ = QFontMetrics(qfont_);
  }
  height_ = metrics_.height();
}

std::vector<QString> checkFaces() {
  std::vector<QString> problems;
  for (const FaceMapping& m : faceTable()) {
    const QFontInfo info(baseFont(m.face));
    if (info.family().compare(m.family, Qt::CaseInsensitive) != 0 ||
        info.styleName().compare(m.style, Qt::CaseInsensitive) != 0) {
      problems.push_back(QStringLiteral("\"%1\": %2 %3 is not installed; %4 %5 stands in")
                             .arg(QString::fromUtf8(m.face.data(), static_cast<qsizetype>(m.face.size())),
                                  m.family, m.style, info.family(), info.styleName()));
    }
  }
  return problems;
}

}  // namespace retrax
