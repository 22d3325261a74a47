// The drawing contract on the Qt framebuffer: CanvasRules (tests/draw/canvas_rules.h) on a Surface, and what
// only the framebuffer adds: the regions it flushes, white it skips, resizing, a new scale, and text as Qt
// wraps and renders it.
#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>
#include <utility>
#include <vector>

#include "tests/draw/canvas_rules.h"
#include "ui/surface.h"
#include "draw/home_page.h"
#include "draw/play_screen.h"
#include "draw/scores_screen.h"

namespace retrax {
namespace {

std::u16string u16(const QString& s) { return s.toStdU16String(); }

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kRed = qRgb(255, 0, 0);

struct Recorder {
  std::vector<QRegion> flushes;
};

class CanvasTest : public ::testing::Test {
 protected:
  CanvasTest() : surface([this](const QRegion& r) { rec.flushes.push_back(r); }) {
    surface.resize(QSize(100, 80));
  }
  QRgb at(int x, int y) const { return surface.image().pixel(x, y); }
  int countNonWhite(const QRect& r) const {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) n += at(x, y) != kWhite;
    return n;
  }
  int countNonWhite() const { return countNonWhite(surface.image().rect()); }

  Recorder rec;
  Surface surface;
};

// The half-open rule itself is CanvasRules'; the framebuffer shows exactly what was filled.
TEST_F(CanvasTest, FillRectFlushesItsArea) {
  {
    Canvas c(surface);
    c.fillRect({10, 20, 30, 25}, Colour::fromRgb(kRed));
    c.fillRect({50, 50, 50, 60}, Colour::fromRgb(kRed));  // empty: nothing
    c.fillRect({60, 60, 55, 70}, Colour::fromRgb(kRed));  // inverted: nothing
  }
  EXPECT_EQ(countNonWhite(), 20 * 5);
  ASSERT_EQ(rec.flushes.size(), 1u);
  EXPECT_EQ(rec.flushes[0], QRegion(10, 20, 20, 5));
}

// The blocks at a scale are CanvasRules'; a new scale leaves nothing of the old drawing behind.
TEST_F(CanvasTest, ANewScaleStartsWhite) {
  for (const qreal scale : {2.0, 1.5}) {
    const auto device = [&](int v) { return static_cast<int>(std::floor(v * scale + 0.5)); };
    Surface s;
    s.setScale(scale);
    s.resize(QSize(device(100), device(80)));
    {
      Canvas c(s);
      c.setPixel(40, 40, Colour::fromRgb(kRed));
    }
    ASSERT_EQ(s.image().pixel(device(40), device(40)), kRed) << scale;
    s.setScale(1.0);
    EXPECT_EQ(s.image().pixel(device(40), device(40)), kWhite) << scale;
  }
}

// ---- Text

// Greedy wrapping the plain way, measuring each candidate line whole.
QString greedyLines(const QString& text, const QFontMetrics& fm, int width) {
  QStringList out;
  for (const QString& para : text.split(QLatin1Char('\n'))) {
    const qsizetype n = para.size();
    qsizetype i = 0;
    do {
      if (i > 0) {
        while (i < n && para[i] == QLatin1Char(' ')) ++i;
        if (i >= n) break;
      }
      const qsizetype start = i;
      qsizetype end = i;
      while (end < n && para[end] == QLatin1Char(' ')) ++end;
      while (end < n && para[end] != QLatin1Char(' ')) ++end;
      while (end < n) {
        qsizetype m = end;
        while (m < n && para[m] == QLatin1Char(' ')) ++m;
        while (m < n && para[m] != QLatin1Char(' ')) ++m;
        if (fm.horizontalAdvance(para.mid(start, m - start)) > width) break;
        end = m;
      }
      out << para.mid(start, end - start);
      i = end;
    } while (i < n);
  }
  return out.join(QLatin1Char('\n'));
}

// The game's texts, and the blanks and breaks that make wrapping go wrong, wrap into the same lines, of
// the same widths (centring shows them), as when every candidate line is measured whole.
TEST(TextWrap, GameTextsWrapAsWholeLinesMeasureThem) {
  const QString texts[] = {QString::fromStdU16String(homeText), QString::fromStdU16String(instructionsLeftText),
                           QString::fromStdU16String(instructionsRightText), QString::fromStdU16String(scoresHelpText),
                           QStringLiteral("   lead  two  blanks   trailing   \n\n  \nfinal"),
                           QStringLiteral("tab\tstops  move with\tthe line start, a\tb c\td"),
                           QStringLiteral("Incomprehensibilities are long words")};
  struct FontCase { const char* face; int height; };
  const FontCase fonts[] = {{"Arial Bold", 14}, {"Arial Bold", 35}, {"Century Gothic", 24},
                            {"Microsoft Sans Serif", 17}};
  Surface wrapped, reference;
  wrapped.resize(QSize(1800, 1200));
  reference.resize(QSize(1800, 1200));
  for (const FontCase& f : fonts) {
    const Font font(f.face, f.height);
    for (int width : {150, 910, 1752}) {
      for (const QString& text : texts) {
        SCOPED_TRACE(testing::Message() << f.face << " " << f.height << " width " << width << ": "
                                        << text.left(20).toStdString());
        const QString lines = greedyLines(text, qtFont(font).metrics(), width);
        const Rect box{0, 0, width, 1200};
        Canvas a(wrapped), b(reference);
        a.selectFont(font);
        b.selectFont(font);
        Rect measured = box, expected = box;
        a.drawText(u16(text), measured, DT_WORDBREAK | DT_CALCRECT);
        b.drawText(u16(lines), expected, DT_CALCRECT);
        ASSERT_EQ(measured.bottom, expected.bottom);
        a.fillRect({0, 0, 1800, 1200}, Colour::fromRgb(kWhite));
        b.fillRect({0, 0, 1800, 1200}, Colour::fromRgb(kWhite));
        a.drawText(u16(text), box, DT_WORDBREAK | DT_CENTER);
        b.drawText(u16(lines), box, DT_CENTER);
        ASSERT_TRUE(wrapped.image() == reference.image());
      }
    }
  }
}

// When CanvasRules says a flush happens, it shows what was drawn since the last one; held flushes collect.
TEST_F(CanvasTest, FlushesShowWhatWasDrawnSinceTheLast) {
  {
    Canvas outer(surface);
    outer.fillRect({0, 0, 10, 10}, Colour::fromRgb(kRed));
    {
      Canvas inner(surface);
      inner.fillRect({20, 0, 30, 10}, Colour::fromRgb(kRed));
    }
    EXPECT_TRUE(rec.flushes.empty()) << "an inner painter flushed a half-drawn screen";
    outer.flush();  // as before a blocking sound
    ASSERT_EQ(rec.flushes.size(), 1u);
    EXPECT_EQ(rec.flushes[0], QRegion(0, 0, 10, 10) + QRegion(20, 0, 10, 10));
    outer.fillRect({40, 0, 50, 10}, Colour::fromRgb(kRed));
  }
  ASSERT_EQ(rec.flushes.size(), 2u);
  EXPECT_EQ(rec.flushes[1], QRegion(40, 0, 10, 10));

  surface.setHoldFlushes(true);
  { Canvas c(surface); c.setPixel(1, 1, Colour::fromRgb(kRed)); }
  EXPECT_EQ(rec.flushes.size(), 2u);
  surface.setHoldFlushes(false);
  EXPECT_EQ(surface.takeDirty(), QRegion(1, 1, 1, 1));
}

TEST_F(CanvasTest, WhiteFillClearsWhateverWasDrawnSinceAndFlushesOnlyThat) {
  const Font font("Arial Bold", 12);
  Canvas c(surface);
  c.fillRect({0, 0, 100, 80}, Colour::fromRgb(kWhite));
  c.flush();
  c.setPixel(5, 5, Colour::fromRgb(kRed));
  c.moveTo(10, 10);
  c.lineTo(30, 30);
  c.fillRect({40, 40, 45, 45}, Colour::fromRgb(kRed));
  c.selectFont(font);
  c.drawText(u"text", Rect{50, 10, 100, 30}, 0);
  c.flush();
  rec.flushes.clear();
  c.fillRect({0, 0, 50, 80}, Colour::fromRgb(kWhite));
  c.fillRect({50, 0, 100, 80}, Colour::fromRgb(kWhite));
  c.flush();
  EXPECT_EQ(countNonWhite(), 0);
  ASSERT_EQ(rec.flushes.size(), 1u);
  EXPECT_TRUE(rec.flushes[0].contains(QRect(40, 40, 5, 5)));
  EXPECT_TRUE(rec.flushes[0].contains(QRect(5, 5, 1, 1)));
  EXPECT_FALSE(rec.flushes[0].intersects(QRect(0, 50, 30, 30))) << "white that nothing touched was shown again";
}

TEST_F(CanvasTest, ResizeKeepsTheTopLeftAndWhitensNewArea) {
  { Canvas c(surface); c.fillRect({0, 0, 100, 80}, Colour::fromRgb(kRed)); }
  surface.resize(QSize(120, 60));
  EXPECT_EQ(at(99, 59), kRed);
  EXPECT_EQ(at(100, 0), kWhite);
  surface.resize(QSize(120, 90));
  EXPECT_EQ(at(0, 60), kWhite);
  EXPECT_EQ(surface.image().format(), QImage::Format_RGB32);
}

}  // namespace
}  // namespace retrax

namespace retrax::test {

// The Canvas's pixel rules on the framebuffer, with a real font.
struct QtTarget {
  static constexpr bool kWholeCellInk = false;
  static Font textFont() { return Font("Arial Bold", 14); }
  QtTarget(int width, int height, double scale = 1.0) : surface([this](const QRegion&) { ++flushCount; }) {
    surface.setScale(scale);
    surface.resize(QSize(width, height));
  }
  QtTarget(const QtTarget&) = delete;
  Backend& backend() { return surface; }
  uint32_t at(int x, int y) const { return surface.image().pixel(x, y); }
  int flushes() const { return flushCount; }
  int flushCount = 0;
  Surface surface;
};
INSTANTIATE_TYPED_TEST_SUITE_P(Qt, CanvasRules, QtTarget);

}  // namespace retrax::test
