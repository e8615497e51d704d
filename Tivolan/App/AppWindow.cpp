#include "App/AppWindow.h"

#include "App/SlicedIncubationController.h"
#include "App/StartupTiming.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

namespace {

Q_LOGGING_CATEGORY(lcWindow, "tivolan.app")
Q_LOGGING_CATEGORY(lcStartup, "tivolan.app.startup")

}  // namespace

AppWindow::AppWindow(QQmlEngine& engine, SlicedIncubationController& incubation, QObject* parent)
    : QObject(parent), m_engine(engine), m_incubation(incubation) {}

AppWindow::~AppWindow() = default;

bool AppWindow::load(const QVariantMap& properties, DisplayBacklog& backlog) {
  // A quit (Ctrl+Q, the tray's menu, a termination signal) closes the window before the event loop
  // ends and before anything hears aboutToQuit: that closing leaves nothing running.
  qApp->installEventFilter(this);
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { m_quitting = true; });

  // Built behind the splash from the first frame on, not before it.
  m_incubation.hold();
  {
    // The window's file is compiled first (the engine waits for it anyway); the root view's then
    // compiles on the engine's loader thread while the window's objects are made, and is ready
    // when the window asks for it.
    QQmlComponent windowType(&m_engine, QUrl(QString::fromLatin1(mainView)));
    m_rootViewType =
        std::make_unique<QQmlComponent>(&m_engine, QUrl(QString::fromLatin1(rootView)), QQmlComponent::Asynchronous);
    QObject* made = windowType.createWithInitialProperties(properties);
    m_window.reset(qobject_cast<QQuickWindow*>(made));
    if (!m_window) {
      delete made;
      qCCritical(lcWindow) << "the main window did not load:" << windowType.errors();
      return false;
    }
  }
  StartupTiming::mark("window loaded");
  QQuickWindow& shown = *m_window;
  m_incubation.watchDisplay(shown, backlog);
  // Only the first frame is told: the connection goes with it, instead of hearing every frame after.
  connect(&shown, &QQuickWindow::frameSwapped, this, &AppWindow::reportFirstFrame, Qt::SingleShotConnection);
  connect(&shown, SIGNAL(contentAppeared()), this, SIGNAL(contentAppeared()));
  connect(&shown, SIGNAL(contentBuilt()), this, SLOT(rootViewBuilt()));
  connect(&shown, SIGNAL(contentAppeared()), this, SLOT(reportRootViewFrame()));
  connect(&shown, &QWindow::visibleChanged, this, [this](bool visible) {
    if (!visible && !m_quitting) emit closed();
  });
  return true;
}

void AppWindow::reopen() {
  if (m_window) QMetaObject::invokeMethod(m_window.get(), "reopen");
}

bool AppWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Quit && watched == qApp) m_quitting = true;
  return QObject::eventFilter(watched, event);
}

void AppWindow::reportFirstFrame() {
  qCInfo(lcStartup).noquote() << "first frame at" << QDateTime::currentMSecsSinceEpoch();
  m_incubation.release();
  emit firstFrameShown();
}

void AppWindow::rootViewBuilt() {
  m_rootViewType.reset();
  if (m_window) m_incubation.yieldToFrame(*m_window);
  reportRootViewFrame();
}

void AppWindow::reportRootViewFrame() {
  if (!m_window || m_rootViewFrameAwaited) return;
  m_rootViewFrameAwaited = true;
  connect(
      m_window.get(), &QQuickWindow::frameSwapped, this,
      [] { qCInfo(lcStartup).noquote() << "root view frame at" << QDateTime::currentMSecsSinceEpoch(); },
      Qt::SingleShotConnection);
}
