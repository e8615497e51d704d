#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QString>

class QAbstractItemModel;
class QQuickItem;
class QQuickWindow;

// Drives the running window from standard input, for benchmarks and scripts that need it in a given
// state (home tab shown, sign-in sheet open, signed in, connected, hidden, a web page open). Only
// started by --test-control. One command a line; each gets one answer line on standard output,
// "ok <command>" or "error <reason>":
//
//   home                      consent agreed, splash ended, home tab shown, no sheet
//   sheet signin|nodes|none   sign-in sheet or node picker shown, or both closed
//   nodes expand              every group of the node list opened, as by a tap on its head
//   sign-in EMAIL PASSWORD    e-mail sign-in with these credentials (the password may hold spaces)
//   connect | disconnect      the connect button's action, when it would start or end a connection
//   window hide|minimise|show hidden as by closing it, minimised, or shown again
//   web open URL | web close  the in-app web viewer over the window, or closed and dropped
//   state                     "ok state" followed by key=value pairs
class TestControl : public QObject {
  Q_OBJECT

 public:
  explicit TestControl(QQuickWindow& window, QObject* parent = nullptr);
  ~TestControl() override;
  Q_DISABLE_COPY_MOVE(TestControl)

  // The answer to one command line.
  QString run(const QString& line);

 private:
  void readInput();
  QObject* rootView() const;
  QObject* rootViewObject(const char* name) const;
  QString state() const;
  QString openWebView(const QString& address);
  // The node list view model's list model named `name` ("servers", "serverGroups"), or null.
  QAbstractItemModel* nodeModel(const char* name) const;
  QString expandNodeGroups();

  QQuickWindow& m_window;
  QSocketNotifier m_input;
  QByteArray m_buffer;
  QPointer<QQuickItem> m_webView;
};
