// Runs under Wine: the canvas and every painter through the GDI backend against the headless pixel backend
// (fills, lines, pixels and rectangles equal to the pixel; text for placement), the faces GDI gives the
// names the game uses, the sounds inside retrax.exe byte for byte, and the names dialog's edit rule.
//
//   win_draw_test.exe [retrax.exe SOUND_DIR]
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "draw/canvas.h"
#include "draw/painting_presenter.h"
#include "draw/resources.h"
#include "game/game.h"
#include "game/random.h"
#include "game/tables.h"
#include "tests/draw/pixel_backend.h"
#include "win/gdi_backend.h"
#include "win/name_edit.h"

namespace retrax {
namespace {

// Counts failed checks; main turns it into the exit code.
int failures = 0;

// Prints every check, passed or failed, so the output lists all results.
void check(bool ok, const std::string& what) {
  std::printf("%s: %s\n", ok ? "ok  " : "FAIL", what.c_str());
  if (!ok) ++failures;
}

// The first pixel where the two differ, or "" when they are equal everywhere.
std::string firstDifference(const test::PixelBackend& want, const GdiBackend& got) {
  for (int32_t y = 0; y < want.deviceHeight(); ++y) {
    for (int32_t x = 0; x < want.deviceWidth(); ++x) {
      // Only the low 24 bits of the expected pixel take part; got's value is compared whole.
      const uint32_t w = want.at(x, y) & 0xFFFFFFu, g = got.pixel(x, y);
      if (w != g) {
        char text[96];
        // Returns at the first mismatch, scanning row by row, so the reported point is the
        // topmost, then leftmost.
        std::snprintf(text, sizeof text, " (first at %d,%d: want %06X, got %06X)", x, y, w, g);
        return text;
      }
    }
  }
  return "";
}

constexpr Colour kRed(255, 0, 0), kBlue(0, 0, 255), kGreen(0, 255, 0);

// Each case is drawn once into the pixel backend and once into GDI, at three scales, and the two
// images must match exactly: 15 checks in all.
void canvasPrimitives() {
  struct Case {
    const char* name;
    void (*draw)(Canvas&);
  };
  const Case cases[] = {
      {"half-open fills, one past the edges", [](Canvas& c) {
         c.fillRect({10, 20, 30, 25}, kRed);
         // Runs far past the image on three sides, so clipping is compared as well as filling.
         c.fillRect({-10, -10, 500, 5}, kBlue);
         c.fillRect({9, 9, 5, 5}, kRed);
       }},
      {"lines in the eight directions stop one short", [](Canvas& c) {
         for (int d = 0; d < 8; ++d) {
           c.selectPen(d % 2 ? kRed : kBlue);
           c.moveTo(50, 40);
           // Thirty steps along each of the eight direction steps from (50, 40), alternating pens.
           c.lineTo(50 + kDirectionStep[d].dx * 30, 40 + kDirectionStep[d].dy * 30);
         }
       }},
      {"other slopes and wild lines", [](Canvas& c) {
         c.moveTo(50, 40), c.lineTo(57, 43);
         // Endpoints near the int32 limits exercise the backends' clipping of long lines.
         c.moveTo(-2000000000, -2000000000), c.lineTo(50, 50);
         c.moveTo(-2000000000, 0), c.lineTo(2000000000, 3);
       }},
      {"pixels on and off the image", [](Canvas& c) {
         c.setPixel(3, 4, kRed);
         c.setPixel(-1, 0, kRed);
         // At scale 1 (99, 79) is the last pixel of the image and (100, 0) is one past its right
         // edge.
         c.setPixel(99, 79, kGreen);
         c.setPixel(100, 0, kRed);
       }},
      {"rectangles: pen on the edge, brush inside", [](Canvas& c) {
         c.selectPen(kRed);
         c.selectBrush(kGreen);
         c.rectangle({10, 10, 20, 16});
         c.rectangle({30, 30, 31, 31});
         // A rectangle that runs off the bottom and right of the image.
         c.rectangle({60, 50, 120, 90});
       }},
  };
  for (double scale : {1.0, 1.5, 2.0}) {
    for (const Case& k : cases) {
      // Device size is the logical 100 by 80 times the scale, e.g. 150 by 120 at 1.5; got is sized
      // to match.
      test::PixelBackend want(static_cast<int32_t>(100 * scale), static_cast<int32_t>(80 * scale), scale);
      GdiBackend got;
      got.resize(want.deviceWidth(), want.deviceHeight(), scale);
      {
        Canvas c(want);
        k.draw(c);
      }
      {
        Canvas c(got);
        k.draw(c);
      }
      const std::string diff = firstDifference(want, got);
      check(diff.empty(), std::string(k.name) + " at scale " + std::to_string(scale) + diff);
    }
  }
}

// Shapes go to both backends; text is measured by GDI (so both lay out alike) and drawn by neither, since
// its glyphs are the platform's.
class TeeBackend : public Backend {
 public:
  TeeBackend(test::PixelBackend& want, GdiBackend& got) : want_(want), got_(got) {}
  // Size and scale come from got; the constructor of TeePresenter sizes want the same.
  double scale() const override { return got_.scale(); }
  int32_t deviceWidth() const override { return got_.deviceWidth(); }
  int32_t deviceHeight() const override { return got_.deviceHeight(); }
  void fillRect(const Rect& r, Colour c) override { want_.fillRect(r, c), got_.fillRect(r, c); }
  void drawLine(Point a, Point b, Colour c) override { want_.drawLine(a, b, c), got_.drawLine(a, b, c); }
  void setPixels(std::span<const Rect> blocks, Colour c) override {
    want_.setPixels(blocks, c), got_.setPixels(blocks, c);
  }
  // Both sides lay text out with GDI's metrics, so shapes placed around text land alike in both
  // images.
  FontMetrics fontMetrics(const Font& f) override { return got_.fontMetrics(f); }
  double measureText(const Font& f, std::u16string_view t) override { return got_.measureText(f, t); }
  // Neither image gets glyphs, so text can never make the comparison differ.
  void drawText(const Font&, std::u16string_view, Point, Colour, const Rect&) override {}
  void flush() override {}

