// The Backend over GDI. Fills, lines and pixels are written straight into the DIB section, so they follow
// the game's rules exactly and never GDI's own; text is GDI's, into the same bitmap.
#include "win/gdi_backend.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace retrax {

namespace {

// A 32-bit BI_RGB DIB keeps each pixel's bytes as blue, green, red, unused, so the little-endian
// word reads 0x00RRGGBB: r 0x12, g 0x34, b 0x56 gives 0x00123456.
uint32_t bgrx(Colour c) { return (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | uint32_t{c.b}; }

// The first call only measures the UTF-16 length; a conversion that fails gives n of 0 and so an
// empty string.
std::wstring wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(std::max(n, 0)), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

// wchar_t is 16 bits of UTF-16 on Windows, so the game's char16_t text goes to the W functions
// unconverted.
const wchar_t* wchars(std::u16string_view text) { return reinterpret_cast<const wchar_t*>(text.data()); }

}  // namespace

// A memory DC: text draws with no background box, and each ExtTextOutW places the cell's top-left
// at the point given rather than at a current position.
GdiBackend::GdiBackend() : dc_(CreateCompatibleDC(nullptr)) {
  SetBkMode(dc_, TRANSPARENT);
  SetTextAlign(dc_, TA_TOP | TA_LEFT | TA_NOUPDATECP);
}

GdiBackend::~GdiBackend() {
  dropFonts();
  // The DC's original bitmap goes back in first, since a bitmap still selected into a DC cannot be
  // deleted.
  if (oldBitmap_) SelectObject(dc_, oldBitmap_);
  if (bitmap_) DeleteObject(bitmap_);
  DeleteDC(dc_);
}

void GdiBackend::resize(int32_t deviceWidth, int32_t deviceHeight, double scale) {
  scale = scale > 0 && std::isfinite(scale) ? scale : 1.0;
  // Fonts are made at device size, so a new scale would leave them the wrong size; scale_ is
  // stored even when the size check below returns early.
  if (scale != scale_) dropFonts();
  scale_ = scale;
  deviceWidth = std::max(0, deviceWidth);
  deviceHeight = std::max(0, deviceHeight);
  if (deviceWidth == width_ && deviceHeight == height_) return;

  HBITMAP bitmap = nullptr;
  void* bits = nullptr;
  if (deviceWidth > 0 && deviceHeight > 0) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = deviceWidth;
    info.bmiHeader.biHeight = -deviceHeight;  // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    bitmap = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Out of memory: nothing is drawable until a size that fits.
    if (!bitmap) deviceWidth = deviceHeight = 0, bits = nullptr;
  }
  // Text GDI has batched must be in the old bits before they are copied.
  GdiFlush();
  auto* fresh = static_cast<uint32_t*>(bits);
  if (fresh) {
    // The new bitmap starts white and takes the overlap of the old one: 800x600 to 1000x500 copies
    // 800 pixels of each of rows 0 to 499.
    std::fill_n(fresh, static_cast<size_t>(deviceWidth) * static_cast<size_t>(deviceHeight), 0xFFFFFFu);
    // 32-bit rows need no padding, so a row's stride is its width in pixels, here and in paint and
    // pixel.
    for (int32_t y = 0; y < std::min(height_, deviceHeight); ++y) {
      std::copy_n(bits_ + static_cast<size_t>(y) * width_, std::min(width_, deviceWidth),
                  fresh + static_cast<size_t>(y) * deviceWidth);
    }
  }
  if (bitmap) {
    HGDIOBJ previous = SelectObject(dc_, bitmap);
    // Only the first selection returns the DC's original bitmap; later ones return the previous
    // bitmap_, which is deleted below.
    if (!oldBitmap_) oldBitmap_ = previous;
  } else if (oldBitmap_) {
    SelectObject(dc_, oldBitmap_);
    oldBitmap_ = nullptr;
  }
  if (bitmap_) DeleteObject(bitmap_);
  bitmap_ = bitmap;
  bits_ = fresh;
  width_ = deviceWidth;
  height_ = deviceHeight;
  // The pending area described the old bitmap.
  dirty_ = Rect{};
}

