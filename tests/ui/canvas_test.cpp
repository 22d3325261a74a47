// The drawing contract's pixel rules, checked on a framebuffer.
#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>
#include <utility>
#include <vector>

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

TEST_F(CanvasTest, FillRectIsHalfOpenAndFlushesItsArea) {
  {
    Canvas c(surface);
    c.fillRect({10, 20, 30, 25}, Colour::fromRgb(kRed));
    c.fillRect({50, 50, 50, 60}, Colour::fromRgb(kRed));  // empty: nothing
    c.fillRect({60, 60, 55, 70}, Colour::fromRgb(kRed));  // inverted: nothing
  }
  EXPECT_EQ(at(10, 20), kRed);
  EXPECT_EQ(at(29, 24), kRed);
  EXPECT_EQ(at(30, 24), kWhite);
  EXPECT_EQ(at(29, 25), kWhite);
  EXPECT_EQ(at(9, 20), kWhite);
  EXPECT_EQ(countNonWhite(), 20 * 5);
  ASSERT_EQ(rec.flushes.size(), 1u);
  EXPECT_EQ(rec.flushes[0], QRegion(10, 20, 20, 5));
}

// At a scale, logical pixel x covers device pixels round(x * scale) to round((x + 1) * scale): fills, pixels
// and lines are unions of whole logical pixels, exactly as at scale 1 on a coarser grid.
TEST_F(CanvasTest, AtAScaleEveryLogicalPixelIsItsBlockOfDevicePixels) {
  for (const qreal scale : {2.0, 1.5}) {
    const auto device = [&](int v) { return static_cast<int>(std::floor(v * scale + 0.5)); };
    Surface s;
    s.setScale(scale);
    s.resize(QSize(device(100), device(80)));
    // The same drawing at scale 1 on a 100 x 80 image, blown up block by block.
    Surface reference;
    reference.resize(QSize(100, 80));
    for (Surface* target : {&s, &reference}) {
      Canvas c(*target);
      c.fillRect({3, 4, 17, 9}, Colour::fromRgb(kRed));
      c.setPixel(40, 40, Colour::fromRgb(kRed));
      for (auto [dx, dy] : {std::pair{10, 0}, {0, 10}, {-7, 7}, {7, 3}}) {
        c.moveTo(60, 40);
        c.lineTo(60 + dx, 40 + dy);
      }
    }
    int wrong = 0;
    for (int y = 0; y < 80; ++y) {
      for (int x = 0; x < 100; ++x) {
        const QRgb want = reference.image().pixel(x, y);
        for (int py = device(y); py < device(y + 1); ++py)
          for (int px = device(x); px < device(x + 1); ++px) wrong += s.image().pixel(px, py) != want;
      }
    }
    EXPECT_EQ(wrong, 0) << "scale " << scale;

    // A new scale leaves nothing of the old drawing behind.
    s.setScale(1.0);
    EXPECT_EQ(s.image().pixel(device(40), device(40)), kWhite);
  }
}

TEST_F(CanvasTest, LinesStopOnePixelShortInEveryDirection) {
  struct Case { int dx, dy; };
  const Case cases[] = {{10, 0}, {10, 10}, {0, 10}, {-10, 10}, {-10, 0}, {-10, -10}, {0, -10}, {10, -10},
                        {7, 3}, {-3, -8}};
  for (const Case& k : cases) {
    surface.resize(QSize(0, 0));
    surface.resize(QSize(100, 80));
    const int x0 = 50, y0 = 40;
    {
      Canvas c(surface);
      c.moveTo(x0, y0);
      c.lineTo(x0 + k.dx, y0 + k.dy);
    }
    const int steps = std::max(std::abs(k.dx), std::abs(k.dy));
    SCOPED_TRACE(testing::Message() << k.dx << "," << k.dy);
    EXPECT_EQ(at(x0, y0), qRgb(0, 0, 0));
    EXPECT_EQ(at(x0 + k.dx, y0 + k.dy), kWhite) << "end point drawn";
    EXPECT_EQ(countNonWhite(), steps) << "one pixel per step";
    if (std::abs(k.dx) == std::abs(k.dy) || k.dx == 0 || k.dy == 0) {
      const int sx = (k.dx > 0) - (k.dx < 0), sy = (k.dy > 0) - (k.dy < 0);
      for (int i = 0; i < steps; ++i) EXPECT_EQ(at(x0 + i * sx, y0 + i * sy), qRgb(0, 0, 0)) << i;
    }
  }
}

