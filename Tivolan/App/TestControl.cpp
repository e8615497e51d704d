/*
 * Turns lines read from standard input into actions on the window and its root view, and writes
 * one answer for each line that is not blank. A socket notifier wakes the reader, which gathers
 * bytes in a buffer, cuts complete lines out of it and passes them to the command dispatcher. View
 * models are reached by property and method names on the root view, so a renamed property or
 * invokable there breaks a command without a compile error. It all runs on the event loop's
 * thread.
 */
#include "App/TestControl.h"

#include <QAbstractItemModel>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QString webViewerSource = QStringLiteral("qrc:/qt/qml/Tivolan/Shell/InAppWebView.qml");

QString flag(const QVariant& value) { return value.toBool() ? QStringLiteral("1") : QStringLiteral("0"); }

}  // namespace

// Reading must not block: readInput() reads until nothing is left, and on a blocking descriptor
// that last read would stall the whole window. O_NONBLOCK is added to the flags already set, so
// those stay.
TestControl::TestControl(QQuickWindow& window, QObject* parent)
    : QObject(parent), m_window(window), m_input(STDIN_FILENO, QSocketNotifier::Read) {
  ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
  connect(&m_input, &QSocketNotifier::activated, this, &TestControl::readInput);
}

// The viewer has the window's content item as its visual parent only, which does not delete it.
// The QPointer is null if it is already gone, and deleting null does nothing.
TestControl::~TestControl() { delete m_webView; }

void TestControl::readInput() {
  char chunk[4096];
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (got > 0) {
      m_buffer.append(chunk, got);
      continue;
    }
    // The driver went away: nothing more will come.
    if (got == 0) m_input.setEnabled(false);
    break;
  }
  // One read can bring several commands or only part of one. With "sta" in the buffer nothing
  // runs; once "te" and a line break follow, "state" is cut out and run, and whatever comes after
  // it waits for its own line break.
  for (qsizetype end = m_buffer.indexOf('\n'); end >= 0; end = m_buffer.indexOf('\n')) {
    const QString line = QString::fromUtf8(m_buffer.left(end)).trimmed();
    m_buffer.remove(0, end + 1);
    if (line.isEmpty()) continue;
    const QByteArray answer = run(line).toUtf8() + '\n';
    std::fputs(answer.constData(), stdout);
    // Standard output into a pipe is buffered in blocks, so without the flush the driver would
    // wait for an answer that is still held here.
    std::fflush(stdout);
  }
}

QObject* TestControl::rootView() const { return m_window.findChild<QObject*>(QStringLiteral("rootView")); }

// Null while the root view is not built, or when the property holds no object.
QObject* TestControl::rootViewObject(const char* name) const {
  QObject* root = rootView();
  return root ? root->property(name).value<QObject*>() : nullptr;
}

QString TestControl::run(const QString& line) {
  // value() gives an empty string for a word that is not there, so short commands need no length
  // check of their own.
  const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
  const QString command = words.value(0);
  const QString argument = words.value(1);
  const QString ok = QStringLiteral("ok ") + command;

  // The commands state, window and web come before the root view check, so they also work while
  // the splash still covers an unbuilt root view.
  if (command == u"state") return QStringLiteral("ok state ") + state();
  if (command == u"window") {
    if (argument == u"hide") {
      m_window.close();
    } else if (argument == u"minimise") {
      m_window.showMinimized();
    } else if (argument == u"show") {
      QMetaObject::invokeMethod(&m_window, "reopen");
    } else {
      return QStringLiteral("error window takes hide, minimise or show");
    }
    return ok + u' ' + argument;
  }
  if (command == u"web") {
    if (argument == u"open" && words.size() == 3) return openWebView(words[2]);
    if (argument == u"close") {
      if (!m_webView) return QStringLiteral("error no web viewer is open");
      // As a navigation stack drops a popped page.
      m_webView->setVisible(false);
      // The pointer is cleared only when the event loop deletes the viewer; until then
      // openWebView() still counts it as open.
      m_webView->deleteLater();
      return ok + QStringLiteral(" close");
    }
    return QStringLiteral("error web takes open URL or close");
  }

  QObject* root = rootView();
  if (!root) return QStringLiteral("error the root view is not built yet");
  if (command == u"home") {
    if (auto* consent = m_window.property("consent").value<QObject*>()) QMetaObject::invokeMethod(consent, "agree");
    m_window.setProperty("showSplash", false);
    root->setProperty("selectedTab", 0);
    root->setProperty("showAuthSheet", false);
    root->setProperty("showNodeSheet", false);
    return ok;
  }
  if (command == u"sheet") {
    if (argument != u"signin" && argument != u"nodes" && argument != u"none")
      return QStringLiteral("error sheet takes signin, nodes or none");
    // Both properties are set every time, so opening one sheet closes the other, and "none" makes
    // both false.
    root->setProperty("showAuthSheet", argument == u"signin");
    root->setProperty("showNodeSheet", argument == u"nodes");
    return ok + u' ' + argument;
  }
  if (command == u"nodes") {
    if (argument != u"expand") return QStringLiteral("error nodes takes expand");
    return expandNodeGroups();
  }
  if (command == u"sign-in") {
    // The password is the rest of the line: it may hold spaces.
    const QString password = line.section(u' ', 2, -1, QString::SectionSkipEmpty);
    if (argument.isEmpty() || password.isEmpty()) return QStringLiteral("error sign-in takes EMAIL PASSWORD");
    QObject* auth = rootViewObject("auth");
    auth->setProperty("loginMode", QStringLiteral("password"));
    auth->setProperty("loginEmail", argument);
    auth->setProperty("loginPassword", password);
    auth->setProperty("agreedToTerms", true);
    QMetaObject::invokeMethod(auth, "loginWithEmail");
    // This says that the sign-in was asked for, not that it succeeded; the outcome shows in the
    // signedIn value of the state command.
    return ok;
  }
  if (command == u"connect" || command == u"disconnect") {
    QObject* vpn = rootViewObject("vpn");
    const bool connected = vpn->property("isConnected").toBool() || vpn->property("isConnecting").toBool();
    // Toggles only when that leads to the state asked for. While connecting, "disconnect" compares
    // true with true and toggles; "connect" compares true with false and leaves the attempt alone.
    if (connected == (command == u"disconnect")) QMetaObject::invokeMethod(vpn, "toggleConnection");
    return ok;
  }
  return QStringLiteral("error unknown command: ") + command;
}

