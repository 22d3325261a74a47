// The browser front end's core: the game and the painters over the page's canvas, sounds and dialogs.
//
// The page (retrax.js) hands events in one at a time through the exported functions below and implements
// the imports declared here on Module.frontend. Blocking sounds and the names dialog are asynchronous imports:
// the call unwinds to the browser and resumes when they end, so the game sees them as blocking calls while
// the page stays live; the page queues every event that arrives meanwhile.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "draw/backend.h"
#include "draw/painting_presenter.h"
#include "draw/title.h"
#include "game/game.h"
#include "game/random.h"
#include "game/tables_json.h"

// ---- what the page implements

// clang-format off
EM_JS(void, jsFillRects, (const int32_t* rects, int32_t count, uint32_t rgb), {
  Module.frontend.fillRects(HEAP32, rects >> 2, count, rgb);
});
EM_JS(double, jsMeasureText, (const char* face, int32_t height, const char16_t* text, int32_t length), {
  return Module.frontend.measureText(UTF8ToString(face), height, Module.frontend.utf16(HEAPU16, text >> 1, length));
});
EM_JS(int32_t, jsFontAscent, (const char* face, int32_t height), {
  return Module.frontend.fontAscent(UTF8ToString(face), height);
});
EM_JS(int32_t, jsDefaultFontHeight, (const char* face), {
  return Module.frontend.defaultFontHeight(UTF8ToString(face));
});
EM_JS(void, jsDrawText, (const char* face, int32_t height, const char16_t* text, int32_t length, int32_t x,
                         int32_t y, uint32_t rgb, const int32_t* clip), {
  Module.frontend.drawText(UTF8ToString(face), height, Module.frontend.utf16(HEAPU16, text >> 1, length), x, y, rgb,
                           HEAP32[clip >> 2], HEAP32[(clip >> 2) + 1], HEAP32[(clip >> 2) + 2],
                           HEAP32[(clip >> 2) + 3]);
});
EM_JS(void, jsFlush, (), { Module.frontend.flush(); });
EM_JS(void, jsSetTitle, (const char16_t* text, int32_t length), {
  Module.frontend.setTitle(Module.frontend.utf16(HEAPU16, text >> 1, length));
});
EM_JS(void, jsPlayAsync, (int32_t id), { Module.frontend.playAsync(id); });
EM_ASYNC_JS(void, jsPlaySync, (int32_t id), { await Module.frontend.playSync(id); });
EM_JS(int32_t, jsStartTimer, (), { return Module.frontend.startTimer() ? 1 : 0; });
EM_JS(void, jsStopTimer, (), { Module.frontend.stopTimer(); });
// Returns the two edited names as one malloc'd block "A\0B\0", or 0 for Cancel.
EM_ASYNC_JS(char*, jsNamesDialog, (const char* nameA, const char* nameB, int32_t clientWidth,
                                   int32_t clientHeight), {
  const names = await Module.frontend.namesDialog(UTF8ToString(nameA), UTF8ToString(nameB), clientWidth,
                                                  clientHeight);
  if (!names) return 0;
  const a = lengthBytesUTF8(names[0]) + 1;
  const b = lengthBytesUTF8(names[1]) + 1;
  const block = _malloc(a + b);
  if (!block) return 0;
  stringToUTF8(names[0], block, a);
  stringToUTF8(names[1], block + a, b);
  return block;
});
// clang-format on

namespace retrax {

namespace {

uint32_t rgbOf(Colour c) { return c.argb() & 0xFFFFFFu; }

// ---- the canvas backend

// Device pixels are the canvas' own; the page keeps the old pixels when it resizes the canvas.
class CanvasBackend : public Backend {
 public:
  void resize(int32_t deviceWidth, int32_t deviceHeight, double scale) {
    width_ = std::max(0, deviceWidth);
    height_ = std::max(0, deviceHeight);
    scale_ = scale > 0 && std::isfinite(scale) ? scale : 1.0;
  }

  double scale() const override { return scale_; }
  int32_t deviceWidth() const override { return width_; }
  int32_t deviceHeight() const override { return height_; }

  void fillRect(const Rect& device, Colour colour) override {
    jsFillRects(&device.left, 1, rgbOf(colour));
  }

  // Compass lines only: a straight run is one rectangle, a diagonal one pixel per step, sent together.
  void drawLine(Point from, Point to, Colour colour) override {
    const int32_t dx = (to.x > from.x) - (to.x < from.x);
    const int32_t dy = (to.y > from.y) - (to.y < from.y);
    if (dx == 0 || dy == 0) {
      const Rect r{std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x) + 1,
                   std::max(from.y, to.y) + 1};
      jsFillRects(&r.left, 1, rgbOf(colour));
      return;
    }
    const int32_t steps = std::abs(to.x - from.x);
    pixels_.clear();
    for (int32_t i = 0; i <= steps; ++i) {
      const int32_t x = from.x + i * dx, y = from.y + i * dy;
      pixels_.push_back(Rect{x, y, x + 1, y + 1});
    }
    jsFillRects(&pixels_.front().left, static_cast<int32_t>(pixels_.size()), rgbOf(colour));
  }

  void setPixels(std::span<const Rect> blocks, Colour colour) override {
    if (!blocks.empty()) jsFillRects(&blocks.front().left, static_cast<int32_t>(blocks.size()), rgbOf(colour));
  }

  FontMetrics fontMetrics(const Font& font) override {
    const int32_t height = font.height() > 0 ? font.height() : jsDefaultFontHeight(font.face().c_str());
    return FontMetrics{height, jsFontAscent(font.face().c_str(), height)};
  }

