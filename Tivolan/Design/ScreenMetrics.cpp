/*
 * Gathers candidate heights from Qt and leaves the choice among them to the static overload, which
 * works on plain numbers and needs no running GUI.
 */
#include "Design/ScreenMetrics.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

// Absence alone moves on to the next value: (none, 700, 1040) gives 700, while a present 0 is
// returned as it is.
double ScreenMetrics::height(std::optional<double> keyWindow, std::optional<double> firstWindow,
                             std::optional<double> screenVisible) {
  if (keyWindow) return *keyWindow;
  if (firstWindow) return *firstWindow;
  if (screenVisible) return *screenVisible;
  return fallbackHeight;
}

double ScreenMetrics::height() const {
  std::optional<double> keyWindow, firstWindow, screenVisible;
  if (const auto* focus = QGuiApplication::focusWindow()) keyWindow = focus->frameGeometry().height();
  if (const auto windows = QGuiApplication::topLevelWindows(); !windows.isEmpty()) {
    firstWindow = windows.first()->frameGeometry().height();
  }
  if (const auto* screen = QGuiApplication::primaryScreen()) screenVisible = screen->availableGeometry().height();
  return height(keyWindow, firstWindow, screenVisible);
}
