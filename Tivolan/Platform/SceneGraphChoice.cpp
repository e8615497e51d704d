#include "Platform/SceneGraphChoice.h"

#include <QGuiApplication>
#include <QQuickWindow>

#ifdef Q_OS_LINUX
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace SceneGraphChoice {

SceneGraph choose(const Display& display) {
  if (display.explicitChoice || display.platformName != u"xcb" || !display.hasExtension) {
    return SceneGraph::platformDefault;
  }
  // Hardware OpenGL on X reaches the GPU through direct rendering (DRI2, DRI3) or, with NVIDIA's
  // own driver, its GLX extension. A server with none of them draws OpenGL in software.
  for (const char* name : {"DRI3", "DRI2", "NV-GLX"}) {
    if (display.hasExtension(name)) return SceneGraph::platformDefault;
  }
  return SceneGraph::software;
}

void applyForThisDisplay() {
  Display display{
      .platformName = QGuiApplication::platformName(),
      .explicitChoice = qEnvironmentVariableIsSet("QT_QUICK_BACKEND") || qEnvironmentVariableIsSet("QSG_RHI_BACKEND")};
#ifdef Q_OS_LINUX
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (connection) {
    display.hasExtension = [connection](const QByteArray& name) {
      const auto cookie = xcb_query_extension(connection, static_cast<uint16_t>(name.size()), name.constData());
      xcb_query_extension_reply_t* reply = xcb_query_extension_reply(connection, cookie, nullptr);
      const bool present = reply && reply->present;
      std::free(reply);
      return present;
    };
  }
#endif
  if (choose(display) == SceneGraph::software) QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

}  // namespace SceneGraphChoice