  double measureText(const Font& font, std::u16string_view text) override {
    if (text.empty()) return 0;
    return jsMeasureText(font.face().c_str(), font.height(), text.data(), static_cast<int32_t>(text.size()));
  }

  void drawText(const Font& font, std::u16string_view text, Point device, Colour colour,
                const Rect& clip) override {
    if (text.empty() || clip.width() <= 0 || clip.height() <= 0) return;
    jsDrawText(font.face().c_str(), font.height(), text.data(), static_cast<int32_t>(text.size()), device.x,
               device.y, rgbOf(colour), &clip.left);
  }

  void flush() override { jsFlush(); }

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  double scale_ = 1.0;
  std::vector<Rect> pixels_;
};

static_assert(sizeof(Rect) == 4 * sizeof(int32_t), "rectangles go to the page as four int32 each");

// ---- the presenter

class WebView : public PaintingPresenter {
 public:
  explicit WebView(uint64_t seed)
      : random_(seed), game_(*this, random_, [] { return static_cast<int64_t>(std::time(nullptr)); }) {}

  Game& game() { return game_; }
  const Game& game() const override { return game_; }
  CanvasBackend& backend() override { return backend_; }

  void refreshTitle() override {
    const std::u16string title = titleText(game_.state(), std::time(nullptr));
    jsSetTitle(title.data(), static_cast<int32_t>(title.size()));
  }
  void playSoundAsync(SoundId id) override { jsPlayAsync(static_cast<int32_t>(id)); }
  void playSoundSync(SoundId id) override { jsPlaySync(static_cast<int32_t>(id)); }
  bool startRoundTimer() override { return jsStartTimer() != 0; }
  void stopRoundTimer() override { jsStopTimer(); }
  bool runNamesDialog(std::string& nameA, std::string& nameB, int32_t clientWidth,
                      int32_t clientHeight) override {
    char* edited = jsNamesDialog(nameA.c_str(), nameB.c_str(), clientWidth, clientHeight);
    if (!edited) return false;
    nameA = edited;
    nameB = edited + nameA.size() + 1;
    std::free(edited);
    return true;
  }

 private:
  PcgRandom random_;
  CanvasBackend backend_;
  Game game_;
};

std::unique_ptr<WebView> view;
int32_t clientWidth = 0;
int32_t clientHeight = 0;

}  // namespace

}  // namespace retrax

// ---- the page's entry points, one event at a time

using retrax::view;

extern "C" {

EMSCRIPTEN_KEEPALIVE void retraxCreate(uint32_t seedHigh, uint32_t seedLow) {
  view = std::make_unique<retrax::WebView>((uint64_t{seedHigh} << 32) | seedLow);
}

// The canvas changed: its client area in logical (CSS) pixels, its device size, device pixels per logical one.
EMSCRIPTEN_KEEPALIVE void retraxResize(int32_t width, int32_t height, int32_t deviceWidth, int32_t deviceHeight,
                                       double scale) {
  if (!view) return;
  const double old = view->backend().scale();
  view->backend().resize(deviceWidth, deviceHeight, scale);
  retrax::clientWidth = std::max(0, width);
  retrax::clientHeight = std::max(0, height);
  // The old pixels are at the old scale: a new scale lays the screen out and paints it again, whole.
  if (old != view->backend().scale()) view->game().mutableState().layoutReady = 0;
}

EMSCRIPTEN_KEEPALIVE void retraxPaint() {
  if (view) view->game().paint(retrax::Rect{0, 0, retrax::clientWidth, retrax::clientHeight});
}

EMSCRIPTEN_KEEPALIVE void retraxKey(int32_t vk) {
  if (view) view->game().keyDown(vk);
}

// A left click at a device pixel of the canvas.
EMSCRIPTEN_KEEPALIVE void retraxClick(int32_t deviceX, int32_t deviceY) {
  if (view) view->game().leftButtonDown(view->backend().toLogical(deviceX), view->backend().toLogical(deviceY));
}

EMSCRIPTEN_KEEPALIVE void retraxTimer() {
  if (view) view->game().timer();
}

EMSCRIPTEN_KEEPALIVE void retraxCommand(int32_t id) {
  // The game drops a command that is not enabled, so a stale menu cannot change a game.
  if (view) view->game().command(id);
}

EMSCRIPTEN_KEEPALIVE int32_t retraxCommandEnabled(int32_t id) {
  return view && view->game().commandEnabled(id) ? 1 : 0;
}

// What the page announces to a screen reader: screen, Trace Count, round, points and whether the round is
// over (its pause running), as "screen count round points over".
EMSCRIPTEN_KEEPALIVE const char* retraxStatus() {
  static std::string status;
  if (!view) return "";
  const retrax::GameState& s = view->game().state();
  status = std::to_string(static_cast<int32_t>(s.screen)) + ' ' + std::to_string(s.traceCount) + ' ' +
           std::to_string(s.roundNumber) + ' ' + std::to_string(s.gamePoints) + ' ' + std::to_string(s.timerPending);
  return status.c_str();
}

// The tables the page builds its menus, shortcuts, keys and sounds from, and the one command it handles
// itself beside Exit (the close accelerator's): About, whose box is the page's.
EMSCRIPTEN_KEEPALIVE const char* retraxTables() {
  static const std::string json = "{\"tables\":" + retrax::tablesJson() +
                                  ",\"aboutCommand\":" + std::to_string(retrax::cmd::AppAbout) + "}";
  return json.c_str();
}

}  // extern "C"