TEST_F(CanvasTest, LineToMovesTheCurrentPositionAndUsesThePen) {
  {
    Canvas c(surface);
    c.selectPen(Colour::fromRgb(kRed));
    c.moveTo(10, 10);
    c.lineTo(20, 10);
    c.lineTo(20, 20);
  }
  EXPECT_EQ(at(19, 10), kRed);
  EXPECT_EQ(at(20, 10), kRed);  // the second line starts where the first ended
  EXPECT_EQ(at(20, 19), kRed);
  EXPECT_EQ(at(20, 20), kWhite);
  EXPECT_EQ(countNonWhite(), 20);
}

TEST_F(CanvasTest, DrawingOutsideTheImageIsClippedAndNeverFails) {
  Canvas c(surface);
  c.moveTo(-1000, -5);
  c.lineTo(2000000000, -5);
  c.moveTo(-50, 40);
  c.lineTo(150, 40);
  c.setPixel(-1, 0, Colour::fromRgb(kRed));
  c.setPixel(100, 79, Colour::fromRgb(kRed));
  c.fillRect({-10, -10, 5, 5}, Colour::fromRgb(kRed));
  c.rectangle({90, 70, 200, 200});
  Rect r{-30, 75, 300, 400};
  c.drawText(u"clipped", r, 0);
  c.flush();
  EXPECT_EQ(countNonWhite(QRect(0, 40, 100, 1)), 100);
  EXPECT_EQ(at(4, 4), kRed);
  EXPECT_EQ(at(5, 5), kWhite);

  Surface empty;
  Canvas e(empty);
  e.fillRect({0, 0, 10, 10}, Colour::fromRgb(kRed));
  e.moveTo(0, 0);
  e.lineTo(10, 10);
  e.setPixel(0, 0, Colour::fromRgb(kRed));
  e.drawText(u"x", Rect{0, 0, 10, 10}, 0);
}

TEST_F(CanvasTest, SetPixelAndRectangle) {
  {
    Canvas c(surface);
    c.setPixel(3, 4, Colour::fromRgb(kRed));
    c.selectPen(Colour(0, 0, 255));
    c.selectBrush(Colour(0, 255, 0));
    c.rectangle({10, 10, 20, 16});
  }
  EXPECT_EQ(at(3, 4), kRed);
  EXPECT_EQ(countNonWhite(QRect(0, 0, 10, 10)), 1);
  const QRgb blue = qRgb(0, 0, 255), green = qRgb(0, 255, 0);
  for (int x = 10; x < 20; ++x) {
    EXPECT_EQ(at(x, 10), blue);
    EXPECT_EQ(at(x, 15), blue);
  }
  for (int y = 10; y < 16; ++y) {
    EXPECT_EQ(at(10, y), blue);
    EXPECT_EQ(at(19, y), blue);
  }
  EXPECT_EQ(at(11, 11), green);
  EXPECT_EQ(at(18, 14), green);
  EXPECT_EQ(countNonWhite(QRect(10, 10, 10, 6)), 60);
  EXPECT_EQ(countNonWhite(), 61);
}

// ---- Text

class TextTest : public CanvasTest {
 protected:
  TextTest() : font("Arial Bold", 14) { surface.resize(QSize(400, 300)); }
  Font font;
};

TEST_F(TextTest, TextIsClippedToItsRectangleOnATransparentBackground) {
  {
    Canvas c(surface);
    c.fillRect({0, 0, 400, 300}, Colour::fromRgb(kRed));
    c.selectFont(font);
    c.drawText(u"WWWWWWWWWWWWWWWWWWWWWWWWWW", Rect{20, 20, 60, 27}, 0);
  }
  int black = 0;
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 400; ++x) {
      const QRgb p = at(x, y);
      if (p == kRed) continue;
      ASSERT_TRUE(x >= 20 && x < 60 && y >= 20 && y < 27) << x << "," << y;
      ++black;
    }
  }
  EXPECT_GT(black, 20);
  EXPECT_LT(black, 40 * 7 * 3 / 4) << "the text painted its background";
}

TEST_F(TextTest, MeasuringWrapsExactlyAsDrawing) {
  const QString text = QStringLiteral(
      "   Leading blanks stay. A longwordthatcannotfitanywhereatall stands alone.\n\nNew paragraph "
      "after an empty line, with enough words to wrap more than once at this width.");
  for (int width : {30, 60, 90, 150, 400}) {
    SCOPED_TRACE(width);
    surface.resize(QSize(0, 0));
    surface.resize(QSize(400, 600));
    Rect measured{10, 10, 10 + width, 10};
    Canvas c(surface);
    c.selectFont(font);
    const int h = c.drawText(u16(text), measured, DT_WORDBREAK | DT_CALCRECT);
    EXPECT_EQ(measured.bottom - measured.top, h);
    EXPECT_EQ(h % font.height(), 0);
    c.flush();
    EXPECT_EQ(countNonWhite(), 0) << "CALCRECT draws nothing";
    c.drawText(u16(text), Rect{10, 10, 10 + width, 600}, DT_WORDBREAK);
    c.flush();
    int lastInk = -1;
    for (int y = 0; y < 600; ++y) {
      if (countNonWhite(QRect(0, y, 400, 1)) > 0) lastInk = y;
    }
    ASSERT_GE(lastInk, 10);
    EXPECT_LT(lastInk, measured.bottom) << "drawn below the measured block";
    EXPECT_GE(lastInk, measured.bottom - font.height()) << "last measured line not drawn";
  }
}