void GdiBackend::dirty(const Rect& r) {
  if (r.width() <= 0 || r.height() <= 0) return;
  // An empty area is replaced rather than joined, so it does not pull the union towards the
  // origin.
  if (dirty_.width() <= 0 || dirty_.height() <= 0) {
    dirty_ = r;
    return;
  }
  // The bounding box: {0,0,10,10} joined with {20,5,30,8} gives {0,0,30,10}.
  dirty_ = Rect{std::min(dirty_.left, r.left), std::min(dirty_.top, r.top), std::max(dirty_.right, r.right),
                std::max(dirty_.bottom, r.bottom)};
}

void GdiBackend::paint(const Rect& r, Colour c) {
  const Rect in{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width_), std::min(r.bottom, height_)};
  if (in.width() <= 0 || in.height() <= 0) return;
  const uint32_t value = bgrx(c);
  for (int32_t y = in.top; y < in.bottom; ++y) {
    std::fill_n(bits_ + static_cast<size_t>(y) * width_ + in.left, in.width(), value);
  }
  dirty(in);
}

void GdiBackend::fillRect(const Rect& device, Colour colour) {
  GdiFlush();  // text GDI may still be drawing must land first
  paint(device, colour);
}

void GdiBackend::drawLine(Point from, Point to, Colour colour) {
  GdiFlush();
  // Both ends are drawn: a straight line is one rectangle one pixel past its far end.
  const int32_t steps = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y));
  const int32_t sx = (to.x > from.x) - (to.x < from.x), sy = (to.y > from.y) - (to.y < from.y);
  if (sx == 0 || sy == 0) {
    paint(Rect{std::min(from.x, to.x), std::min(from.y, to.y), std::max(from.x, to.x) + 1,
               std::max(from.y, to.y) + 1},
          colour);
    return;
  }
  // From (2,3) to (5,0), sx is 1 and sy -1 over 3 steps: (2,3), (3,2), (4,1), (5,0).
  for (int32_t i = 0; i <= steps; ++i) {
    const int32_t x = from.x + sx * i, y = from.y + sy * i;
    paint(Rect{x, y, x + 1, y + 1}, colour);
  }
}

void GdiBackend::setPixels(std::span<const Rect> blocks, Colour colour) {
  GdiFlush();
  // Each block is clipped and marked dirty on its own.
  for (const Rect& b : blocks) paint(b, colour);
}

void GdiBackend::dropFonts() {
  for (auto& [key, f] : fonts_) DeleteObject(f.font);
  fonts_.clear();
}

// The game's own CreateFont call: a positive height is the cell height, weight 0, the face by its name.
const GdiBackend::MadeFont& GdiBackend::made(const Font& font) {
  // Fonts are keyed by face and logical height; each is made at the current scale.
  auto key = std::make_pair(font.face(), font.height());
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  // Each Home page height is a font; a window resized for long makes many.
  if (fonts_.size() > 256) dropFonts();
  // A logical height of 16 at scale 1.5 asks GDI for 24 pixels.
  const int height = static_cast<int>(std::lround(font.height() * scale_));
  HFONT f = CreateFontW(height, 0, 0, 0, 0, FALSE, FALSE, FALSE, 0, 5, 0, 2, 0, wide(font.face()).c_str());
  if (!f) f = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  MadeFont m{f, {}};
  HGDIOBJ old = SelectObject(dc_, f);
  // The font is selected only long enough to read its metrics, and the DC gets its previous font
  // back.
  GetTextMetricsW(dc_, &m.metrics);
  SelectObject(dc_, old);
  return fonts_.emplace(key, m).first->second;
}

