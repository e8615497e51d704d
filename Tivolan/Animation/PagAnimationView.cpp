#include "Animation/PagAnimationView.h"

#include "Animation/FramePlayer.h"
#include "Animation/LottieFile.h"

#include <QEvent>
#include <QHash>
#include <QPainter>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace {

// Process-wide, created on first use, never emptied; only the main thread touches it.
QHash<QString, std::shared_ptr<LottieFile>>& fileCache() {
  static QHash<QString, std::shared_ptr<LottieFile>> cache;
  return cache;
}

// The part of a frame that draws anything: most of the canvas around the mascot stays clear.
PagAnimationView::DrawnFrame drawn(const QImage& frame) {
  int top = frame.height();
  int bottom = -1;
  int left = frame.width();
  int right = -1;
  for (int y = 0; y < frame.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
    int first = -1;
    int last = -1;
    for (int x = 0; x < frame.width(); ++x) {
      if (qAlpha(line[x]) == 0) continue;
      if (first < 0) first = x;
      last = x;
    }
    if (first < 0) continue;
    top = std::min(top, y);
    bottom = y;
    left = std::min(left, first);
    right = std::max(right, last);
  }
  if (bottom < 0) return {};
  const QRect used(QPoint(left, top), QPoint(right, bottom));
  if (used.size() == frame.size()) return {frame, {}};
  return {frame.copy(used), used.topLeft()};
}

}  // namespace

PagAnimationView::PagAnimationView(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAntialiasing(true);
  setImplicitSize(180, 180);
  m_player = new FramePlayer(this);
  connect(m_player, &FramePlayer::progressed, this, &PagAnimationView::setProgressInternal);
  connect(m_player, &FramePlayer::stateChanged, this, [this] { emit playingChanged(); });
  connect(m_player, &FramePlayer::finished, this, [this] {
    setProgressInternal(1.0);
    emit finished();
  });
}

PagAnimationView::~PagAnimationView() {
  // Dismantle: stop the player before the item goes.
  m_player->stop();
  watchWindow(nullptr);
}

QString PagAnimationView::resourcePath(const QString& name) {
  return QStringLiteral(":/animations/") + name + QStringLiteral(".json");
}

std::shared_ptr<LottieFile> PagAnimationView::cachedFile(const QString& name) {
  auto& cache = fileCache();
  if (auto it = cache.constFind(name); it != cache.constEnd()) return it.value();
  std::shared_ptr<LottieFile> file;
  if (!name.isEmpty()) file = LottieFile::Load(resourcePath(name));
  if (!file) {
    const QByteArray line = "[PagAnimationView] Failed to load: " + name.toUtf8() + ".pag\n";
    std::fputs(line.constData(), stdout);
    std::fflush(stdout);
    return nullptr;
  }
  cache.insert(name, file);
  return file;
}

void PagAnimationView::setPagFileName(const QString& name) {
  if (name == m_pagFileName) return;
  m_pagFileName = name;
  emit pagFileNameChanged();
  refresh();
}

void PagAnimationView::setRepeatCount(int count) {
  if (count == m_repeatCount) return;
  m_repeatCount = count;
  emit repeatCountChanged();
  refresh();
}

void PagAnimationView::setAutoPlay(bool autoPlay) {
  if (autoPlay == m_autoPlay) return;
  m_autoPlay = autoPlay;
  emit autoPlayChanged();
  refresh();
}

void PagAnimationView::setProgress(qreal progress) {
  progress = std::clamp(progress, 0.0, 1.0);
  if (m_player->state() != FramePlayer::State::stopped) {
    m_player->setCurrentTime(static_cast<qint64>(m_player->currentLoop()) * m_player->duration() +
                             std::lround(progress * m_player->duration()));
  }
  setProgressInternal(progress);
}

bool PagAnimationView::isPlaying() const { return m_player->state() == FramePlayer::State::running; }

// The player is only ever paused here, so a paused player is one resting out of sight.
bool PagAnimationView::isResting() const { return m_player->state() == FramePlayer::State::paused; }

void PagAnimationView::setCovered(bool covered) {
  if (covered == m_covered) return;
  m_covered = covered;
  emit coveredChanged();
  followVisibility();
}

bool PagAnimationView::canBeSeen() const {
  if (m_covered || !isVisible()) return false;
  const QQuickWindow* shownIn = window();
  // Outside a window nothing tells whether it is seen: it plays as it was asked to.
  if (!shownIn) return true;
  const QWindow::Visibility visibility = shownIn->visibility();
  return visibility != QWindow::Hidden && visibility != QWindow::Minimized && shownIn->isExposed();
}

void PagAnimationView::followVisibility() {
  if (m_player->state() == FramePlayer::State::running && !canBeSeen()) {
    m_player->pause();
    dropLoopFrames();
  } else if (m_player->state() == FramePlayer::State::paused && canBeSeen()) {
    m_player->resume();
  }
}

void PagAnimationView::watchWindow(QQuickWindow* window) {
  if (m_watchedWindow == window) return;
  if (m_watchedWindow) m_watchedWindow->removeEventFilter(this);
  m_watchedWindow = window;
  if (window) window->installEventFilter(this);
}

void PagAnimationView::itemChange(ItemChange change, const ItemChangeData& value) {
  QQuickPaintedItem::itemChange(change, value);
  if (change == ItemSceneChange) {
    watchWindow(value.window);
    followVisibility();
  } else if (change == ItemVisibleHasChanged) {
    followVisibility();
  }
}

