// A framebuffer, layout, fonts and game record at a given client size, as the view hands them to painters.
#pragma once

#include <QImage>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "game/layout.h"
#include "draw/paint_context.h"
#include "ui/surface.h"

// Readable failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace retrax::test {

// Names that must show as typed and break nothing: empty, 20 wide characters, combining accents,
// right-to-left text, emoji, format look-alikes, Qt's window-modified marker, controls pasted in.
inline const std::vector<std::string> kHostileNames{
    "",
    "\xEF\xBC\xB7\xEF\xBC\xB7\xEF\xBC\xB7\xEF\xBC\xB7\xEF\xBC\xB7\xEF\xBC\xB7\xEF\xBC\xB7\xEF\xBC\xB7"
    "\xEF\xBC\xB7\xEF\xBC\xB7\xEF\xBC\xB7\xEF\xBC\xB7\xEF\xBC\xB7\xEF\xBC\xB7\xEF\xBC\xB7\xEF\xBC\xB7"
    "\xEF\xBC\xB7\xEF\xBC\xB7\xEF\xBC\xB7\xEF\xBC\xB7",  // 20 x U+FF37 FULLWIDTH W
    "WWWWWWWWWWWWWWWWWWWW",
    "Zoe\xCC\x88 Rene\xCC\x81" "e",                  // combining diaeresis and acute
    "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D abc",            // Hebrew then Latin
    "\xE2\x80\xAE" "drowssap",                         // right-to-left override
    "\xF0\x9F\x98\x80\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB",  // emoji, a ZWJ sequence
    "%s%n%d%x",
    "%1 %2",
    "[*]",
    "a[*][*]b",
    "line\nbreak\r\ttab\x7f",
    std::string("nul\0inside", 10),
    "\xFF\xFE bad UTF-8",
};

struct ScreenFixture {
  Surface surface;
  GameState state;
  ScreenLayout layout;
  GdiResources res;

  ScreenFixture(int w, int h) {
    surface.resize(QSize(w, h));
    computeLayout(layout, Rect{0, 0, w, h});
    // Heights as the layout step makes them.
    res.playerNameFont = std::make_unique<Font>("Arial Bold", layout.unit);
    res.scoresFont = std::make_unique<Font>("Microsoft Sans Serif", h / 44);
  }
  PaintContext context() { return PaintContext{surface, state, layout, res, {}}; }
  const QImage& image() const { return surface.image(); }
  QRgb at(int x, int y) const { return image().pixel(x, y); }

  // Pixels in [left, right) x [top, bottom) for which pred holds.
  template <typename Pred>
  int count(const Rect& r, Pred pred) const {
    const QRect box = QRect(r.left, r.top, r.width(), r.height()) & image().rect();
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
      for (int x = box.left(); x <= box.right(); ++x) n += pred(at(x, y)) ? 1 : 0;
    return n;
  }
  int countColour(const Rect& r, QRgb colour) const {
    return count(r, [colour](QRgb p) { return p == colour; });
  }
  int countOther(const Rect& r, QRgb background) const {
    return count(r, [background](QRgb p) { return p != background; });
  }
};

}  // namespace retrax::test
