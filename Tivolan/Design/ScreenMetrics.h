#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include <optional>

// The height the application can use, read anew each time: the focused window, else the first
// window, else the primary screen without panels, else 900.
class ScreenMetrics : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(double height READ height)

 public:
  static constexpr double fallbackHeight = 900;

  using QObject::QObject;

  double height() const;

  static double height(std::optional<double> keyWindow, std::optional<double> firstWindow,
                       std::optional<double> screenVisible);
};
