#include "App/SlicedIncubationController.h"

SlicedIncubationController::SlicedIncubationController(int sliceMs, QObject* parent)
    : QObject(parent), m_sliceMs(sliceMs) {
  // A zero timer runs when no other event waits, so frames and input still come between slices.
  m_tick.setInterval(0);
  connect(&m_tick, &QTimer::timeout, this, &SlicedIncubationController::slice);
}

void SlicedIncubationController::incubatingObjectCountChanged(int count) {
  if (count > 0 && !m_tick.isActive()) m_tick.start();
}

void SlicedIncubationController::slice() {
  incubateFor(m_sliceMs);
  if (incubatingObjectCount() == 0) m_tick.stop();
}
