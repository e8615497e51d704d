#pragma once

#include <QObject>
#include <QVariantMap>

#include <memory>

class DisplayBacklog;
class QQmlComponent;
class QQmlEngine;
class QQuickWindow;
class SlicedIncubationController;

// The one window, made from Main.qml: the root view's file compiled while the window's objects are
// made, the root view built behind the splash from the first frame on, the first frames timed, and
// the window shown again. What it tells the rest of the app are its signals, which the wiring
// connects; closing the window keeps the app running.
class AppWindow final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(AppWindow)

 public:
  static constexpr auto mainView = "qrc:/qt/qml/Tivolan/App/Main.qml";
  // The root view, which the window loads behind the splash.
  static constexpr auto rootView = "qrc:/qt/qml/Tivolan/App/ContentView.qml";

  AppWindow(QQmlEngine& engine, SlicedIncubationController& incubation, QObject* parent = nullptr);
  ~AppWindow() override;

  // Makes the window with Main.qml's properties; building waits for its first frame. False, with
  // the errors logged, when Main.qml does not load. `backlog` outlives the window.
  bool load(const QVariantMap& properties, DisplayBacklog& backlog);
  // Null until loaded.
  QQuickWindow* window() const { return m_window.get(); }

  // Shows the window again, its content built anew; nothing before it is loaded.
  void reopen();

 signals:
  // The window's first frame is on screen (once).
  void firstFrameShown();
  // The root view came on screen: at start and after every reopening.
  void contentAppeared();
  // The person closed the window (the app goes on). Closing it on the way out of a quit is not told.
  void closed();

 protected:
  // Sees the application's quit before Qt closes the window for it.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void reportFirstFrame();
  // The root view was built behind the splash: it goes on screen before anything else is built.
  Q_SLOT void rootViewBuilt();
  // The first frame that shows the built root view.
  Q_SLOT void reportRootViewFrame();

  QQmlEngine& m_engine;
  SlicedIncubationController& m_incubation;
  // The root view's type, compiled while the window's objects are made and kept until it is built.
  std::unique_ptr<QQmlComponent> m_rootViewType;
  std::unique_ptr<QQuickWindow> m_window;
  bool m_rootViewFrameAwaited = false;
  bool m_quitting = false;
};
