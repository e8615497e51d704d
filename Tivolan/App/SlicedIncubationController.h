#pragma once

#include <QObject>
#include <QQmlIncubationController>
#include <QTimer>

// Builds the QML objects created asynchronously (the root view behind the splash) in slices of a
// few milliseconds whenever the event loop is free, instead of a window's default of a third of a
// frame once per frame: the root view is done several times sooner while the splash keeps drawing.
class SlicedIncubationController final : public QObject, public QQmlIncubationController {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(SlicedIncubationController)

 public:
  explicit SlicedIncubationController(int sliceMs = 8, QObject* parent = nullptr);

  bool isRunning() const { return m_tick.isActive(); }

 protected:
  void incubatingObjectCountChanged(int count) override;

 private:
  void slice();

  int m_sliceMs;
  QTimer m_tick;
};
