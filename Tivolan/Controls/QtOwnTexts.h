#pragma once

#include "API/AppLanguage.h"

#include <QTranslator>

#include <memory>

// Qt's own controls in the app's language: the words of its file dialog and of its standard buttons
// ("File name", "Filter", "Cancel"), from Qt's translations as the system has them, and the few
// words of Qt Quick's dialogs that the catalogues of this Qt version lack. Installed beside the
// app's own translation and switched with it. Main thread.
class QtOwnTexts {
 public:
  // Replaces what an earlier call installed; English, Qt's own language, installs nothing.
  void apply(AppLanguage language);

 private:
  // A translator leaves the application's list as it is destroyed.
  std::unique_ptr<QTranslator> m_missingWords;
  std::unique_ptr<QTranslator> m_qt;
};