bool PagAnimationView::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Expose:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
      // Looked at once the window has taken in the change.
      QMetaObject::invokeMethod(this, &PagAnimationView::followVisibility, Qt::QueuedConnection);
      break;
    default: break;
  }
  return QQuickPaintedItem::eventFilter(watched, event);
}

int PagAnimationView::currentFrame() const {
  if (!m_file) return 0;
  return std::clamp(static_cast<int>(std::floor(m_progress * m_file->totalFrames())), 0, m_file->totalFrames() - 1);
}

int PagAnimationView::playerLoopCount() const { return m_player->loopCount(); }

void PagAnimationView::componentComplete() {
  QQuickPaintedItem::componentComplete();
  make();
}

void PagAnimationView::make() {
  m_made = true;
  m_playerRepeatCount = m_repeatCount;
  // Repeat count 0 (or less) is the PAG player's "without end".
  m_player->setLoopCount(m_playerRepeatCount > 0 ? m_playerRepeatCount : -1);
  if (auto file = cachedFile(m_pagFileName)) {
    setComposition(std::move(file));
    if (m_autoPlay) play();
  }
}

void PagAnimationView::refresh() {
  if (!m_made) return;
  auto file = cachedFile(m_pagFileName);
  if (!file) return;
  setComposition(std::move(file));
  if (m_autoPlay) {
    play();
  } else {
    stop();
  }
}

void PagAnimationView::setComposition(std::shared_ptr<LottieFile> file) {
  const bool changed = file != m_file;
  m_file = std::move(file);
  m_player->stop();
  dropLoopFrames();
  m_player->setDuration(m_file->durationMs());
  m_player->setFrameInterval(static_cast<int>(std::lround(1000.0 / m_file->frameRate())));
  m_renderedFrame = -1;
  setProgressInternal(0);
  if (changed) emit compositionChanged();
  polish();
}

void PagAnimationView::play() {
  if (!m_file) return;
  m_player->stop();
  m_player->start();
  followVisibility();
}

void PagAnimationView::stop() {
  m_player->stop();
  dropLoopFrames();
}

void PagAnimationView::setProgressInternal(qreal progress) {
  const int before = currentFrame();
  const bool moved = !qFuzzyCompare(progress + 1, m_progress + 1);
  m_progress = progress;
  if (moved) emit progressChanged();
  if (currentFrame() == before && m_renderedFrame >= 0) return;
  // A frame drawn while the window polishes asks for a second window frame that shows nothing new:
  // a shown view draws its new frame at once, as the player steps, before the window polishes.
  if (window() && isVisible()) {
    drawCurrentFrame();
  } else {
    polish();
  }
}

void PagAnimationView::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
  QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
  if (newGeometry.size() != oldGeometry.size()) polish();
}

void PagAnimationView::updatePolish() { drawCurrentFrame(); }

// Frames are drawn on the GUI thread, never while the scene graph paints, so rlottie's models are
// only ever touched from one thread even when several windows render.
void PagAnimationView::drawCurrentFrame() {
  if (!m_file) {
    if (!m_frame.image.isNull()) {
      m_frame = {};
      update();
    }
    return;
  }
  const qreal scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
  const QSize pixels(static_cast<int>(std::ceil(width() * scale)), static_cast<int>(std::ceil(height() * scale)));
  const int frame = currentFrame();
  if (frame == m_renderedFrame && pixels == m_renderedSize) return;
  if (m_playerRepeatCount > 0 || !isPlaying()) {
    m_frame = drawn(m_file->render(frame, pixels));
  } else {
    if (m_loopFramesSize != pixels || std::cmp_not_equal(m_loopFrames.size(), m_file->totalFrames())) {
      m_loopFrames.assign(static_cast<size_t>(m_file->totalFrames()), std::nullopt);
      m_loopFramesSize = pixels;
    }
    auto& kept = m_loopFrames[static_cast<size_t>(frame)];
    if (!kept) kept = drawn(m_file->render(frame, pixels));
    m_frame = *kept;
  }
  m_renderedFrame = frame;
  m_renderedSize = pixels;
  update();
}

void PagAnimationView::dropLoopFrames() {
  m_loopFrames.clear();
  m_loopFrames.shrink_to_fit();
  m_loopFramesSize = {};
}

void PagAnimationView::paint(QPainter* painter) {
  if (m_frame.image.isNull() || m_renderedSize.isEmpty()) return;
  // The frame's pixels span the whole view; the part kept is placed where it lies among them.
  const qreal perPixelX = width() / m_renderedSize.width();
  const qreal perPixelY = height() / m_renderedSize.height();
  // Smoothing only where the frame's pixels are not the view's own: with it, the raster engine
  // takes its scaling path (spread over the thread pool) even for a copy at the same size.
  const bool oneToOne = qFuzzyCompare(perPixelX, 1.0) && qFuzzyCompare(perPixelY, 1.0) &&
                        painter->transform().type() <= QTransform::TxTranslate;
  painter->setRenderHint(QPainter::SmoothPixmapTransform, !oneToOne);
  painter->drawImage(QRectF(m_frame.offset.x() * perPixelX, m_frame.offset.y() * perPixelY,
                            m_frame.image.width() * perPixelX, m_frame.image.height() * perPixelY),
                     m_frame.image);
}
