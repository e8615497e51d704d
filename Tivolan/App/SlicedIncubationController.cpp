#include "App/SlicedIncubationController.h"

#include "Platform/DisplayBacklog.h"

#include <QCoreApplication>
#include <QQuickWindow>

#include <chrono>

namespace {

qint64 steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

SlicedIncubationController::SlicedIncubationController(int sliceMs, QObject* parent)
    : SlicedIncubationController(sliceMs, steadyMs, parent) {}

SlicedIncubationController::SlicedIncubationController(int sliceMs, MonotonicClock clock, QObject* parent)
    : QObject(parent), m_sliceMs(sliceMs), m_clock(std::move(clock)) {
  // A zero timer runs when no other event waits, so frames and input still come between slices.
  m_tick.setInterval(0);
  connect(&m_tick, &QTimer::timeout, this, &SlicedIncubationController::slice);
}

void SlicedIncubationController::incubatingObjectCountChanged(int count) {
  if (count > 0 && !m_tick.isActive()) startTicking();
}

void SlicedIncubationController::slice() {
  if (held() || incubatingObjectCount() == 0) {
    m_tick.stop();
    return;
  }
  const qint64 start = m_clock();
  m_slicing = true;
  incubateWhile(&m_slicing, m_sliceMs);
  while (m_slicing && m_backlog && incubatingObjectCount() > 0 && m_clock() - start < longestSliceMs &&
         m_backlog->behind()) {
    incubateWhile(&m_slicing, 1);
  }
  m_slicing = false;
  if (incubatingObjectCount() == 0 || held()) m_tick.stop();
}

QEvent::Type SlicedIncubationController::sliceEvent() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

bool SlicedIncubationController::event(QEvent* event) {
  if (event->type() != sliceEvent()) return QObject::event(event);
  slice();
  return true;
}

void SlicedIncubationController::startTicking() {
  if (incubatingObjectCount() == 0 || held()) return;
  m_tick.start();
  // The zero timer waits behind every other event, a frame's among them. The first slice is posted
  // ahead of whatever already waits: a frame asked for earlier would only wait for a display still
  // taking in the last one, and the work queued at the first frame can wait for the slice.
  QCoreApplication::postEvent(this, new QEvent(sliceEvent()), Qt::HighEventPriority);
}

void SlicedIncubationController::hold() {
  m_holding = true;
  m_slicing = false;
  m_tick.stop();
}

void SlicedIncubationController::release() {
  if (!m_holding) return;
  m_holding = false;
  startTicking();
}

void SlicedIncubationController::watchDisplay(QQuickWindow& window, DisplayBacklog& backlog) {
  m_backlog = &backlog;
  connect(&window, &QQuickWindow::frameSwapped, this, [this] {
    // Also while held: the first slice builds on while the display takes in the first frame.
    if (incubatingObjectCount() > 0 || m_holding) m_backlog->frameSent();
  });
}

void SlicedIncubationController::yieldToFrame(QQuickWindow& window) {
  // A hidden window draws no frame to wait for.
  if (m_awaitingFrame || !window.isVisible()) return;
  m_awaitingFrame = true;
  m_slicing = false;
  m_tick.stop();
  m_frameWait = {
      connect(&window, &QQuickWindow::frameSwapped, this, &SlicedIncubationController::resume),
      connect(&window, &QObject::destroyed, this, &SlicedIncubationController::resume),
      connect(&window, &QWindow::visibleChanged, this,
              [this](bool visible) {
                if (!visible) resume();
              }),
  };
  window.update();
  // update() has the platform deliver the frame after an idle timer of a few milliseconds; this
  // frame is due as soon as the slice has returned.
  QCoreApplication::postEvent(&window, new QEvent(QEvent::UpdateRequest));
}

void SlicedIncubationController::resume() {
  for (const auto& connection : m_frameWait) disconnect(connection);
  m_frameWait.clear();
  m_awaitingFrame = false;
  startTicking();
}