FontMetrics GdiBackend::fontMetrics(const Font& font) {
  const MadeFont& m = made(font);
  // A height of 0 leaves the size to GDI, so the height is read back: tmHeight 24 at scale 1.5
  // gives 16, and tmAscent 19 gives 13.
  const int32_t height = font.height() > 0 ? font.height()
                                           : static_cast<int32_t>(std::lround(m.metrics.tmHeight / scale_));
  return FontMetrics{height, static_cast<int32_t>(std::lround(m.metrics.tmAscent / scale_))};
}

double GdiBackend::measureText(const Font& font, std::u16string_view text) {
  if (text.empty()) return 0;
  HGDIOBJ old = SelectObject(dc_, made(font).font);
  SIZE size{};
  GetTextExtentPoint32W(dc_, wchars(text), static_cast<int>(text.size()), &size);
  SelectObject(dc_, old);
  // Back in logical units: 150 device pixels at scale 1.5 measure 100.
  return size.cx / scale_;
}

void GdiBackend::drawText(const Font& font, std::u16string_view text, Point device, Colour colour,
                          const Rect& clip) {
  const Rect in{std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, width_),
                std::min(clip.bottom, height_)};
  // Clipped to the bitmap, an empty clip or text draws nothing and marks nothing dirty.
  if (text.empty() || in.width() <= 0 || in.height() <= 0) return;
  HGDIOBJ old = SelectObject(dc_, made(font).font);
  SetTextColor(dc_, RGB(colour.r, colour.g, colour.b));
  const RECT r{in.left, in.top, in.right, in.bottom};
  ExtTextOutW(dc_, device.x, device.y, ETO_CLIPPED, &r, wchars(text), static_cast<UINT>(text.size()), nullptr);
  SelectObject(dc_, old);
  // ETO_CLIPPED keeps the glyphs inside the clip, so that is all that can have changed.
  dirty(in);
}

void GdiBackend::present(const RECT& device) {
  if (!window_ || !bitmap_) return;
  // The memory DC and the window share coordinates, so the same rectangle is read and written.
  GdiFlush();
  HDC target = GetDC(window_);
  BitBlt(target, device.left, device.top, device.right - device.left, device.bottom - device.top, dc_,
         device.left, device.top, SRCCOPY);
  ReleaseDC(window_, target);
}

void GdiBackend::flush() {
  // Only what changed since the last flush is copied to the window.
  if (dirty_.width() > 0 && dirty_.height() > 0) present(RECT{dirty_.left, dirty_.top, dirty_.right, dirty_.bottom});
  dirty_ = Rect{};
}

uint32_t GdiBackend::pixel(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  GdiFlush();
  // The top byte is not part of the colour and is masked off.
  return bits_[static_cast<size_t>(y) * width_ + x] & 0xFFFFFFu;
}

std::wstring GdiBackend::chosenFace(const Font& font, int32_t* weight) {
  const MadeFont& m = made(font);
  HGDIOBJ old = SelectObject(dc_, m.font);
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(dc_, LF_FACESIZE, face);
  std::wstring chosen = face;
  // Wine's GetTextFace answers with the name asked for when a substitute stands in; the outline metrics
  // name the font itself.
  if (const UINT size = GetOutlineTextMetricsW(dc_, 0, nullptr); size >= sizeof(OUTLINETEXTMETRICW)) {
    std::vector<char> buffer(size);
    auto* otm = reinterpret_cast<OUTLINETEXTMETRICW*>(buffer.data());
    if (GetOutlineTextMetricsW(dc_, size, otm)) {
      // otmpFamilyName holds an offset from the start of the structure, not a pointer, so it is
      // added to the buffer.
      chosen = reinterpret_cast<const wchar_t*>(buffer.data() + reinterpret_cast<uintptr_t>(otm->otmpFamilyName));
    }
  }
  SelectObject(dc_, old);
  // The weight comes from the text metrics cached when the font was made.
  if (weight) *weight = m.metrics.tmWeight;
  return chosen;
}

}  // namespace retrax
