// CRETRAXView: Qt's events into game events, and the game's paints, sounds, timer and dialog carried out.
#include "game_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QTimerEvent>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "game/tables.h"
#include "key_translation.h"
#include "names_dialog.h"
#include "window_title.h"

namespace retrax {

namespace {

constexpr int kRoundTimerMs = kRoundPauseMs;
// How long a frame waits for the compositor to have drawn the one before: several frames of a busy
// compositor, yet short enough that a window the compositor does not draw only delays one stroke.
constexpr int kFrameShownTimeoutMs = 200;

// Tells once per run which mapped face is missing, so a changed look is explained.
void reportMissingFacesOnce() {
  static bool reported = false;
  if (reported) return;
  reported = true;
  for (const QString& problem : checkFaces()) std::fprintf(stderr, "retrax: %s\n", qPrintable(problem));
}

}  // namespace

CRETRAXView::CRETRAXView(SoundPlayer& sounds, QWidget* parent)
    : QWidget(parent),
      sounds_(sounds),
      random_(static_cast<uint64_t>(std::time(nullptr))),
      surface_([this](const QRegion& r) { showFramebuffer(r); }),
      game_(*this, random_, [] { return static_cast<int64_t>(std::time(nullptr)); }),
      wayland_(WaylandPresentation::create()) {
  // Every pixel comes from the framebuffer, so Qt need not erase first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::StrongFocus);
  reportMissingFacesOnce();
}

CRETRAXView::~CRETRAXView() { roundTimer_.stop(); }

// ---- geometry

QSize CRETRAXView::deviceSize() const {
  const qreal dpr = devicePixelRatioF();
  return QSize(static_cast<int>(std::lround(width() * dpr)), static_cast<int>(std::lround(height() * dpr)));
}

// The game lays out in logical pixels; the surface renders them at the screen's device resolution.
Rect CRETRAXView::clientRect() const { return Rect{0, 0, width(), height()}; }

// ---- showing the framebuffer

void CRETRAXView::blit(QPainter& painter, const QRegion& deviceRegion) {
  const QImage& image = surface_.image();
  const qreal dpr = devicePixelRatioF();
  for (const QRect& r : deviceRegion) {
    const QRect src = r & image.rect();
    if (src.isEmpty()) continue;
    if (dpr == 1.0) {
      painter.drawImage(src.topLeft(), image, src);
    } else {
      painter.drawImage(QRectF(src.x() / dpr, src.y() / dpr, src.width() / dpr, src.height() / dpr), image,
                        QRectF(src));
    }
  }
}

static QRegion toLogical(const QRegion& deviceRegion, qreal dpr) {
  if (dpr == 1.0) return deviceRegion;
  QRegion logical;
  for (const QRect& r : deviceRegion) {
    const int left = static_cast<int>(std::floor(r.left() / dpr));
    const int top = static_cast<int>(std::floor(r.top() / dpr));
    const int right = static_cast<int>(std::ceil((r.right() + 1) / dpr));
    const int bottom = static_cast<int>(std::ceil((r.bottom() + 1) / dpr));
    logical += QRect(left, top, right - left, bottom - top);
  }
  return logical;
}

static QRegion toDevice(const QRegion& logicalRegion, qreal dpr) {
  if (dpr == 1.0) return logicalRegion;
  QRegion device;
  for (const QRect& r : logicalRegion) {
    const int left = static_cast<int>(std::floor(r.left() * dpr));
    const int top = static_cast<int>(std::floor(r.top() * dpr));
    const int right = static_cast<int>(std::ceil((r.right() + 1) * dpr));
    const int bottom = static_cast<int>(std::ceil((r.bottom() + 1) * dpr));
    device += QRect(left, top, right - left, bottom - top);
  }
  return device;
}

// Each piece of a region is copied on its own, and Qt hands every tall copy to its worker threads and waits
// for them: past a few pieces those waits cost more than copying the unchanged pixels between the pieces.
static QRegion coarsened(const QRegion& region) {
  constexpr int kPieces = 8;
  return region.rectCount() <= kPieces ? region : QRegion(region.boundingRect());
}

void CRETRAXView::showFramebuffer(const QRegion& deviceRegion) {
  if (!isVisible() || showingFramebuffer_) return;
  // repaint(), not update(): what a painter drew must be on screen before a blocking sound starts.
  const QRegion region = coarsened(deviceRegion);
  // One stroke a frame: the compositor has drawn the last one before the next is committed.
  if (wayland_) wayland_->waitForPresented(kFrameShownTimeoutMs);
  showingFramebuffer_ = true;
  repaint(toLogical(region, devicePixelRatioF()));
  showingFramebuffer_ = false;
  if (wayland_) wayland_->send();
}

void CRETRAXView::paintEvent(QPaintEvent* e) {
  const qreal dpr = devicePixelRatioF();
  const QRegion asked = toDevice(e->region(), dpr);
  const bool ownFlush = showingFramebuffer_ || (!pendingBlit_.isEmpty() && (asked - pendingBlit_).isEmpty());
  if (!ownFlush) {
    // The platform asks (show, resize, exposure): the game repaints into the framebuffer, shown below.
    surface_.setScale(devicePixelRatioF());
    surface_.resize(deviceSize());
    surface_.setHoldFlushes(true);
    game_.paint(clientRect());
    surface_.setHoldFlushes(false);
    // Only the asked region can be shown now; whatever else the game drew is shown by a paint of its own.
    const QRegion extra = surface_.takeDirty() - asked;
    if (!extra.isEmpty()) {
      pendingBlit_ += extra;
      update(toLogical(extra, dpr));
    }
    surface_.flush();
  }
  pendingBlit_ -= asked;

  QPainter painter(this);
  const QImage& image = surface_.image();
  const QRect covered = QRect(QPoint(0, 0), image.size());
  blit(painter, asked);
  // Any strip the framebuffer does not cover (a size not yet caught up with) stays white, not garbage.
  const QRegion uncovered = asked - covered;
  for (const QRect& r : uncovered) {
    painter.fillRect(QRectF(r.x() / dpr, r.y() / dpr, r.width() / dpr, r.height() / dpr), Qt::white);
  }
}

void CRETRAXView::resizeEvent(QResizeEvent* e) {
  surface_.setScale(devicePixelRatioF());
  surface_.resize(deviceSize());
  QWidget::resizeEvent(e);
}

// ---- input

bool CRETRAXView::event(QEvent* e) {
  // Tab belongs to the game (it switches players), not to Qt's focus chain.
  if (e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
      keyPressEvent(key);
      return true;
    }
  }
  return QWidget::event(e);
}

