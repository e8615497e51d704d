#include "Platform/SceneGraphChoice.h"

#include <QQuickWindow>
#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace {

QtMessageHandler g_previousHandler = nullptr;

// With the X platform's OpenGL switched off on purpose, the application object still tries the
// global context Qt WebEngine asked for, and says it could not: expected here, and no news to a
// person starting the app from a terminal.
void withoutExpectedOpenGLWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.contains(u"Cannot create platform OpenGL context")) return;
  g_previousHandler(type, context, message);
}

}  // namespace

namespace SceneGraphChoice {

SceneGraph choose(const Display& display) {
  if (!display.explicitBackend.isEmpty()) {
    // The user's choice stands; it only matters here whether it draws in software.
    return display.explicitBackend == u"software" || display.explicitBackend == u"softwarecontext"
               ? SceneGraph::software
               : SceneGraph::platformDefault;
  }
  if (display.platformName != u"xcb" || !display.hasExtension) return SceneGraph::platformDefault;
  // Hardware OpenGL on X reaches the GPU through direct rendering (DRI2, DRI3) or, with NVIDIA's
  // own driver, its GLX extension. A server with none of them draws OpenGL in software.
  for (const char* name : {"DRI3", "DRI2", "NV-GLX"}) {
    if (display.hasExtension(name)) return SceneGraph::platformDefault;
  }
  return SceneGraph::software;
}

QString expectedPlatform(const QStringList& arguments, const std::function<QByteArray(const char*)>& environment) {
  // A platform given as "name:option=value" or a fallback list "wayland;xcb": Qt tries the first.
  const auto firstName = [](const QString& given) { return given.section(u';', 0, 0).section(u':', 0, 0); };
  const qsizetype flag = arguments.indexOf(QStringLiteral("-platform"));
  if (flag >= 0 && flag + 1 < arguments.size()) return firstName(arguments.at(flag + 1));
  const QByteArray chosen = environment("QT_QPA_PLATFORM");
  if (!chosen.isEmpty()) return firstName(QString::fromLocal8Bit(chosen));
  const QByteArray session = environment("XDG_SESSION_TYPE");
  if (session == "wayland") return {};  // Qt's pick there depends on the desktop and its plugins
  return environment("DISPLAY").isEmpty() ? QString() : QStringLiteral("xcb");
}

EarlyChoice EarlyChoice::beforeApplication(const QStringList& arguments) {
  const auto environment = [](const char* name) { return qgetenv(name); };
  Display display{.platformName = expectedPlatform(arguments, environment),
                  .explicitBackend = QString::fromLocal8Bit(qEnvironmentVariableIsSet("QT_QUICK_BACKEND")
                                                                ? qgetenv("QT_QUICK_BACKEND")
                                                                : qgetenv("QSG_RHI_BACKEND"))};
  EarlyChoice early;
#ifdef Q_OS_LINUX
  if (display.platformName == u"xcb" && display.explicitBackend.isEmpty()) {
    const qsizetype flag = arguments.indexOf(QStringLiteral("-display"));
    const QByteArray name =
        flag >= 0 && flag + 1 < arguments.size() ? arguments.at(flag + 1).toLocal8Bit() : QByteArray();
    xcb_connection_t* connection = xcb_connect(name.isEmpty() ? nullptr : name.constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
      // No answer: Qt will report the display itself; keep its default.
      xcb_disconnect(connection);
    } else {
      early.m_displayConnection =
          std::shared_ptr<void>(connection, [](void* open) { xcb_disconnect(static_cast<xcb_connection_t*>(open)); });
      display.hasExtension = [connection](const QByteArray& extension) {
        const auto cookie =
            xcb_query_extension(connection, static_cast<uint16_t>(extension.size()), extension.constData());
        xcb_query_extension_reply_t* reply = xcb_query_extension_reply(connection, cookie, nullptr);
        const bool present = reply && reply->present;
        std::free(reply);
        return present;
      };
    }
  }
#endif
  early.m_sceneGraph = choose(display);
  if (early.m_sceneGraph != SceneGraph::software) return early;
  if (display.explicitBackend.isEmpty()) QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  if (display.platformName == u"xcb" && !qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) {
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    g_previousHandler = qInstallMessageHandler(withoutExpectedOpenGLWarning);
    early.m_switchedOffOpenGL = true;
  }
  return early;
}

void EarlyChoice::applicationCreated() {
  m_displayConnection.reset();
  if (!m_switchedOffOpenGL) return;
  qunsetenv("QT_XCB_GL_INTEGRATION");
  qInstallMessageHandler(g_previousHandler);
  m_switchedOffOpenGL = false;
}

}  // namespace SceneGraphChoice
