#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Which scene graph draws the window. Where the display's OpenGL runs on the CPU (an X server
// without direct rendering: a virtual display, remote X, a machine without a GPU driver), every
// frame of the OpenGL scene graph redraws the whole window in software, so a small animation costs
// as much as a full repaint; the software scene graph repaints only what changed. Everywhere else
// OpenGL stays.
namespace SceneGraphChoice {

enum class SceneGraph { platformDefault, software };

struct Display {
  QString platformName;                                 // QGuiApplication::platformName()
  std::function<bool(const QByteArray&)> hasExtension;  // the X server lists this extension
  bool explicitChoice = false;                          // QT_QUICK_BACKEND or QSG_RHI_BACKEND is set
};

SceneGraph choose(const Display& display);

// Asks the running application's display; call after the application object exists and before the
// first window is made. Picks the software scene graph when `choose` says so.
void applyForThisDisplay();

}  // namespace SceneGraphChoice
