#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// Which scene graph draws the window. Where the display's OpenGL runs on the CPU (an X server
// without direct rendering: a virtual display, remote X, a machine without a GPU driver), every
// frame of the OpenGL scene graph redraws the whole window in software, so a small animation costs
// as much as a full repaint; the software scene graph repaints only what changed. Everywhere else
// OpenGL stays.
namespace SceneGraphChoice {

enum class SceneGraph { platformDefault, software };

struct Display {
  QString platformName;                                 // the Qt platform the window will use
  std::function<bool(const QByteArray&)> hasExtension;  // the X server lists this extension
  QString explicitBackend;                              // QT_QUICK_BACKEND (or QSG_RHI_BACKEND) as the user set it
};

SceneGraph choose(const Display& display);

// The platform plugin the application object will load, as far as the command line and the
// environment tell before it exists: "-platform", then QT_QPA_PLATFORM, then the desktop session.
// Empty when it cannot be told (Qt's own default then).
QString expectedPlatform(const QStringList& arguments, const std::function<QByteArray(const char*)>& environment);

// The choice made before the application object exists, so that where the window draws in
// software OpenGL is left out altogether: the X platform's OpenGL is switched off while the
// application object starts. Otherwise its global OpenGL context (which Qt WebEngine asks for)
// would load the software OpenGL driver, Mesa and LLVM, some 50 MB and 100 ms, for nothing: the
// window and web pages then draw in software as well.
class EarlyChoice {
 public:
  // Asks the X server named by DISPLAY on a connection of its own; picks the software scene graph
  // when `choose` says so.
  static EarlyChoice beforeApplication(const QStringList& arguments);

  SceneGraph sceneGraph() const { return m_sceneGraph; }
  // Call once the application object exists: closes the question's X connection (a virtual display
  // whose last client leaves resets itself, and the application's connection would wait the reset
  // out, some 80 ms on Xvfb) and gives the environment back, so that programs started later (a
  // browser, the web helper processes) keep their OpenGL.
  void applicationCreated();

 private:
  SceneGraph m_sceneGraph = SceneGraph::platformDefault;
  std::shared_ptr<void> m_displayConnection;
  bool m_switchedOffOpenGL = false;
};

}  // namespace SceneGraphChoice