void CRETRAXView::keyPressEvent(QKeyEvent* e) {
  // Auto-repeat is a press, as it is for the game's original platform.
  if (e->modifiers().testFlag(Qt::AltModifier)) {
    // The system's key: left to the window (menus, Alt+F4), never the game's.
    e->ignore();
    return;
  }
  game_.keyDown(translateKey(e->key(), e->modifiers(), e->nativeVirtualKey()));
  e->accept();
}

void CRETRAXView::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  // The logical pixel whose device pixels hold the one clicked, as the surface maps them. Qt rounds a
  // widget's event position to whole logical pixels; the window's position of the event is exact.
  const QPointF exact = e->scenePosition() - QPointF(mapTo(window(), QPoint(0, 0)));
  const qreal dpr = devicePixelRatioF();
  auto logical = [&](qreal position) {
    const double device = std::clamp(std::floor(position * dpr + 1e-3), -1e8, 1e8);
    return surface_.toLogical(static_cast<int32_t>(device));
  };
  game_.leftButtonDown(logical(exact.x()), logical(exact.y()));
  e->accept();
}

void CRETRAXView::timerEvent(QTimerEvent* e) {
  if (e->timerId() == roundTimer_.timerId()) {
    game_.timer();
  } else {
    QWidget::timerEvent(e);
  }
}

// ---- Presenter

void CRETRAXView::refreshTitle() {
  window()->setWindowTitle(qtWindowTitleText(qtTitleText(game_.state(), std::time(nullptr))));
}

void CRETRAXView::playSoundAsync(SoundId id) { sounds_.playAsync(id); }

void CRETRAXView::playSoundSync(SoundId id) {
  // What was drawn before a blocking sound goes to the compositor with the sound's start, not after it.
  if (wayland_) wayland_->present(window()->windowHandle());
  sounds_.playSync(id);
}

bool CRETRAXView::startRoundTimer() {
  roundTimer_.start(kRoundTimerMs, this);
  return roundTimer_.isActive();
}

void CRETRAXView::stopRoundTimer() { roundTimer_.stop(); }

bool CRETRAXView::runNamesDialog(std::string& nameA, std::string& nameB, int32_t clientWidth,
                                 int32_t clientHeight) {
  return runPlayerNamesDialog(this, nameA, nameB, clientWidth, clientHeight);
}

}  // namespace retrax