// Values of parts that do not exist yet are left out, so a reader has to look pairs up by key, not
// by position. Spaces are taken out of the speeds because a space separates the pairs: "1.5 MB/s"
// becomes "1.5MB/s".
QString TestControl::state() const {
  QStringList pairs{QStringLiteral("visibility=") + QString::number(m_window.visibility())};
  if (QObject* vpn = rootViewObject("vpn")) {
    pairs << QStringLiteral("connected=") + flag(vpn->property("isConnected"))
          << QStringLiteral("download=") + vpn->property("downloadSpeed").toString().remove(u' ')
          << QStringLiteral("upload=") + vpn->property("uploadSpeed").toString().remove(u' ');
  }
  if (QObject* auth = rootViewObject("auth")) {
    pairs << QStringLiteral("signedIn=") + flag(auth->property("isLoggedIn"))
          << QStringLiteral("enteringHome=") + flag(auth->property("isEnteringHome"));
  }
  if (QObject* membership = rootViewObject("membership"))
    pairs << QStringLiteral("membership=") + QString::number(membership->property("state").toInt());
  if (QObject* root = rootView()) {
    pairs << QStringLiteral("signInSheet=") + flag(root->property("showAuthSheet"))
          << QStringLiteral("nodeSheet=") + flag(root->property("showNodeSheet"));
  }
  if (QAbstractItemModel* servers = nodeModel("servers"))
    pairs << QStringLiteral("nodes=") + QString::number(servers->rowCount());
  pairs << QStringLiteral("webViewer=") + (m_webView ? QStringLiteral("1") : QStringLiteral("0"));
  return pairs.join(u' ');
}

QAbstractItemModel* TestControl::nodeModel(const char* name) const {
  QObject* nodes = rootViewObject("nodes");
  return nodes ? qobject_cast<QAbstractItemModel*>(nodes->property(name).value<QObject*>()) : nullptr;
}

QString TestControl::expandNodeGroups() {
  QObject* nodes = rootViewObject("nodes");
  QAbstractItemModel* groups = nodeModel("serverGroups");
  if (!nodes || !groups) return QStringLiteral("error no node list");
  const QHash<int, QByteArray> roles = groups->roleNames();
  // roleNames() maps numbers to names, so the numbers are looked up backwards by name.
  const int uuidRole = roles.key("uuid", -1);
  const int expandedRole = roles.key("isExpanded", -1);
  // The groups are collected before the first toggle, since a toggle may change the model while
  // its rows are being walked.
  QStringList collapsed;
  for (int row = 0; row < groups->rowCount(); ++row) {
    const QModelIndex index = groups->index(row, 0);
    if (!index.data(expandedRole).toBool()) collapsed << index.data(uuidRole).toString();
  }
  for (const QString& uuid : collapsed) QMetaObject::invokeMethod(nodes, "toggleGroupExpansion", Q_ARG(QString, uuid));
  return QStringLiteral("ok nodes expand ") + QString::number(collapsed.size());
}

QString TestControl::openWebView(const QString& address) {
  if (m_webView) return QStringLiteral("error a web viewer is open");
  QQmlEngine* engine = qmlEngine(m_window.contentItem());
  if (!engine) engine = qmlEngine(&m_window);
  if (!engine) return QStringLiteral("error no QML engine");
  QQmlComponent component(engine, QUrl(webViewerSource));
  QObject* made = component.createWithInitialProperties({{QStringLiteral("url"), address}});
  auto* viewer = qobject_cast<QQuickItem*>(made);
  if (!viewer) {
    // The component may have made an object that is not an item; it is dropped here. If creation
    // failed, the pointer is null.
    delete made;
    return QStringLiteral("error ") + component.errorString().simplified();
  }
  // Without this the QML engine's garbage collector might delete the viewer, as it has no QObject
  // parent. From here on it lives until "web close" or the destructor.
  QQmlEngine::setObjectOwnership(viewer, QQmlEngine::CppOwnership);
  viewer->setParentItem(m_window.contentItem());
  viewer->setZ(1000);
  viewer->setSize(m_window.size());
  m_webView = viewer;
  return QStringLiteral("ok web open");
}