 private:
  test::PixelBackend& want_;
  GdiBackend& got_;
};

// Platform hooks do nothing, and the names dialog reports a cancel, so a step that would open it
// leaves the names alone.
class TeePresenter : public PaintingPresenter {
 public:
  // Members are built in declaration order (want, got, tee), so tee is bound to both before use;
  // got is sized in the body.
  TeePresenter(int32_t w, int32_t h, double scale) : want(w, h, scale), tee(want, got) { got.resize(w, h, scale); }
  void refreshTitle() override {}
  void playSoundAsync(SoundId) override {}
  void playSoundSync(SoundId) override {}
  bool startRoundTimer() override { return true; }
  void stopRoundTimer() override {}
  bool runNamesDialog(std::string&, std::string&, int32_t, int32_t) override { return false; }

  test::PixelBackend want;
  GdiBackend got;
  TeeBackend tee;
  // Must be set before the first paint, since game() dereferences it.
  Game* shown = nullptr;

 protected:
  Backend& backend() override { return tee; }
  const Game& game() const override { return *shown; }
};

// Steps run in order on one game, so each starts from the screen the one before left; after each,
// the whole image is compared.
void painters() {
  struct Step {
    const char* name;
    int32_t key;  // vk::None: a paint
  };
  const Step steps[] = {{"Home page", vk::None},        {"Play screen with a figure", vk::End},
                        {"a move", vk::Numpad1 + 5},    {"a move", vk::Numpad1 + 1},
                        {"instructions hidden", vk::Delete}, {"instructions shown", vk::Insert},
                        {"Scores screen", vk::F1},      {"back to Play", vk::F1},
                        {"Home again", vk::Home},       {"Scores from Home", vk::F1}};
  for (double scale : {1.0, 1.25}) {
    // Logical size; the presenter gets it multiplied by the scale, while the paint rectangle stays
    // logical.
    const int32_t w = 1280, h = 760;
    TeePresenter p(static_cast<int32_t>(w * scale), static_cast<int32_t>(h * scale), scale);
    // A fixed seed and a fixed clock make every run draw the same game at both scales.
    PcgRandom random(7);
    Game game(p, random, [] { return int64_t{1700000000}; });
    p.shown = &game;
    for (const Step& s : steps) {
      // A paint of the whole logical area.
      if (s.key == vk::None)
        game.paint(Rect{0, 0, w, h});
      else
        game.keyDown(s.key);
      const std::string diff = firstDifference(p.want, p.got);
      check(diff.empty(), std::string("painters: ") + s.name + " at scale " + std::to_string(scale) + diff);
    }
  }
}

// Text is the platform's: its ink lies inside its clip, near where the layout put it.
void textPlacement() {
  struct Case {
    const char* name;
    Rect rect;
    unsigned format;
  };
  const Case cases[] = {
      {"left, top", {20, 10, 300, 60}, DT_LEFT},
      {"centred on one line", {20, 10, 300, 60}, DT_CENTER | DT_VCENTER | DT_SINGLELINE},
      {"right, bottom", {20, 10, 300, 60}, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE},
      {"clipped to a narrow box", {40, 20, 70, 35}, DT_LEFT},
  };
  const Font font("Microsoft Sans Serif", 20);
  for (const Case& k : cases) {
    GdiBackend b;
    b.resize(320, 80, 1.0);
    Canvas c(b);
    c.fillRect({0, 0, 320, 80}, Colour(255, 255, 255));
    c.selectFont(font);
    c.setTextColor(Colour(0, 0, 0));
    const Extent e = c.textExtent(std::string_view("Retrace it"));
    c.drawText(std::string_view("Retrace it"), k.rect, k.format);
    // Starts inverted (left 320, right 0), so the first ink pixel sets it; right > left afterwards
    // means some ink was found.
    Rect ink{320, 80, 0, 0};
    int outside = 0;
    for (int32_t y = 0; y < 80; ++y) {
      for (int32_t x = 0; x < 320; ++x) {
        // The background is white, so any other pixel, including a shaded edge pixel, counts as
        // ink.
        if (b.pixel(x, y) == 0xFFFFFFu) continue;
        ink = Rect{std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1), std::max(ink.bottom, y + 1)};
        // Counts ink outside the case's box; any at all fails the first check.
        outside += x < k.rect.left || x >= k.rect.right || y < k.rect.top || y >= k.rect.bottom;
      }
    }
    check(ink.right > ink.left && outside == 0, std::string("text ink inside its box: ") + k.name);
    int32_t wantLeft = k.rect.left, wantTop = k.rect.top;
    // Where the text cell should start, from the measured extent and the format flags; centred in
    // the 280-wide box, that is 20 + (280 - e.w) / 2.
    if (k.format & DT_CENTER) wantLeft = k.rect.left + (k.rect.width() - e.w) / 2;
    if (k.format & DT_RIGHT) wantLeft = k.rect.right - e.w;
    if (k.format & DT_VCENTER) wantTop = k.rect.top + (k.rect.height() - e.h) / 2;
    if (k.format & DT_BOTTOM) wantTop = k.rect.bottom - e.h;
    // Placement is only checked when the text fits across the box; a box narrower than the text
    // skips it.
    if (wantLeft >= k.rect.left && wantLeft + e.w <= k.rect.right) {
      // A glyph's ink starts within a few pixels of its cell; the cell is where the layout put it.
      check(std::abs(ink.left - wantLeft) <= 4 && ink.top >= wantTop && ink.bottom <= wantTop + e.h + 1,
            std::string("text where the layout put it: ") + k.name);
    }
  }
}

// What the prefix gives each face the game names: the Linux build's stand-ins.
void faces() {
  struct Case {
    const char* face;
    const wchar_t* family;
    int32_t weight;
  };
  const Case cases[] = {
      {"Arial Bold", L"Arial", 700},  // a full name: the test prefix holds Liberation Sans Bold under it
      {"Century Gothic", L"URW Gothic", 400},
      {"Microsoft Sans Serif", L"Liberation Sans", 400},
      {"MS Sans Serif", L"Liberation Sans", 400},
  };
  GdiBackend b;
  b.resize(8, 8, 1.0);
  for (const Case& k : cases) {
    int32_t weight = 0;
    // chosenFace returns the family GDI settles on and writes its weight.
    const std::wstring got = b.chosenFace(Font(k.face, 24), &weight);
    // Each wide unit is narrowed one by one, only for the message.
    std::string shown(got.begin(), got.end());
    check(got == k.family && weight == k.weight,
          std::string("\"") + k.face + "\" is " + shown + " " + std::to_string(weight));
  }
}

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing or unreadable file gives an empty vector, which the sound check counts as a
  // mismatch.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void sounds(const std::string& exe, const std::string& dir) {
  // Loaded as data, so resources can be read without running the program.
  HMODULE module = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  check(module != nullptr, "retrax.exe opens as a resource module");
  if (!module) return;
  for (const SoundInfo& s : kSounds) {
    const std::string name(s.file);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(static_cast<int>(s.id)), L"sound");
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const auto* data = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
    const std::vector<uint8_t> file = readFile(dir + "/" + name);
    // Passes only when the resource exists, the file is non-empty, and their sizes and every byte
    // agree.
    const bool same = data && !file.empty() && SizeofResource(module, found) == file.size() &&
                      std::equal(file.begin(), file.end(), data);
    check(same, "sound " + std::to_string(static_cast<int>(s.id)) + " is " + name + " byte for byte");
  }
  FreeLibrary(module);
}