TEST_F(TextTest, WrappingRules) {
  Canvas c(surface);
  c.selectFont(font);
  const int space = c.textExtent(u" ").width();
  const int one = c.textExtent(u"aaaa").width();
  auto lines = [&](const QString& s, int width) {
    Rect r{0, 0, width, 0};
    return c.drawText(u16(s), r, DT_WORDBREAK | DT_CALCRECT) / font.height();
  };
  EXPECT_EQ(lines(QStringLiteral("aaaa aaaa"), 2 * one + space), 1);
  EXPECT_EQ(lines(QStringLiteral("aaaa aaaa"), 2 * one + space - 1), 2);
  EXPECT_EQ(lines(QStringLiteral("aaaa aaaa"), 1), 2);  // a too-long word alone, never split
  EXPECT_EQ(lines(QStringLiteral("a\n\nb"), 400), 3);
  EXPECT_EQ(lines(QStringLiteral("aaaa\n"), 400), 2);
  EXPECT_EQ(lines(QStringLiteral("aaaa aaaa aaaa"), 400), 1);
  EXPECT_EQ(lines(QStringLiteral(""), 400), 0);
  // Leading blanks of a paragraph count; the blank at a break does not start the next line.
  EXPECT_EQ(lines(QStringLiteral("    aaaa aaaa"), 2 * one + space), 2);
  EXPECT_EQ(lines(QStringLiteral("aaaa    aaaa aaaa"), 2 * one + space), 2);
  // Without WORDBREAK only line breaks count; SINGLELINE ignores them.
  Rect r{0, 0, 1, 0};
  EXPECT_EQ(c.drawText(u"aaaa aaaa\nb", r, DT_CALCRECT), 2 * font.height());
  r = {5, 0, 6, 0};
  EXPECT_EQ(c.drawText(u"aaaa\naaaa", r, DT_SINGLELINE | DT_CALCRECT), font.height());
  EXPECT_EQ(r.right, 5 + c.textExtent(u"aaaaaaaa").width());
}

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

TEST_F(TextTest, AlignmentPlacesSingleLines) {
  struct Case { unsigned format; bool right; bool bottom; bool centreX; bool centreY; };
  const Case cases[] = {{DT_SINGLELINE, false, false, false, false},
                        {DT_SINGLELINE | DT_RIGHT, true, false, false, false},
                        {DT_SINGLELINE | DT_CENTER | DT_BOTTOM, false, true, true, false},
                        {DT_SINGLELINE | DT_CENTER | DT_VCENTER, false, false, true, true}};
  const Rect box{100, 100, 300, 200};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.format);
    surface.resize(QSize(0, 0));
    surface.resize(QSize(400, 300));
    {
      Canvas c(surface);
      c.selectFont(font);
      c.drawText(u"Mg", box, k.format);
    }
    QRect ink;
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 400; ++x)
        if (at(x, y) != kWhite) ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    const int h = font.height();
    const int cellTop = k.bottom ? box.bottom - h : k.centreY ? (box.top + box.bottom - h) / 2 : box.top;
    EXPECT_GE(ink.top(), cellTop);
    EXPECT_LT(ink.bottom(), cellTop + h);
    if (k.right) {
      EXPECT_GT(ink.right(), box.right - 6);
    } else if (k.centreX) {
      EXPECT_NEAR((ink.left() + ink.right()) / 2, (box.left + box.right) / 2, 3);
    } else {
      EXPECT_LT(ink.left(), box.left + 4);
    }
  }
}

TEST_F(TextTest, AnyScriptDrawsWithoutCrashing) {
  Canvas c(surface);
  c.selectFont(font);
  for (const char* s : {"Éléonore Ångström", "山田太郎", "שלום עולם", "مرحبا", "😀👍🏽", "a\u0301\u200d\u202e"}) {
    const QString text = QString::fromUtf8(s);
    c.drawText(u16(text), Rect{0, 0, 50, 100}, DT_WORDBREAK);
    c.drawText(u16(text), Rect{0, 0, 400, 30}, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    EXPECT_GT(c.textExtent(u16(text)).width(), 0);
  }
}

TEST_F(CanvasTest, NestedCanvasesFlushOnceAtTheEndOrWhenAsked) {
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
