// The Backend over GDI: a DIB section the game's own pixel rules write into, text through GDI fonts, and
// the window it is shown in.
#pragma once

#include "win/windows_headers.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>

#include "draw/backend.h"

namespace retrax {

class GdiBackend : public Backend {
 public:
  GdiBackend();
  ~GdiBackend() override;
  GdiBackend(const GdiBackend&) = delete;
  GdiBackend& operator=(const GdiBackend&) = delete;

  // A new device size keeps the pixels both sizes share; a new scale drops the fonts made for the old one.
  void resize(int32_t deviceWidth, int32_t deviceHeight, double scale);
  // Where flush shows the frame; none keeps it off screen (the pixel tests).
  void setWindow(HWND window) { window_ = window; }
  // Shows the rectangle on the window now (a paint handler's invalid area).
  void present(const RECT& device);

  double scale() const override { return scale_; }
  int32_t deviceWidth() const override { return width_; }
  int32_t deviceHeight() const override { return height_; }
  void fillRect(const Rect& device, Colour colour) override;
  void drawLine(Point from, Point to, Colour colour) override;
  void setPixels(std::span<const Rect> blocks, Colour colour) override;
  FontMetrics fontMetrics(const Font& font) override;
  double measureText(const Font& font, std::u16string_view text) override;
  void drawText(const Font& font, std::u16string_view text, Point device, Colour colour,
                const Rect& clip) override;
  void flush() override;

  // 0x00RRGGBB of a device pixel, for the tests.
  uint32_t pixel(int32_t x, int32_t y) const;
  // The family of the font GDI chose for a face the game names (GetTextFace, or under Wine the outline
  // metrics), and its weight.
  std::wstring chosenFace(const Font& font, int32_t* weight = nullptr);

 private:
  struct MadeFont {
    HFONT font;
    TEXTMETRICW metrics;
  };
  const MadeFont& made(const Font& font);
  void dropFonts();
  void paint(const Rect& r, Colour c);  // clipped to the device area
  void dirty(const Rect& r);

  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ oldBitmap_ = nullptr;
  uint32_t* bits_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
  double scale_ = 1.0;
  HWND window_ = nullptr;
  Rect dirty_{};
  std::map<std::pair<std::string, int32_t>, MadeFont> fonts_;
};

}  // namespace retrax