// The names dialog's edit rule: whole characters as a player sees them, at most 20.
void nameEdits() {
  struct Case {
    const char* name;
    std::u16string before, after, want;
    size_t cursor;
  };
  const std::u16string twenty = u"abcdefghijklmnopqrst";
  // The cursors count UTF-16 units: 19 x's plus a two-unit emoji end at 21, plus a four-unit flag
  // at 23. The first family takes 2 + 1 + 2 units, ending at 24, and a second family would be a
  // 21st character, so it is dropped whole. "\r\n" becomes two blanks.
  const Case cases[] = {
      {"a 21st character is refused", twenty, twenty + u"u", twenty, 20},
      {"a paste keeps what fits", u"ab", u"ab0123456789012345678999", u"ab012345678901234567", 20},
      {"a paste in the middle keeps the end", u"abyz", u"ab0123456789012345678999yz", u"ab0123456789012345yz", 18},
      {"deleting always stands", twenty + u"uv", twenty + u"u", twenty + u"u", 21},
      {"an emoji of two code units is one character", std::u16string(19, u'x'), std::u16string(19, u'x') + u"\U0001F3B2",
       std::u16string(19, u'x') + u"\U0001F3B2", 21},
      {"a flag is one character", std::u16string(19, u'x'), std::u16string(19, u'x') + u"\U0001F1EB\U0001F1F7",
       std::u16string(19, u'x') + u"\U0001F1EB\U0001F1F7", 23},
      {"a letter and its accent are one character", std::u16string(19, u'x'), std::u16string(19, u'x') + u"e\u0301",
       std::u16string(19, u'x') + u"e\u0301", 21},
      {"a joined family is one character, and a second one is refused whole", std::u16string(19, u'x'),
       std::u16string(19, u'x') + u"\U0001F469\u200D\U0001F467\U0001F469\u200D\U0001F467",
       std::u16string(19, u'x') + u"\U0001F469\u200D\U0001F467", 24},
      {"line breaks and tabs pasted become blanks", u"", u"a\r\nb\tc", u"a  b c", 6},
  };
  for (const Case& k : cases) {
    size_t cursor = 0;
    const std::u16string got = limitNameEdit(k.before, k.after, kMaxNameCharacters, cursor);
    check(got == k.want && cursor == k.cursor, std::string("name edit: ") + k.name);
  }
  // The first two indicators close a flag, so the third starts a character of its own.
  check(characterCount(u"\U0001F1EB\U0001F1F7\U0001F1E9") == 2, "name edit: a third regional indicator starts a new flag");
}

}  // namespace
}  // namespace retrax

// The sound check runs only when the executable and the sound folder are given; any failure makes
// the exit code 1.
int main(int argc, char** argv) {
  retrax::canvasPrimitives();
  retrax::painters();
  retrax::textPlacement();
  retrax::faces();
  retrax::nameEdits();
  if (argc >= 3) retrax::sounds(argv[1], argv[2]);
  std::printf("%d failed\n", retrax::failures);
  return retrax::failures == 0 ? 0 : 1;
}
